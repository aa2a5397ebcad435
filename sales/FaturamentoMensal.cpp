#include "sales/FaturamentoMensal.h"

#include "core/SaldoEstoque.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "sales/Periodo.h"

#include <QHash>
#include <cmath>

namespace sales::faturamentomensal {

QDate InicioMes(int ano, int mes) { return QDate(ano, mes, 1); }
QDate FimMes(int ano, int mes) { return InicioMes(ano, mes).addMonths(1).addDays(-1); }

QString TituloMes(int mes) { return formato::FormatDateTime(QStringLiteral("mmmm"), QDate(2000, mes, 1)); }

namespace {
double percentual(double parte, double todo) { return todo == 0 ? 0 : parte / todo * 100; }
bool diferenteDeZero(const std::optional<double>& v) { return v && std::abs(*v) >= 0.005; }
}

Resultado Calcular(db::Database& banco, int ano, const Filtros& f, const QDate& hoje)
{
    const db::Backend b = banco.backend();
    const QString valor = estoque::ExpressaoValorVenda(false, QStringLiteral("Estoque"));
    // The stock rows are summed per product first, each month a column of
    // its own, in one pass over the year; the products and their groups are
    // joined to those sums afterwards, not to every row.
    QString soma = QStringLiteral("SELECT Estoque.Produto AS Produto");
    QVariantList valores;
    for (int m = 1; m <= 12; ++m) {
        soma += QStringLiteral(", SUM(CASE WHEN ") + periodo::Condicao(QStringLiteral("Estoque.Data"))
                + QStringLiteral(" THEN ") + valor + QStringLiteral(" END) AS M%1").arg(m);
        valores += periodo::Valores(b, InicioMes(ano, m), FimMes(ano, m));
    }
    soma += QStringLiteral(" FROM Estoque");
    if (!f.uf.isEmpty()) soma += QStringLiteral(" INNER JOIN Cad_Clientes ON Estoque.Cliente = Cad_Clientes.Cliente");
    soma += QStringLiteral(" WHERE (Estoque.Faturado = ? OR Estoque.Faturado = ?)"
                           " AND (Estoque.Tipo = ? OR Estoque.Tipo = ?) AND Estoque.Cancelado <> 'T' AND ")
            + periodo::Condicao(QStringLiteral("Estoque.Data"));
    valores << estoque::faturado::Faturado << estoque::faturado::Pendente << estoque::tipo::Saida
            << estoque::tipo::Saida2;
    valores += periodo::Valores(b, InicioMes(ano, 1), FimMes(ano, 12));
    const auto restringir = [&valores](QString& sql, const QString& codigo, const QString& condicao) {
        if (codigo.isEmpty()) return;
        sql += QStringLiteral(" AND ") + condicao;
        valores << codigo;
    };
    restringir(soma, f.uf, QStringLiteral("Cad_Clientes.UF = ?"));
    restringir(soma, f.cliente, QStringLiteral("Estoque.Cliente = ?"));
    restringir(soma, f.vendedor, QStringLiteral("Estoque.Vendedor = ?"));
    soma += QStringLiteral(" GROUP BY Estoque.Produto");

    QString sql = QStringLiteral("SELECT Cad_Grupos.Grupo, Cad_Grupos.Descricao, Cad_produtos.Produto, Cad_produtos.Descricao");
    for (int m = 1; m <= 12; ++m) sql += QStringLiteral(", V.M%1").arg(m);
    sql += QStringLiteral(" FROM (") + soma
           + QStringLiteral(") V INNER JOIN Cad_produtos ON (Cad_produtos.Produto = V.Produto)"
                            " INNER JOIN Cad_Grupos ON (Cad_produtos.Grupo = Cad_Grupos.Grupo) WHERE 1 = 1");
    restringir(sql, f.supergrupo, QStringLiteral("Cad_Grupos.SuperGrupo = ?"));
    sql += QStringLiteral(" ORDER BY Cad_Grupos.Grupo, Cad_produtos.Produto");

    Resultado r;
    {
        const db::sql::Statement q = db::sql::exec(banco, sql, valores);
        while (q->next()) {
            const QString grupo = q->value(0).toString();
            if (r.grupos.isEmpty() || r.grupos.last().grupo != grupo)
                r.grupos.append({grupo, q->value(1).toString(), 0, {}});
            Produto p;
            p.grupo = grupo;
            p.produto = q->value(2).toString();
            p.descricao = q->value(3).toString();
            for (int m = 0; m < 12; ++m) {
                const QVariant v = q->value(4 + m);
                if (!v.isNull()) p.meses[size_t(m)] = v.toDouble();
            }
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
