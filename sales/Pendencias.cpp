/*
 * Lists a client's pending stock lines and ends them in one of three ways: closed against typed
 * receipts, moved to the checkout table, or turned into a sales document. A filter yields the line
 * keys and the total shown; EstadoPendencia keeps both in step while the clerk edits. Each ending
 * takes those keys, and inside one transaction ConferirPendencia locks the lines and tests that
 * they are still pending before a number is drawn or a row is written. Stock quantities are
 * negative here, so totals are sums with the sign turned. The last functions mark and unmark lines
 * and number the printed document.
 */
#include "sales/Pendencias.h"

#include "core/Numeracao.h"
#include "core/Rotinas.h"
#include "core/SaldoEstoque.h"
#include "core/Titulos.h"
#include "platform/db/Expect.h"
#include "platform/db/Referencias.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/Arredondamentos.h"
#include "sales/Parcelas.h"

#include <cmath>

namespace sales {

namespace {

// Takes the raw integer of the Currency, the form in which this code hands Money to toDb, and
// returns it as the given back-end stores it.
QVariant pendDinheiro(db::Backend b, Currency c) { return db::sql::toDb(b, db::FieldType::Money, QVariant(qlonglong(c.raw()))); }
QVariant pendData(db::Backend b, const QDate& d) { return db::sql::toDb(b, db::FieldType::Date, d); }
QVariant pendDataHora(db::Backend b, const QDateTime& d) { return db::sql::toDb(b, db::FieldType::DateTime, d); }

// Lines are acted on in groups of this many keys per statement.
constexpr int kLoteLinhas = 100;

// Builds the placeholders of an IN list: 3 gives "?, ?, ?". For 0 the text is empty, which leaves
// "IN ()", so callers pass at least one key.
QString marcadores(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

// The WHERE text of the listed lines and its values.
QString wherePendencia(const FiltroPendencia& f, db::Backend b, QVariantList& v)
{
    QString w;
    // Marked lines carry a single code, so plain equality is enough; otherwise the whole group of
    // pending codes is accepted.
    if (f.soMarcadas) {
        w = QStringLiteral("Cliente = ? AND Faturado = ?");
        v << f.cliente << estoque::faturado::PendenteImpresso;
    } else {
        w = QStringLiteral("Cliente = ? AND ") + estoque::CondicaoEm(QStringLiteral("Faturado"), estoque::GrupoPendentes(), v);
        // The client's placeholder stands first in the text while CondicaoEm has already put its
        // own values into `v`, hence prepend and not append. Values bind by position, so text and
        // list must keep the same order.
        v.prepend(f.cliente);
    }
    w += QStringLiteral(" AND Cancelado = 'F' AND Tipo <> ?");
    // Consumption rows of production share the table and the pending codes; they are left out
    // here, and EnviarParaVendas reaches them through their line.
    v << estoque::TipoGravado(estoque::tipo::ProducaoE);
    if (f.inicio) {
        w += QStringLiteral(" AND Data >= ?");
        v << pendDataHora(b, f.inicio->startOfDay());
    }
    if (f.fim) {
        w += QStringLiteral(" AND Data < ?");
        // The end is the start of the following day, exclusive, so a line stamped 10 March 17:30
        // is still inside a filter that ends on 10 March.
        v << pendDataHora(b, f.fim->addDays(1).startOfDay());
    }
    return w;
}

}

// An unknown code is no failure: the result then carries only `codigo`, and the other members keep
// their initial values.
ClientePendencia LerClientePendencia(db::Database& banco, const QString& codigo)
{
    ClientePendencia c;
    c.codigo = codigo;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Nome, Tipo, UF, Vendedor, Comissao, Classificacao, Prazo, Portador FROM Cad_Clientes "
                       "WHERE Cliente = ?"),
        {codigo});
    if (st->next()) {
        c.nome = st->value(0).toString();
        c.tipo = st->value(1).toString();
        c.uf = st->value(2).toString();
        c.vendedor = st->value(3).toString();
        c.comissao = st->value(4).toDouble();
        c.classificacao = st->value(5).toString();
        c.prazo = st->value(6).toString();
        c.portador = st->value(7).toString();
    }
    db::sql::checkFetch(*st);
    return c;
}

// ---- state

namespace {
// Quantidade × Preco of a line, exact.
Exact valorLinha(double quantidade, Currency preco) { return Exact(preco) * Exact::fromDouble(quantidade); }
}

// Remembers what the line is worth before the edit, so that AoGravar can take that share out of
// the total. It has to run before the new quantity or price reaches the row.
void EstadoPendencia::AoEditar(double quantidade, Currency preco) { ValorLembrado = valorLinha(quantidade, preco); }

// Narrows the total to the chosen lines. From here on edits and deletions of lines outside
// `Parciais` leave `TotalPendencia` alone.
void EstadoPendencia::TotalizarParcial(const QList<qint64>& linhas, Currency total)
{
    Parciais = linhas;
    TotalPendencia = total;
    Parcial = true;
}

void EstadoPendencia::AoGravar(qint64 chave2, double quantidade, Currency preco)
{
    // The total shown is that of the lines an ending will act on (and
    // checks against it): a line the clerk types joins them, one outside a
    // partial closing changes neither.
    const bool nova = chave2 > 0 && !Linhas.contains(chave2);
    // A line typed during a partial closing joins `Parciais` as well as `Linhas`, so the test
    // below already counts it.
    if (nova) {
        Linhas.append(chave2);
        if (Parcial) Parciais.append(chave2);
    }
    // Line values are negative, so the old one is added and the new one subtracted. With a total
    // of 50.00, a line of -2 x 10.00 changed to -3 x 10.00 gives 50 + (-20) - (-30) = 60.00.
    if (!Parcial || Parciais.contains(chave2))
        TotalPendencia = (Exact(TotalPendencia) + ValorLembrado - valorLinha(quantidade, preco))
                             .toCurrency(arredondamento::TotalPendencia);
    // Back to zero, so that a new line saved without a preceding AoEditar adds its full value and
    // does not inherit the last edited line's.
    ValorLembrado = Exact();
}

bool EstadoPendencia::AoExcluir(qint64 chave2, double quantidade, Currency preco)
{
    // The permission serves one deletion: it must be set before each call and is withdrawn below
    // once the line has been taken out.
    if (!ExclusaoPermitida) return false;
    // Must run before the key is removed from `Parciais`, since membership decides whether the
    // total moves. The value is negative: deleting -2 x 10.00 from 50.00 leaves 30.00.
    if (!Parcial || Parciais.contains(chave2))
        TotalPendencia = (Exact(TotalPendencia) + valorLinha(quantidade, preco)).toCurrency(arredondamento::TotalPendencia);
    Linhas.removeAll(chave2);
    Parciais.removeAll(chave2);
    ExclusaoPermitida = false;
    return true;
}

Currency EstadoPendencia::Somar(const QList<std::pair<double, Currency>>& linhas)
{
    Exact s;
    for (const auto& [q, p] : linhas) s -= valorLinha(q, p);
    return s.toCurrency(arredondamento::TotalPendencia);
}

// ---- listing

QList<db::Condition> CondicoesPendencia(const FiltroPendencia& f)
{
    // Same rules as wherePendencia, expressed as dataset conditions. The two must change together,
    // or the grid would show other lines than those the totals and endings work on.
    const QVariant faturado = f.soMarcadas ? QVariant(QVariantList{estoque::faturado::PendenteImpresso})
                                           : QVariant(QVariantList(estoque::GrupoPendentes().begin(),
                                                                   estoque::GrupoPendentes().end()));
    QList<db::Condition> c{{QStringLiteral("Cliente"), db::Op::Eq, f.cliente},
                           {QStringLiteral("Faturado"), db::Op::In, faturado},
                           {QStringLiteral("Cancelado"), db::Op::Eq, QStringLiteral("F")},
                           {QStringLiteral("Tipo"), db::Op::Ne, estoque::TipoGravado(estoque::tipo::ProducaoE)}};
    if (f.inicio) c.append({QStringLiteral("Data"), db::Op::Ge, f.inicio->startOfDay()});
    // Exclusive bound at the start of the next day, as in the SQL text, so the whole last day is
    // listed.
    if (f.fim) c.append({QStringLiteral("Data"), db::Op::Lt, f.fim->addDays(1).startOfDay()});
    return c;
}

namespace {

// -(Quantidade × Preco) summed exactly over the rows of `st` (columns
// Quantidade, Preco from `coluna`), then rounded once to the cent, halves
// to even, as the pending total is shown.
struct SomaLinhas {
    Exact soma;
    void somar(db::Backend b, const QVariant& quantidade, const QVariant& preco)
    {
        // The stored price is turned back into raw Currency units before multiplying, so only the
        // quantity passes through a double.
        soma -= Exact(Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, preco).toLongLong()))
                * Exact::fromDouble(quantidade.toDouble());
    }
    Currency total() const { return soma.toCurrency(arredondamento::TotalPendencia); }
};

}

// Keys and total come from the same rows of one query, so they describe the same set of lines and
// can be passed together to an ending. The order matters too: EnviarParaVendas takes the seller
// from the first key.
LinhasPendentes LerLinhasPendentes(db::Database& banco, const FiltroPendencia& f)
{
    QVariantList v;
    const QString w = wherePendencia(f, banco.backend(), v);
    LinhasPendentes r;
    SomaLinhas s;
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT Chave2, Quantidade, Preco FROM Estoque WHERE ") + w +
                   QStringLiteral(" ORDER BY Data, Chave1, Chave2"),
        v);
    while (st->next()) {
        r.linhas << st->value(0).toLongLong();
        s.somar(banco.backend(), st->value(1), st->value(2));
    }
    db::sql::checkFetch(*st);
    r.total = s.total();
    return r;
}

// Sums without an ORDER BY, because the addition is exact and the order of the rows cannot change
// the result.
Currency TotalPendente(db::Database& banco, const FiltroPendencia& f)
{
    QVariantList v;
    const QString w = wherePendencia(f, banco.backend(), v);
    SomaLinhas s;
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Quantidade, Preco FROM Estoque WHERE ") + w, v);
    while (st->next()) s.somar(banco.backend(), st->value(0), st->value(1));
    db::sql::checkFetch(*st);
    return s.total();
}

// Uses the same filter and order as LerLinhasPendentes, for callers that need the keys without the
// total.
QList<qint64> LinhasListadas(db::Database& banco, const FiltroPendencia& f)
{
    QVariantList v;
    const QString w = wherePendencia(f, banco.backend(), v);
    QList<qint64> r;
    db::sql::Statement st =
        db::sql::exec(banco, QStringLiteral("SELECT Chave2 FROM Estoque WHERE ") + w + QStringLiteral(" ORDER BY Data, Chave1, Chave2"), v);
    while (st->next()) r << st->value(0).toLongLong();
    db::sql::checkFetch(*st);
    return r;
}

// Call it inside the transaction that will change the lines, since the row locks last only as long
// as that transaction. Without a total it checks and locks the lines but does not compare amounts.
// An empty list passes when the total shown is zero or absent.
void ConferirPendencia(db::Database& banco, const QList<qint64>& linhas, std::optional<Currency> totalMostrado)
{
    SomaLinhas s;
    // Works in groups to bound the number of placeholders: 250 keys take three rounds of 100, 100
    // and 50. `s` lives outside the loop, so the sum is still rounded only once.
    for (int i = 0; i < linhas.size(); i += kLoteLinhas) {
        const QList<qint64> lote = linhas.mid(i, kLoteLinhas);
        // Held through `Faturado`, a column no index carries: the rows are
        // locked without rewriting the table's indexes.
        db::Expect(banco, QStringLiteral("Estoque"))
            .keys(QStringLiteral("Chave2"), lote)
            .in(QStringLiteral("Faturado"), estoque::GrupoPendentes())
            .equals(QStringLiteral("Cancelado"), QStringLiteral("F"))
            .lockThrough(QStringLiteral("Faturado"))
            .lock();
        // The amounts are read after the lock on the group, so another workstation cannot change
        // them between this sum and the writes that follow.
        if (!totalMostrado) continue;
        QVariantList chaves;
        for (qint64 c : lote) chaves << c;
        db::sql::Statement st = db::sql::exec(
            banco, QStringLiteral("SELECT Quantidade, Preco FROM Estoque WHERE Chave2 IN (") + marcadores(int(lote.size())) +
                       QStringLiteral(")"),
            chaves);
        while (st->next()) s.somar(banco.backend(), st->value(0), st->value(1));
        db::sql::checkFetch(*st);
    }
    if (!totalMostrado) return;
    // Reached when each line is still pending but its quantity or price no longer adds up to what
    // the window showed; the exception carries both amounts.
    if (s.total() != *totalMostrado)
        throw db::Stale(QStringLiteral("total da pendência %1, mostrado %2")
                            .arg(s.total().toPlainString(2), totalMostrado->toPlainString(2)));
}

// ---- line and receipt rules

QString RegrasLinhaPendente(db::Dataset& l, const QString& cliente, const QString& login, const QDate& hoje)
{
    // Both refusals come before the first write, so a rejected line keeps its fields as typed. An
    // empty return text means the line was accepted and completed.
    if (l.FieldByName(QStringLiteral("Produto")).AsString().trimmed().isEmpty()) return msgpendencia::ProdutoIndeterminado;
    db::Field& q = l.FieldByName(QStringLiteral("Quantidade"));
    if (q.IsNull() || q.AsFloat() == 0) return msgpendencia::QuantidadeIndeterminada;
    auto vazio = [&l](const char* c) { return l.FieldByName(QLatin1String(c)).AsString().trimmed().isEmpty(); };
    if (vazio("Chave1")) l.FieldByName(QStringLiteral("Chave1")).SetAsString(ChaveLinhaPendente);
    if (l.FieldByName(QStringLiteral("Data")).IsNull()) l.FieldByName(QStringLiteral("Data")).SetAsDateTime(hoje.startOfDay());
    // The clerk may type 3 or -3; both are kept as -3, the sign on which the totals rely.
    if (q.AsFloat() > 0) q.SetAsFloat(-q.AsFloat());
    if (vazio("Cliente")) l.FieldByName(QStringLiteral("Cliente")).SetAsString(cliente);
    db::Field& fat = l.FieldByName(QStringLiteral("Faturado"));
    // Only a line still being typed, or one without a code, becomes pending. Another code, such as
    // that of a marked line, survives the edit.
    if (fat.AsString() == estoque::faturado::EmDigitacao || fat.AsString().isEmpty()) fat.SetAsString(estoque::faturado::Pendente);
    // Discount and type are set on each save whatever the row held, unlike the fields around them,
    // which are filled only when blank.
    l.FieldByName(QStringLiteral("Desconto")).SetAsFloat(0);
    l.FieldByName(QStringLiteral("Tipo")).SetAsString(estoque::tipo::Saida);
    if (vazio("Responsavel")) l.FieldByName(QStringLiteral("Responsavel")).SetAsString(login);
    return {};
}

// No value means that the product is not registered; an empty text means that it is registered
// without a description.
std::optional<QString> DescricaoProduto(db::Database& banco, const QString& produto)
{
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Descricao FROM Cad_Produtos WHERE Produto = ?"), {produto});
    if (st->next()) return st->value(0).toString();
    db::sql::checkFetch(*st);
    return std::nullopt;
}

void RegrasRecebimentoPendencia(db::Dataset& r, const QString& cliente, const QString& documentoNF)
{
    // The key is the same for all pending receipts, so only the client tells one client's receipts
    // from another's. Reading and deleting them therefore filter on both columns.
    r.FieldByName(QStringLiteral("Chave")).SetAsString(ChaveRecebimentoPendencia);
    r.FieldByName(QStringLiteral("Cliente")).SetAsString(cliente);
    db::Field& doc = r.FieldByName(QStringLiteral("Documento"));
    // A number typed by the clerk is kept; the invoice number only fills a blank.
    if (doc.AsString().trimmed().isEmpty()) doc.SetAsString(documentoNF);
}

// ---- endings

namespace {

// A receipt typed for the pending lines. The members are variants so that a NULL column reaches
// the receivable row as NULL and not as zero or an empty text.
struct ReciboPendente {
    QVariant vencimento, dias, documento, banco, agencia, cheque, tipo;
    Currency valor;
};

QList<ReciboPendente> lerRecebimentos(db::Database& banco, const QString& cliente)
{
    const db::Backend b = banco.backend();
    QList<ReciboPendente> r;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Vencimento, Dias, Documento, Banco, Agencia, Cheque, Tipo, Valor FROM CARPendencias "
                       "WHERE Chave = ? AND Cliente = ? ORDER BY Chave2"),
        {ChaveRecebimentoPendencia, cliente});
    // Only the due date and the amount are converted, because the code works with them; the rest
    // goes back to the same database as it was read.
    while (st->next())
        r.append({db::sql::fromDb(b, db::FieldType::DateTime, st->value(0)), st->value(1), st->value(2), st->value(3),
                  st->value(4), st->value(5), st->value(6),
                  Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, st->value(7)).toLongLong())});
    db::sql::checkFetch(*st);
    return r;
}

void apagarRecebimentos(db::Database& banco, const QString& cliente)
{
    db::sql::exec(banco, QStringLiteral("DELETE FROM CARPendencias WHERE Chave = ? AND Cliente = ?"),
                  {ChaveRecebimentoPendencia, cliente});
}

// Runs `texto` + " IN (...)" over the lines in groups, with `antes` bound first.
void porLotes(db::Database& banco, const QString& texto, const QVariantList& antes, const QList<qint64>& linhas)
{
    // `texto` must end in "IN", and its own placeholders must all stand before the list, since the
    // values of `antes` are bound first in each group. An empty list runs no statement.
    for (int i = 0; i < linhas.size(); i += kLoteLinhas) {
        const QList<qint64> lote = linhas.mid(i, kLoteLinhas);
        QVariantList v = antes;
        for (qint64 c : lote) v << c;
        db::sql::exec(banco, texto + QStringLiteral(" (") + marcadores(int(lote.size())) + QStringLiteral(")"), v);
    }
}

}

ResultadoPendencia EncerrarPendencia(db::Database& banco, const ClientePendencia& cliente, const QList<qint64>& linhas,
                                     Currency totalPendencia, const QDate& hoje,
                                     const std::function<void()>& antesDeConfirmar)
{
    ResultadoPendencia r;
    const db::Backend b = banco.backend();
    db::inTransaction(banco, [&] {
        // The result is rebuilt inside the body, so it holds only what this run of the transaction
        // has set.
        r = {};
        ConferirPendencia(banco, linhas, totalPendencia);
        const QList<ReciboPendente> recibos = lerRecebimentos(banco, cliente.codigo);
        Currency soma;
        for (const ReciboPendente& x : recibos) soma += x.valor;
        // The receipts must cover the total to the cent. On a difference the body returns before a
        // number is drawn or a row written, and the caller gets the message with `ok` not set.
        if (soma.cents() != totalPendencia.cents()) {
            r.mensagem = msgpendencia::RecebimentoDiverge;
            return;
        }
        r.chave = core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("Chave3"), true);
        for (const ReciboPendente& x : recibos) {
            // A receipt may have no due date; it then stays NULL. Otherwise only the day is kept
            // and the time is dropped.
            QVariant venc = x.vencimento.isValid() ? pendData(b, x.vencimento.toDateTime().date()) : QVariant();
            static const QStringList colunas{"Chave",   "Cliente", "Vencimento", "Dias",    "Documento", "Banco", "Agencia",
                                             "Cheque",  "Valor",   "Emissao",    "Portador", "Origem",   "Tipo"};
            // Origin "E" marks titles that come from this ending; NumeroNFOcupado looks for that
            // same origin when it tests whether a number is taken.
            car::Acrescentar(banco, colunas,
                             {r.chave, cliente.codigo, venc, x.dias, x.documento, x.banco, x.agencia, x.cheque,
                              pendDinheiro(b, x.valor), pendData(b, hoje), cliente.portador, QStringLiteral("E"), x.tipo});
        }
        // Deleted only after they were copied to the receivables, in the same transaction, so they
        // cannot be billed again at the next closing.
        apagarRecebimentos(banco, cliente.codigo);
        // The closing key is kept on each line in a money column, as a whole amount: key "00123"
        // is stored as 123. A key that is not numeric would be stored as 0.
        porLotes(banco, QStringLiteral("UPDATE Estoque SET Faturado = ?, CCadastro = ? WHERE Chave2 IN"),
                 {estoque::faturado::Faturado, pendDinheiro(b, Currency::fromInt(r.chave.toLongLong()))}, linhas);
        // The caller's hook runs after the last write but still inside the transaction; `ok` is
        // set only if it returns without throwing.
        if (antesDeConfirmar) antesDeConfirmar();
        r.ok = true;
    });
    return r;
}

ResultadoPendencia EnviarParaCheckout(db::Database& banco, const QList<qint64>& linhas, const QDate& hoje,
                                      const std::function<void()>& antesDeConfirmar)
{
    ResultadoPendencia r;
    const db::Backend b = banco.backend();
    db::inTransaction(banco, [&] {
        r = {};
        // No total is passed, so the lines need only be still pending; a changed price travels
        // along as it now stands.
        ConferirPendencia(banco, linhas);
        r.chave = core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("Chave"), true);
        for (int i = 0; i < linhas.size(); i += kLoteLinhas) {
            const QList<qint64> lote = linhas.mid(i, kLoteLinhas);
            QVariantList chaves;
            for (qint64 c : lote) chaves << c;
            QList<QVariantList> linhasPDV;
            {
                // The block closes the query before the inserts and the delete start, and the rows
                // wait in `linhasPDV`.
                db::sql::Statement st = db::sql::exec(
                    banco,
                    QStringLiteral("SELECT Produto, Quantidade, Preco, Custo, Cliente, Responsavel, Vendedor, ComissVendedor, "
                                   "Historico, Chave1, Descricao, ICMS FROM Estoque WHERE Chave2 IN (") +
                        marcadores(int(lote.size())) + QStringLiteral(") ORDER BY Data, Chave1, Chave2"),
                    chaves);
                while (st->next()) {
                    // Values go back to the same back-end in the form they were read.
                    linhasPDV.append({r.chave, st->value(0), st->value(1), st->value(2), st->value(2), st->value(3),
                                      st->value(4), st->value(5), st->value(6), st->value(7), QStringLiteral("F"),
                                      pendDataHora(b, hoje.startOfDay()), estoque::tipo::Saida, st->value(8),
                                      estoque::faturado::NaoFaturado, st->value(9), st->value(10), st->value(11)});
                }
                db::sql::checkFetch(*st);
            }
            for (const QVariantList& v : linhasPDV)
                db::sql::exec(banco,
                              QStringLiteral("INSERT INTO PDV (Chave1, Produto, Quantidade, Preco, PCadastro, Custo, Cliente, "
                                             "Responsavel, Vendedor, ComissVendedor, ER, Data, Tipo, Historico, Faturado, "
                                             "Documento, Descricao, ICMS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                             "?, ?, ?)"),
                              v);
            // The lines are moved and not copied, so this has to follow the inserts of the same
            // group.
            db::sql::exec(banco, QStringLiteral("DELETE FROM Estoque WHERE Chave2 IN (") + marcadores(int(lote.size())) +
                                     QStringLiteral(")"),
                          chaves);
        }
        if (antesDeConfirmar) antesDeConfirmar();
        r.ok = true;
    });
    return r;
}

namespace {

// The key of the new sales document: the counter plus one; an empty counter
// continues from the last document (or starts at "00001").
QString proximaChaveVendas(db::Database& banco)
{
    QString contador;
    {
        if (const auto v = core::LerContador(banco, QStringLiteral("Numeracao"), QStringLiteral("Vendas")))
            contador = v->toString().trimmed();
    }
    if (contador.isEmpty()) {
        QString ultima;
        {
            db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT MAX(Chave) FROM Vendas"));
            if (st->next()) ultima = st->value(0).toString().trimmed();
            db::sql::checkFetch(*st);
        }
        // Only the last key used is written here; the call below then advances the counter in the
        // usual way. With no document at all the counter stays empty and the numbering starts from
        // its beginning.
        if (!ultima.isEmpty()) db::sql::exec(banco, QStringLiteral("UPDATE Numeracao SET Vendas = ?"), {ultima});
    }
    return core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("Vendas"), true);
}

QString ufEmpresa(db::Database& banco)
{
    // With several companies registered the first by code counts; without a row the state is
    // empty.
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT UF FROM Cad_Empresa ORDER BY Empresa"));
    QString uf;
    if (st->next()) uf = st->value(0).toString();
    db::sql::checkFetch(*st);
    return uf;
}

}

ResultadoPendencia EnviarParaVendas(db::Database& banco, const EnvioVendas& e)
{
    ResultadoPendencia r;
    const db::Backend b = banco.backend();
    const QDate hoje = e.agora.date();
    // Order inside the transaction: check and lock, number, document, instalments, receipts, then
    // the lines. The lines come late because they need the document's key, the seller and the
    // operation worked out before.
    db::inTransaction(banco, [&] {
        r = {};
        // The lines and the total the window shows: sent once, by one workstation.
        ConferirPendencia(banco, e.linhas, e.totalPendencia);
        r.chave = proximaChaveVendas(banco);

        // The seller of the first line, else the client's.
        QString vendedor;
        if (!e.linhas.isEmpty()) {
            db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Vendedor FROM Estoque WHERE Chave2 = ?"),
                                                  {e.linhas.first()});
            if (st->next()) vendedor = st->value(0).toString().trimmed();
            db::sql::checkFetch(*st);
        }
        if (vendedor.isEmpty()) vendedor = e.cliente.vendedor;
        // A client in the company's own state takes the first operation code, a client from
        // another state the second; document and lines share the result.
        const QString cfop = e.cliente.uf == ufEmpresa(banco) ? e.cfop1 : e.cfop2;

        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO Vendas (Chave, Cliente, Cliente2, Documento, Vendedor, ComissVendedor, Emissor, "
                                     "TpRecebimento, Pedido, Emissao, Desconto, ValorDesconto, ER, Impresso, Vias, Devolucao, "
                                     "ICMSubst, Faturamento, CFOP, Classificacao, PDV) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {r.chave, e.cliente.codigo, e.cliente.codigo, r.chave, vendedor, e.cliente.comissao, e.login,
                       e.tpRecebimento, QStringLiteral("Pendência"), pendDataHora(b, hoje.startOfDay()), QStringLiteral("F"),
                       pendDinheiro(b, Currency()), QStringLiteral("F"), QStringLiteral("F"), 0, QStringLiteral("F"),
                       QStringLiteral("F"), QStringLiteral("T"), cfop, e.cliente.classificacao, QStringLiteral("F")});
        // The client, payment method and operation the document names are
        // rows of their registers (the lines take the same operation).
        db::ConferirCodigos(banco, QStringLiteral("Vendas"),
                            {QStringLiteral("Cliente"), QStringLiteral("Cliente2"), QStringLiteral("TpRecebimento"),
                             QStringLiteral("CFOP")},
                            {e.cliente.codigo, e.cliente.codigo, e.tpRecebimento, cfop});

        ParametrosCAR p;
        p.chave = r.chave;
        p.documento = r.chave;
        p.formaRecebimento = e.tpRecebimento;
        p.emissao = hoje;
        // The total was compared with the locked lines above, so the instalments divide the amount
        // of exactly the lines being sent.
        p.valor = e.totalPendencia;
        p.cliente = e.cliente.codigo;
        p.origem = QStringLiteral("PE");
        p.criador = QStringLiteral("V");
        p.responsavel = e.login + e.agora.toString(QStringLiteral(" (dd/MM/yy hh:mm)"));
        // A term of 0 days counts as an instalment here, so the terms 0 and 30 give two
        // instalments and not one.
        p.prazoPreenchidoConta = true;
        // A warning does not stop the sending: with an unregistered payment method the document is
        // created without instalments and the user is told.
        r.aviso = CalcularCAR(banco, p).aviso;

        // The instalments now come from the payment method, so the receipts typed for the pending
        // lines are dropped.
        apagarRecebimentos(banco, e.cliente.codigo);

        // Every line sent, whatever its pending code, and its consumption rows.
        QVariantList v;
        // The text and its values are built once and reused in both UPDATE statements of each
        // line.
        const QString pendentes = estoque::CondicaoEm(QStringLiteral("Faturado"), estoque::GrupoPendentes(), v);
        // A partial sending also refreshes the taxes from the product register. The fragment holds
        // two placeholders, which is why `produto` is bound twice further down.
        const QString tributos = e.parcial ? QStringLiteral(", IPI = (SELECT IPI FROM Cad_Produtos WHERE Produto = ?), "
                                                            "ICMS = (SELECT ICMS FROM Cad_Produtos WHERE Produto = ?)")
                                           : QString();
        const QVariant data = pendDataHora(b, hoje.startOfDay());
        for (qint64 chave2 : e.linhas) {
            QString produto;
            QVariant pcadastro;
            {
                db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Produto, PCadastro FROM Estoque WHERE Chave2 = ?"),
                                                      {chave2});
                if (!st->next()) {
                    db::sql::checkFetch(*st);
                    continue;
                }
                produto = st->value(0).toString();
                // Read first because it is the only link to the consumption rows, which are looked
                // up by it after the line has been updated.
                pcadastro = db::sql::fromDb(b, db::FieldType::Money, st->value(1));
            }
            // The values follow the placeholders: the SET columns, the optional taxes, the pending
            // codes, the excluded type and the key. The pending codes in the WHERE keep a line
            // that is no longer pending from being changed.
            QVariantList a{vendedor, data, cfop, estoque::faturado::Faturado, r.chave, estoque::tipo::Saida2};
            if (e.parcial) a << produto << produto;
            a << v << estoque::TipoGravado(estoque::tipo::ProducaoE) << chave2;
            db::sql::exec(banco,
                          QStringLiteral("UPDATE Estoque SET Desconto = 0, Vendedor = ?, Data = ?, CFOP = ?, Faturado = ?, "
                                         "Chave1 = ?, Tipo = ?") +
                              tributos + QStringLiteral(" WHERE ") + pendentes +
                              QStringLiteral(" AND Tipo <> ? AND Chave2 = ?"),
                          a);
            // The consumption rows point at the line through the whole part of `PCadastro`.
            if (!pcadastro.isValid()) continue;
            // Integer division drops the decimals: a `PCadastro` of 57.90 leads to the consumption
            // rows that hold 57.
            const qint64 vinculo = Currency::fromRaw(pcadastro.toLongLong()).raw() / Currency::Scale;
            QVariantList c;
            // The date of the consumption rows moves only in a partial sending; the optional "Data
            // = ?" below must appear under the same condition, or the values shift by one.
            if (e.parcial) c << data;
            // The link is rewritten as well: the rows now point at the line's own `Chave2`, and
            // their type changes to the one used after the sale.
            c << cfop << estoque::faturado::Faturado << r.chave << pendDinheiro(b, Currency::fromInt(chave2))
              << estoque::TipoGravado(estoque::tipo::ProducaoV);
            if (e.parcial) c << produto << produto;
            c << v << estoque::TipoGravado(estoque::tipo::ProducaoE) << pendDinheiro(b, Currency::fromInt(vinculo));
            db::sql::exec(banco,
                          QStringLiteral("UPDATE Estoque SET Desconto = 0, ") +
                              (e.parcial ? QStringLiteral("Data = ?, ") : QString()) +
                              QStringLiteral("CFOP = ?, Faturado = ?, Chave1 = ?, PCadastro = ?, Tipo = ?") + tributos +
                              QStringLiteral(" WHERE ") + pendentes + QStringLiteral(" AND Tipo = ? AND PCadastro = ?"),
                          c);
        }
        if (e.antesDeConfirmar) e.antesDeConfirmar();
        r.ok = true;
    });
    return r;
}

// Puts marked lines back to plain pending. A line whose code has changed meanwhile does not match
// the WHERE and is left as it is, without an error.
void DevolverMarcadas(db::Database& banco, const QList<qint64>& linhas)
{
    db::inTransaction(banco, [&] {
        porLotes(banco, QStringLiteral("UPDATE Estoque SET Faturado = ?, Desconto = 0 WHERE Faturado = ? AND Chave2 IN"),
                 {estoque::faturado::Pendente, estoque::faturado::PendenteImpresso}, linhas);
    });
}

void MarcarLinhasNota(db::Database& banco, const QList<qint64>& linhas)
{
    db::inTransaction(banco, [&] {
        ConferirPendencia(banco, linhas);
        // The new code is bound first, for the SET; CondicaoEm then adds the pending codes behind
        // it, matching the order of the placeholders.
        QVariantList antes{estoque::faturado::PendenteImpresso};
        const QString pendentes = estoque::CondicaoEm(QStringLiteral("Faturado"), estoque::GrupoPendentes(), antes);
        porLotes(banco, QStringLiteral("UPDATE Estoque SET Faturado = ?, Desconto = 0 WHERE ") + pendentes +
                            QStringLiteral(" AND Chave2 IN"),
                 antes, linhas);
    });
}

core::NumeroOcupado NumeroNFOcupado(db::Database& banco)
{
    // The function returned keeps a reference to `banco`, so it must not outlive that database
    // object.
    return [&banco](qlonglong n) {
        // The box takes ten characters: every form of the number up to them.
        const QVariantList formas = core::FormasDoNumero(n, 10);
        QStringList marcas;
        for (qsizetype i = 0; i < formas.size(); ++i) marcas << QStringLiteral("?");
        const QString em = marcas.join(QStringLiteral(", "));
        // A number is taken when it stands on a receipt still pending or on a title of origin "E",
        // into which EncerrarPendencia turns such receipts. The second query runs only when the
        // first finds nothing.
        return db::sql::hasRow(banco, QStringLiteral("SELECT Documento FROM CARPendencias WHERE Documento IN (%1)").arg(em),
                               formas)
            || db::sql::hasRow(
                banco, QStringLiteral("SELECT Documento FROM CAReceber WHERE Origem = 'E' AND Documento IN (%1)").arg(em),
                formas);
    };
}

ResultadoPendencia NumerarDocumento(db::Database& banco, db::Database* banco2, const QString& tipoCliente)
{
    ResultadoPendencia r;
    // Client type "T" draws its number from the second company's database and table; each other
    // type uses the main one.
    const bool segunda = tipoCliente == u"T";
    if (segunda && !banco2) {
        r.mensagem = msgpendencia::Empresa2NaoConfigurada;
        return r;
    }
    db::Database& alvo = segunda ? *banco2 : banco;
    const core::TabelaEmpresa tabela = segunda ? core::TabelaEmpresa::Cad_Empresa2 : core::TabelaEmpresa::Cad_Empresa;
    // The numbers held are read on `banco` while the counter advances.
    db::inTransaction(banco, [&] {
        // Both transactions stay open while the number is chosen. For the main company `alvo` is
        // `banco` itself, so the inner call is nested in the outer one on the same database.
        db::inTransaction(alvo, [&] {
            const core::NumeroContador nf =
                core::ProximoContadorEmpresa(alvo, core::ContadorEmpresa::NF, tabela, 1, -1, NumeroNFOcupado(banco));
            // The seal counter advances with the invoice counter, so both move in one transaction;
            // its number is not returned.
            core::ProximoContadorEmpresa(alvo, core::ContadorEmpresa::Selo, tabela, 1, LarguraSeloCurto);
            r.chave = ZerosEsquerdaCurto(nf.numero, 5);
        });
    });
    r.ok = true;
    return r;
}

}
