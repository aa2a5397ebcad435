/*
 * Changes a counter sale that is already recorded: its lines in Estoque, its receivables in
 * CAReceber and its cash row in Faturamento. Abrir loads the sale and keeps a snapshot of what was
 * read. The Gravar and Excluir methods check the right to edit, open a transaction, have conferir
 * compare the database with that snapshot, and only then write. After the commit the state in
 * memory is brought up to date, so the next change is compared with the sale as it now stands.
 * PodeFechar finally compares the amounts received with the value of the lines.
 */
#include "sales/AlteracaoVendaBalcao.h"

#include "core/Direitos.h"
#include "core/SaldoEstoque.h"
#include "core/Titulos.h"
#include "platform/db/Expect.h"
#include "platform/db/Referencias.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/Arredondamentos.h"
#include "sales/CounterSale.h"
#include "sales/Parcelas.h"

#include <QDateTime>
#include <QTime>

namespace sales {

namespace {

// Money goes to the database through its raw integer, not through a double, so no cents are lost
// on the way; moedaAlteracao does the reverse.
QVariant dinheiroAlteracao(db::Backend b, Currency c)
{
    return db::sql::toDb(b, db::FieldType::Money, QVariant(qlonglong(c.raw())));
}
// A null value becomes zero, so a SUM over no rows can be used as an amount without a separate
// test.
Currency moedaAlteracao(db::Backend b, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(b, db::FieldType::Money, v);
    return c.isValid() ? Currency::fromRaw(c.toLongLong()) : Currency();
}
// Days are stored as a date and time at midnight; dataAlteracao drops the time again on reading.
QVariant diaAlteracao(db::Backend b, const QDate& d)
{
    return db::sql::toDb(b, db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}
QDate dataAlteracao(db::Backend b, const QVariant& v) { return db::sql::fromDb(b, db::FieldType::DateTime, v).toDateTime().date(); }

// Runs a query that returns one amount. A false next() can mean no row or a failed fetch, so
// checkFetch is asked before zero is returned.
Currency somaAlteracao(db::Database& banco, const QString& sql, const QVariantList& v)
{
    db::sql::Statement st = db::sql::exec(banco, sql, v);
    if (st->next()) return moedaAlteracao(banco.backend(), st->value(0));
    db::sql::checkFetch(*st);
    return {};
}

// The live lines of a sale. Two values must be bound in this order, the sale's key and then the
// type, after any values that come earlier in the statement.
const QString linhasDaVenda = QStringLiteral("Chave1 = ? AND Tipo = ? AND Cancelado = 'F'");
// Only the text of the condition is kept; each query that appends it binds the sale's key itself.
const QString recebiveisDaVenda = car::Alcance::RecebiveisDaVendaBalcao({}).condicao();

}

AlteracaoVendaBalcao::AlteracaoVendaBalcao(db::Database& banco) : m_banco(banco)
{
    // The rights are read once, at construction; PodeEditar and GravarLinha work from these stored
    // answers.
    PodeAlterarPreco = direitos::Tem(Direito::AlterarPreco);
    PodeAlterarAnteriores = direitos::Tem(Direito::Cancelar);
}

// A sale counts as found when it has a live line, a live cash row or at least one receivable. On
// false the object stays closed, because m_chave is set only after the searches succeed.
bool AlteracaoVendaBalcao::Abrir(const QString& chaveDigitada)
{
    const QString chave = chaveDigitada;   // may be Chave() itself, which Fechar() clears
    Fechar();
    if (chave.trimmed().isEmpty()) return false;
    const db::Backend b = m_banco.backend();
    bool achou = false;
    QString classe;
    {
        // The first live line, by Chave2, supplies the date, seller, commission, client and hour
        // that later lines and receivables inherit. The LEFT JOIN keeps a line whose client is
        // blank or not registered.
        db::sql::Statement st = db::sql::exec(
            m_banco,
            QStringLiteral("SELECT e.Data, e.Vendedor, e.ComissVendedor, e.Cliente, e.Hora, c.Classificacao FROM Estoque e "
                           "LEFT JOIN Cad_Clientes c ON c.Cliente = e.Cliente WHERE e.Chave1 = ? AND e.Tipo = ? "
                           "AND e.Cancelado = 'F' ORDER BY e.Chave2"),
            {chave, estoque::tipo::Saida});
        if (st->next()) {
            achou = true;
            m_contexto.data = dataAlteracao(b, st->value(0));
            m_contexto.vendedor = st->value(1).toString();
            m_contexto.comissao = st->value(2).toDouble();
            m_contexto.cliente = st->value(3).toString();
            m_contexto.hora = st->value(4).toDouble();
            classe = st->value(5).toString();
        } else {
            db::sql::checkFetch(*st);
        }
    }
    if (achou) m_contexto.percentualCliente = PercentualDaClasse(m_banco, classe);
    {
        // The cash row is the one without a Faturador. Rows that have one hold the card totals of
        // a payment method and are kept by atualizarFaturamentoDoTipo.
        db::sql::Statement st = db::sql::exec(
            m_banco,
            QStringLiteral("SELECT Chave2, Data, Dinheiro, Cheque, CCorrente FROM Faturamento WHERE Chave = ? "
                           "AND (Faturador IS NULL OR Faturador = '') AND Cancelado = 'F' ORDER BY Chave2"),
            {chave});
        if (st->next()) {
            achou = true;
            m_caixa = {st->value(0).toLongLong(), dataAlteracao(b, st->value(1)), moedaAlteracao(b, st->value(2)),
                       moedaAlteracao(b, st->value(3)), moedaAlteracao(b, st->value(4))};
        } else {
            db::sql::checkFetch(*st);
        }
    }
    if (!achou) {
        // With neither lines nor a cash row, the receivables alone are enough to open the sale, so
        // what is left of it can still be edited.
        db::sql::Statement st =
            db::sql::exec(m_banco, QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE ") + recebiveisDaVenda, {chave});
        if (!st->next() || st->value(0).toLongLong() == 0) return false;
    }
    // Must be set before retratar, whose queries look the sale up by m_chave.
    m_chave = chave;
    // Without live lines the date comes from the cash row. It stays invalid when only receivables
    // exist, which is why GravarCaixa falls back to Hoje.
    if (!m_contexto.data.isValid()) m_contexto.data = m_caixa.data;
    retratar();
    return true;
}

// Forgets the sale and its snapshot. The empty m_chave is what the other methods take to mean that
// no sale is open.
void AlteracaoVendaBalcao::Fechar()
{
    m_chave.clear();
    m_contexto = {};
    m_caixa = {};
    m_linhasLidas.clear();
    m_recebiveisLidos.clear();
}

// Keyed by Chave2, so two readings compare equal whatever order the rows arrive in. The fetch
// check matters here: a reading cut short would look like deleted lines.
QHash<qint64, AlteracaoVendaBalcao::LinhaLida> AlteracaoVendaBalcao::lerLinhas()
{
    const db::Backend b = m_banco.backend();
    QHash<qint64, LinhaLida> r;
    db::sql::Statement st = db::sql::exec(m_banco, QStringLiteral("SELECT Chave2, Preco, Quantidade FROM Estoque WHERE ") + linhasDaVenda,
                                          {m_chave, estoque::tipo::Saida});
    while (st->next()) r.insert(st->value(0).toLongLong(), {moedaAlteracao(b, st->value(1)), st->value(2).toDouble()});
    db::sql::checkFetch(*st);
    return r;
}

// Holds the fields whose change by someone else must stop a write. Tipo is trimmed so that padding
// blanks do not count as a change.
QHash<qint64, AlteracaoVendaBalcao::RecebivelLido> AlteracaoVendaBalcao::lerRecebiveis()
{
    const db::Backend b = m_banco.backend();
    QHash<qint64, RecebivelLido> r;
    db::sql::Statement st = db::sql::exec(
        m_banco, QStringLiteral("SELECT Chave2, Valor2, Vencimento, Tipo, Documento FROM CAReceber WHERE ") + recebiveisDaVenda,
        {m_chave});
    while (st->next())
        r.insert(st->value(0).toLongLong(),
                 {moedaAlteracao(b, st->value(1)), db::sql::fromDb(b, db::FieldType::Date, st->value(2)).toDate(),
                  st->value(3).toString().trimmed(), st->value(4).toString()});
    db::sql::checkFetch(*st);
    return r;
}

// Takes the snapshot that conferir compares against. It runs on opening and again after this
// object changes lines or receivables; without the second reading, the object's own write would
// look like somebody else's at the next save.
void AlteracaoVendaBalcao::retratar()
{
    m_linhasLidas = lerLinhas();
    m_recebiveisLidos = lerRecebiveis();
}

// Throws db::Stale when the sale is no longer as it was read. It has to be called inside the
// transaction of the write and before the first statement that changes anything, so that the rows
// are locked while they are compared and until the write is done.
void AlteracaoVendaBalcao::conferir()
{
    // The lines: as many, at the prices and quantities read.
    db::Expect(m_banco, QStringLiteral("Estoque"))
        .equals(QStringLiteral("Chave1"), m_chave)
        .equals(QStringLiteral("Tipo"), estoque::tipo::Saida)
        .equals(QStringLiteral("Cancelado"), QStringLiteral("F"))
        .rows(int(m_linhasLidas.size()))
        .lock();
    // The row count alone would miss an edit: a line whose price went from 10.00 to 12.00 leaves
    // the count equal but makes the two readings differ.
    if (lerLinhas() != m_linhasLidas) throw db::Stale();
    // The receivables: as many, of the values, due dates, payment methods
    // and numbers read.
    db::Expect(m_banco, QStringLiteral("CAReceber"))
        .equals(QStringLiteral("Chave"), m_chave)
        .equals(QStringLiteral("Origem"), QStringLiteral("1"))
        .notTrue(QStringLiteral("Cancelado"))
        .notNull(QStringLiteral("VLOriginal"))
        .rows(int(m_recebiveisLidos.size()))
        .lock();
    if (lerRecebiveis() != m_recebiveisLidos) throw db::Stale();
    // The cash row: live, with the money, cheques and pending amount shown.
    if (!m_caixa.id) return;
    db::Expect(m_banco, QStringLiteral("Faturamento"))
        .equals(QStringLiteral("Chave2"), m_caixa.id)
        .equals(QStringLiteral("Cancelado"), QStringLiteral("F"))
        .lock();
    const db::Backend b = m_banco.backend();
    db::sql::Statement st = db::sql::exec(
        m_banco, QStringLiteral("SELECT Dinheiro, Cheque, CCorrente FROM Faturamento WHERE Chave2 = ?"), {m_caixa.id});
    if (!st->next() || moedaAlteracao(b, st->value(0)) != m_caixa.dinheiro || moedaAlteracao(b, st->value(1)) != m_caixa.cheque
        || moedaAlteracao(b, st->value(2)) != m_caixa.ccorrente)
        throw db::Stale();
}

// Outgoing lines have negative quantities, so each product is subtracted to give a positive value:
// -2 at 10.00 adds 20.00. No rounding happens here; each caller rounds the finished sum once.
Exact AlteracaoVendaBalcao::valorVendaExato()
{
    // Σ Quantidade × Preco × -1, exact.
    const db::Backend b = m_banco.backend();
    Exact soma;
    db::sql::Statement st = db::sql::exec(
        m_banco, QStringLiteral("SELECT Preco, Quantidade FROM Estoque WHERE ") + linhasDaVenda, {m_chave, estoque::tipo::Saida});
    while (st->next()) soma -= Exact(moedaAlteracao(b, st->value(0))) * Exact::fromDouble(st->value(1).toDouble());
    db::sql::checkFetch(*st);
    return soma;
}

Currency AlteracaoVendaBalcao::ValorVenda() { return valorVendaExato().toCurrency(arredondamento::ValorDaVenda); }

// Adds Valor2, the amount before the payment method's fee, not the net Valor.
Currency AlteracaoVendaBalcao::AReceber()
{
    return somaAlteracao(m_banco, QStringLiteral("SELECT SUM(Valor2) FROM CAReceber WHERE ") + recebiveisDaVenda, {m_chave});
}

// GravarRecebivel stores the typed amount in Valor2 and the net one in Valor, so the sum is the
// fees: 100.00 with a net 97.00 contributes 3.00.
Currency AlteracaoVendaBalcao::DiferencaCartao()
{
    return somaAlteracao(m_banco, QStringLiteral("SELECT SUM(Valor2 - Valor) FROM CAReceber WHERE ") + recebiveisDaVenda,
                         {m_chave});
}

// The pending amount, ccorrente, is left out because it has not been received; PodeFechar adds it
// separately.
Currency AlteracaoVendaBalcao::Total() { return m_caixa.dinheiro + m_caixa.cheque + AReceber(); }

// Without the right over earlier sales, only a sale whose cash row is dated today or later, or
// that has no cash date, can be changed.
bool AlteracaoVendaBalcao::PodeEditar() const
{
    return PodeAlterarAnteriores || !m_caixa.data.isValid() || m_caixa.data >= Hoje;
}

// Adds at most one message, the missing key before the missing permission. The callers read an
// empty list as leave to go on.
void AlteracaoVendaBalcao::exigirEdicao(Resultado& r) const
{
    if (m_chave.isEmpty()) r.mensagens << QStringLiteral("Informe a chave da venda.");
    else if (!PodeEditar()) r.mensagens << direitos::MensagemSemPermissao;
}

// Inserts a line when l.id is 0 and otherwise updates that line. The result can carry a message
// and still be saved, as when the price is raised to the minimum, so callers must look at gravado
// and not only at the messages.
AlteracaoVendaBalcao::Resultado AlteracaoVendaBalcao::GravarLinha(Linha l)
{
    Resultado r;
    exigirEdicao(r);
    if (!r.mensagens.isEmpty()) return r;
    const db::Backend b = m_banco.backend();
    std::optional<ProdutoBalcao> produto = ProdutoExato(m_banco, l.produto);
    if (!produto) {
        r.mensagens << msgbalcao::ProdutoNaoCadastrado;
        return r;
    }
    // Changing the product discards the price that came with the line in favour of the table
    // price. A new line not marked as changed keeps the price it was given.
    if (l.produtoAlterado || l.id == 0) {
        if (l.produtoAlterado) l.preco = produto->precoTabela;
    }
    if (!l.cliente.isEmpty() && !PodeAlterarPreco) {
        // For a clerk without the price right, the table price adjusted by the client's class is
        // the minimum. With a minimum of 95.00, a typed 90.00 is saved as 95.00 and the clerk is
        // told; a typed 97.00 stays.
        const Currency piso = PrecoComPercentual(produto->precoTabela, m_contexto.percentualCliente);
        if (l.preco < piso) {
            l.preco = piso;
            r.mensagens << msgalteracaopdv::SemPermissaoPreco;
        }
    }
    // A sale takes goods out of stock, so the quantity is stored negative: 3 becomes -3, and a
    // value that is already negative is kept.
    if (l.quantidade > 0) l.quantidade = -l.quantidade;

    db::inTransaction(m_banco, [&] {
        conferir();
        QString nomeCliente;
        if (!l.cliente.isEmpty()) {
            db::sql::Statement st =
                db::sql::exec(m_banco, QStringLiteral("SELECT Nome FROM Cad_Clientes WHERE Cliente = ?"), {l.cliente});
            if (st->next()) nomeCliente = st->value(0).toString();
        }
        if (l.id == 0) {
            // A line added to a sale that still has a pending amount is marked pending like the
            // sale; otherwise it is marked as included again.
            const QString faturado =
                m_caixa.ccorrente > Currency() ? estoque::faturado::Pendente : estoque::faturado::Reincluido;
            // The names here and the values in v are matched by position, so a column added to one
            // list needs its value at the same place in the other.
            QStringList cols{QStringLiteral("Chave1"), QStringLiteral("Documento"), QStringLiteral("Tipo"),
                             QStringLiteral("Faturado"), QStringLiteral("Data"), QStringLiteral("Vendedor"),
                             QStringLiteral("ComissVendedor"), QStringLiteral("Hora"), QStringLiteral("Historico"),
                             QStringLiteral("Produto"), QStringLiteral("Quantidade"), QStringLiteral("Preco"),
                             QStringLiteral("Custo"), QStringLiteral("Responsavel")};
            // A line without its own seller takes both seller and commission from the sale, so one
            // seller never gets another's rate. The cost is the product's cost at this moment.
            QVariantList v{m_chave, m_chave, estoque::tipo::Saida, faturado, diaAlteracao(b, m_contexto.data),
                           l.vendedor.isEmpty() ? m_contexto.vendedor : l.vendedor,
                           l.vendedor.isEmpty() ? m_contexto.comissao : l.comissao, m_contexto.hora,
                           nomeCliente.isEmpty() ? msgbalcao::ClienteDesconhecido : nomeCliente.left(100), l.produto,
                           l.quantidade, dinheiroAlteracao(b, l.preco), dinheiroAlteracao(b, produto->custo), Responsavel};
            const QString cliente = l.cliente.isEmpty() ? m_contexto.cliente : l.cliente;
            // Cliente is added to both lists only when there is one, so the column is otherwise
            // left out of the INSERT.
            if (!cliente.isEmpty()) {
                cols << QStringLiteral("Cliente");
                v << cliente;
            }
            QString marcas = QStringLiteral("?");
            // One mark per value: the 14 fixed values give 14 marks, and a client makes it 15.
            for (int i = 1; i < v.size(); ++i) marcas += QStringLiteral(", ?");
            db::sql::exec(m_banco, QStringLiteral("INSERT INTO Estoque (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), marcas), v);
            // The new line is identified as the highest Chave2 of this sale, read in the same
            // transaction as the INSERT.
            db::sql::Statement st =
                db::sql::exec(m_banco, QStringLiteral("SELECT MAX(Chave2) FROM Estoque WHERE Chave1 = ?"), {m_chave});
            if (st->next()) r.id = st->value(0).toLongLong();
        } else {
            QString sql = QStringLiteral("UPDATE Estoque SET Produto = ?, Quantidade = ?, Preco = ?, Vendedor = ?, "
                                         "ComissVendedor = ?, Cliente = ?");
            QVariantList v{l.produto, l.quantidade, dinheiroAlteracao(b, l.preco), l.vendedor, l.comissao,
                           l.cliente.isEmpty() ? QVariant() : QVariant(l.cliente)};
            // The cost follows the product. When only the price, quantity or seller changed, the
            // line keeps the cost recorded with it.
            if (l.produtoAlterado) {
                sql += QStringLiteral(", Custo = ?");
                v << dinheiroAlteracao(b, produto->custo);
            }
            // The sale's key is part of the condition, so an id that belongs to another sale
            // matches no row.
            sql += QStringLiteral(" WHERE Chave2 = ? AND Chave1 = ?");
            v << l.id << m_chave;
            db::sql::exec(m_banco, sql, v);
            r.id = l.id;
        }
        // The line's product is a row of its register (Referencias.h).
        db::ConferirCodigos(m_banco, QStringLiteral("Estoque"), {QStringLiteral("Produto")}, {l.produto});
        // A new client is the client of the whole sale, lines and receivables.
        if (!l.cliente.isEmpty() && l.cliente != m_contexto.cliente) {
            db::sql::exec(m_banco,
                          QStringLiteral("UPDATE Estoque SET Cliente = ?, Historico = ? WHERE ") + linhasDaVenda,
                          {l.cliente, nomeCliente.left(100), m_chave, estoque::tipo::Saida});
            car::AlterarDados(m_banco, car::Alcance::RecebiveisDaVendaBalcao(m_chave), {QStringLiteral("Cliente")}, {l.cliente});
        }
    });
    // The client in memory changes only after the commit: a failed transaction leaves the old one
    // in place, and the test inside the transaction still compares with the stored client. The
    // class percentage is read again because the next line's minimum price depends on it.
    if (!l.cliente.isEmpty() && l.cliente != m_contexto.cliente) {
        m_contexto.cliente = l.cliente;
        QString classe;
        {
            db::sql::Statement st = db::sql::exec(
                m_banco, QStringLiteral("SELECT Classificacao FROM Cad_Clientes WHERE Cliente = ?"), {l.cliente});
            if (st->next()) classe = st->value(0).toString();
        }
        m_contexto.percentualCliente = PercentualDaClasse(m_banco, classe);
    }
    retratar();
    r.gravado = true;
    return r;
}

AlteracaoVendaBalcao::Resultado AlteracaoVendaBalcao::ExcluirLinha(qint64 id)
{
    Resultado r;
    exigirEdicao(r);
    // An id that is not in the snapshot returns without a message and with gravado false.
    if (!r.mensagens.isEmpty() || !m_linhasLidas.contains(id)) return r;
    db::inTransaction(m_banco, [&] {
        conferir();
        // The line is removed from the table, unlike in ExcluirVenda, where lines stay and are
        // marked cancelled. The sale's condition limits the removal to a live line of this sale.
        db::sql::exec(m_banco, QStringLiteral("DELETE FROM Estoque WHERE Chave2 = ? AND ") + linhasDaVenda,
                      {id, m_chave, estoque::tipo::Saida});
    });
    retratar();
    r.gravado = true;
    r.id = id;
    return r;
}

// Recalculates the card total and fee of one payment method from the sale's receivables, instead
// of adding a difference to the old figures. It must therefore run after the receivable is
// written, in the same transaction. When the last receivable of a method has moved away, both sums
// are zero and its row stays with zeros.
void AlteracaoVendaBalcao::atualizarFaturamentoDoTipo(const QString& tipo, const QDate& emissao)
{
    const db::Backend b = m_banco.backend();
    const QString doTipo = recebiveisDaVenda + QStringLiteral(" AND Tipo = ?");
    const Currency cartao = somaAlteracao(m_banco, QStringLiteral("SELECT SUM(Valor2) FROM CAReceber WHERE ") + doTipo,
                                          {m_chave, tipo});
    const Currency dif = somaAlteracao(
        m_banco, QStringLiteral("SELECT SUM(Valor2 - Valor) FROM CAReceber WHERE ") + doTipo, {m_chave, tipo});
    qint64 id = 0;
    {
        db::sql::Statement st = db::sql::exec(
            m_banco,
            QStringLiteral("SELECT Chave2 FROM Faturamento WHERE Chave = ? AND Faturador = ? AND Cancelado = 'F' ORDER BY Chave2"),
            {m_chave, tipo});
        if (st->next()) id = st->value(0).toLongLong();
        else db::sql::checkFetch(*st);
    }
    // The method's first live row is reused; one is created only when the sale has none for it.
    if (id)
        db::sql::exec(m_banco, QStringLiteral("UPDATE Faturamento SET Cartao = ?, DifCartao = ? WHERE Chave2 = ?"),
                      {dinheiroAlteracao(b, cartao), dinheiroAlteracao(b, dif), id});
    else
        db::sql::exec(m_banco,
                      QStringLiteral("INSERT INTO Faturamento (Chave, Data, Faturador, Cartao, DifCartao, Responsavel) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      {m_chave, diaAlteracao(b, emissao), tipo, dinheiroAlteracao(b, cartao), dinheiroAlteracao(b, dif),
                       Responsavel});
}

AlteracaoVendaBalcao::Resultado AlteracaoVendaBalcao::GravarRecebivel(const Recebivel& rec)
{
    Resultado r;
    exigirEdicao(r);
    if (!r.mensagens.isEmpty()) return r;
    const std::optional<FaturadorBalcao> f = ProcurarFaturador(m_banco, rec.tipo);
    // The lookup's answer is accepted only when its code is the one asked for, ignoring case. From
    // here on f->codigo, the register's spelling, is what gets stored.
    if (!f || f->codigo.compare(rec.tipo, Qt::CaseInsensitive) != 0) {
        r.mensagens << msgbalcao::FaturadorNaoCadastrado;
        return r;
    }
    const db::Backend b = m_banco.backend();
    const Currency liquido = ValorLiquidoParcela(rec.valor2, f->taxa);   // to the cent, halves to even
    db::inTransaction(m_banco, [&] {
        conferir();
        QString tipoAnterior;
        if (rec.id) {
            // Only what differs from the stored título is written: one
            // re-saved as it stands changes nothing, so a closed one (at the
            // bank, settled, sold) takes it, while a change of what closes
            // it is still refused (car::AlterarDados). The amounts go
            // together, when the clerk changed the value or the payment
            // method (whose fee gives the net value): then `VLOriginal` is
            // the value typed.
            QStringList cols;
            QVariantList v;
            // Adds a column and its value together, so the two lists cannot fall out of step.
            const auto escrever = [&](const char* coluna, const QVariant& valor) {
                cols << QLatin1String(coluna);
                v << valor;
            };
            db::sql::Statement st = db::sql::exec(
                m_banco,
                QStringLiteral("SELECT Tipo, Documento, Vencimento, Valor2, Emissao, Origem, Cliente FROM CAReceber "
                               "WHERE Chave2 = ? AND Chave = ?"),
                {rec.id, m_chave});
            if (st->next()) {
                tipoAnterior = st->value(0).toString();
                const auto data = [&](int i) { return db::sql::fromDb(b, db::FieldType::Date, st->value(i)).toDate(); };
                // Both codes are trimmed, since trailing blanks would otherwise look like a new
                // method and rewrite the amounts.
                const bool tipoMudou = tipoAnterior.trimmed() != f->codigo.trimmed();
                if (tipoMudou) {
                    escrever("Tipo", f->codigo);
                    escrever("Historico", f->descricao.left(50));
                }
                // Compared after the cut to 20 characters, which is how it is stored; a number of
                // 25 characters would otherwise count as changed at every save.
                if (st->value(1).toString() != rec.documento.left(20)) escrever("Documento", rec.documento.left(20));
                if (data(2) != rec.vencimento) escrever("Vencimento", diaAlteracao(b, rec.vencimento));
                if (tipoMudou || moedaAlteracao(b, st->value(3)) != rec.valor2) {
                    escrever("Valor2", dinheiroAlteracao(b, rec.valor2));
                    escrever("Valor", dinheiroAlteracao(b, liquido));
                    escrever("VLOriginal", dinheiroAlteracao(b, rec.valor2));
                }
                // Emission date, origin and client belong to the sale, not to the clerk's input,
                // so they are brought into line with it when they differ.
                if (data(4) != m_contexto.data) escrever("Emissao", diaAlteracao(b, m_contexto.data));
                if (st->value(5).toString() != u"1") escrever("Origem", QStringLiteral("1"));
                if (st->value(6).toString().trimmed() != m_contexto.cliente.trimmed())
                    escrever("Cliente", m_contexto.cliente.isEmpty() ? QVariant() : QVariant(m_contexto.cliente));
                // The reading ends before the writes below use the same connection.
                st->finish();
            } else {
                db::sql::checkFetch(*st);
            }
            // Nothing is written when no field differs, or when the id is not a receivable of this
            // sale.
            if (!cols.isEmpty()) car::AlterarDados(m_banco, car::Alcance::TituloDoDocumento(rec.id, m_chave), cols, v);
            r.id = rec.id;
        } else {
            QStringList cols{QStringLiteral("Tipo"), QStringLiteral("Documento"), QStringLiteral("Vencimento"),
                             QStringLiteral("Valor2"), QStringLiteral("Valor"), QStringLiteral("VLOriginal"),
                             QStringLiteral("Emissao"), QStringLiteral("Historico"), QStringLiteral("Origem"),
                             QStringLiteral("Chave"), QStringLiteral("Responsavel")};
            QVariantList v{f->codigo, rec.documento.left(20), diaAlteracao(b, rec.vencimento),
                           dinheiroAlteracao(b, rec.valor2), dinheiroAlteracao(b, liquido),
                           dinheiroAlteracao(b, rec.valor2), diaAlteracao(b, m_contexto.data), f->descricao.left(50)};
            // These complete Origem, Chave and Responsavel, the last three names above. Origin "1"
            // is also what conferir looks for when it counts the sale's receivables.
            v << QStringLiteral("1") << m_chave << Responsavel;
            if (!m_contexto.cliente.isEmpty()) {
                cols << QStringLiteral("Cliente");
                v << m_contexto.cliente;
            }
            car::Acrescentar(m_banco, cols, v);
        }
        atualizarFaturamentoDoTipo(f->codigo, m_contexto.data);
        // A receivable that changed method affects two totals. Moving 50.00 from one method to
        // another raises the new one above and lowers the old one here.
        if (!tipoAnterior.isEmpty() && tipoAnterior != f->codigo) atualizarFaturamentoDoTipo(tipoAnterior, m_contexto.data);
    });
    retratar();
    r.gravado = true;
    return r;
}

// Saves the cash, cheques and pending amount, creating the cash row if the sale has none. Lines
// and receivables are untouched, so their snapshot stays good and only m_caixa is updated at the
// end.
AlteracaoVendaBalcao::Resultado AlteracaoVendaBalcao::GravarCaixa(Currency dinheiro, Currency cheque, Currency ccorrente)
{
    Resultado r;
    exigirEdicao(r);
    if (!r.mensagens.isEmpty()) return r;
    const db::Backend b = m_banco.backend();
    db::inTransaction(m_banco, [&] {
        conferir();
        if (m_caixa.id) {
            db::sql::exec(m_banco,
                          QStringLiteral("UPDATE Faturamento SET Dinheiro = ?, Cheque = ?, CCorrente = ? WHERE Chave2 = ?"),
                          {dinheiroAlteracao(b, dinheiro), dinheiroAlteracao(b, cheque), dinheiroAlteracao(b, ccorrente),
                           m_caixa.id});
        } else {
            db::sql::exec(m_banco,
                          QStringLiteral("INSERT INTO Faturamento (Chave, Data, Dinheiro, Cheque, CCorrente, Responsavel) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"),
                          {m_chave, diaAlteracao(b, m_contexto.data.isValid() ? m_contexto.data : Hoje),
                           dinheiroAlteracao(b, dinheiro), dinheiroAlteracao(b, cheque), dinheiroAlteracao(b, ccorrente),
                           Responsavel});
        }
        // The client's current account entries of this sale follow the pending amount, and the
        // sign depends on the side: with 30.00 pending, debit rows get -30.00 and the others
        // 30.00. If the sale has no such entries, nothing changes in Caixa.
        if (ccorrente != m_caixa.ccorrente) {
            const Currency v = ccorrente.rounded(2);
            db::sql::exec(m_banco,
                          QStringLiteral("UPDATE Caixa SET Valor = ? WHERE Documento = 'PDV' AND Chave2 = ? AND Debito = 'T'"),
                          {dinheiroAlteracao(b, -v), m_chave});
            db::sql::exec(m_banco,
                          QStringLiteral("UPDATE Caixa SET Valor = ? WHERE Documento = 'PDV' AND Chave2 = ? AND Debito <> 'T'"),
                          {dinheiroAlteracao(b, v), m_chave});
        }
    });
    // The id of the new row is needed at once: with it the next save updates that row instead of
    // inserting a second one, and conferir includes it in its comparison.
    if (!m_caixa.id) {
        db::sql::Statement st = db::sql::exec(
            m_banco, QStringLiteral("SELECT MAX(Chave2) FROM Faturamento WHERE Chave = ? AND (Faturador IS NULL OR Faturador = '')"),
            {m_chave});
        if (st->next()) m_caixa.id = st->value(0).toLongLong();
        if (!m_caixa.data.isValid()) m_caixa.data = m_contexto.data.isValid() ? m_contexto.data : Hoje;
    }
    // Copied only after the commit, so a failed save leaves the amounts that are still in the
    // database.
    m_caixa.dinheiro = dinheiro;
    m_caixa.cheque = cheque;
    m_caixa.ccorrente = ccorrente;
    r.gravado = true;
    return r;
}

// Cancels the whole sale by marking its rows, so they remain in the tables. With no sale open it
// returns without a message and with gravado false.
AlteracaoVendaBalcao::Resultado AlteracaoVendaBalcao::ExcluirVenda()
{
    Resultado r;
    if (!PodeEditar()) {
        r.mensagens << direitos::MensagemSemPermissao;
        return r;
    }
    if (m_chave.isEmpty()) return r;
    db::inTransaction(m_banco, [&] {
        // The sale as this window shows it: cancelled once, by one workstation.
        conferir();
        db::sql::exec(m_banco, QStringLiteral("UPDATE Estoque SET Cancelado = 'T', Responsavel = ? WHERE ") + linhasDaVenda,
                      {Responsavel, m_chave, estoque::tipo::Saida});
        car::Cancelar(m_banco, car::Alcance::RecebiveisDaVendaBalcao(m_chave), Responsavel);
        // Takes in the cash row and the rows of the payment methods alike, since all carry the
        // sale's key.
        db::sql::exec(m_banco, QStringLiteral("UPDATE Faturamento SET Cancelado = 'T' WHERE Chave = ?"), {m_chave});
        // A cancelled pending sale no longer debits the client's current account.
        db::sql::exec(m_banco, QStringLiteral("UPDATE Caixa SET Cancelado = 'T' WHERE Documento = 'PDV' AND Chave2 = ?"),
                      {m_chave});
        // Called, when set, after the last statement and while the transaction is still open.
        if (AntesDeConfirmarExclusao) AntesDeConfirmarExclusao();
    });
    // Comes after the transaction, so when that throws, the sale is still open in this object.
    Fechar();
    r.gravado = true;
    r.mensagens << msgalteracaopdv::Sucesso;
    return r;
}

// Returns an empty text when the window may close, and otherwise the message to show. It is more
// than a test: it also writes the sale's client to the receivables when the sale may be edited.
QString AlteracaoVendaBalcao::PodeFechar()
{
    if (m_chave.isEmpty()) return {};
    if (!m_contexto.cliente.isEmpty() && PodeEditar())
        car::AlterarDados(m_banco, car::Alcance::RecebiveisDaVendaBalcao(m_chave), {QStringLiteral("Cliente")},
                          {m_contexto.cliente});
    // Both to the cent once (halves to even), the lines' value from its exact sum.
    const Currency recebido = m_caixa.dinheiro + m_caixa.cheque + AReceber() + m_caixa.ccorrente;
    // Cash 50.00, receivables 30.00 and 20.00 pending match lines worth 100.00. Lines of 3 at
    // 3.335 come to 10.005, which rounds to 10.00 and so agrees with 10.00 received.
    if (recebido.rounded(arredondamento::ConferenciaDoRecebido)
        != valorVendaExato().toCurrency(arredondamento::ConferenciaDoRecebido))
        return msgalteracaopdv::RecebimentoDiverge;
    return {};
}

// Gathers the receipt from two sources: items, seller and client name are read from the database
// again, while cash and cheques come from m_caixa. All receivables go under cartoes, whatever
// their payment method, and the time is that of the reprint, not of the sale.
DadosCupom AlteracaoVendaBalcao::DadosReimpressao()
{
    DadosCupom d;
    d.chave = m_chave;
    const VendaComprovante v = LerVendaComprovante(m_banco, m_chave);
    d.itens = v.itens;
    d.vendedor = v.vendedor;
    d.cliente = v.cliente.nome;
    d.dinheiro = m_caixa.dinheiro;
    d.cheques = m_caixa.cheque;
    d.cartoes = AReceber();
    d.agora = QDateTime::currentDateTime();
    return d;
}

}
