/*
 * Builds a year's sales table by product and month, with group and overall totals. Calcular first
 * has the database sum the stock rows per product and month, then reads the product list in group
 * order and keeps the products that had sales. The rest is arithmetic in memory in a fixed order:
 * product totals feed the groups, the groups feed the grand total, and the percentages come last
 * because they divide by those finished totals. A month without a sum stays empty rather than 0
 * until it is added up.
 */
#include "sales/FaturamentoMensal.h"

#include "core/SaldoEstoque.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "sales/Periodo.h"

#include <QHash>
#include <cmath>

namespace sales::faturamentomensal {

QDate InicioMes(int ano, int mes) { return QDate(ano, mes, 1); }
// Goes through the first day of the next month, so month lengths and the year end need no special
// case: for December 2023 it is 1 January 2024 less one day, 31 December 2023.
QDate FimMes(int ano, int mes) { return InicioMes(ano, mes).addMonths(1).addDays(-1); }

QString TituloMes(int mes) { return formato::FormatDateTime(QStringLiteral("mmmm"), QDate(2000, mes, 1)); }

namespace {
// A whole of 0 gives 0 instead of a division by zero: 25 of 200 is 12.5, 25 of 0 is 0.
double percentual(double parte, double todo) { return todo == 0 ? 0 : parte / todo * 100; }
bool diferenteDeZero(const std::optional<double>& v) { return v && std::abs(*v) >= 0.005; }
}

Resultado Calcular(db::Database& banco, int ano, const Filtros& f, const QDate& hoje)
{
    const db::Backend b = banco.backend();
    const QString valor = estoque::ExpressaoValorVenda(false, QStringLiteral("Estoque"));
    // The year's stock rows summed per product and month in one pass (one
    // row per product and month sold); the products and their groups come
    // from a second, small statement and are matched in memory.
    const QString mes = periodo::Mes(b, QStringLiteral("Estoque.Data"));
    QString soma = QStringLiteral("SELECT Estoque.Produto, ") + mes + QStringLiteral(", SUM(") + valor
                   + QStringLiteral(") FROM Estoque");
    // Joined only when a state is chosen: the inner join drops stock rows whose client is not
    // registered, which otherwise still count.
    if (!f.uf.isEmpty()) soma += QStringLiteral(" INNER JOIN Cad_Clientes ON Estoque.Cliente = Cad_Clientes.Cliente");
    soma += QStringLiteral(" WHERE (Estoque.Faturado = ? OR Estoque.Faturado = ?)"
                           " AND (Estoque.Tipo = ? OR Estoque.Tipo = ?) AND Estoque.Cancelado <> 'T' AND ")
            + periodo::Condicao(QStringLiteral("Estoque.Data"));
    QVariantList valores = {estoque::faturado::Faturado, estoque::faturado::Pendente, estoque::tipo::Saida,
                            estoque::tipo::Saida2};
    valores += periodo::Valores(b, InicioMes(ano, 1), FimMes(ano, 12));
    // Adds a condition and its value together, so the values stay in the order of the question
    // marks. It must run after the period's values are in and before GROUP BY is appended.
    const auto restringir = [&valores, &soma](const QString& codigo, const QString& condicao) {
        if (codigo.isEmpty()) return;
        soma += QStringLiteral(" AND ") + condicao;
        valores << codigo;
    };
    restringir(f.uf, QStringLiteral("Cad_Clientes.UF = ?"));
    restringir(f.cliente, QStringLiteral("Estoque.Cliente = ?"));
    restringir(f.vendedor, QStringLiteral("Estoque.Vendedor = ?"));
    soma += QStringLiteral(" GROUP BY Estoque.Produto, ") + mes;

    QHash<QString, Meses> vendas;
    {
        const db::sql::Statement q = db::sql::exec(banco, soma, valores);
        while (q->next()) {
            const int m = q->value(1).toInt();
            if (m < 1 || m > 12 || q->value(2).isNull()) continue;
            auto& v = vendas[q->value(0).toString()][size_t(m - 1)];
            v = v.value_or(0) + q->value(2).toDouble();
        }
        db::sql::checkFetch(*q);
    }

    Resultado r;
    QString produtos = QStringLiteral("SELECT Cad_Grupos.Grupo, Cad_Grupos.Descricao, Cad_produtos.Produto, "
                                      "Cad_produtos.Descricao FROM Cad_produtos "
                                      "INNER JOIN Cad_Grupos ON (Cad_produtos.Grupo = Cad_Grupos.Grupo)");
    QVariantList valoresProdutos;
    if (!f.supergrupo.isEmpty()) {
        produtos += QStringLiteral(" WHERE Cad_Grupos.SuperGrupo = ?");
        valoresProdutos << f.supergrupo;
    }
    produtos += QStringLiteral(" ORDER BY Cad_Grupos.Grupo, Cad_produtos.Produto");
    if (!vendas.isEmpty()) {
        const db::sql::Statement q = db::sql::exec(banco, produtos, valoresProdutos);
        while (q->next()) {
            const auto v = vendas.constFind(q->value(2).toString());
            if (v == vendas.constEnd()) continue;   // nothing sold in the year
            const QString grupo = q->value(0).toString();
            // Comparing with the last group is enough because the rows arrive ordered by group.
            if (r.grupos.isEmpty() || r.grupos.last().grupo != grupo)
                r.grupos.append({grupo, q->value(1).toString(), 0, {}});
            Produto p;
            p.grupo = grupo;
            p.produto = q->value(2).toString();
            p.descricao = q->value(3).toString();
            p.meses = *v;
            r.produtos.append(p);
        }
        db::sql::checkFetch(*q);
    }

    const bool anoCorrente = ano == hoje.year();
    QHash<QString, int> indiceGrupo;
    for (int i = 0; i < r.grupos.size(); ++i) indiceGrupo.insert(r.grupos[i].grupo, i);
    for (Produto& p : r.produtos) {
        for (const auto& v : p.meses) p.total += v.value_or(0);
        p.impresso = std::any_of(p.meses.begin(), p.meses.end(), diferenteDeZero);
        // A finished year divides by 12. In the current year the months before this one count,
        // empty ones as 0: on 15 April, 100 in January and 200 in March give 300 / 3 = 100. In
        // January neither branch runs and the average stays invalid.
        if (!anoCorrente) p.media = p.total / 12;
        else if (hoje.month() > 1) {
            double soma = 0;
            for (int m = 0; m < hoje.month() - 1; ++m) soma += p.meses[size_t(m)].value_or(0);
            p.media = soma / (hoje.month() - 1);
        }
        Grupo& g = r.grupos[indiceGrupo.value(p.grupo)];
        g.totalVenda += p.total;
        for (int m = 0; m < 12; ++m) {
            g.totais.meses[size_t(m)] += p.meses[size_t(m)].value_or(0);
            r.geral.meses[size_t(m)] += p.meses[size_t(m)].value_or(0);
        }
    }
    for (Grupo& g : r.grupos) {
        g.totais.total = g.totalVenda;
        g.totais.media = g.totalVenda / 12;
        r.geral.total += g.totalVenda;
    }
    r.geral.media = r.geral.total / 12;
    r.geral.percentualTotal = percentual(r.geral.total, r.geral.total);
    double acumulado = 0;
    // Runs in list order, so the accumulated share carries on across groups: shares of 50, 30 and
    // 20 give 50, 80 and 100.
    for (Produto& p : r.produtos) {
        p.percentualGrupo = percentual(p.total, r.grupos[indiceGrupo.value(p.grupo)].totalVenda);
        p.percentualTotal = percentual(p.total, r.geral.total);
        acumulado += p.percentualTotal;
        p.percentualAcumulado = acumulado;
    }
    for (Grupo& g : r.grupos) g.totais.percentualTotal = percentual(g.totais.total, r.geral.total);
    return r;
}

}
