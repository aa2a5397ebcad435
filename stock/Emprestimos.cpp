/*
 * Writes, rewrites and deletes the loan rows of `Estoque`, and reads a client's loans of one day
 * back for a receipt and its totals. A rewrite or a deletion first checks the stored row in the
 * same transaction, so the check and the change stand or fall together. Direction is stored twice,
 * as the `Faturado` code and, for exits, as a negative quantity: the checks go by the code, the
 * receipt by the sign.
 */
#include "stock/Emprestimos.h"

#include "core/SaldoEstoque.h"
#include "core/USenha.h"
#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "stock/Arredondamentos.h"
#include "stock/ValoresBanco.h"

#include <QDateTime>
#include <cmath>

namespace {

// These codes must stay equal to the '6' and '7' spelled out in CondicaoEmprestimos; otherwise a
// row written here would not be found by EhEmprestimo nor removed by ExcluirEmprestimo.
QString faturadoEmprestimo(emprestimo::Direcao d)
{
    return d == emprestimo::Direcao::Entrada ? estoque::faturado::EmprestimoEntrada
                                             : estoque::faturado::EmprestimoSaida;
}

// The same text stands as a literal in CondicaoEmprestimos and in the receipt's query, so the
// three change together.
const QString kChaveEmprestimo = QStringLiteral("Empre");

}

namespace emprestimo {

double QuantidadeComSinal(Direcao d, double digitada)
{
    // The absolute value comes first so that 5 and -5 typed for an exit both give -5; a bare minus
    // would turn -5 into 5.
    return d == Direcao::Saida ? -std::fabs(digitada) : digitada;
}

QString ValidarEmprestimo(const Emprestimo& e)
{
    // Trimming serves the test alone, so a code of blanks is refused; the codes go on to the
    // queries as typed.
    if (e.produto.trimmed().isEmpty() || e.cliente.trimmed().isEmpty())
        return QStringLiteral("Cliente e produto precisam ser determinados.");
    return {};
}

QString CondicaoEmprestimos(Direcao d)
{
    // Holds no `?`, so a caller can append it after its own markers without shifting the bound
    // values.
    return d == Direcao::Entrada
               ? QStringLiteral("Chave1 = 'Empre' AND Tipo = 'Empréstimo' AND Faturado = '6' AND Cancelado <> 'T'")
               : QStringLiteral("Chave1 = 'Empre' AND Tipo = 'Empréstimo' AND Faturado = '7' AND Cancelado <> 'T'");
}

bool EhEmprestimo(db::Database& banco, Direcao d, qlonglong chave2)
{
    bool achou = false;
    // Only `achou` matters here; the text read is dropped.
    valoresbanco::Texto(banco, QStringLiteral("SELECT Chave2 FROM Estoque WHERE Chave2 = ? AND ") + CondicaoEmprestimos(d),
              {chave2}, &achou);
    return achou;
}

namespace {
// The loan row `chave2` as the window read it: a live loan of the direction
// and, with `lido`, the product, client and quantity read.
void esperarEmprestimo(db::Database& banco, Direcao d, qlonglong chave2, const std::optional<EmprestimoLido>& lido)
{
    db::Expect e(banco, QStringLiteral("Estoque"));
    e.equals(QStringLiteral("Chave2"), chave2)
        .equals(QStringLiteral("Chave1"), kChaveEmprestimo)
        .equals(QStringLiteral("Tipo"), estoque::tipo::Emprestimo)
        .equals(QStringLiteral("Faturado"), faturadoEmprestimo(d))
        .notTrue(QStringLiteral("Cancelado"));
    // The quantity is compared with its stored sign: an exit of 5 must come in `lido` as -5.
    // Without `lido`, a change of product, client or quantity made meanwhile is not noticed.
    if (lido)
        e.equals(QStringLiteral("Produto"), lido->produto)
            .equals(QStringLiteral("Cliente"), lido->cliente)
            .equals(QStringLiteral("Quantidade"), lido->quantidade);
    e.lock();
}
}

void GravarEmprestimo(db::Database& banco, Direcao d, const Emprestimo& e, qlonglong chave2,
                      const std::optional<EmprestimoLido>& lido)
{
    const QString recusa = ValidarEmprestimo(e);
    // Refused before the transaction opens, so no query runs for an incomplete loan.
    if (!recusa.isEmpty()) throw db::Error(recusa);
    db::inTransaction(banco, [&] {
        // The UPDATE below filters by `Chave2` alone and relies on this check to keep it off
        // sales, cancelled rows and loans of the other direction.
        if (chave2 != 0) esperarEmprestimo(banco, d, chave2, lido);
        bool achou = false;
        db::sql::Statement p = db::sql::exec(
            banco, QStringLiteral("SELECT Preco_Tabela FROM Cad_Produtos WHERE Produto = ?"), {e.produto});
        achou = p->next();
        if (!achou) throw db::Error(QStringLiteral("Produto não cadastrado"));
        // Read from the product register at each post, so rewriting an old loan also renews its
        // `Preco`.
        const Currency preco = valoresbanco::MoedaDe(banco, p->value(0));
        const QString nome =
            valoresbanco::Texto(banco, QStringLiteral("SELECT Nome FROM Cad_Clientes WHERE Cliente = ?"), {e.cliente}, &achou);
        if (!achou) throw db::Error(QStringLiteral("Cliente não cadastrado"));
        // Has to be read before the INSERT or UPDATE, because `PCadastro` records the stock as it
        // was before this write.
        const double estoqueAtual = estoque::SaldoProduto(banco, e.produto).quantidade;
        const QDate dia = e.data.isValid() ? e.data : QDate::currentDate();
        // Bound by position: these fifteen values follow the column order of both statements
        // below, so a column added or moved in one must be changed in all three places.
        const QVariantList valores{valoresbanco::Dia(banco, dia),
                                   e.produto,
                                   QuantidadeComSinal(d, e.quantidade),
                                   QuantidadeComSinal(d, e.unidade),
                                   e.documento,
                                   e.lote,
                                   e.cliente,
                                   e.descricao,
                                   valoresbanco::Moeda(banco, Currency::fromDouble(estoqueAtual)),
                                   valoresbanco::Moeda(banco, preco),
                                   faturadoEmprestimo(d),
                                   kChaveEmprestimo,
                                   estoque::tipo::Emprestimo,
                                   QStringLiteral("Empréstimo - ") + nome,
                                   UsuarioLogado()};
        if (chave2 == 0) {
            // `Cancelado` is written as 'F' and not left out: in SQL, NULL <> 'T' is not true, so
            // a row with NULL there would be missed by CondicaoEmprestimos.
            db::sql::exec(banco,
                          QStringLiteral("INSERT INTO Estoque (Data, Produto, Quantidade, Unidade, Documento, Lote, "
                                         "Cliente, Descricao, PCadastro, Preco, Faturado, Chave1, Tipo, Historico, "
                                         "Responsavel, Cancelado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                         "'F')"),
                          valores);
        } else {
            // The key goes last because the marker in WHERE comes after the fifteen of SET.
            // `Cancelado` is not among them and keeps its value.
            QVariantList v = valores;
            v << chave2;
            db::sql::exec(banco,
                          QStringLiteral("UPDATE Estoque SET Data = ?, Produto = ?, Quantidade = ?, Unidade = ?, "
                                         "Documento = ?, Lote = ?, Cliente = ?, Descricao = ?, PCadastro = ?, "
                                         "Preco = ?, Faturado = ?, Chave1 = ?, Tipo = ?, Historico = ?, "
                                         "Responsavel = ? WHERE Chave2 = ?"),
                          v);
        }
    });
}

void ExcluirEmprestimo(db::Database& banco, Direcao d, qlonglong chave2, const std::optional<EmprestimoLido>& lido)
{
    db::inTransaction(banco, [&] {
        esperarEmprestimo(banco, d, chave2, lido);
        // The condition is repeated so that the statement by itself can remove nothing but a live
        // loan of this direction.
        db::sql::exec(banco, QStringLiteral("DELETE FROM Estoque WHERE Chave2 = ? AND ") + CondicaoEmprestimos(d),
                      {chave2});
    });
}

QList<LinhaComprovante> LinhasComprovante(db::Database& banco, Direcao d, const QString& cliente, const QDate& dia)
{
    // The day as a range: a row may carry the time it was written. Only loan
    // rows: the client's sales of the same day are no part of a loan receipt.
    const QString sinal = d == Direcao::Entrada ? QStringLiteral("> 0") : QStringLiteral("< 0");
    // `sinal` is joined as text because an operator cannot be bound; it is one of two fixed
    // strings. The LEFT JOIN keeps a loan whose product is no longer registered, with an empty
    // description.
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT e.Produto, p.Descricao, e.Documento, e.Lote, e.Quantidade, p.Custo, e.Chave2 "
                       "FROM Estoque e LEFT JOIN Cad_Produtos p ON p.Produto = e.Produto "
                       "WHERE e.Cancelado <> 'T' AND e.Chave1 = 'Empre' AND e.Tipo = ? AND e.Data >= ? "
                       "AND e.Data < ? AND e.Cliente = ? AND e.Quantidade ")
            + sinal + QStringLiteral(" ORDER BY e.Chave2"),
        {estoque::tipo::Emprestimo, valoresbanco::Dia(banco, dia), valoresbanco::Dia(banco, dia.addDays(1)), cliente});
    QList<LinhaComprovante> r;
    while (q->next()) {
        LinhaComprovante l;
        l.produto = q->value(0).toString().trimmed();
        l.descricao = q->value(1).toString().trimmed();
        l.documento = q->value(2).toString().trimmed();
        l.lote = q->value(3).toString().trimmed();
        const double qtd = q->value(4).toDouble();
        // An exit stored as -3 is printed as 3.
        l.quantidade = d == Direcao::Saida ? std::fabs(qtd) : qtd;
        l.custo = valoresbanco::MoedaDe(banco, q->value(5));
        r << l;
    }
    // next() returns false on a failed fetch as well as after the last row, so the loop's end
    // alone does not prove the list complete.
    db::sql::checkFetch(*q);
    return r;
}

Currency TotalCusto(const QList<LinhaComprovante>& linhas)
{
    // Added up in Exact and rounded only at the end, so that no rounding differences build up row
    // by row; an empty list gives zero.
    Exact t;
    for (const LinhaComprovante& l : linhas) t += Exact(l.custo);
    return t.toCurrency(stock::arredondamento::ValorImpresso);
}

// Expects quantities as LinhasComprovante returns them, with exits already positive: exits stored
// as -3 and -2 total 5.
double TotalQuantidade(const QList<LinhaComprovante>& linhas)
{
    double t = 0;
    for (const LinhaComprovante& l : linhas) t += l.quantidade;
    return t;
}

}
