/*
 * Handles the lots of production: the settings, the lot register, the lots on hand in drawing
 * order, the next lot number and the stock rows that an order's release writes. The release
 * methods share one path: read the order, stop if it is missing or refused, then, in one
 * transaction, call ConferirOrdem, delete the old rows of that side and write new ones through the
 * AoMudar rules and Gravar. LiberarMateriaPrima draws lots by expiry through LotesParaConsumo;
 * DividirEmLotes splits an existing line by first movement through LotesEmEstoque. Both leave what
 * the lots cannot cover in a row without lot.
 */
#include "stock/LotesProducao.h"

#include "core/Configuracao.h"
#include "core/SaldoEstoque.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "stock/RegrasProducao.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace producao {

namespace {

// Stocks summed from doubles: what is left of a lot below this is rounding.
constexpr double kResiduoLote = 1e-9;

// An invalid date becomes a null value, so a lot may be registered without manufacture or expiry
// date. A valid one is stored at midnight.
QVariant dataLoteDb(db::Database& b, const QDate& d)
{
    if (!d.isValid()) return {};
    return db::sql::toDb(b.backend(), db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}

QVariant agoraDb(db::Database& b)
{
    return db::sql::toDb(b.backend(), db::FieldType::DateTime, QDateTime::currentDateTime());
}

// One formula line. Quantity and units are per one of the order: the releases multiply them by the
// order's own quantity and units.
struct LinhaFormulaLote {
    QString produto;
    double quantidade = 0;
    qint64 unidade = 0;
};

// `ensa` picks the side of the formula: "2" for the raw materials, "1" for the finished products,
// as the two releases pass it. The lines come in Chave2 order, which is also the order in which
// their stock rows are written.
QList<LinhaFormulaLote> linhasFormulaLado(db::Database& banco, const QString& formula, const QString& ensa)
{
    QList<LinhaFormulaLote> r;
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Produto, Quantidade, Unidade FROM FormulacaoConfig WHERE Chave = ? AND ENSA = ? "
                       "ORDER BY Chave2"),
        {formula, ensa});
    while (q->next()) r.append({q->value(0).toString().trimmed(), q->value(1).toDouble(), q->value(2).toLongLong()});
    db::sql::checkFetch(*q);
    return r;
}

}

// On unless the setting says "Não": an empty or unknown text counts as on.
bool LoteAutomaticoLigado()
{
    return config::Instalacao().LoteAutomaticoProducao.trimmed() != u"Não";
}

// The opposite default of LoteAutomaticoLigado: only "Sim" turns it on, and an empty setting is
// off.
bool InventarioLoteLigado()
{
    return config::Instalacao().InventarioLote.trimmed() == u"Sim";
}

void RegistrarLote(db::Database& banco, const QString& produto, const QString& lote, const QDate& fabricacao,
                   const QDate& validade)
{
    // Delete and insert go together, so registering a lot again replaces its dates instead of
    // adding a second row, and a failed insert does not cost the old one.
    db::inTransaction(banco, [&] {
        db::sql::exec(banco, QStringLiteral("DELETE FROM Lotes WHERE Produto = ? AND Lote = ?"), {produto, lote});
        db::sql::exec(banco, QStringLiteral("INSERT INTO Lotes (Produto, Lote, Fabricacao, Validade) VALUES (?, ?, ?, ?)"),
                      {produto, lote, dataLoteDb(banco, fabricacao), dataLoteDb(banco, validade)});
    });
}

// Gives the lots in the order they should be used up, with the balance of each over all storage
// places. LiberarMateriaPrima takes from the front until the need is met.
QList<LoteEstoque> LotesParaConsumo(db::Database& banco, const QString& produto)
{
    // Only the lots of the register are drawn, by their expiry.
    QHash<QString, QDateTime> validade;
    {
        db::sql::Statement q =
            db::sql::exec(banco, QStringLiteral("SELECT Lote, Validade FROM Lotes WHERE Produto = ?"), {produto});
        while (q->next())
            validade.insert(q->value(0).toString(),
                            db::sql::fromDb(banco.backend(), db::FieldType::DateTime, q->value(1)).toDateTime());
        db::sql::checkFetch(*q);
    }
    QList<QPair<QDateTime, LoteEstoque>> lotes;
    for (const estoque::SaldoLote& l :
         estoque::SaldosPorLoteEmTodosLugares(banco, produto, estoque::LimiteConsumoAutomatico)) {
        const auto v = validade.constFind(l.lote);
        // A lot with stock but no row in the register is left out; one registered without an
        // expiry stays in, with an invalid date. The last field, the storage place in
        // LotesEmEstoque, is empty because the balance covers all places.
        if (v != validade.constEnd()) lotes.append({*v, {l.lote.trimmed(), l.saldo.quantidade, v->date(), {}}});
    }
    // Earliest expiry first, the lots without one last; then by lot.
    std::stable_sort(lotes.begin(), lotes.end(), [](const auto& a, const auto& b) {
        // Expiries of May, none and March come out as March, May, none.
        if (a.first.isValid() != b.first.isValid()) return a.first.isValid();
        return a.first < b.first;
    });
    QList<LoteEstoque> r;
    for (const auto& l : lotes) r << l.second;
    return r;
}

// Unlike LotesParaConsumo, this does not ask the register, and it keeps storage places apart, so
// the same lot can appear once per place. The date given is that of the first movement, not the
// expiry.
QList<LoteEstoque> LotesEmEstoque(db::Database& banco, const QString& produto)
{
    QList<estoque::SaldoLote> lotes = estoque::SaldosPorLote(banco, produto, estoque::LimiteDisponivel);
    // Oldest first movement first; then by lot and storage place.
    std::stable_sort(lotes.begin(), lotes.end(),
                     [](const estoque::SaldoLote& a, const estoque::SaldoLote& b) { return a.primeiroMovimento < b.primeiroMovimento; });
    QList<LoteEstoque> r;
    for (const estoque::SaldoLote& l : lotes)
        r.append({l.lote.trimmed(), l.saldo.quantidade, l.primeiroMovimento.date(), l.armazenamento.trimmed()});
    return r;
}

// Proposes the next lot of the month of `data`: year and month in two digits each, then a running
// number of at least three digits. With 2403007 as the highest for March 2024 the result is
// 2403008; with none yet it is 2403001. An invalid date gives an empty text.
QString ProporLote(db::Database& banco, const QDate& data)
{
    if (!data.isValid()) return {};
    const QString prefixo = data.toString(QStringLiteral("yyMM"));
    int ultimo = 0;
    db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT Lote FROM Producao WHERE Lote LIKE ?"), {prefixo + u'%'});
    while (q->next()) {
        // Only lots made as "YYMMnnn" count; a typed lot of another shape is skipped.
        const QString lote = q->value(0).toString().trimmed();
        bool ok = false;
        // Takes the three characters after the prefix, so 2403007 gives 7. A longer lot counts by
        // its first seven characters.
        const int n = lote.mid(4, 3).toInt(&ok);
        if (ok && lote.size() >= 7 && n > ultimo) ultimo = n;
    }
    db::sql::checkFetch(*q);
    return prefixo + QString::number(ultimo + 1).rightJustified(3, u'0');
}

// ------------------------------------------------------------ releases

RegrasProducao::Resultado RegrasProducao::LiberarMateriaPrima(const QString& producao, bool lotesAutomaticos,
                                                              const std::optional<Ordem>& mostrada)
{
    Resultado r;
    const Ordem ordem = ordemDaAcao(producao, mostrada);
    // A missing order returns an empty result, with no refusal text; the caller sees neither rows
    // nor a reason.
    if (!ordem.existe) return r;
    r.recusa = Recusa(ordem);
    if (!r.recusa.isEmpty()) return r;
    // The formula first: an order whose product has none keeps its rows.
    const QString formula = FormulaDoProduto(ordem.formula);
    if (formula.isEmpty()) {
        r.recusa = MensagemSemFormula;
        return r;
    }
    const QList<LinhaFormulaLote> linhas = linhasFormulaLado(m_banco, formula, QStringLiteral("2"));
    db::inTransaction(m_banco, [&] {
        // Cleared inside the block, so that running it again would not list the same messages
        // twice.
        r.mensagens.clear();
        ConferirOrdem(ordem);
        db::sql::exec(m_banco, QStringLiteral("UPDATE Producao SET Inicio = ? WHERE Producao = ?"),
                      {agoraDb(m_banco), producao});
        // Only the raw material rows of this order go; its finished product rows stay. Because the
        // old rows are removed first, releasing again rebuilds the consumption instead of adding
        // to it.
        db::sql::exec(m_banco,
                      QStringLiteral("DELETE FROM Estoque WHERE Chave1 = ? AND Tipo = ? AND %1")
                          .arg(CondicaoLado(Lado::MateriaPrima)),
                      {producao, estoque::tipo::Producao});
        gerarMaoDeObra(producao, formula, ordem.quantidade);
        for (const LinhaFormulaLote& f : linhas) {
            const double unidade = double(f.unidade * ordem.unidade);
            // A row as "Produzir" writes it: quantity, then units (the
            // volumes rule), the discount follows the quantity.
            auto semLote = [&](double quantidade) {
                // The order of the steps matters: the product first, then the quantity, then the
                // units, whose rule can change the quantity, and the discount last so that it
                // copies the final figure. Units of zero skip their rule.
                LinhaProducao l;
                l.produto = f.produto;
                AoMudarProduto(l);
                l.quantidade = quantidade;
                if (auto m = AoMudarQuantidade(Lado::MateriaPrima, l)) r.mensagens << *m;
                l.unidade = unidade;
                if (l.unidade != 0)
                    if (auto m = AoMudarUnidade(Lado::MateriaPrima, l)) r.mensagens << *m;
                l.desconto = l.quantidade;
                Gravar(ordem, Lado::MateriaPrima, l);
            };
            if (!lotesAutomaticos) {
                // Without automatic lots the line gives one row for the full need: an order of 10
                // with 2.5 per unit passes 25.
                semLote(ordem.quantidade * f.quantidade);
                continue;
            }
            // The need is counted as a positive figure and drawn down lot by lot. For 30 with lots
            // of 12 and 25, the rows take 12 and 18.
            double necessidade = std::abs(ordem.quantidade * f.quantidade);
            // The lots are read afresh for each formula line, after the old rows were deleted and
            // the rows of the lines before it were written.
            for (const LoteEstoque& lote : LotesParaConsumo(m_banco, f.produto)) {
                if (necessidade <= kResiduoLote) break;
                LinhaProducao l;
                l.produto = f.produto;
                l.lote = lote.lote;
                AoMudarProduto(l);
                // Written as an exit, hence the minus, and never more than the lot holds.
                l.quantidade = -std::min(necessidade, lote.estoque);
                if (auto m = AoMudarQuantidade(Lado::MateriaPrima, l)) r.mensagens << *m;
                // The units are the line's full figure on every lot row; the
                // volumes rule is not run, it would undo the lot's share.
                l.unidade = unidade;
                AplicarSinal(Lado::MateriaPrima, l);
                l.desconto = l.quantidade;
                Gravar(ordem, Lado::MateriaPrima, l);
                // The whole lot is subtracted, not just the part taken. When the lot covers the
                // rest, the need falls to zero or below (18 - 25 = -7), which ends the loop and
                // also skips the row without lot.
                necessidade -= lote.estoque;
            }
            // With lots of 12 and 10 for a need of 30, the last 8 go to a row without lot. A
            // product with no usable lot gets its full need this way.
            if (necessidade > kResiduoLote) semLote(-necessidade);
        }
    });
    return r;
}

RegrasProducao::Resultado RegrasProducao::LiberarProdutoAcabado(const QString& producao, const std::optional<Ordem>& mostrada)
{
    Resultado r;
    const Ordem ordem = ordemDaAcao(producao, mostrada);
    if (!ordem.existe) return r;
    r.recusa = Recusa(ordem);
    if (!r.recusa.isEmpty()) return r;
    const QString formula = FormulaDoProduto(ordem.formula);
    if (formula.isEmpty()) {
        // No return here, unlike in LiberarMateriaPrima: the refusal is set, nothing is written,
        // and control still goes on to the cost routine.
        r.recusa = MensagemSemFormula;
    } else {
        const QList<LinhaFormulaLote> linhas = linhasFormulaLado(m_banco, formula, QStringLiteral("1"));
        db::inTransaction(m_banco, [&] {
            r.mensagens.clear();
            ConferirOrdem(ordem);
            // Final marks the order as finished, and the open productions list leaves it out from
            // then on.
            db::sql::exec(m_banco, QStringLiteral("UPDATE Producao SET Final = ? WHERE Producao = ?"),
                          {agoraDb(m_banco), producao});
            db::sql::exec(m_banco,
                          QStringLiteral("DELETE FROM Estoque WHERE Chave1 = ? AND Tipo = ? AND %1")
                              .arg(CondicaoLado(Lado::ProdutoAcabado)),
                          {producao, estoque::tipo::Producao});
            for (const LinhaFormulaLote& f : linhas) {
                LinhaProducao l;
                l.produto = f.produto;
                AoMudarProduto(l);
                l.quantidade = ordem.quantidade * f.quantidade;
                // Same sequence as for the raw materials, but the messages these rules return are
                // not passed on, and no lot is set on the line.
                AoMudarQuantidade(Lado::ProdutoAcabado, l);
                l.unidade = double(f.unidade * ordem.unidade);
                if (l.unidade != 0) AoMudarUnidade(Lado::ProdutoAcabado, l);
                l.desconto = l.quantidade;
                Gravar(ordem, Lado::ProdutoAcabado, l);
            }
        });
    }
    // The cost routine runs also when the formula is missing.
    if (CustoProducao) CustoProducao(m_banco, producao);
    return r;
}

RegrasProducao::Resultado RegrasProducao::DividirEmLotes(const QString& producao, const LinhaProducao& linha,
                                                         const std::optional<Ordem>& mostrada)
{
    Resultado r;
    const Ordem ordem = ordemDaAcao(producao, mostrada);
    if (!ordem.existe || linha.produto.isEmpty()) return r;
    r.recusa = Recusa(ordem);
    if (!r.recusa.isEmpty()) return r;
    const QList<LoteEstoque> lotes = LotesEmEstoque(m_banco, linha.produto);
    // With no lot in stock the line stays as it is, and the result carries neither refusal nor
    // message.
    if (lotes.isEmpty()) return r;
    db::inTransaction(m_banco, [&] {
        r.mensagens.clear();
        ConferirOrdem(ordem);
        // The row being divided still holds the quantity shown.
        if (linha.chave2 != 0)
            db::Expect(m_banco, QStringLiteral("Estoque"))
                .equals(QStringLiteral("Chave2"), linha.chave2)
                .equals(QStringLiteral("Quantidade"), linha.quantidade)
                .lock();
        double necessidade = std::abs(linha.quantidade);
        bool primeira = true;
        // Takes the line by value, so the caller's copy keeps its figures. The quantity rule runs
        // before the row is written.
        auto gravar = [&](LinhaProducao l, double quantidade) {
            l.quantidade = quantidade;
            if (auto m = AoMudarQuantidade(Lado::MateriaPrima, l)) r.mensagens << *m;
            Gravar(ordem, Lado::MateriaPrima, l);
        };
        for (const LoteEstoque& lote : lotes) {
            if (necessidade <= kResiduoLote) break;
            LinhaProducao l;
            if (primeira) {
                // A full copy, with its key Chave2. The later rows take only the product and the
                // cost from the divided line, so they do not carry its key.
                l = linha;   // the current row takes the first lot
            } else {
                l.produto = linha.produto;
                l.custo = linha.custo;
            }
            l.lote = lote.lote;
            primeira = false;
            // A line of 30 over lots of 12 and 25 becomes rows of 12 and 18. The loop then stops,
            // because what is left is no more than the rounding limit.
            const double q = std::min(necessidade, lote.estoque);
            necessidade -= q;
            gravar(l, q);
        }
        // What the lots cannot cover stays as one row without lot, as the
        // automatic allocation leaves it: the consumption is not reduced.
        if (necessidade > kResiduoLote) {
            LinhaProducao l;
            l.produto = linha.produto;
            l.custo = linha.custo;
            gravar(l, necessidade);
        }
    });
    return r;
}

namespace {
// One value for the whole program, created on first use and kept in memory only. It is not tied to
// a product: the next LembrarLoteEscolhido replaces it, whatever item it was chosen for.
QString& ultimoLote()
{
    static QString lote;
    return lote;
}
}

// Empty until a lot has been remembered in this run of the program.
QString UltimoLoteEscolhido()
{
    return ultimoLote();
}

void LembrarLoteEscolhido(const QString& lote)
{
    ultimoLote() = lote;
}

}
