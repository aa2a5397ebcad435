/*
 * Lists what was billed in a period, grouped by document and ordered by state. Ler joins up to
 * three selects with UNION ALL: documents from Vendas valued by their stock rows, stock exits with
 * a client, and stock exits without one, which take the company's state. It grows the SQL text and
 * the list of bound values side by side, so a condition with a question mark must push its value
 * at the same point. Estados supplies the states allowed in the result, and Ler drops the rows of
 * any other.
 */
#include "sales/FaturamentoUF.h"

#include "core/SaldoEstoque.h"
#include "platform/base/Currency.h"
#include "platform/db/Sql.h"
#include "sales/Periodo.h"

#include <QHash>
#include <algorithm>
#include <QSet>

namespace sales::faturamentouf {

QStringList Estados(db::Database& banco, const QString& uf)
{
    // The company's state besides the clients': the counter sales without
    // a client fall under it even when no client lives there.
    QStringList r;
    const db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT UF FROM Cad_Clientes UNION SELECT MAX(UF) FROM Cad_Empresa"));
    while (q->next()) {
        const QString e = q->value(0).toString();
        // Null states are skipped; an empty text that is not null stays in as a state.
        if (!q->value(0).isNull() && !r.contains(e) && (uf.isEmpty() || e == uf)) r << e;
    }
    db::sql::checkFetch(*q);
    std::sort(r.begin(), r.end());
    return r;
}

report::MemoryDataSource Ler(db::Database& banco, const QDate& inicio, const QDate& fim, const QString& vendedor,
                             const QString& uf)
{
    const db::Backend b = banco.backend();
    const QString valor = estoque::ExpressaoValorVenda(true, QStringLiteral("Estoque"));
    // Bound again for each select of the union. The variable shares its name with the namespace,
    // but a name before :: is looked up only among namespaces and types, so periodo::Condicao
    // still works.
    const QVariantList periodo = periodo::Valores(b, inicio, fim);
    QVariantList valores;

    // Freight documents billed: one row per document.
    QString sql = QStringLiteral(
        "SELECT Cad_Clientes.UF, Vendas.Documento, Vendas.Pedido, Vendas.Cliente, Cad_Clientes.Nome, "
        "Vendas.TpRecebimento, Vendas.Emissao, Vendas.ICMSubstValor, SUM(%1) "
        "FROM Vendas INNER JOIN Estoque ON (Vendas.Chave = Estoque.Chave1) "
        "INNER JOIN Cad_Clientes ON (Vendas.Cliente = Cad_Clientes.Cliente) "
        "WHERE Estoque.Tipo = ? AND Estoque.Cancelado = 'F' AND Vendas.Faturamento = 'T' AND ").arg(valor)
        + periodo::Condicao(QStringLiteral("Vendas.Emissao"));
    valores << estoque::tipo::Saida2;
    valores += periodo;
    if (!uf.isEmpty()) {
        sql += QStringLiteral(" AND Cad_Clientes.UF = ?");
        valores << uf;
    }
    if (!vendedor.isEmpty()) {
        sql += QStringLiteral(" AND Vendas.Vendedor = ?");
        valores << vendedor;
    }
    // Grouping by Chave keeps two documents with the same number apart; the other columns are
    // there because they are selected outside the SUM.
    sql += QStringLiteral(" GROUP BY Vendas.Chave, Cad_Clientes.UF, Vendas.Documento, Vendas.Pedido, Vendas.Cliente, "
                          "Cad_Clientes.Nome, Vendas.TpRecebimento, Vendas.Emissao, Vendas.ICMSubstValor");

    // Counter sales have no seller: a seller leaves them out.
    if (vendedor.isEmpty()) {
        // Columns of a union match by position, so NULL and 0 fill the places of the order, the
        // payment method and the ICMSubstValor, which these rows lack. Type, period and state have
        // question marks of their own here and are bound a second time.
        sql += QStringLiteral(
            " UNION ALL "
            "SELECT Cad_Clientes.UF, Estoque.Documento, NULL, Estoque.Cliente, Cad_Clientes.Nome, NULL, Estoque.Data, 0, "
            "SUM(%1) FROM Estoque INNER JOIN Cad_Clientes ON (Estoque.Cliente = Cad_Clientes.Cliente) "
            "WHERE Estoque.Tipo = ? AND Estoque.Cancelado = 'F' AND ").arg(valor)
            + periodo::Condicao(QStringLiteral("Estoque.Data"));
        valores << estoque::tipo::Saida;
        valores += periodo;
        if (!uf.isEmpty()) {
            sql += QStringLiteral(" AND Cad_Clientes.UF = ?");
            valores << uf;
        }
        sql += QStringLiteral(" GROUP BY Estoque.Data, Estoque.Documento, Estoque.Cliente, Cad_Clientes.UF, Cad_Clientes.Nome");

        // Without a client: under the company's state.
        sql += QStringLiteral(
            " UNION ALL "
            "SELECT Empresa.UF, Estoque.Documento, NULL, NULL, NULL, NULL, Estoque.Data, 0, SUM(%1) "
            "FROM Estoque INNER JOIN (SELECT MAX(UF) AS UF FROM Cad_Empresa) Empresa ON 1 = 1 "
            "WHERE Estoque.Tipo = ? AND (Estoque.Cliente = '' OR Estoque.Cliente IS NULL) "
            "AND Estoque.Cancelado = 'F' AND ").arg(valor)
            + periodo::Condicao(QStringLiteral("Estoque.Data"));
        valores << estoque::tipo::Saida;
        valores += periodo;
        if (!uf.isEmpty()) {
            sql += QStringLiteral(" AND Empresa.UF = ?");
            valores << uf;
        }
        sql += QStringLiteral(" GROUP BY Estoque.Data, Estoque.Documento, Empresa.UF");
    }
    // By position: state, date, document number. It sorts the whole union, so it has to follow the
    // last select.
    sql += QStringLiteral(" ORDER BY 1, 7, 2");

    // Payment method names are looked up here instead of joined in the SQL; a code that is not
    // found gives an empty name rather than losing the row.
    QHash<QString, QString> faturadores;
    {
        const db::sql::Statement f = db::sql::exec(banco, QStringLiteral("SELECT Faturador, Descricao FROM Cad_Faturadores"));
        while (f->next()) faturadores.insert(f->value(0).toString(), f->value(1).toString());
        db::sql::checkFetch(*f);
    }
    const QStringList estados = Estados(banco, uf);
    const QSet<QString> impressos(estados.begin(), estados.end());

    report::MemoryDataSource fonte({QStringLiteral("UF"), QStringLiteral("Documento"), QStringLiteral("Pedido"),
                                    QStringLiteral("Cliente"), QStringLiteral("NomeCliente"),
                                    QStringLiteral("DescricaoFaturador"), QStringLiteral("Emissao"),
                                    QStringLiteral("Fatura"), QStringLiteral("ICMSubstValor"),
                                    QStringLiteral("Descontos")});
    const db::sql::Statement q = db::sql::exec(banco, sql, valores);
    while (q->next()) {
        const QString estado = q->value(0).toString();
        // A null state reads as an empty text, so such a row appears only if Estados lists the
        // empty state.
        if (!impressos.contains(estado)) continue;
        const Currency fatura = Currency::fromDouble(q->value(8).toDouble()).rounded(2);
        // The values must follow the order of the field names given to fonte. The date loses its
        // time of day.
        fonte.addRow({estado, q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
                      q->value(4).toString(), faturadores.value(q->value(5).toString()),
                      db::sql::fromDb(b, db::FieldType::DateTime, q->value(6)).toDateTime().date(),
                      QVariant::fromValue(fatura),
                      QVariant::fromValue(Currency::fromDouble(q->value(7).toDouble()).rounded(2)),
                      // The value billed less the invoice: the same amount, so always 0.
                      QVariant::fromValue(Currency())});
    }
    db::sql::checkFetch(*q);
    return fonte;
}

}
