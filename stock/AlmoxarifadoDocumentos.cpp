/*
 * Keeps three kinds of stockroom document, namely exits, purchase orders and physical inventories,
 * and lists the items to buy. A document is a head row with lines tied to it by key; a line
 * entered through a dataset takes the head's values in BeforePost, and saving an exit's or order's
 * head copies them to its lines again. Confirming an order turns its released quantities into an
 * entry; running an inventory writes the gap between count and stock as adjustments. Exits,
 * entries and adjustments share EstoqueAlmoxarifado, and since their keys are numbered apart, a
 * key there identifies a document only together with Tipo. Bodies given to db::inTransaction may
 * run again after a conflict, so they must set their results afresh.
 */
#include "stock/AlmoxarifadoDocumentos.h"

#include "core/Numeracao.h"
#include "core/RegrasCadastro.h"
#include "platform/db/Expect.h"
#include "platform/db/Referencias.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "stock/Arredondamentos.h"
#include "stock/SaldoAlmoxarifado.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace almoxarifado {

namespace {

// Money travels as the raw integer of Currency, and toDb gives it the form the backend stores.
// lerMoedaDocAlmox is the way back, so the two must change together.
QVariant moedaDocAlmox(db::Database& banco, Currency c)
{
    return db::sql::toDb(banco.backend(), db::FieldType::Money, QVariant(qlonglong(c.raw())));
}
QVariant dataDocAlmox(db::Database& banco, const QDate& d)
{
    // An invalid QDate becomes an empty QVariant, so a date that is not set is stored as no value.
    return db::sql::toDb(banco.backend(), db::FieldType::Date, d.isValid() ? QVariant(d) : QVariant());
}
Currency lerMoedaDocAlmox(db::Database& banco, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(banco.backend(), db::FieldType::Money, v);
    // An empty column reads as a default Currency, so callers cannot tell a missing amount from
    // that default.
    return c.isNull() ? Currency() : Currency::fromRaw(c.toLongLong());
}
QDate lerDataDocAlmox(db::Database& banco, const QVariant& v)
{
    return db::sql::fromDb(banco.backend(), db::FieldType::Date, v).toDate();
}
// Keys and codes are compared with == across tables, so the padding around stored text is cut
// here. Observations are read without this, to keep the text as it was typed.
QString textoDocAlmox(const QVariant& v) { return v.toString().trimmed(); }

// The heads whose key is "the last key plus one"; the SQL names come from here only.
struct TabelaChaveDoc {
    // Goes into the SQL text through arg(), as a table name cannot be a bound parameter.
    const char* tabela;
    // UTF-8 text handed to regras::ProximoCodigo, never used in SQL.
    const char* cadastro;
};
constexpr TabelaChaveDoc kTabelasChaveDoc[] = {
    {"SaidaAlmoxarifado", "saídas do almoxarifado"},
    {"BalancoFisicoAlmoxarifado", "inventários do almoxarifado"},
};

// Turns a caller's table name into the constant entry of the list above. A name outside the list
// throws before any SQL is built from it.
const TabelaChaveDoc& tabelaChaveDoc(const QString& tabela)
{
    for (const TabelaChaveDoc& t : kTabelasChaveDoc)
        if (tabela == QLatin1String(t.tabela)) return t;
    throw db::Error(QStringLiteral("Tabela sem chave sequencial: %1").arg(tabela));
}

// Lets GravarComChaveNova tell a lost race for a key from other errors: after a failed write,
// finding the key stored means that somebody else's head holds it.
bool chaveExisteDoc(db::Database& banco, const TabelaChaveDoc& t, const QString& chave)
{
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Chave = ?").arg(QLatin1String(t.tabela)), {chave});
    return st->next() && st->value(0).toLongLong() > 0;
}

// Must run in the same transaction as the insert that uses the key, because the lock it relies on
// ends with that transaction.
QString proximaChaveDoc(db::Database& banco, const TabelaChaveDoc& t)
{
    // The counters' row serves as the lock of these keys: the highest key is
    // read once no other workstation may add a head before this commit.
    if (!core::LerContador(banco, QStringLiteral("Numeracao"), QStringLiteral("Registro")))
        throw db::Error(QStringLiteral("A tabela Numeracao não tem sua linha de contadores."));
    // Stays empty when the table has no heads, since MAX over no rows gives one row holding NULL;
    // the "00001" passed below is there for that case.
    QString ultimo;
    db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT MAX(Chave) FROM %1").arg(QLatin1String(t.tabela)));
    if (q->next() && !q->value(0).isNull()) ultimo = q->value(0).toString().trimmed();
    db::sql::checkFetch(*q);
    return regras::ProximoCodigo(QString::fromUtf8(t.cadastro), ultimo, QStringLiteral("00001"), 5, 5);
}

// Holds an order's row until the transaction ends. A row another
// workstation deleted meanwhile (its confirmation or merge) counts as a
// conflict: the transaction runs again and finds the order gone. The server
// says so in two ways, by when the deletion reached the row: "attempt to
// fetch erased record" or, once the old version is cleared away while the
// update looks for it, "no current record for fetch operation".
void travarPedidoDoc(db::Database& banco, const QString& chave)
{
    // Setting Responsavel to itself changes no data but makes this transaction the writer of the
    // row. If no order has the key, the update touches nothing and raises no error, so callers
    // still have to check that the order exists.
    try {
        db::sql::exec(banco, QStringLiteral("UPDATE PedidoAlmoxarifado SET Responsavel = Responsavel WHERE Chave = ?"), {chave});
    } catch (const db::Error& e) {
        const QString texto = e.mensagem() + e.detail();
        const bool apagada = texto.contains(QLatin1String("erased record"), Qt::CaseInsensitive)
            || texto.contains(QLatin1String("no current record for fetch"), Qt::CaseInsensitive);
        // An error already marked as a conflict goes on as it is, and so does one unrelated to a
        // deleted row. Only the two "row is gone" messages are turned into a conflict below.
        if (e.conflict || !apagada) throw;
        db::Error conflito(db::busyMessage(), e.detail());
        // This flag is what makes the error count as a conflict, and GravarComChaveNova tests the
        // same one; the message alone would not do it.
        conflito.conflict = true;
        throw conflito;
    }
}

// The item's cost at this moment. An item missing from the register gives a default Currency
// instead of an error.
Currency custoItemDoc(db::Database& banco, const QString& produto)
{
    db::sql::Statement st =
        db::sql::exec(banco, QStringLiteral("SELECT Custo FROM ProdutosAlmoxarifado WHERE Produto = ?"), {produto});
    return st->next() ? lerMoedaDocAlmox(banco, st->value(0)) : Currency();
}

// One line written as a document window's grid posts it: a dataset over
// the document's lines, its parent re-checked inside the post's
// transaction, completed by the rule the grid runs as its BeforePost.
// `digitar` sets what the clerk types in the grid.
qint64 inserirComoNaGrade(db::Database& banco, const QString& tabela, const QList<db::Condition>& filtro,
                          std::shared_ptr<db::Parent> pai, db::Dataset::Event completar,
                          const std::function<void(db::Dataset&)>& digitar)
{
    // The dataset is set up once, outside the transaction body. The body may run again, and
    // std::move there would find `pai` and `completar` already emptied on the second run.
    db::Table linhas(banco, tabela);
    // The filter ties the dataset to one document's lines, and for the shared stock table it names
    // the Tipo too.
    linhas.SetFilter(filtro);
    linhas.SetParent(std::move(pai));
    linhas.BeforePost = std::move(completar);
    qint64 chave2 = 0;
    db::inTransaction(banco, [&] {
        linhas.Open();
        linhas.Insert();
        digitar(linhas);
        // Post can refuse by returning false. Throwing turns that into an error that leaves the
        // transaction, so the caller never gets a Chave2 for a line that was not stored.
        if (!linhas.Post()) throw db::Error(QStringLiteral("%1: a linha não foi gravada.").arg(tabela));
        // Read after the post, from the stored row. UnificarPedidos needs this number to update
        // the line later.
        chave2 = linhas.FieldByName(QStringLiteral("Chave2")).AsInteger();
    });
    return chave2;
}

// The head being edited in `cabecalho` posted and its lines given what
// they carry of it (`linhas`, with the head's key) in one transaction.
bool gravarCabecalhoComLinhas(db::Database& banco, db::Dataset& cabecalho, const QString& tabela,
                              const std::function<void(const QString& chave)>& linhas)
{
    // With no edit pending there is nothing to store, and that counts as success. False is left
    // for a Post that refused.
    if (cabecalho.state() != db::State::Edit && cabecalho.state() != db::State::Insert) return true;
    // Lives outside the body on purpose: it survives a rerun, which is how the second run knows
    // that the edit has already been used up.
    bool gravou = false;
    try {
        db::inTransaction(banco, [&] {
            // Run again after the head went (a conflict on the lines): the
            // head's write went back with the rest, and the dataset no longer
            // holds the edit to write it again.
            if (gravou) throw db::Stale(QStringLiteral("%1: gravação interrompida").arg(tabela));
            // A refused post ends the body before the lines are touched, and the function then
            // returns false.
            if (!cabecalho.Post()) return;
            gravou = true;
            // The key is taken after the post and handed on, so the lines are filled from the head
            // as it is now stored inside this transaction.
            linhas(cabecalho.FieldByName(QStringLiteral("Chave")).AsString().trimmed());
        });
    } catch (const db::Error&) {
        // A head posted but not kept: the dataset shows what is stored.
        if (gravou) {
            // A refresh that fails as well is swallowed, so that the caller gets the first error,
            // the one that explains why the save was lost.
            try {
                cabecalho.Refresh();
            } catch (const db::Error&) {
            }
        }
        throw;
    }
    return gravou;
}

}

// Runs `gravar` with a fresh key in one transaction and returns the key that was kept. `gravar`
// may be called several times with different keys, so it should do nothing that a rollback cannot
// undo.
QString GravarComChaveNova(db::Database& banco, const QString& tabela, const std::function<void(const QString&)>& gravar)
{
    const TabelaChaveDoc& t = tabelaChaveDoc(tabela);
    // Asked before inTransaction opens one of its own; afterwards the answer would no longer tell
    // whether the caller had a transaction open.
    const bool externa = db::Transaction::active(banco);
    // At most five attempts. A retry needs all of these: no outer transaction, an error that is
    // not a conflict, a key already worked out, and that key now present in the table. Any other
    // failure reaches the caller at once.
    for (int tentativa = 1;; ++tentativa) {
        // Declared outside the try so that the handler can look up the key that failed. It is
        // still empty if the failure came before a key was found, and then there is no retry.
        QString chave;
        try {
            db::inTransaction(banco, [&] {
                chave = proximaChaveDoc(banco, t);
                gravar(chave);
            });
            return chave;
        } catch (const db::Error& e) {
            // A key another workstation wrote first: again with the next one.
            // Inside the caller's transaction the caller decides.
            if (externa || e.conflict || tentativa >= 5 || chave.isEmpty() || !chaveExisteDoc(banco, t, chave)) throw;
        }
    }
}

// ------------------------------------------------------------ exits

QString NovaSaida(db::Database& banco, const QString& usuario, const QDate& hoje)
{
    // Documento starts out equal to the key, so a new exit has a document number before the clerk
    // types one. The date of cancellation stays empty, which marks the exit as open.
    return GravarComChaveNova(banco, QStringLiteral("SaidaAlmoxarifado"), [&](const QString& chave) {
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO SaidaAlmoxarifado (Chave, Data, Documento, Responsavel) VALUES (?, ?, ?, ?)"),
                      {chave, dataDocAlmox(banco, hoje), chave, usuario.left(50)});
    });
}

std::optional<Saida> LerSaida(db::Database& banco, const QString& chave)
{
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Chave, Historico, Documento, Responsavel, Observacoes, CodSetor, Data, Cancelado "
                       "FROM SaidaAlmoxarifado WHERE Chave = ?"),
        {chave});
    // No row means no such exit, and callers turn that into an error of their own. A valid
    // `cancelado` date in the result marks a cancelled exit.
    if (!st->next()) return std::nullopt;
    Saida s;
    s.chave = textoDocAlmox(st->value(0));
    s.historico = textoDocAlmox(st->value(1));
    s.documento = textoDocAlmox(st->value(2));
    s.responsavel = textoDocAlmox(st->value(3));
    s.observacoes = st->value(4).toString();
    s.setor = textoDocAlmox(st->value(5));
    s.data = lerDataDocAlmox(banco, st->value(6));
    s.cancelado = lerDataDocAlmox(banco, st->value(7));
    return s;
}

// Exits are stored as negative quantities: 5 becomes -5, while -5 and 0 stay as they are. Applying
// it twice changes nothing, so a stored line can pass through again without its sign flipping.
double QuantidadeSaida(double digitada) { return digitada > 0 ? -digitada : digitada; }

// Works out what a line takes from the head and the item without touching a dataset. The price is
// the item's present cost, not something the clerk types.
LinhaSaida CompletarLinhaSaida(db::Database& banco, const Saida& saida, const QString& produto, double quantidade)
{
    LinhaSaida l;
    l.quantidade = QuantidadeSaida(quantidade);
    l.preco = custoItemDoc(banco, produto);
    l.data = saida.data;
    l.documento = saida.documento;
    l.historico = saida.historico;
    return l;
}

// The BeforePost rule of exit lines. It reads the head again at each post, so the line gets the
// date, document and history as stored now and not as some window last showed them.
void PrepararLinhaSaida(db::Database& banco, const QString& chave, db::Dataset& d)
{
    const std::optional<Saida> s = LerSaida(banco, chave);
    // Without the head the line would belong to nothing, so the post stops here.
    if (!s) throw db::Stale(QStringLiteral("SaidaAlmoxarifado: o registro foi excluído"));
    const QString produto = d.FieldByName(QStringLiteral("Produto")).AsString().trimmed();
    const LinhaSaida l = CompletarLinhaSaida(banco, *s, produto, d.FieldByName(QStringLiteral("Quantidade")).AsFloat());
    d.FieldByName(QStringLiteral("Chave1")).SetAsString(s->chave);
    d.FieldByName(QStringLiteral("Quantidade")).SetAsFloat(l.quantidade);
    d.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("Saída"));
    d.FieldByName(QStringLiteral("Preco")).SetAsCurrency(l.preco);
    d.FieldByName(QStringLiteral("Data")).SetAsDate(l.data);
    // The line's columns take 10 characters of the document and 50 of the history.
    // GravarCabecalhoSaida cuts at the same lengths, so lines look alike whichever of the two
    // wrote them.
    d.FieldByName(QStringLiteral("Documento")).SetAsString(l.documento.left(10));
    d.FieldByName(QStringLiteral("Historico")).SetAsString(l.historico.left(50));
    // Only an empty mark is set to "F", so a line already marked as cancelled keeps its mark when
    // it is posted again.
    if (d.FieldByName(QStringLiteral("Cancelado")).AsString().isEmpty())
        d.FieldByName(QStringLiteral("Cancelado")).SetAsString(QStringLiteral("F"));
}

qint64 InserirLinhaSaida(db::Database& banco, const QString& chave, const QString& produto, double quantidade,
                         const QString& lote)
{
    // The quantity may be given with either sign, as PrepararLinhaSaida makes it negative before
    // the line is stored.
    return inserirComoNaGrade(
        banco, QStringLiteral("EstoqueAlmoxarifado"),
        {{QStringLiteral("Chave1"), db::Op::Eq, chave}, {QStringLiteral("Tipo"), db::Op::Eq, QStringLiteral("Saída")}},
        PaiSaida(banco), [&](db::Dataset& d) { PrepararLinhaSaida(banco, chave, d); },
        [&](db::Dataset& d) {
            d.FieldByName(QStringLiteral("Produto")).SetAsString(produto);
            d.FieldByName(QStringLiteral("Quantidade")).SetAsFloat(quantidade);
            d.FieldByName(QStringLiteral("Lote")).SetAsString(lote.left(30));
        });
}

bool GravarCabecalhoSaida(db::Database& banco, db::Dataset& cabecalho)
{
    // Date, document and history are repeated on the exit's lines, so a change to the head has to
    // reach them in the same transaction. Prices are left alone and keep the cost of the time the
    // line was posted.
    return gravarCabecalhoComLinhas(banco, cabecalho, QStringLiteral("SaidaAlmoxarifado"), [&](const QString& chave) {
        // Read back inside the transaction, so the values copied are the ones just posted.
        const std::optional<Saida> s = LerSaida(banco, chave);
        if (!s) throw db::Stale(QStringLiteral("SaidaAlmoxarifado: o registro foi excluído"));
        db::sql::exec(banco,
                      QStringLiteral("UPDATE EstoqueAlmoxarifado SET Data = ?, Documento = ?, Historico = ? "
                                     "WHERE Chave1 = ? AND Tipo = 'Saída'"),
                      {dataDocAlmox(banco, s->data), s->documento.left(10), s->historico.left(50), s->chave});
    });
}

Currency TotalSaida(db::Database& banco, const QString& chave)
{
    // Quantities are stored negative, so subtracting gives a positive total: -3 at a cost of 2.50
    // makes 0 - (-7.50) = 7.50. The cost comes from the item register, so this total moves when an
    // item's cost changes. The left join keeps lines whose item is not registered, with an empty
    // cost.
    Exact t;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT E.Quantidade, P.Custo FROM EstoqueAlmoxarifado E "
                       "LEFT JOIN ProdutosAlmoxarifado P ON P.Produto = E.Produto "
                       "WHERE E.Chave1 = ? AND E.Tipo = 'Saída'"),
        {chave});
    while (st->next()) t -= Exact::fromDouble(st->value(0).toDouble()) * Exact(lerMoedaDocAlmox(banco, st->value(1)));
    return ValorMostrado(t);
}

Currency TotalComprovanteSaida(db::Database& banco, const QString& chave)
{
    // Uses the price stored on each line, so a later change of an item's cost does not alter it.
    // The stored sign is kept: -3 at 2.50 adds -7.50 to the sum.
    Exact t;
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT Quantidade, Preco FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Tipo = 'Saída'"), {chave});
    while (st->next()) t += Exact::fromDouble(st->value(0).toDouble()) * Exact(lerMoedaDocAlmox(banco, st->value(1)));
    return ValorMostrado(t);
}

void CancelarSaida(db::Database& banco, const QString& chave, const QString& usuario, const QDate& hoje)
{
    // A cancelled exit keeps its head and lines, which are only marked. The check on Cancelado
    // comes first and holds the row, so a second cancellation fails instead of replacing the date
    // and user of the first.
    db::inTransaction(banco, [&] {
        db::Expect(banco, QStringLiteral("SaidaAlmoxarifado"))
            .equals(QStringLiteral("Chave"), chave)
            .isNull(QStringLiteral("Cancelado"))
            .lock();
        // Tipo is needed beside the key: an inventory numbered from its own table can have the
        // same Chave1, and its adjustments must not be marked.
        db::sql::exec(banco, QStringLiteral("UPDATE EstoqueAlmoxarifado SET Cancelado = 'T' WHERE Tipo = 'Saída' AND Chave1 = ?"),
                      {chave});
        // The head holds the date of cancellation where the lines hold "T". Responsavel becomes
        // the user who cancelled.
        db::sql::exec(banco, QStringLiteral("UPDATE SaidaAlmoxarifado SET Cancelado = ?, Responsavel = ? WHERE Chave = ?"),
                      {dataDocAlmox(banco, hoje), usuario.left(50), chave});
    });
}

// ------------------------------------------------------------ purchase orders

QString NovoPedido(db::Database& banco, const QString& usuario, const QDate& hoje)
{
    QString chave;
    // Orders take their key from a counter and not from the highest key in the table, so
    // GravarComChaveNova is not used. Number and head are written in one transaction and are kept
    // or lost together.
    db::inTransaction(banco, [&] {
        chave = core::ProximoNumero(banco, QStringLiteral("NumeracaoPedido"), QStringLiteral("ChaveAlmoxarifado"));
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO PedidoAlmoxarifado (Chave, Data, Chegada, Documento, Responsavel) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {chave, dataDocAlmox(banco, hoje), dataDocAlmox(banco, hoje), chave, usuario.left(50)});
    });
    return chave;
}

std::optional<Pedido> LerPedido(db::Database& banco, const QString& chave)
{
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Chave, Fornecedor, Documento, Responsavel, Observacoes, TpRecebimento, Despesa, Data, "
                       "Chegada, Cancelado, DescontoPer, DescontoValor, Frete FROM PedidoAlmoxarifado WHERE Chave = ?"),
        {chave});
    // GerarPrevisoesPedido and the total by key treat a missing order as nothing to do; the
    // functions that write lines treat it as an error.
    if (!st->next()) return std::nullopt;
    Pedido p;
    p.chave = textoDocAlmox(st->value(0));
    p.fornecedor = textoDocAlmox(st->value(1));
    p.documento = textoDocAlmox(st->value(2));
    p.responsavel = textoDocAlmox(st->value(3));
    p.observacoes = st->value(4).toString();
    p.tpRecebimento = textoDocAlmox(st->value(5));
    p.despesa = textoDocAlmox(st->value(6));
    p.data = lerDataDocAlmox(banco, st->value(7));
    p.chegada = lerDataDocAlmox(banco, st->value(8));
    p.cancelado = lerDataDocAlmox(banco, st->value(9));
    p.descontoPer = st->value(10).toDouble();
    p.descontoValor = lerMoedaDocAlmox(banco, st->value(11));
    p.frete = lerMoedaDocAlmox(banco, st->value(12));
    return p;
}

// The order by Chave2 matters: UnificarPedidos adds quantities to the first line of an item, and
// this order settles which line that is.
QList<LinhaPedido> LinhasPedido(db::Database& banco, const QString& chave)
{
    QList<LinhaPedido> r;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Chave2, Produto, Quantidade, Liberado, ICMS, IPI, Preco, Data FROM EstoquePedidoAlmoxarifado "
                       "WHERE Tipo = 'Entrada' AND Chave1 = ? ORDER BY Chave2"),
        {chave});
    while (st->next()) {
        LinhaPedido l;
        l.chave2 = st->value(0).toLongLong();
        l.produto = textoDocAlmox(st->value(1));
        l.quantidade = st->value(2).toDouble();
        l.liberado = st->value(3).toDouble();
        l.icms = st->value(4).toDouble();
        l.ipi = st->value(5).toDouble();
        l.preco = lerMoedaDocAlmox(banco, st->value(6));
        l.data = lerDataDocAlmox(banco, st->value(7));
        r << l;
    }
    return r;
}

// Caps the released quantity at the ordered one: 12 released of 10 gives 10, and 4 of 10 stays 4.
// There is no lower limit.
double LiberadoLimitado(double quantidade, double liberado) { return liberado > quantidade ? quantidade : liberado; }

// The BeforePost rule of order lines. Key, type and date come from the stored head, while the
// price stays as typed, unlike exits, where the item's cost replaces it.
void PrepararLinhaPedido(db::Database& banco, const QString& chave, db::Dataset& d)
{
    const std::optional<Pedido> p = LerPedido(banco, chave);
    if (!p) throw db::Stale(QStringLiteral("PedidoAlmoxarifado: o registro foi excluído"));
    d.FieldByName(QStringLiteral("Chave1")).SetAsString(p->chave);
    d.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("Entrada"));
    d.FieldByName(QStringLiteral("Data")).SetAsDate(p->data);
    const double q = d.FieldByName(QStringLiteral("Quantidade")).AsFloat();
    // PreparaCompra subtracts the released quantity from the ordered one, so holding this limit at
    // each post keeps the remainder from falling below zero.
    d.FieldByName(QStringLiteral("Liberado")).SetAsFloat(LiberadoLimitado(q, d.FieldByName(QStringLiteral("Liberado")).AsFloat()));
    if (d.FieldByName(QStringLiteral("Cancelado")).AsString().isEmpty())
        d.FieldByName(QStringLiteral("Cancelado")).SetAsString(QStringLiteral("F"));
}

qint64 InserirLinhaPedido(db::Database& banco, const QString& chave, const QString& produto, double quantidade, Currency preco,
                          double icms, double ipi)
{
    // PrepararLinhaPedido runs after the fields below are filled, so it sees the typed quantity
    // and the released one together.
    return inserirComoNaGrade(
        banco, QStringLiteral("EstoquePedidoAlmoxarifado"),
        {{QStringLiteral("Chave1"), db::Op::Eq, chave}, {QStringLiteral("Tipo"), db::Op::Eq, QStringLiteral("Entrada")}},
        PaiPedido(banco), [&](db::Dataset& d) { PrepararLinhaPedido(banco, chave, d); },
        [&](db::Dataset& d) {
            d.FieldByName(QStringLiteral("Produto")).SetAsString(produto);
            d.FieldByName(QStringLiteral("Quantidade")).SetAsFloat(quantidade);
            // The grid fills `Liberado` with the quantity as it is typed.
            d.FieldByName(QStringLiteral("Liberado")).SetAsFloat(quantidade);
            // A price per unit; TotalPedido multiplies it by the ordered quantity.
            d.FieldByName(QStringLiteral("Preco")).SetAsCurrency(preco);
            d.FieldByName(QStringLiteral("ICMS")).SetAsFloat(icms);
            d.FieldByName(QStringLiteral("IPI")).SetAsFloat(ipi);
        });
}

bool GravarCabecalhoPedido(db::Database& banco, db::Dataset& cabecalho)
{
    // Of the head's fields, order lines repeat only the date, so that is all that has to follow a
    // change of the head.
    return gravarCabecalhoComLinhas(banco, cabecalho, QStringLiteral("PedidoAlmoxarifado"), [&](const QString& chave) {
        const std::optional<Pedido> p = LerPedido(banco, chave);
        if (!p) throw db::Stale(QStringLiteral("PedidoAlmoxarifado: o registro foi excluído"));
        db::sql::exec(banco, QStringLiteral("UPDATE EstoquePedidoAlmoxarifado SET Data = ? WHERE Chave1 = ?"),
                      {dataDocAlmox(banco, p->data), p->chave});
    });
}

Exact TotalPedido(const Pedido& p, const QList<LinhaPedido>& linhas)
{
    // Example: 10 units at 2.00 with IPI of 10 make 20.00 * 1.10 = 22.00. A discount of 5 percent
    // takes off 1.10, a fixed discount of 0.90 leaves 20.00, and freight of 3.00 ends at 23.00. It
    // counts the ordered quantity, not the released one, and ICMS is not added.
    Exact g;
    for (const LinhaPedido& l : linhas)
        g += Exact::fromDouble(l.quantidade) * Exact(l.preco) * (Exact(1) + Exact::fromDouble(l.ipi) / 100);
    // Both discounts come off before freight is added, and the percentage is taken from the sum of
    // the lines alone, so freight is never discounted. The arithmetic stays in Exact, leaving the
    // rounding to the caller.
    return g - g * Exact::fromDouble(p.descontoPer) / 100 - Exact(p.descontoValor) + Exact(p.frete);
}

Exact TotalPedido(db::Database& banco, const QString& chave)
{
    const std::optional<Pedido> p = LerPedido(banco, chave);
    // An order that does not exist gives a default Exact, the same as having nothing to pay.
    return p ? TotalPedido(*p, LinhasPedido(banco, chave)) : Exact();
}

QList<PrevisaoCalculada> CalcularPrevisoesPedido(const Pedido& p, const Exact& total,
                                                 const std::optional<QList<double>>& prazos)
{
    // Only fills in the parameters of the shared division. Freight is already part of the order's
    // total, so it is not split off, and the terms count from the order's date.
    ParametrosDivisao d;
    d.total = total;
    d.freteSeparado = false;
    d.sufixo = false;
    d.emissao = p.data;
    d.prazos = prazos;
    return CalcularPrevisoes(d);
}

void GerarPrevisoesPedido(db::Database& banco, const QString& chave)
{
    // Replaces the order's forecasts as a whole. It can be called after any change to the order,
    // since the old rows go first and the new ones are worked out from what is stored.
    db::inTransaction(banco, [&] {
        const std::optional<Pedido> p = LerPedido(banco, chave);
        db::sql::exec(banco, QStringLiteral("DELETE FROM PrevisaoOrcamento WHERE Chave = ?"), {chave});
        // Placed after the delete on purpose: an order that is gone or cancelled ends up with no
        // forecasts, instead of keeping the old ones.
        if (!p || p->cancelado.isValid()) return;
        const Exact t = TotalPedido(*p, LinhasPedido(banco, chave));
        // Tested at the scale of the instalments, so a total that comes to 0 at that scale writes
        // no forecast rows.
        if (t.scaled(stock::arredondamento::ParcelaDoAlmoxarifado) == 0) return;
        for (const PrevisaoCalculada& pc : CalcularPrevisoesPedido(*p, t, PrazosDaForma(banco, p->tpRecebimento)))
            db::sql::exec(banco, QStringLiteral("INSERT INTO PrevisaoOrcamento (Chave, Vencimento, Valor, Despesa) VALUES (?, ?, ?, ?)"),
                          {chave, dataDocAlmox(banco, pc.vencimento), moedaDocAlmox(banco, pc.valor),
                           p->despesa.isEmpty() ? QVariant() : QVariant(p->despesa)});
    });
}

bool DocumentoPedidoUtilizado(db::Database& banco, const QString& chave, const QString& documento)
{
    // A blank document number never counts as used, so several orders may go without one.
    if (documento.trimmed().isEmpty()) return false;
    // The order's own key is left out, so saving it again does not clash with itself. Cancelled
    // orders do count, as the query does not look at Cancelado.
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT COUNT(*) FROM PedidoAlmoxarifado WHERE Documento = ? AND Chave <> ?"),
        {documento.trimmed(), chave});
    return st->next() && st->value(0).toLongLong() > 0;
}

// Lists the open orders of one supplier that can be merged into `chave`, the order itself left
// out.
QList<PedidoDisponivel> PedidosDisponiveis(db::Database& banco, const QString& chave, const QString& fornecedor,
                                           const QDate& inicio, const QDate& fim)
{
    QString sql = QStringLiteral("SELECT Chave, Documento, Observacoes, Data FROM PedidoAlmoxarifado "
                                 "WHERE Cancelado IS NULL AND Fornecedor = ? AND Chave <> ?");
    QVariantList v{fornecedor, chave};
    // The period applies only when both dates are valid; one date alone is ignored. The values are
    // appended in the order of the question marks in the SQL, so the two must be kept in step.
    if (inicio.isValid() && fim.isValid()) {
        sql += QStringLiteral(" AND Data >= ? AND Data <= ?");
        v << dataDocAlmox(banco, inicio) << dataDocAlmox(banco, fim);
    }
    sql += QStringLiteral(" ORDER BY Data, Chave");
    QList<PedidoDisponivel> r;
    db::sql::Statement st = db::sql::exec(banco, sql, v);
    while (st->next())
        r.append({textoDocAlmox(st->value(0)), textoDocAlmox(st->value(1)), st->value(2).toString(),
                  lerDataDocAlmox(banco, st->value(3))});
    return r;
}

QString ObservacoesUnificadas(const QString& atuais, const QString& chaveAtual, const QString& chaveUnida)
{
    // Blank notes are replaced by the order's own key, so the text names both orders: 00012 taking
    // in 00015 gives "00012 / 00015". Taking in 00020 next gives "00012 / 00015 / 00020".
    const QString base = atuais.trimmed().isEmpty() ? chaveAtual : atuais;
    return base + QStringLiteral(" / ") + chaveUnida;
}

// Moves the lines of `unida` into `chave` and deletes `unida`, all in one transaction, so no line
// can be seen in both orders or in neither.
void UnificarPedidos(db::Database& banco, const QString& chave, const QString& unida)
{
    db::inTransaction(banco, [&] {
        // Both rows are held before anything is read, so neither order can be changed by another
        // workstation between the reading of its lines and the writing.
        for (const QString& k : {chave, unida}) travarPedidoDoc(banco, k);
        // Both orders still open, as the window and the dialog list them.
        db::Expect(banco, QStringLiteral("PedidoAlmoxarifado"))
            .keys(QStringLiteral("Chave"), QList<QString>{chave, unida})
            .isNull(QStringLiteral("Cancelado"))
            .lock();
        const std::optional<Pedido> atual = LerPedido(banco, chave);
        const std::optional<Pedido> outro = LerPedido(banco, unida);
        if (!atual || !outro || chave == unida) throw db::Error(QStringLiteral("Pedido não encontrado."));
        const QString observacoes = ObservacoesUnificadas(atual->observacoes, atual->chave, outro->chave);
        // A working copy that follows the writes below, so that each line of the other order is
        // compared with the merged state and not with the starting one.
        QList<LinhaPedido> linhas = LinhasPedido(banco, chave);
        for (const LinhaPedido& m : LinhasPedido(banco, unida)) {
            // The first line of the same item takes the quantity when its price is the same.
            LinhaPedido* primeira = nullptr;
            // Only the first line of the item is looked at. If the order has the item at 2.00 and
            // the other order brings it twice at 3.00, both are added as lines of their own,
            // because the first line still says 2.00.
            for (LinhaPedido& l : linhas)
                if (l.produto == m.produto) {
                    primeira = &l;
                    break;
                }
            if (primeira && primeira->preco == m.preco) {
                // The sum is kept in the copy as well as in the table: 5 plus 3 stores 8, and
                // another 2 of the same item then gives 10. The released quantity follows the sum,
                // and the first line's ICMS and IPI stay.
                primeira->quantidade += m.quantidade;
                db::sql::exec(banco,
                              QStringLiteral("UPDATE EstoquePedidoAlmoxarifado SET Quantidade = ?, Liberado = ? WHERE Chave2 = ?"),
                              {primeira->quantidade, primeira->quantidade, primeira->chave2});
            } else {
                const qint64 nova = InserirLinhaPedido(banco, chave, m.produto, m.quantidade, m.preco, m.icms, m.ipi);
                LinhaPedido l = m;
                l.chave2 = nova;
                // Added to the copy so that a later line of the same item finds it. An item new to
                // this order that comes twice at one price ends up on a single line.
                linhas << l;
            }
        }
        // The merged order goes entirely: its lines were carried over above, and its forecasts
        // would otherwise count the same purchase twice beside those rebuilt below.
        db::sql::exec(banco, QStringLiteral("DELETE FROM EstoquePedidoAlmoxarifado WHERE Tipo = 'Entrada' AND Chave1 = ?"), {unida});
        db::sql::exec(banco, QStringLiteral("DELETE FROM PedidoAlmoxarifado WHERE Chave = ?"), {unida});
        db::sql::exec(banco, QStringLiteral("DELETE FROM PrevisaoOrcamento WHERE Chave = ?"), {unida});
        // The notes were built before the other order was deleted. They are cut to 255 characters,
        // so a long chain of merges loses its last keys.
        db::sql::exec(banco, QStringLiteral("UPDATE PedidoAlmoxarifado SET Observacoes = ? WHERE Chave = ?"),
                      {observacoes.left(255), chave});
        // Comes last, because the forecasts are worked out from the stored lines and those are
        // complete only now.
        GerarPrevisoesPedido(banco, chave);
    });
}

// Confirms an order: writes an entry with what was released, leaves the rest in the order and
// deletes the order when nothing is left. It is one transaction, so entry, forecasts and order
// change together. The outcome comes back in `resultado`, while rows that are no longer as
// expected raise an error.
Confirmacao PreparaCompra(db::Database& banco, const QString& chave, const QDate& hoje, const std::function<void()>& aposLinhas,
                          const std::optional<QList<LinhaPedido>>& mostradas)
{
    Confirmacao c;
    db::inTransaction(banco, [&] {
        // The body can run more than once, and an entry key from a run that was undone must not
        // reach the caller.
        c = {};
        // The order's row is held first: another workstation confirming,
        // merging or cancelling the same order waits, then finds it changed.
        travarPedidoDoc(banco, chave);
        db::Expect(banco, QStringLiteral("PedidoAlmoxarifado"))
            .equals(QStringLiteral("Chave"), chave)
            .isNull(QStringLiteral("Cancelado"))
            .lock();
        if (mostradas) {
            // The lines as the window shows them: what is released and at
            // what price goes into the entry and its payables. A line left
            // empty shows 0 where nothing is stored, as the lines are read.
            db::Expect(banco, QStringLiteral("EstoquePedidoAlmoxarifado"))
                .equals(QStringLiteral("Chave1"), chave)
                .equals(QStringLiteral("Tipo"), QStringLiteral("Entrada"))
                .rows(int(mostradas->size()))
                .check();
            // Each shown line is compared and held. Together with the row count above, this
            // catches lines that were added, removed or edited since the window read them.
            for (const LinhaPedido& l : *mostradas)
                db::Expect(banco, QStringLiteral("EstoquePedidoAlmoxarifado"))
                    .equals(QStringLiteral("Chave2"), l.chave2)
                    .equals(QStringLiteral("Chave1"), chave)
                    .equalsNumber(QStringLiteral("Quantidade"), l.quantidade)
                    .equalsNumber(QStringLiteral("Liberado"), l.liberado)
                    .equalsNumber(QStringLiteral("Preco"), QVariant::fromValue(l.preco))
                    .lock();
        }
        const std::optional<Pedido> p = LerPedido(banco, chave);
        if (!p) {
            c.resultado = ResultadoConfirmacao::NaoEncontrado;
            return;
        }
        // One reading serves the entry and the remainder, so what goes in and what stays always
        // add up to the ordered quantity.
        const QList<LinhaPedido> linhas = LinhasPedido(banco, chave);
        bool algo = false;
        // One line with a released quantity other than 0 is enough. This is settled before the
        // entry key is taken, so a confirmation with nothing released writes nothing.
        for (const LinhaPedido& l : linhas) algo = algo || l.liberado != 0;
        if (!algo) {
            c.resultado = ResultadoConfirmacao::NadaLiberado;
            return;
        }
        // The entry head, then its lines.
        c.entrada = ProximaEntrada(banco);
        // The entry keeps the order's date as Data and takes today as Chegada. Its Documento is
        // its own key, and the order's document number goes into Pedido.
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO EntradaAlmoxarifado (Chave, Fornecedor, Data, Chegada, Documento, Pedido, "
                                     "Observacoes, Responsavel, TpRecebimento, Despesa, DescontoPer, DescontoValor) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {c.entrada, p->fornecedor, dataDocAlmox(banco, p->data), dataDocAlmox(banco, hoje), c.entrada,
                       p->documento, p->observacoes.left(255), p->responsavel, p->tpRecebimento, p->despesa,
                       p->descontoPer, moedaDocAlmox(banco, p->descontoValor)});
        for (const LinhaPedido& l : linhas) {
            // A line with nothing released makes no stock row; it stays in the order with its
            // whole quantity.
            if (l.liberado == 0) continue;
            db::sql::exec(banco,
                          QStringLiteral("INSERT INTO EstoqueAlmoxarifado (Chave1, Produto, Quantidade, Preco, ICMS, IPI, "
                                         "Tipo, Data, Cancelado) VALUES (?, ?, ?, ?, ?, ?, 'Entrada', ?, 'F')"),
                          {c.entrada, l.produto, l.liberado, moedaDocAlmox(banco, l.preco), l.icms, l.ipi,
                           dataDocAlmox(banco, l.data)});
            // An item that is no row of the register (a line typed before
            // its code was checked) goes into no entry.
            db::ConferirCodigos(banco, QStringLiteral("EstoqueAlmoxarifado"), {QStringLiteral("Produto")}, {l.produto});
        }
        // Checked after the write but inside the transaction, so an unknown code undoes the head
        // and the lines along with it.
        db::ConferirCodigos(banco, QStringLiteral("EntradaAlmoxarifado"), {QStringLiteral("TpRecebimento")}, {p->tpRecebimento});
        // The caller's hook runs while the transaction is open, after the lines and before the
        // forecasts. An exception from it undoes the confirmation, and a rerun of the body calls
        // it again.
        if (aposLinhas) aposLinhas();
        // The entry's payable forecasts (creator "A").
        GerarPrevisoes(banco, c.entrada);
        // The order keeps what was not released; the values before the
        // update feed both columns.
        for (const LinhaPedido& l : linhas) {
            // With 10 ordered and 4 released, the entry got 4, and the line now stores 6 as both
            // quantity and released, so the next confirmation offers the whole rest. With 10
            // released the remainder is 0 and the line is deleted.
            const double resta = l.quantidade - l.liberado;
            if (resta == 0)
                db::sql::exec(banco, QStringLiteral("DELETE FROM EstoquePedidoAlmoxarifado WHERE Chave2 = ?"), {l.chave2});
            else
                db::sql::exec(banco,
                              QStringLiteral("UPDATE EstoquePedidoAlmoxarifado SET Quantidade = ?, Liberado = ? WHERE Chave2 = ?"),
                              {resta, resta, l.chave2});
        }
        // Counted in the table after the updates, so the choice below rests on the lines really
        // left.
        db::sql::Statement st = db::sql::exec(
            banco, QStringLiteral("SELECT COUNT(*) FROM EstoquePedidoAlmoxarifado WHERE Tipo = 'Entrada' AND Chave1 = ?"), {chave});
        const bool restam = st->next() && st->value(0).toLongLong() > 0;
        if (!restam) {
            // With no lines left the order has served its purpose. Its forecasts go too, since
            // those of the entry now stand for the purchase.
            db::sql::exec(banco, QStringLiteral("DELETE FROM PrevisaoOrcamento WHERE Chave = ?"), {chave});
            db::sql::exec(banco, QStringLiteral("DELETE FROM PedidoAlmoxarifado WHERE Chave = ?"), {chave});
            c.pedidoExcluido = true;
        } else {
            // The order lives on with smaller quantities, so its forecasts are worked out again
            // from the remainder.
            GerarPrevisoesPedido(banco, chave);
        }
        // Set at the very end, so this outcome is reported only when the steps above went through.
        c.resultado = ResultadoConfirmacao::Confirmado;
    });
    return c;
}

void CancelarPedido(db::Database& banco, const QString& chave, const QString& usuario, const QDate& hoje)
{
    // As with exits, the order is marked and not deleted. The check on Cancelado comes first, so a
    // second cancellation fails instead of replacing the first one's date and user.
    db::inTransaction(banco, [&] {
        db::Expect(banco, QStringLiteral("PedidoAlmoxarifado"))
            .equals(QStringLiteral("Chave"), chave)
            .isNull(QStringLiteral("Cancelado"))
            .lock();
        db::sql::exec(banco, QStringLiteral("UPDATE EstoquePedidoAlmoxarifado SET Cancelado = 'T' WHERE Chave1 = ?"), {chave});
        // The date put here is what closes the order: PedidosDisponiveis, merging and confirming
        // accept only orders where Cancelado is empty.
        db::sql::exec(banco, QStringLiteral("UPDATE PedidoAlmoxarifado SET Cancelado = ?, Responsavel = ? WHERE Chave = ?"),
                      {dataDocAlmox(banco, hoje), usuario.left(50), chave});
    });
}

// ------------------------------------------------------------ purchase suggestion

QList<Sugestao> SugestaoCompra(db::Database& banco)
{
    // Items that never moved have stock 0 (left join); the supplier must exist.
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT P.Produto, P.Descricao, P.Minimo, P.UCompra, F.RazaoSocial, P.UPreco, "
                       "COALESCE(S.Estoque, 0) Estoque "
                       "FROM ProdutosAlmoxarifado P "
                       "INNER JOIN Cad_Fornecedores F ON F.Fornecedor = P.Fornecedor "
                       "LEFT JOIN %1 S ON S.Produto = P.Produto "
                       "WHERE COALESCE(S.Estoque, 0) < COALESCE(P.Minimo, 0) "
                       "ORDER BY P.Descricao").arg(SqlEstoquesItens()));
    // The query keeps items strictly below their minimum: with a minimum of 10, a stock of 9 is
    // listed and 10 is not. A missing minimum counts as 0, so such an item appears only when its
    // stock is negative.
    QList<Sugestao> r;
    while (st->next()) {
        Sugestao s;
        s.produto = textoDocAlmox(st->value(0));
        s.descricao = textoDocAlmox(st->value(1));
        s.minimo = st->value(2).toDouble();
        s.uCompra = lerDataDocAlmox(banco, st->value(3));
        s.fornecedor = textoDocAlmox(st->value(4));
        s.uPreco = lerMoedaDocAlmox(banco, st->value(5));
        s.estoque = st->value(6).toDouble();
        r << s;
    }
    return r;
}

// ------------------------------------------------------------ inventories

QString NovoInventario(db::Database& banco, const QDate& data)
{
    // A new inventory starts as not executed. Its date decides which stock the counts are compared
    // with in ExecutarInventario.
    return GravarComChaveNova(banco, QStringLiteral("BalancoFisicoAlmoxarifado"), [&](const QString& chave) {
        db::sql::exec(banco, QStringLiteral("INSERT INTO BalancoFisicoAlmoxarifado (Chave, Data, Executado) VALUES (?, ?, 'F')"),
                      {chave, dataDocAlmox(banco, data)});
    });
}

namespace {

// Head `chave` of `tabela` deleted when none of `dependentes` (each a count
// of the rows that hang on it, bound to the key) finds one.
bool excluirCabecalhoVazio(db::Database& banco, const QString& tabela, const QString& chave,
                           const QStringList& dependentes, const std::function<void(db::Expect&)>& condicao = {})
{
    // Stays false when the body leaves early because dependent rows exist, so the caller learns
    // that the head was kept.
    bool excluiu = false;
    try {
        db::inTransaction(banco, [&] {
            db::Expect e(banco, tabela);
            e.equals(QStringLiteral("Chave"), chave);
            // Adds the caller's own condition to the check on the key, so a head in the wrong
            // state is treated like one that is gone.
            if (condicao) condicao(e);
            e.lock();
            // The counts run after the head is held and in the same transaction as the delete.
            // Each query must have exactly one parameter, the key.
            for (const QString& contagem : dependentes) {
                db::sql::Statement st = db::sql::exec(banco, contagem, {chave});
                if (st->next() && st->value(0).toLongLong() > 0) return;
            }
            db::sql::exec(banco, QStringLiteral("DELETE FROM %1 WHERE Chave = ?").arg(tabela), {chave});
            excluiu = true;
        });
    } catch (const db::Stale&) {
        // Gone already, or no longer as it was: nothing to delete.
        return false;
    }
    return excluiu;
}

}

bool ExcluirSaidaVazia(db::Database& banco, const QString& chave)
{
    // Only rows of type "Saída" count as lines, since an entry or an inventory adjustment may
    // carry the same Chave1. A cancelled exit is kept even when it has no lines.
    return excluirCabecalhoVazio(banco, QStringLiteral("SaidaAlmoxarifado"), chave,
                                 {QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Tipo = 'Saída'")},
                                 [](db::Expect& e) { e.isNull(QStringLiteral("Cancelado")); });
}

bool ExcluirPedidoVazio(db::Database& banco, const QString& chave)
{
    // Forecasts count as well as lines, so an order that still has any is not taken for empty. A
    // cancelled order is kept.
    return excluirCabecalhoVazio(banco, QStringLiteral("PedidoAlmoxarifado"), chave,
                                 {QStringLiteral("SELECT COUNT(*) FROM EstoquePedidoAlmoxarifado WHERE Chave1 = ?"),
                                  QStringLiteral("SELECT COUNT(*) FROM PrevisaoOrcamento WHERE Chave = ?")},
                                 [](db::Expect& e) { e.isNull(QStringLiteral("Cancelado")); });
}

bool ExcluirInventarioVazio(db::Database& banco, const QString& chave)
{
    // An executed inventory is kept even without lines, because its head records that the run took
    // place.
    return excluirCabecalhoVazio(banco, QStringLiteral("BalancoFisicoAlmoxarifado"), chave,
                                 {QStringLiteral("SELECT COUNT(*) FROM BalancoProdutosAlmoxarifado WHERE Chave = ?")},
                                 [](db::Expect& e) { e.notTrue(QStringLiteral("Executado")); });
}

std::optional<Inventario> LerInventario(db::Database& banco, const QString& chave)
{
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT Chave, Responsavel, Data, Executado FROM BalancoFisicoAlmoxarifado WHERE Chave = ?"), {chave});
    if (!st->next()) return std::nullopt;
    Inventario i;
    i.chave = textoDocAlmox(st->value(0));
    i.responsavel = textoDocAlmox(st->value(1));
    i.data = lerDataDocAlmox(banco, st->value(2));
    // Only "T" means executed; an empty column reads as not executed.
    i.executado = textoDocAlmox(st->value(3)) == QStringLiteral("T");
    return i;
}

// Looks a code up without regard to case and returns it as the register spells it: "ab1" finds
// "AB1". An empty result means a blank or unknown code. Lines should store the returned spelling,
// as stocks and costs are matched by exact text later.
QString ProdutoCadastrado(db::Database& banco, const QString& codigo)
{
    if (codigo.trimmed().isEmpty()) return {};
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT Produto FROM ProdutosAlmoxarifado WHERE UPPER(Produto) = ?"), {codigo.trimmed().toUpper()});
    return st->next() ? textoDocAlmox(st->value(0)) : QString();
}

bool PrepararLinhaInventario(db::Database& banco, const QString& chave, db::Dataset& d)
{
    const QString digitado = d.FieldByName(QStringLiteral("Produto")).AsString().trimmed();
    const QString produto = ProdutoCadastrado(banco, digitado);
    // An unknown code is refused before any field is set, so the dataset keeps what was typed. A
    // blank code is let through, and the line then gets its key but no cost.
    if (!digitado.isEmpty() && produto.isEmpty()) return false;
    d.FieldByName(QStringLiteral("Chave")).SetAsString(chave);
    if (!produto.isEmpty()) {
        d.FieldByName(QStringLiteral("Produto")).SetAsString(produto);
        db::sql::Statement st =
            db::sql::exec(banco, QStringLiteral("SELECT Custo FROM ProdutosAlmoxarifado WHERE Produto = ?"), {produto});
        // This cost is provisional, since ExecutarInventario writes the line's cost again from the
        // register when the inventory is run.
        if (st->next()) d.FieldByName(QStringLiteral("Custo")).SetAsCurrency(lerMoedaDocAlmox(banco, st->value(0)));
    }
    return true;
}

qint64 InserirLinhaInventario(db::Database& banco, const QString& chave, const QString& produto, double quantidade)
{
    // Read before the grid's post, so that a missing or executed inventory gives a clear message.
    const std::optional<Inventario> i = LerInventario(banco, chave);
    if (!i) throw db::Error(QStringLiteral("Inventário não encontrado."));
    if (i->executado) throw db::Error(MensagemInventarioExecutado);
    return inserirComoNaGrade(
        banco, QStringLiteral("BalancoProdutosAlmoxarifado"), {{QStringLiteral("Chave"), db::Op::Eq, chave}},
        PaiInventario(banco),
        [&](db::Dataset& d) {
            // The rule reports an unknown item by returning false. Here there is no grid to show
            // that, so it becomes an error that stops the post.
            if (!PrepararLinhaInventario(banco, chave, d)) throw db::Error(MensagemProdutoNaoCadastrado);
        },
        [&](db::Dataset& d) {
            d.FieldByName(QStringLiteral("Produto")).SetAsString(produto);
            d.FieldByName(QStringLiteral("Quantidade")).SetAsFloat(quantidade);
        });
}

// The adjustment that brings the stock to the count, at three decimals: 7 counted against 10 gives
// -3. Rounding also removes binary remains, as 10.3 - 10 is slightly more than 0.3 in a double. A
// count of 0.0625 against 0 scales to 62.5 and gives 0.062.
double DiferencaInventario(double contado, double estoque)
{
    // The default rounding mode takes halves to the even neighbour.
    return std::nearbyint((contado - estoque) * 1000.0) / 1000.0;
}

// Turns the counted lines into stock adjustments and closes the inventory. The check for "not
// executed" and the mark set at the end share one transaction, so the same count cannot be applied
// twice.
ResultadoInventario ExecutarInventario(db::Database& banco, const QString& chave, const QString& usuario)
{
    ResultadoInventario r = ResultadoInventario::Executado;
    db::inTransaction(banco, [&] {
        // Still there and not executed, as the window shows it ("Não").
        db::Expect(banco, QStringLiteral("BalancoFisicoAlmoxarifado"))
            .equals(QStringLiteral("Chave"), chave)
            .notTrue(QStringLiteral("Executado"))
            .lock();
        const std::optional<Inventario> inv = LerInventario(banco, chave);
        if (!inv) throw db::Stale(QStringLiteral("BalancoFisicoAlmoxarifado: %1").arg(chave));
        r = ResultadoInventario::Executado;
        // 1-2. The stock per item at the date, kept as this run's rows.
        db::sql::exec(banco, QStringLiteral("DELETE FROM BalancoAuxiliar WHERE Execucao = ?"), {chave});
        // The stock is taken at the inventory's own date, not today's, and before any adjustment
        // of this run is written.
        const QHash<QString, double> estoque = EstoquesItens(banco, inv->data);
        for (auto it = estoque.cbegin(); it != estoque.cend(); ++it)
            db::sql::exec(banco,
                          QStringLiteral("INSERT INTO BalancoAuxiliar (Execucao, Produto, Lote, Quantidade, Volumes) "
                                         "VALUES (?, ?, '', ?, 0)"),
                          {chave, it.key(), it.value()});
        // 3. This inventory's incomplete lines go.
        db::sql::exec(banco,
                      QStringLiteral("DELETE FROM BalancoProdutosAlmoxarifado WHERE Chave = ? AND (Produto IS NULL OR "
                                     "Quantidade IS NULL)"),
                      {chave});
        // 4. One adjustment per counted line, also of 0.
        struct LinhaContada {
            qint64 chave2;
            QString produto;
            double quantidade;
        };
        // The lines are read into memory, and the block ends the statement before the loop below
        // updates the same table.
        QList<LinhaContada> linhas;
        {
            db::sql::Statement st = db::sql::exec(
                banco, QStringLiteral("SELECT Chave2, Produto, Quantidade FROM BalancoProdutosAlmoxarifado WHERE Chave = ? "
                                      "ORDER BY Chave2"),
                {chave});
            while (st->next())
                linhas.append({st->value(0).toLongLong(), textoDocAlmox(st->value(1)), st->value(2).toDouble()});
        }
        // Costs of the counted items, fetched with one query instead of one per line. An item
        // missing from the register has no entry here and gets a default Currency below.
        QHash<QString, Currency> custos;
        {
            db::sql::Statement st = db::sql::exec(
                banco, QStringLiteral("SELECT P.Produto, P.Custo FROM ProdutosAlmoxarifado P WHERE P.Produto IN "
                                      "(SELECT B.Produto FROM BalancoProdutosAlmoxarifado B WHERE B.Chave = ?)"),
                {chave});
            while (st->next()) custos.insert(textoDocAlmox(st->value(0)), lerMoedaDocAlmox(banco, st->value(1)));
        }
        // The adjustments carry the inventory's date, matching the date at which the stock was
        // taken.
        const QVariant data = dataDocAlmox(banco, inv->data);
        for (const LinhaContada& l : linhas) {
            const auto achado = estoque.constFind(l.produto);
            const double est = achado == estoque.cend() ? 0.0 : achado.value();
            // An item with no stock entry has nothing to compare with, so the count itself is the
            // adjustment, unrounded: 7 counted gives 7. Otherwise 7 counted against a stock of 10
            // gives -3.
            const double conc = achado == estoque.cend() ? l.quantidade : DiferencaInventario(l.quantidade, est);
            const QVariant custo = moedaDocAlmox(banco, custos.value(l.produto));
            db::sql::exec(banco,
                          QStringLiteral("UPDATE BalancoProdutosAlmoxarifado SET EstQuantidade = ?, ConcQuantidade = ?, "
                                         "Custo = ? WHERE Chave2 = ?"),
                          {est, conc, custo, l.chave2});
            // The adjustment carries the inventory's key in Chave1 and the item in Produto.
            // excluirLinhaInventario finds it by these two and the type, so all three must stay as
            // written here.
            db::sql::exec(banco,
                          QStringLiteral("INSERT INTO EstoqueAlmoxarifado (Chave1, Produto, Quantidade, Preco, Tipo, Data, "
                                         "Cancelado, Historico) VALUES (?, ?, ?, ?, 'Balanço', ?, 'F', ?)"),
                          {chave, l.produto, conc, custo, data, HistoricoBalanco});
        }
        // 5. Executed.
        db::sql::exec(banco, QStringLiteral("UPDATE BalancoFisicoAlmoxarifado SET Executado = 'T', Responsavel = ? WHERE Chave = ?"),
                      {usuario.left(50), chave});
    });
    return r;
}

namespace {
// The line and its item's adjustments of the inventory; `conferir`: only
// while the inventory is still there.
void excluirLinhaInventario(db::Database& banco, qint64 chave2, bool conferir)
{
    // Deletes one line together with the stock rows it caused. An inventory that was never
    // executed has no such rows, and then only the line goes.
    db::inTransaction(banco, [&] {
        QString chave, produto;
        {
            db::sql::Statement st = db::sql::exec(
                banco, QStringLiteral("SELECT Chave, Produto FROM BalancoProdutosAlmoxarifado WHERE Chave2 = ?"), {chave2});
            // A line already gone is not an error, so repeating the deletion does no harm.
            if (!st->next()) return;
            // Key and item are taken from the stored line before it is deleted, as they are the
            // only link to its adjustments.
            chave = textoDocAlmox(st->value(0));
            produto = textoDocAlmox(st->value(1));
        }
        // Skipped by ExcluirInventario, which already holds the head for the whole deletion and
        // need not check it again for each line.
        if (conferir) PaiInventario(banco)->check(QVariantList{chave}, false);
        db::sql::exec(banco,
                      QStringLiteral("DELETE FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Tipo = 'Balanço' AND Produto = ?"),
                      {chave, produto});
        db::sql::exec(banco, QStringLiteral("DELETE FROM BalancoProdutosAlmoxarifado WHERE Chave2 = ?"), {chave2});
    });
}
}

// For a single line the inventory's head is checked, since nobody else in this path has made sure
// that it still exists.
void ExcluirLinhaInventario(db::Database& banco, qint64 chave2) { excluirLinhaInventario(banco, chave2, true); }

void ExcluirInventario(db::Database& banco, const QString& chave)
{
    db::inTransaction(banco, [&] {
        // Asks only that the head exists, so executed inventories can be deleted too; their
        // adjustments then leave the stock along with the lines.
        db::Expect(banco, QStringLiteral("BalancoFisicoAlmoxarifado")).equals(QStringLiteral("Chave"), chave).lock();
        // The line numbers are gathered first, so no query is open on the table while its rows are
        // being deleted.
        QList<qint64> linhas;
        {
            db::sql::Statement st =
                db::sql::exec(banco, QStringLiteral("SELECT Chave2 FROM BalancoProdutosAlmoxarifado WHERE Chave = ?"), {chave});
            while (st->next()) linhas << st->value(0).toLongLong();
        }
        // Goes line by line so that the adjustments are removed with each one. The head is deleted
        // last, after everything that carries its key.
        for (qint64 l : linhas) excluirLinhaInventario(banco, l, false);
        db::sql::exec(banco, QStringLiteral("DELETE FROM BalancoAuxiliar WHERE Execucao = ?"), {chave});
        db::sql::exec(banco, QStringLiteral("DELETE FROM BalancoFisicoAlmoxarifado WHERE Chave = ?"), {chave});
    });
}

}
