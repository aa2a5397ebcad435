/*
 * Builds the rows of the exit register for a period from sales and their stock lines. A first
 * query gathers the goods total of each document into a hash. A second returns the grouped
 * amounts, and each of its rows becomes a group that the tax formulas turn into a register row.
 * The totals must be loaded first, because the share of the substitution amount is divided by
 * them.
 */
#include "fiscal/RegistroSaida.h"

#include "platform/db/Sql.h"

#include <QHash>

namespace fiscal {

namespace {

// Value of an exit line less its discount; exit quantities are negative,
// hence the signs. An empty discount reads 0 rather than emptying the line.
const QString kMercadoriaSaida = QStringLiteral(
    "((Estoque.Quantidade * Estoque.PP * (-1))"
    " - (Estoque.Quantidade * Estoque.PP * COALESCE(Estoque.Desconto, 0) / (-100)))");

// Shared by both queries, so totals and rows cover the same period and stock types. The two
// markers take the start and then the end, both inclusive. The text ends in a newline after WHERE
// terms, so callers can append only further AND conditions or later clauses.
const QString kCondicoesSaida = QStringLiteral(
    "WHERE Vendas.Emissao BETWEEN ? AND ?\n"
    "  AND (Estoque.Tipo = 'Saída2' OR Estoque.Tipo = 'Saída3')\n"
    "  AND Vendas.ER = 'T'\n");

double numSaida(const QSqlQuery& q, int i)
{
    // SUM gives NULL when all its inputs are NULL; such an amount counts as 0.
    const QVariant v = q.value(i);
    return v.isNull() ? 0.0 : v.toDouble();
}

}

LinhaLivro LinhaDaSaida(const GrupoSaida& g)
{
    LinhaLivro l;
    l.Contribuinte = g.Cliente;
    l.Emissao = g.Emissao;
    l.Documento = g.Documento;
    l.Aliquota = g.Aliquota;
    l.CFOP = g.CFOP;
    // The identifying fields, rate and CFOP are already set, so a cancelled document still gets
    // its row.
    if (g.cancelado) {
        l.ModeloNF = QStringLiteral("CD");
        return l;   // every amount stays 0
    }
    l.ModeloNF = QStringLiteral("NF");
    l.Valor = g.ValorTotal + g.ValorIPI;
    // Without ICMS the base and the tax stay 0, while the value and the IPI are still recorded.
    if (g.ValorICMSEst > 0) {
        if (!g.consumidorFinal) {
            // Goods of 1000 at 18% with a 20% reduction give a base of 1000 - 200 = 800 and ICMS
            // of 180 - 36 = 144.
            l.BaseCalculo = g.ValorTotal - g.ReducaoBase;
            l.ICMS = g.ValorICMSEst - g.ValorICMSReducaoBase;
        } else {
            // A final consumer pays the IPI inside the base, at the same rate.
            const double q = g.ValorTotal != 0 ? g.ValorICMSEst / g.ValorTotal : 0.0;
            // Goods of 1000 with ICMS 180 and IPI 100 give q = 0.18, a base of 1100 and ICMS of 18
            // + 180 = 198. The base reduction is not applied in this branch.
            l.BaseCalculo = g.ValorTotal + g.ValorIPI;
            l.ICMS = g.ValorIPI * q + g.ValorICMSEst;
        }
    }
    l.IPI = g.ValorIPI;
    // The substitution amount is shared out by goods value; it stays out of `Valor`.
    if (g.TotalMercadorias != 0) l.ICMSSubst = g.ICMSubstValor / g.TotalMercadorias * g.ValorTotal;
    return l;
}

// Grouping includes the ICMS and IPI rates, so one document can yield several rows.
QString SQLRegistroSaida(PessoaRegistro pessoa)
{
    // The option's condition comes from this fixed list.
    QString condicao;
    switch (pessoa) {
    case PessoaRegistro::Fisica: condicao = QStringLiteral("  AND Cad_Clientes.Tipo = 'F'\n"); break;
    case PessoaRegistro::Juridica: condicao = QStringLiteral("  AND Cad_Clientes.Tipo = 'J'\n"); break;
    case PessoaRegistro::Todos: break;
    }
    // The single arg() call fills every %1. A quantity of -2 at 50 with a 10% discount gives 100 -
    // 10 = 90.
    const QString m = kMercadoriaSaida;
    return QStringLiteral(
               "SELECT Vendas.Documento, Vendas.Emissao, Vendas.Cancelado, Vendas.ICMSubstValor, Vendas.CFOP,\n"
               "  Cad_Clientes.Cliente, Cad_Clientes.Consumidor, Estoque.ICMS AS Aliquota,\n"
               "  SUM(%1) AS ValorTotal,\n"
               "  SUM(%1 * Estoque.ICMS / 100) AS ValorICMSEst,\n"
               "  SUM(%1 * Estoque.IPI / 100) AS ValorIPI,\n"
               "  SUM(%1 * Estoque.ReducaoBaseICMS / 100) AS ReducaoBase,\n"
               "  SUM(%1 * Estoque.ICMS * Estoque.ReducaoBaseICMS / 10000) AS ValorICMSReducaoBase\n"
               "FROM Vendas\n"
               "  INNER JOIN Cad_Clientes ON Vendas.Cliente = Cad_Clientes.Cliente\n"
               "  INNER JOIN Estoque ON Vendas.Chave = Estoque.Chave1\n"
               "  INNER JOIN CFOP ON Vendas.CFOP = CFOP.Chave\n")
               .arg(m)
           + kCondicoesSaida + condicao
           + QStringLiteral(
               "GROUP BY Vendas.Documento, Vendas.Emissao, Vendas.Cancelado, Vendas.Devolucao, Vendas.DescontoValor,\n"
               "  Vendas.ICMSubstValor, Vendas.CFOP, Cad_Clientes.Cliente, Cad_Clientes.UF, Cad_Clientes.Consumidor,\n"
               "  Estoque.ICMS, Estoque.IPI\n"
               "ORDER BY Vendas.Emissao, Vendas.Documento");
}

// Returns and service items stay out of this total, which is the divisor for the substitution
// share.
QString SQLTotalSaida()
{
    return QStringLiteral(
               "SELECT Vendas.Documento, SUM(%1) AS ValorTotal\n"
               "FROM Vendas\n"
               "  INNER JOIN Cad_Clientes ON Vendas.Cliente = Cad_Clientes.Cliente\n"
               "  INNER JOIN Estoque ON Vendas.Chave = Estoque.Chave1\n"
               "  INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto\n"
               "  INNER JOIN CFOP ON Vendas.CFOP = CFOP.Chave\n")
               .arg(kMercadoriaSaida)
           + kCondicoesSaida
           + QStringLiteral(
               "  AND Vendas.Devolucao = 'F'\n"
               "  AND Cad_Produtos.Servico = 'F'\n"
               "GROUP BY Vendas.Documento");
}

std::vector<LinhaLivro> GerarRegistroSaida(db::Database& banco, const QDate& inicio, const QDate& fim,
                                           PessoaRegistro pessoa)
{
    const db::Backend b = banco.backend();
    const QVariantList periodo = {db::sql::toDb(b, db::FieldType::DateTime, QDateTime(inicio, QTime(0, 0))),
                                  db::sql::toDb(b, db::FieldType::DateTime, QDateTime(fim, QTime(0, 0)))};
    QHash<QString, double> totais;
    {
        // The inner block ends this statement before the main query runs; only the hash outlives
        // it.
        const db::sql::Statement st = db::sql::exec(banco, SQLTotalSaida(), periodo);
        QSqlQuery& q = *st;
        while (q.next()) totais.insert(q.value(0).toString(), numSaida(q, 1));
        // next() returns false both at the end and on an error, so the check must follow the loop.
        db::sql::checkFetch(q);
    }
    std::vector<LinhaLivro> linhas;
    const db::sql::Statement st = db::sql::exec(banco, SQLRegistroSaida(pessoa), periodo);
    QSqlQuery& q = *st;
    while (q.next()) {
        // Columns are read by position: a change to the SELECT list of SQLRegistroSaida must be
        // matched here.
        GrupoSaida g;
        g.Documento = q.value(0).toString();
        if (g.Documento.isEmpty()) continue;
        g.Emissao = db::sql::fromDb(b, db::FieldType::DateTime, q.value(1)).toDateTime();
        // Any non-empty value counts as cancelled, whatever its text.
        g.cancelado = !q.value(2).isNull() && !q.value(2).toString().isEmpty();
        g.ICMSubstValor = numSaida(q, 3);
        g.CFOP = q.value(4).toString();
        g.Cliente = q.value(5).toString();
        g.consumidorFinal = q.value(6).toString() == u"T";
        g.Aliquota = numSaida(q, 7);
        g.ValorTotal = numSaida(q, 8);
        g.ValorICMSEst = numSaida(q, 9);
        g.ValorIPI = numSaida(q, 10);
        g.ReducaoBase = numSaida(q, 11);
        g.ValorICMSReducaoBase = numSaida(q, 12);
        // A document missing from the totals reads 0, which leaves its substitution amount at 0
        // and avoids a division by zero.
        g.TotalMercadorias = totais.value(g.Documento, 0.0);
        linhas.push_back(LinhaDaSaida(g));
    }
    db::sql::checkFetch(q);
    return linhas;
}

}
