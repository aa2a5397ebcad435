/*
 * Turns a production order into stock rows and keeps these, the labour lines and the order's state
 * in step. Produzir is the central path: it reads the order and its product's formula, checks that
 * the order still is what the window showed, replaces labour and stock rows, and sends the new
 * rows through the quantity checks before Gravar posts them. Raw materials carry negative amounts
 * and finished products positive ones, and these signs alone separate the two sides when rows are
 * read or deleted. Orders and stock are read through one database handle and the product register
 * through another.
 */
#include "stock/RegrasProducao.h"

#include "core/Direitos.h"
#include "core/InsercaoComChave.h"
#include "core/Numeracao.h"
#include "core/RegrasCadastro.h"
#include "core/SaldoEstoque.h"
#include "core/Perfil.h"
#include "core/USenha.h"
#include "platform/base/Exact.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "stock/Arredondamentos.h"
#include "stock/CustosProducao.h"
#include "stock/LotesProducao.h"

#include <cmath>

namespace producao {

// Ties an order's `Producao` to a `Chave` column, as `ProducaoFuncionarios` has, and accepts only
// an order that is not cancelled.
std::shared_ptr<db::Parent> PaiDaOrdem(db::Database& banco)
{
    auto p = std::make_shared<db::Parent>(banco, QStringLiteral("Producao"));
    p->link(QStringLiteral("Producao"), QStringLiteral("Chave")).isNull(QStringLiteral("Cancelamento"));
    return p;
}

// Hooks that stay empty until they are assigned, and calling an empty std::function throws;
// Produzir tests `CustoProducao` first for that reason.
std::function<void(db::Database&, const QString&, bool)> CustoPadraoFormula;
std::function<void(db::Database&, const QString&)> CustoProducao;

namespace {

const QString kSim = QStringLiteral("T");

// An invalid date becomes a null value, so "no date" is stored as NULL; a valid one is stored at
// midnight.
QVariant dataDb(db::Database& b, const QDate& d)
{
    if (!d.isValid()) return {};
    return db::sql::toDb(b.backend(), db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}

// NULL comes back as an invalid date, which the callers take as "not set": an order counts as
// cancelled when its `cancelamento` is valid.
QDate lerData(db::Database& b, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(b.backend(), db::FieldType::DateTime, v);
    return c.isNull() ? QDate() : c.toDateTime().date();
}

// Money travels as the raw integer of `Currency`, here and in moedaDb, so no amount passes through
// a double. NULL reads as zero.
Currency lerMoeda(db::Database& b, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(b.backend(), db::FieldType::Money, v);
    return c.isNull() ? Currency() : Currency::fromRaw(c.toLongLong());
}

QVariant moedaDb(db::Database& b, Currency c)
{
    return db::sql::toDb(b.backend(), db::FieldType::Money, QVariant(qlonglong(c.raw())));
}

// On a text column MAX compares characters, which follows the numbers only while keys are padded:
// "000010" is above "000009", but "10" is below "9". An empty table yields one NULL row and so an
// empty string. The table and column names go straight into the SQL text, so they must be names
// from the code, not typed values.
QString ultimaChave(db::Database& banco, const QString& tabela, const QString& coluna)
{
    db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT MAX(%1) FROM %2").arg(coluna, tabela));
    QString ultimo;
    if (q->next() && !q->value(0).isNull()) ultimo = q->value(0).toString().trimmed();
    db::sql::checkFetch(*q);
    return ultimo;
}

bool chaveExiste(db::Database& banco, const QString& tabela, const QString& coluna, const QString& chave)
{
    db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(tabela, coluna), {chave});
    return q->next() && q->value(0).toLongLong() > 0;
}

}

// ---------------------------------------------------------------- formulas

bool PercentualCorreto(const QList<double>& percentuais)
{
    // A formula without percentages counts as correct.
    if (percentuais.isEmpty()) return true;
    qint64 total = 0;
    // Adds whole ten-thousandths of a percent, so the comparison is exact: 33.3333, 33.3333 and
    // 33.3334 give 333333 + 333333 + 333334 = 1000000, which is 100%. A sum of doubles could miss
    // 100 by a tiny fraction.
    for (double p : percentuais) total += (Exact::fromDouble(p) * 10000).scaled(stock::arredondamento::PercentualDaFormula);
    return total == 1000000;
}

// Subtracts because raw-material rows are negative: -2 and -3.5 give a total of 5.5.
double TotalMateriaPrima(const QList<double>& quantidades)
{
    double t = 0;
    for (double q : quantidades) t -= q;
    return t;
}

QString TextoTotalMateriaPrima(double total)
{
    // "%8.3n": thousands separated, three decimals, right-aligned in eight.
    return formato::Format(QStringLiteral("%8.3n"), {total});
}

// A salary of 2280.00 and 50 minutes cost 2280 × 50 / 11400 = 10.00. The value is rounded once, at
// the end.
Currency CustoMaoDeObra(Currency salario, double minutos)
{
    // Salario / 190 / 60 × Minutos is Salario × Minutos / 11400, exactly;
    // a line's cost keeps the currency's four places.
    return (Exact(salario) * Exact::fromDouble(minutos) / 11400).toCurrency(stock::arredondamento::CustoDeProducao);
}

// Only levels 0 to 3 have access; an empty or unknown level is refused.
bool SemAcessoFormulas(const QString& nivelUsuario)
{
    const QString n = nivelUsuario.trimmed();
    return n != u"0" && n != u"1" && n != u"2" && n != u"3";
}

// Turns levels "1" to "3" into positions 0 to 2; -1 means that nothing is selected, as for an
// empty value.
int IndiceNivel(const QString& manipulacao)
{
    const QString m = manipulacao.trimmed();
    if (m == u"1") return 0;
    if (m == u"2") return 1;
    if (m == u"3") return 2;
    return -1;
}

// -------------------------------------------------------------------- keys

QString ProximaChave(db::Database& banco, const QString& tabela, const QString& coluna, const QString& primeiro,
                     int largura, int larguraColuna)
{
    // The key is only proposed, not reserved: another workstation can take it until the row is
    // written. InserirComChaveNova handles that clash.
    return regras::ProximoCodigo(tabela, ultimaChave(banco, tabela, coluna), primeiro, largura, larguraColuna);
}

// `inserir` must write the key it is given into `coluna` of `tabela`, because a clash is
// recognised by finding the key there. It can run several times, each time with a newly read key,
// so it should have no effects outside the transaction.
QString InserirComChaveNova(db::Database& banco, const QString& tabela, const QString& coluna,
                            const QString& primeiro, int largura, int larguraColuna,
                            const std::function<void(const QString&)>& inserir)
{
    // Up to 21 attempts, numbered 0 to 20; the last one passes its error on.
    for (int tentativa = 0;; ++tentativa) {
        // Declared outside the try block so that the handler can see it. Still empty there, it
        // means that the failure came before a key was known, and a new attempt would not help.
        QString chave;
        // When a caller's transaction is still active after the failure, the error goes on to that
        // caller, since only it can undo the work done so far.
        try {
            db::inTransaction(banco, [&] {
                chave = ProximaChave(banco, tabela, coluna, primeiro, largura, larguraColuna);
                inserir(chave);
            });
            return chave;
        } catch (const db::Error&) {
            // Another workstation wrote this key between the read and the
            // insert: the next key. Any other failure reaches the caller.
            if (tentativa >= 20 || chave.isEmpty() || db::Transaction::active(banco)
                || !chaveExiste(banco, tabela, coluna, chave))
                throw;
        }
    }
}

// ------------------------------------------------------------------ orders

QString CondicaoLado(Lado lado)
{
    // The text is appended after an AND, so the parentheses around the ORs are required. A row
    // whose quantity is 0 is still placed by its `Desconto`; a row with zeros in all three columns
    // belongs to neither side.
    return lado == Lado::MateriaPrima ? QStringLiteral("(Quantidade < 0 OR Desconto < 0)")
                                      : QStringLiteral("(Quantidade > 0 OR Desconto > 0 OR Unidade > 0)");
}

// Both handles are kept as given: `cadastros` serves LerProduto, and `banco` the orders, formulas
// and stock rows. They may be the same database.
RegrasProducao::RegrasProducao(db::Database& banco, db::Database& cadastros) : m_banco(banco), m_cadastros(cadastros)
{
}

Ordem RegrasProducao::LerOrdem(const QString& producao)
{
    Ordem o;
    db::sql::Statement q = db::sql::exec(
        m_banco,
        QStringLiteral("SELECT Producao, Data, Documento, Formula, Quantidade, Unidade, Lote, ValidadeData, "
                       "Cancelamento, Impresso FROM Producao WHERE Producao = ?"),
        {producao});
    // Without a matching row the result keeps `existe` false, which the actions test before they
    // do anything.
    if (q->next()) {
        o.existe = true;
        o.producao = q->value(0).toString().trimmed();
        o.data = lerData(m_banco, q->value(1));
        o.documento = q->value(2).toString().trimmed();
        o.formula = q->value(3).toString().trimmed();
        o.quantidade = q->value(4).toDouble();
        o.unidade = q->value(5).toLongLong();
        o.lote = q->value(6).toString().trimmed();
        o.validade = lerData(m_banco, q->value(7));
        o.cancelamento = lerData(m_banco, q->value(8));
        o.bloqueada = q->value(9).toString().trimmed() == kSim;
    }
    db::sql::checkFetch(*q);
    return o;
}

// A product with several formulas gets the one with the lowest `Transformacao`; one with none gets
// an empty string.
QString RegrasProducao::FormulaDoProduto(const QString& produto)
{
    db::sql::Statement q = db::sql::exec(
        m_banco, QStringLiteral("SELECT Transformacao FROM Transformacao WHERE Produto = ? ORDER BY Transformacao"),
        {produto});
    return q->next() ? q->value(0).toString().trimmed() : QString();
}

// The order itself is left out, so saving it again with its own document does not count as a
// duplicate.
bool RegrasProducao::DocumentoUsado(const QString& producao, const QString& documento)
{
    db::sql::Statement q = db::sql::exec(
        m_banco, QStringLiteral("SELECT COUNT(*) FROM Producao WHERE Documento = ? AND Producao <> ?"),
        {documento, producao});
    return q->next() && q->value(0).toLongLong() > 0;
}

// Date, document, formula, lot and validity come fresh from the database; only the four fields
// copied below come from the window. A `mostrada` that belongs to another order is ignored.
Ordem RegrasProducao::ordemDaAcao(const QString& producao, const std::optional<Ordem>& mostrada)
{
    Ordem o = LerOrdem(producao);
    if (o.existe && mostrada && mostrada->producao == producao) {
        // What the window showed decides the action: the order's state and
        // quantities; ConferirOrdem then finds whether they still hold.
        o.cancelamento = mostrada->cancelamento;
        o.bloqueada = mostrada->bloqueada;
        o.quantidade = mostrada->quantidade;
        o.unidade = mostrada->unidade;
    }
    return o;
}

// Must run inside the action's transaction and before its first write, as Produzir, Bloquear and
// Cancelar do. If the window showed an open order and another workstation has blocked it since,
// the condition on `Impresso` no longer matches the row.
void RegrasProducao::ConferirOrdem(const Ordem& mostrada)
{
    db::Expect e(m_banco, QStringLiteral("Producao"));
    e.equals(QStringLiteral("Producao"), mostrada.producao);
    // Only whether a cancellation date is set is compared, not the date itself.
    mostrada.cancelamento.isValid() ? e.notNull(QStringLiteral("Cancelamento")) : e.isNull(QStringLiteral("Cancelamento"));
    mostrada.bloqueada ? e.equals(QStringLiteral("Impresso"), QStringLiteral("T")) : e.notTrue(QStringLiteral("Impresso"));
    // The quantities the formula is multiplied by (an empty one reads as 0
    // and multiplies nothing: not compared).
    if (mostrada.quantidade != 0) e.equals(QStringLiteral("Quantidade"), mostrada.quantidade);
    if (mostrada.unidade != 0) e.equals(QStringLiteral("Unidade"), mostrada.unidade);
    e.lock();
}

// An order both cancelled and blocked reports the cancellation, because that is tested first.
QString RegrasProducao::Recusa(const Ordem& ordem)
{
    if (ordem.cancelamento.isValid()) return MensagemCancelada;
    if (ordem.bloqueada) return MensagemBloqueada;
    return {};
}

// Volumes per unit and expected yield stay without a value when the column is NULL, so callers can
// tell "not set" from 0. Money columns read NULL as zero instead.
RegrasProducao::Produto RegrasProducao::LerProduto(const QString& produto)
{
    Produto p;
    db::sql::Statement q = db::sql::exec(
        m_cadastros,
        QStringLiteral("SELECT Descricao, Unidade, Localizacao, Custo, Preco_Tabela, CustoRateiado, QtdVolumes, "
                       "Servico, RendimentoEsperado FROM Cad_Produtos WHERE Produto = ?"),
        {produto});
    if (q->next()) {
        p.existe = true;
        p.descricao = q->value(0).toString().trimmed();
        p.unidade = q->value(1).toString().trimmed();
        p.localizacao = q->value(2).toString().trimmed();
        p.custo = lerMoeda(m_cadastros, q->value(3));
        p.precoTabela = lerMoeda(m_cadastros, q->value(4));
        p.custoRateiado = lerMoeda(m_cadastros, q->value(5));
        if (!q->value(6).isNull()) p.qtdVolumes = q->value(6).toDouble();
        p.servico = q->value(7).toString().trimmed() == kSim;
        if (!q->value(8).isNull()) p.rendimentoEsperado = q->value(8).toDouble();
    }
    db::sql::checkFetch(*q);
    return p;
}

// Only positive values are turned, so applying it twice changes nothing: 5 becomes -5 and -5
// stays. Finished rows keep the sign they have.
void RegrasProducao::AplicarSinal(Lado lado, LinhaProducao& l)
{
    if (lado != Lado::MateriaPrima) return;
    // The units follow the quantity's sign: a raw-material row never shows
    // positive units (it would also meet the finished products' condition).
    if (l.quantidade > 0) l.quantidade = -l.quantidade;
    if (l.unidade > 0) l.unidade = -l.unidade;
}

// Returns the message for the user when the stock check refused the quantity, which is then 0 in
// `l`. Finished products add to the stock and are not checked.
std::optional<QString> RegrasProducao::AoMudarQuantidade(Lado lado, LinhaProducao& l)
{
    AplicarSinal(lado, l);
    if (lado != Lado::MateriaPrima) return std::nullopt;
    return VerificarEstoque(l);
}

std::optional<QString> RegrasProducao::AoMudarUnidade(Lado lado, LinhaProducao& l)
{
    if (l.unidade != 0) {
        const Produto p = LerProduto(l.produto);
        if (p.qtdVolumes) {
            // Three units of a product with 12.5 per volume give 37.5, and AoMudarQuantidade makes
            // that -37.5 for a raw material. Without a volume size the quantity stays as it was
            // and only the signs are adjusted.
            l.quantidade = l.unidade * *p.qtdVolumes;
            return AoMudarQuantidade(lado, l);
        }
    }
    AplicarSinal(lado, l);
    return std::nullopt;
}

// A starting value: Gravar may replace it with the cost of the raw material's lot.
void RegrasProducao::AoMudarProduto(LinhaProducao& l)
{
    l.custo = LerProduto(l.produto).custo;
}

std::optional<QString> RegrasProducao::VerificarEstoque(LinhaProducao& l)
{
    if (l.produto.isEmpty() || l.quantidade == 0) return std::nullopt;
    const Produto p = LerProduto(l.produto);
    // Services are never refused for lack of stock.
    if (p.servico) return std::nullopt;
    // The product's stock without this row: its stored quantity comes off.
    double estoque = estoque::SaldoProduto(m_banco, l.produto).quantidade;
    // A raw material's stored quantity is negative, so subtracting it gives the stock back. With a
    // balance of 7 after a stored -3, 10 are available; changing the row to -8 leaves 2 and
    // passes.
    if (l.chave2 > 0) {
        db::sql::Statement q = db::sql::exec(
            m_banco, QStringLiteral("SELECT Quantidade FROM Estoque WHERE Chave2 = ? AND Cancelado = 'F' AND Produto = ?"),
            {l.chave2, l.produto});
        if (q->next()) estoque -= q->value(0).toDouble();
    }
    // Using the stock up exactly is allowed: 10 available and -10 wanted leaves 0. The user's
    // permission is looked up only when the stock falls short.
    if (estoque - std::abs(l.quantidade) >= 0 || acoes::Tem(AcaoGuardada::ExcederEstoqueProducao)) return std::nullopt;
    // Refused once: the quantity becomes 0 and is not checked again (a
    // stock already negative would refuse the 0 as well).
    l.quantidade = 0;
    return MensagemExcederEstoque + QLatin1Char('\n') + p.descricao;
}

// True when at least one purchase entry of the product belongs to an uncancelled purchase with
// `ER` set; Gravar copies the answer to raw-material rows.
bool RegrasProducao::compradoComER(const QString& produto)
{
    db::sql::Statement q = db::sql::exec(
        m_banco,
        QStringLiteral("SELECT COUNT(*) FROM Estoque INNER JOIN Compras ON Compras.Chave = Estoque.Chave1 "
                       "WHERE Estoque.Produto = ? AND Estoque.Tipo = ? AND Compras.ER = 'T' "
                       "AND Compras.Cancelado IS NULL"),
        {produto, estoque::TipoGravado(estoque::tipo::Entrada)});
    return q->next() && q->value(0).toLongLong() > 0;
}

// Writes one row and leaves in `l` what was stored: sign, date, lot, validity, cost and, for a new
// row, its key. A later call with the same `l` therefore updates the row instead of adding
// another.
bool RegrasProducao::Gravar(const Ordem& ordem, Lado lado, LinhaProducao& l)
{
    const bool novo = l.chave2 <= 0;
    // The order's state stops new rows only; a row that already has a key is still updated.
    if (novo && !Recusa(ordem).isEmpty()) return false;
    const bool bruta = lado == Lado::MateriaPrima;
    const Produto p = LerProduto(l.produto);
    AplicarSinal(lado, l);
    if (bruta)
        l.data = ordem.data;
    else if (novo || !l.data.isValid())
        l.data = QDate::currentDate();
    if (!bruta && l.lote.isEmpty()) l.lote = ordem.lote;
    // The order's validity replaces the row's own whenever it is set, while its lot only fills an
    // empty one.
    if (!bruta && ordem.validade.isValid()) l.validade = ordem.validade;
    // Costs: a raw material of a lot takes that lot's cost (unless the
    // installation keeps the register cost, profile switch 3); otherwise,
    // and for finished rows, the register cost goes into `Preco` and into
    // `Custo` when it has none.
    std::optional<Currency> preco;
    if (bruta && !perfil::Ativo(3)) {
        if (const auto custoLote = CustoDoLote(m_banco, ordem.producao, l.produto, l.lote, ordem.data))
            l.custo = *custoLote;
        else
            preco = p.custo;
    } else if (!bruta) {
        preco = p.custo;
    }
    // The fallback is needed because the value list below dereferences `l.custo`.
    if (!l.custo) l.custo = p.custo;
    const QString er = bruta && compradoComER(l.produto) ? QStringLiteral("T") : QStringLiteral("F");

    // Stock row, lot register and audit entry are written together or not at all.
    db::inTransaction(m_banco, [&] {
        QStringList colunas = {QStringLiteral("Chave1"), QStringLiteral("Tipo"), QStringLiteral("Data"),
                               QStringLiteral("Historico"), QStringLiteral("Documento"), QStringLiteral("Produto"),
                               QStringLiteral("Quantidade"), QStringLiteral("Unidade"), QStringLiteral("Desconto"),
                               QStringLiteral("Lote"), QStringLiteral("Validade"), QStringLiteral("PCadastro"),
                               QStringLiteral("Custo"), QStringLiteral("ER"), QStringLiteral("Armazenamento")};
        // Values are matched to `colunas` by position, so a column added to one list needs its
        // value at the same place in the other.
        QVariantList valores = {ordem.producao, estoque::tipo::Producao, dataDb(m_banco, l.data), Historico,
                                ordem.documento, l.produto, l.quantidade, l.unidade, l.desconto,
                                l.lote.isEmpty() ? QVariant() : QVariant(l.lote), dataDb(m_banco, l.validade),
                                moedaDb(m_banco, p.precoTabela), moedaDb(m_banco, *l.custo), er,
                                l.armazenamento.isEmpty() ? QVariant() : QVariant(l.armazenamento)};
        // Without a value the column is left out of the statement, so an update keeps the `Preco`
        // already stored.
        if (preco) {
            colunas << QStringLiteral("Preco");
            valores << moedaDb(m_banco, *preco);
        }
        if (novo) {
            // Written on insertion only, so later edits keep the apportioned cost of the first
            // post.
            if (bruta) {
                colunas << QStringLiteral("CCadastro");
                valores << moedaDb(m_banco, p.custoRateiado);
            }
            l.chave2 = core::InserirComChave(m_banco, QStringLiteral("Estoque"), colunas, valores, QStringLiteral("Chave2"));
        } else {
            QStringList sets;
            for (const QString& c : colunas) sets << c + QStringLiteral(" = ?");
            // Appended last because the key fills the final placeholder, the one in the WHERE
            // clause.
            valores << l.chave2;
            db::sql::exec(m_banco, QStringLiteral("UPDATE Estoque SET %1 WHERE Chave2 = ?").arg(sets.join(u", ")),
                          valores);
        }
        // Each post of a finished row with a lot records that lot.
        if (!bruta && !l.lote.isEmpty()) RegistrarLote(m_banco, l.produto, l.lote, l.data, l.validade);
        core::RegistrarLogSeguranca(m_banco, OrigemAuditoria, ordem.documento,
                                    novo ? QStringLiteral("Inserindo") : QStringLiteral("Editando"),
                                    bruta ? QStringLiteral("Saídas") : QStringLiteral("Entradas"));
    });
    return true;
}

// Rows come in the order they were inserted. `Cancelado` is not part of the condition, so the rows
// of a cancelled order are listed too.
QList<LinhaProducao> RegrasProducao::Linhas(const QString& producao, Lado lado)
{
    QList<LinhaProducao> r;
    db::sql::Statement q = db::sql::exec(
        m_banco,
        QStringLiteral("SELECT Chave2, Produto, Quantidade, Unidade, Desconto, Lote, Armazenamento, Data, Validade, "
                       "Custo FROM Estoque WHERE Chave1 = ? AND Tipo = ? AND %1 ORDER BY Chave2")
            .arg(CondicaoLado(lado)),
        {producao, estoque::tipo::Producao});
    while (q->next()) {
        LinhaProducao l;
        l.chave2 = q->value(0).toLongLong();
        l.produto = q->value(1).toString().trimmed();
        l.quantidade = q->value(2).toDouble();
        l.unidade = q->value(3).toDouble();
        l.desconto = q->value(4).toDouble();
        l.lote = q->value(5).toString().trimmed();
        l.armazenamento = q->value(6).toString().trimmed();
        l.data = lerData(m_banco, q->value(7));
        l.validade = lerData(m_banco, q->value(8));
        l.custo = lerMoeda(m_banco, q->value(9));
        r.append(l);
    }
    db::sql::checkFetch(*q);
    return r;
}

// An unknown order returns the default result without a refusal text. Refusals are settled before
// the transaction starts; shortages of stock do not stop the run but are collected in `mensagens`,
// and the rows concerned are posted with quantity 0.
RegrasProducao::Resultado RegrasProducao::Produzir(const QString& producao, const std::optional<Ordem>& mostrada)
{
    Resultado r;
    const Ordem ordem = ordemDaAcao(producao, mostrada);
    if (!ordem.existe) return r;
    r.recusa = Recusa(ordem);
    if (!r.recusa.isEmpty()) return r;
    // The formula is looked up before anything is deleted: an order whose
    // product has none keeps its rows.
    const QString formula = FormulaDoProduto(ordem.formula);
    if (formula.isEmpty()) {
        r.recusa = MensagemSemFormula;
        return r;
    }
    struct LinhaFormula {
        QString produto, ensa;
        double quantidade = 0;
        qint64 unidade = 0;
    };
    QList<LinhaFormula> linhas;
    {
        db::sql::Statement q = db::sql::exec(
            m_banco,
            QStringLiteral("SELECT Produto, ENSA, Quantidade, Unidade FROM FormulacaoConfig WHERE Chave = ? ORDER BY Chave2"),
            {formula});
        while (q->next())
            linhas.append({q->value(0).toString().trimmed(), q->value(1).toString().trimmed(), q->value(2).toDouble(),
                           q->value(3).toLongLong()});
        db::sql::checkFetch(*q);
    }
    db::inTransaction(m_banco, [&] {
        r.mensagens.clear();
        // Comes before the first delete, so an order changed elsewhere loses none of its rows.
        ConferirOrdem(ordem);
        gerarMaoDeObra(producao, formula, ordem.quantidade);
        for (Lado lado : {Lado::MateriaPrima, Lado::ProdutoAcabado}) {
            // Removes typed rows of this side as well as generated ones. It has to come before the
            // stock checks, so that the consumption of an earlier run is no longer counted against
            // the new one.
            db::sql::exec(m_banco,
                          QStringLiteral("DELETE FROM Estoque WHERE Chave1 = ? AND Tipo = ? AND %1").arg(CondicaoLado(lado)),
                          {producao, estoque::tipo::Producao});
            // Formula lines with ENSA '2' are raw materials and those with '1' finished products;
            // lines with another value are skipped.
            const QString ensa = lado == Lado::MateriaPrima ? QStringLiteral("2") : QStringLiteral("1");
            for (const LinhaFormula& f : linhas) {
                if (f.ensa != ensa) continue;
                LinhaProducao l;
                l.produto = f.produto;
                AoMudarProduto(l);
                // An order of 10 with a line of 0.25 gives 2.5, stored as -2.5 for a raw material.
                l.quantidade = ordem.quantidade * f.quantidade;
                if (auto m = AoMudarQuantidade(lado, l)) r.mensagens << *m;
                l.unidade = double(f.unidade * ordem.unidade);
                // For a product with a volume size, the units now replace the quantity computed
                // above, and the stock is checked a second time.
                if (l.unidade != 0)
                    if (auto m = AoMudarUnidade(lado, l)) r.mensagens << *m;
                // Copied last, when refusals and units have settled the quantity; a refused raw
                // material gets 0 here as well.
                l.desconto = l.quantidade;
                // Must stay inside the loop: a material used by two lines is checked the second
                // time against the stock the first has left. With 10 in stock and two lines of 6,
                // the first leaves 4 and the second is refused, unless the user may exceed the
                // stock. The result needs no test, since Recusa already accepted this order.
                Gravar(ordem, lado, l);
            }
        }
    });
    // Called after the transaction block, when labour and stock rows are complete.
    if (CustoProducao) CustoProducao(m_banco, producao);
    return r;
}

// Runs inside Produzir's transaction. Formula minutes are per unit produced: 15 minutes in an
// order of 10 are stored as 150.
void RegrasProducao::gerarMaoDeObra(const QString& producao, const QString& formula, double quantidade)
{
    // Labour: the lines generated by an earlier run are replaced, so a
    // second run does not double the labour cost; typed lines stay.
    db::sql::exec(m_banco, QStringLiteral("DELETE FROM ProducaoFuncionarios WHERE Chave = ? AND Gerado = 'T'"),
                  {producao});
    QList<QPair<QString, double>> maoDeObra;
    {
        db::sql::Statement q = db::sql::exec(
            m_banco, QStringLiteral("SELECT Funcionario, Minutos FROM FormulaFuncionarios WHERE Chave = ? ORDER BY Chave2"),
            {formula});
        while (q->next()) maoDeObra.append({q->value(0).toString().trimmed(), q->value(1).toDouble()});
        db::sql::checkFetch(*q);
    }
    for (const auto& [funcionario, minutos] : maoDeObra)
        db::sql::exec(m_banco,
                      QStringLiteral("INSERT INTO ProducaoFuncionarios (Chave, Funcionario, Minutos, Maquina, Gerado) "
                                     "VALUES (?, ?, ?, '001', 'T')"),
                      {producao, funcionario, minutos * quantidade});
}

void RegrasProducao::Bloquear(const QString& producao, const std::optional<Ordem>& mostrada)
{
    const Ordem ordem = ordemDaAcao(producao, mostrada);
    if (!ordem.existe) return;
    db::inTransaction(m_banco, [&] {
        ConferirOrdem(ordem);
        // `Impresso` serves as the block: once it is 'T', Recusa turns down Produzir and new rows.
        db::sql::exec(m_banco, QStringLiteral("UPDATE Producao SET Impresso = 'T' WHERE Producao = ?"), {producao});
    });
}

// A blocked order can still be cancelled; only an earlier cancellation is refused. An empty result
// means done, or that the order does not exist.
QString RegrasProducao::Cancelar(const QString& producao, const std::optional<Ordem>& mostrada)
{
    const Ordem ordem = ordemDaAcao(producao, mostrada);
    if (!ordem.existe) return {};
    if (ordem.cancelamento.isValid()) return MensagemCancelada;
    db::inTransaction(m_banco, [&] {
        ConferirOrdem(ordem);
        db::sql::exec(m_banco, QStringLiteral("UPDATE Producao SET Cancelamento = ? WHERE Producao = ?"),
                      {dataDb(m_banco, QDate::currentDate()), producao});
        // The stock rows are kept and only marked, so the order's history stays readable; the
        // stock check's own query skips rows marked this way.
        db::sql::exec(m_banco, QStringLiteral("UPDATE Estoque SET Cancelado = 'T' WHERE Chave1 = ? AND Tipo = ?"),
                      {producao, estoque::tipo::Producao});
        core::RegistrarLogSeguranca(m_banco, OrigemAuditoria, ordem.documento.isEmpty() ? producao : ordem.documento,
                                    QStringLiteral("Cancelando"));
    });
    return {};
}

void RegrasProducao::ExcluirLinha(const QString& producao, qint64 chave2)
{
    // A row that was never stored has no key, so there is nothing to delete.
    if (chave2 <= 0) return;
    db::inTransaction(m_banco, [&] {
        // Key, order and type must all match, so a wrong key cannot remove a row of another order
        // or another kind of movement.
        db::sql::exec(m_banco, QStringLiteral("DELETE FROM Estoque WHERE Chave2 = ? AND Chave1 = ? AND Tipo = ?"),
                      {chave2, producao, estoque::tipo::Producao});
    });
}

// A raw material that Produzir posts after a refusal has quantity and `Desconto` 0, so
// CondicaoLado places it on neither side and Linhas does not show it. This method removes such
// rows, along with others of the order whose quantity is 0 or NULL.
void RegrasProducao::RemoverLinhasZeradas(const QString& producao)
{
    if (producao.isEmpty()) return;
    db::inTransaction(m_banco, [&] {
        db::sql::exec(m_banco,
                      QStringLiteral("DELETE FROM Estoque WHERE Chave1 = ? AND Tipo = ? AND "
                                     "(Quantidade = 0 OR Quantidade IS NULL)"),
                      {producao, estoque::tipo::Producao});
    });
}

}
