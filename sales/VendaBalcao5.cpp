/*
 * Prices, checks, writes and removes the lines of a counter sale, keeping the Estoque rows and the
 * running total of the CounterSale object in step. A typed line passes the credit limit check
 * first, then the price floor, then the commission, which depends on the price the floor returned;
 * the row is inserted last. Quantities are stored signed, negative for a sale and positive for an
 * exchange, so a line's value is negated to count a sale as positive. The functions that change
 * rows do so inside a transaction and touch TotalCupom, CupomAberto and the remembered lines after
 * it, so a database error leaves those as they were.
 */
#include "sales/VendaBalcao5.h"

#include "core/Direitos.h"
#include "core/InsercaoComChave.h"
#include "core/Rotinas.h"
#include "core/SaldoEstoque.h"
#include "core/UDataModule1.h"
#include "platform/base/Exact.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "platform/format/NumeroDigitado.h"
#include "sales/Arredondamentos.h"

#include <QDateTime>
#include <QTime>
#include <cmath>

namespace sales {

namespace {

// The raw integer of the Currency is passed on, not a floating value, so no decimals are lost
// before toDb gives it the form the backend stores.
QVariant dinheiroPainel(db::Backend b, Currency c)
{
    return db::sql::toDb(b, db::FieldType::Money, QVariant(qlonglong(c.raw())));
}
// A value that converts to nothing, such as the NULL that SUM gives over no rows, becomes zero, so
// callers need no null test of their own.
Currency moedaPainel(db::Backend b, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(b, db::FieldType::Money, v);
    return c.isValid() ? Currency::fromRaw(c.toLongLong()) : Currency();
}
// A line's value in whole cents: price x quantity x -1.
Currency valorLinhaPainel(Currency preco, double quantidade) { return ValorDaLinha(preco, -quantidade); }

}

std::optional<ProdutoBalcao5> ProdutoBalcaoPainel(db::Database& banco, const QString& codigo)
{
    const db::Backend b = banco.backend();
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Produto, Descricao, Grupo, Preco_Tabela, Grosso, Custo, ICMS FROM Cad_Produtos "
                       "WHERE Produto = ?"),
        {codigo});
    // A false next() can mean no row or a failed fetch; checkFetch separates the two, so a
    // database error is not reported as an unknown product.
    if (!st->next()) {
        db::sql::checkFetch(*st);
        return std::nullopt;
    }
    return ProdutoBalcao5{st->value(0).toString(), st->value(1).toString(), st->value(2).toString(),
                          moedaPainel(b, st->value(3)), moedaPainel(b, st->value(4)), moedaPainel(b, st->value(5)),
                          st->value(6).toDouble()};
}

Currency PrecoLista(Currency base, double percentualCliente)
{
    return PrecoComPercentual(base, percentualCliente);
}

double ComissaoDaLinha(Currency preco, Currency precoLista, double comissao)
{
    // Compared in cents with a margin of 0.1, so the doubles need not match exactly. With a list
    // price of 10.00, a price of 9.99 gives 999 < 999.9 and earns 3 percent; 10.00 gives 1000,
    // which is not below 999.9, and keeps the seller's commission.
    return double(preco.cents()) < double(precoLista.cents()) - 0.1 ? 3.0 : comissao;
}

// Ticking turns 5 into 2.5 and clearing turns it back into 5. Because the half is rounded to the
// cent, an odd value does not come back exactly: half of 2.25 is 1.125, and the rounded result
// doubled is no longer 2.25.
double ComissaoDC(double comissao, bool marcado)
{
    const Exact c = Exact::fromDouble(comissao);
    return (marcado ? c / 2 : c * 2).rounded(arredondamento::ComissaoDC).toDouble();
}

std::optional<double> LerComissao(const QString& texto)
{
    const formato::NumeroDigitado c = formato::LerNumeroDigitado(texto, PercentualDoBalcao);
    // Tested before the refusal so that an empty box counts as zero commission, while a refused
    // text gives nothing and the caller can tell the two apart.
    if (c.vazio()) return 0.0;
    if (c.recusado()) return std::nullopt;
    return c.valor.toDouble();
}

std::optional<double> LerQuantidadeBalcao(const QString& texto, bool troca)
{
    // Thousandths, the sign given by the kind of line.
    const formato::NumeroDigitado q = formato::LerNumeroDigitado(texto, QuantidadeDigitada);
    // Unlike the commission, an empty box has no default here: whatever was not read as a number
    // gives nothing.
    if (q.leitura != formato::NumeroDigitado::Leitura::Numero) return std::nullopt;
    const double v = q.valor.toDouble();
    // Typing 2,5 yields -2.5 for a sale and 2.5 for an exchange, the sign under which the line is
    // stored.
    return troca ? v : -v;
}

PisoPreco AplicarPisoPreco(Currency preco, Currency precoLista, bool podeAlterarPreco)
{
    // Without the right, 9.00 against a list price of 10.00 comes back as 10.00 with the flag set;
    // a price at or above the list passes unchanged.
    if (!podeAlterarPreco && preco < precoLista) return {precoLista, true};
    return {preco, false};
}

LimiteCliente VerificarLimiteCliente(db::Database& banco, const QString& cliente, Currency totalVenda, const QDate& hoje)
{
    LimiteCliente r;
    const db::Backend b = banco.backend();
    {
        db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Limite FROM Cad_Clientes WHERE Cliente = ?"),
                                              {cliente});
        // A client that is not found keeps a limit of zero, so a positive total then exceeds it.
        if (st->next()) r.limite = moedaPainel(b, st->value(0));
        else db::sql::checkFetch(*st);
    }
    {
        // The bound is the last second of today. A title already received still counts while it
        // falls due after today, and an unreceived one counts whatever its due date.
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Cliente = ? AND (Vencimento > ? OR Recebimento IS NULL) "
                           "AND (Cancelado IS NULL OR Cancelado <> 'T')"),
            {cliente, db::sql::toDb(b, db::FieldType::DateTime, QDateTime(hoje, QTime(23, 59, 59)))});
        if (st->next()) r.aberto = moedaPainel(b, st->value(0));
        else db::sql::checkFetch(*st);
    }
    const Currency total = r.aberto + totalVenda;
    // Reaching the limit exactly is allowed. With a limit of 500, open titles of 450 and a sale of
    // 80, the total is 530 and the excess 30.
    r.excedido = r.limite < total;
    if (r.excedido) r.excesso = total - r.limite;
    return r;
}

std::optional<QString> ClientePorCPF(db::Database& banco, const QString& texto)
{
    const QString procurado = Sonumero(texto);
    // Text without digits stops here; otherwise it would equal the first stored CGC that has no
    // digits either.
    if (procurado.isEmpty()) return std::nullopt;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Cliente, CGC FROM Cad_Clientes WHERE Cliente <> '0000' AND Cliente <> 'AUTO' "
                       "AND CCorrente = 'F' AND CGC IS NOT NULL ORDER BY Nome, Cliente"));
    // Digits are compared here and not in the query, so punctuation in the stored CGC does not
    // matter. When several clients share the number, the first in name order is returned.
    while (st->next())
        if (Sonumero(st->value(1).toString()) == procurado) return st->value(0).toString();
    db::sql::checkFetch(*st);
    return std::nullopt;
}

QHash<QString, double> EstoqueNaAbertura(db::Database& banco)
{
    QHash<QString, double> r;
    const QHash<QString, estoque::Saldo> s = estoque::SaldosTodosProdutos(banco);
    r.reserve(s.size());
    for (auto i = s.cbegin(); i != s.cend(); ++i) r.insert(i.key(), i.value().quantidade);
    return r;
}

QString CadastrarProdutoBalcao(db::Database& banco, const QString& codigo, const QString& descricao)
{
    if (!acoes::Tem(AcaoGuardada::CadastrarProdutoBalcao)) return direitos::MensagemSemPermissao;
    // The product dataset is used when it stands on the same database as the caller; otherwise the
    // row is inserted directly, with the fixed values given in the statement.
    if (!DataModule1 || &DataModule1->TProdutos.database() != &banco) {
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Custo, ICMS, ICMS2, Embalagem, Servico, "
                                     "Inativo) VALUES (?, ?, ?, 17, 12, ?, 'F', 'F')"),
                      {codigo, descricao.left(100), dinheiroPainel(banco.backend(), Currency()), msgbalcao5::CadastroEmPDV});
        return {};
    }
    db::Table& t = DataModule1->TProdutos;
    if (!t.Active()) t.Open();
    t.Insert();
    try {
        t.FieldByName(QStringLiteral("Produto")).SetAsString(codigo);
        t.FieldByName(QStringLiteral("Descricao")).SetAsString(descricao);
        t.FieldByName(QStringLiteral("Custo")).SetAsCurrency(Currency());
        t.FieldByName(QStringLiteral("ICMS")).SetAsFloat(17);
        t.FieldByName(QStringLiteral("ICMS2")).SetAsFloat(12);
        t.FieldByName(QStringLiteral("Embalagem")).SetAsString(msgbalcao5::CadastroEmPDV);
        // The counter knows only the code and the description: the register
        // window's required fields are completed there later; the stamps and
        // defaults of the register still apply.
        MarcarAlteracaoInterna(true);
        if (!t.Post()) {
            MarcarAlteracaoInterna(false);
            // Leaves the insert state, so the shared dataset does not keep a half-typed product
            // for its other users.
            t.Cancel();
            return QStringLiteral("O produto não foi cadastrado.");
        }
    } catch (...) {
        MarcarAlteracaoInterna(false);
        // Cancelled when the dataset is still in the middle of the insert; the error then goes on
        // to the caller.
        if (t.state() != db::State::Browse) t.Cancel();
        throw;
    }
    return {};
}

ResultadoLinha5 LancarLinhaBalcao5(CounterSale& venda, const EntradaLinha5& e)
{
    ResultadoLinha5 r;
    db::Database& banco = venda.banco();
    const db::Backend b = banco.backend();
    if (e.verificarLimite && !e.cliente.isEmpty()) {
        // TotalCupom does not yet include the line being keyed, so the check covers the lines
        // already written.
        const LimiteCliente l = VerificarLimiteCliente(banco, e.cliente, venda.TotalCupom, venda.Hoje);
        if (l.excedido) {
            const QString valor = formato::Format(QStringLiteral("%m"), {QVariant::fromValue(l.excesso.rounded(2))});
            if (!e.liberaBloqueio) {
                r.mensagens << msgbalcao5::AcimaDoLimite + valor + msgbalcao5::ProcureGerente;
                // Returns with gravada false and nothing written. A user with the release right
                // gets the notice below instead, and the line goes on.
                return r;
            }
            r.mensagens << msgbalcao5::AvisoLimite + valor;
        }
    }
    const PisoPreco piso = AplicarPisoPreco(e.preco, e.precoLista, e.podeAlterarPreco);
    if (piso.elevado) r.mensagens << msgbalcao5::SemPermissaoPreco;
    r.preco = piso.preco;
    // Uses the price after the floor: a price raised to the list price is no longer below it and
    // earns the seller's own commission.
    r.comissao = ComissaoDaLinha(r.preco, e.precoLista, e.vendedor.comissao);

    QStringList colunas{QStringLiteral("Chave1"), QStringLiteral("Documento"), QStringLiteral("Produto"),
                        QStringLiteral("Quantidade"), QStringLiteral("Preco"), QStringLiteral("Custo"),
                        QStringLiteral("Vendedor"), QStringLiteral("ComissVendedor"), QStringLiteral("Tipo"),
                        QStringLiteral("Faturado"), QStringLiteral("Data"), QStringLiteral("Hora"),
                        QStringLiteral("Historico"), QStringLiteral("Desconto"), QStringLiteral("Responsavel"),
                        QStringLiteral("Grupo"), QStringLiteral("Descricao"), QStringLiteral("ICMS")};
    db::inTransaction(banco, [&] {
        // The key must exist before the value list is built, since Chave1 and Documento both take
        // it.
        venda.GarantirChave();
        // Values match colunas by position, so a column added to one needs its value at the same
        // place in the other. Hora receives just the hour of the clock, as a number.
        QVariantList v{venda.ChaveVenda, venda.ChaveVenda, e.produto.produto, e.quantidade, dinheiroPainel(b, r.preco),
                       dinheiroPainel(b, e.produto.custo), e.vendedor.codigo, r.comissao, estoque::tipo::Saida,
                       estoque::faturado::EmDigitacao,
                       db::sql::toDb(b, db::FieldType::DateTime, QDateTime(venda.Hoje, QTime(0, 0))),
                       double(QTime::currentTime().hour()),
                       e.nomeCliente.isEmpty() ? msgbalcao5::ClienteDesconhecido : e.nomeCliente.left(100), 0.0,
                       venda.Responsavel, e.produto.grupo.left(4), e.produto.descricao, e.produto.icms};
        QStringList cols = colunas;
        // Columns for the client and the second seller join the insert when there is something to
        // put in them; each name is appended together with its value to keep the two lists
        // aligned.
        if (!e.cliente.isEmpty()) {
            cols << QStringLiteral("Cliente");
            v << e.cliente;
        }
        if (e.vendedor2) {
            cols << QStringLiteral("Vendedor2") << QStringLiteral("ComissVendedor2");
            v << e.vendedor2->codigo << e.vendedor2->comissao;
        }
        r.id = core::InserirComChave(banco, QStringLiteral("Estoque"), cols, v, QStringLiteral("Chave2"));
    });
    // Reached after the transaction has ended without an error, so a failed insert neither
    // registers the line nor changes the total.
    venda.RegistrarLinha(r.id, r.preco, e.quantidade);
    venda.TotalCupom += valorLinhaPainel(r.preco, e.quantidade);
    venda.CupomAberto = true;
    r.gravada = true;
    return r;
}

// Each line is rounded before it is added, as when it was keyed. Two lines worth 1.004 give 1.00 +
// 1.00 = 2.00, whereas rounding their sum of 2.008 would give 2.01 and differ from TotalCupom.
Currency TotalLinhasBalcao5(db::Database& banco, const QString& chave)
{
    const db::Backend b = banco.backend();
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT Preco, Quantidade FROM Estoque WHERE Chave1 = ? AND Faturado = ? AND Tipo = ?"),
        {chave, estoque::faturado::EmDigitacao, estoque::tipo::Saida});
    Currency total;
    while (st->next()) total += valorLinhaPainel(moedaPainel(b, st->value(0)), st->value(1).toDouble());
    db::sql::checkFetch(*st);
    return total;
}

void ExcluirLinhaBalcao5(CounterSale& venda, qint64 id)
{
    db::Database& banco = venda.banco();
    const db::Backend b = banco.backend();
    Currency valor;
    db::inTransaction(banco, [&] {
        // The line the grid shows, still open.
        db::Expect(banco, QStringLiteral("Estoque"))
            .equals(QStringLiteral("Chave2"), id)
            .equals(QStringLiteral("Chave1"), venda.ChaveVenda)
            .equals(QStringLiteral("Faturado"), estoque::faturado::EmDigitacao)
            .equals(QStringLiteral("Cancelado"), QStringLiteral("F"))
            .lock();
        db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Preco, Quantidade FROM Estoque WHERE Chave2 = ?"), {id});
        if (st->next()) valor = valorLinhaPainel(moedaPainel(b, st->value(0)), st->value(1).toDouble());
        // Ends the read before the same row is deleted on this connection.
        st->finish();
        db::sql::exec(banco, QStringLiteral("DELETE FROM Estoque WHERE Chave2 = ?"), {id});
    });
    venda.EsquecerLinha(id);
    venda.TotalCupom -= valor;
    if (venda.TotalCupom.isZero()) venda.CupomAberto = false;
}

void CancelarVendaBalcao5(CounterSale& venda)
{
    // A sale that has not taken its key has no rows to delete; the state in memory is still reset
    // below.
    if (!venda.ChaveVenda.isEmpty())
        db::inTransaction(venda.banco(), [&] {
            // The sale's open lines, as many as the sale keyed.
            db::Expect(venda.banco(), QStringLiteral("Estoque"))
                .equals(QStringLiteral("Chave1"), venda.ChaveVenda)
                .equals(QStringLiteral("Faturado"), estoque::faturado::EmDigitacao)
                .equals(QStringLiteral("Tipo"), estoque::tipo::Saida)
                .equals(QStringLiteral("Cancelado"), QStringLiteral("F"))
                .rows(venda.LinhasAbertas())
                .lock();
            db::sql::exec(venda.banco(), QStringLiteral("DELETE FROM Estoque WHERE Chave1 = ? AND Faturado = ? AND Tipo = ?"),
                          {venda.ChaveVenda, estoque::faturado::EmDigitacao, estoque::tipo::Saida});
        });
    venda.EsquecerLinhas();
    venda.CupomAberto = false;
    venda.TotalCupom = Currency();
}

}
