/*
 * Reads the sales documents of a period with their freight and prints them by client, ending in
 * one total. Ler() runs the query and returns an in-memory source; the report class then takes
 * that source by address, so the caller has to hold it until printing ends. The two halves meet
 * only in the field names, which must stay the same in both.
 */
#include "sales/URel_TotalVendasAnalitico.h"

#include "platform/db/Sql.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "sales/Periodo.h"

namespace sales::totalvendas {

report::MemoryDataSource Ler(db::Database& banco, const QDate& inicio, const QDate& fim, const QString& cliente)
{
    report::MemoryDataSource fonte({QStringLiteral("Cliente"), QStringLiteral("Nome"), QStringLiteral("UF"),
                                    QStringLiteral("Emissao"), QStringLiteral("Documento"), QStringLiteral("Pedido"),
                                    QStringLiteral("TotalFrete")});
    // The inner join leaves out a sale whose client has no row in Cad_Clientes.
    QString sql = QStringLiteral("SELECT Vendas.Cliente, Cad_Clientes.Nome, Cad_Clientes.UF, Vendas.Emissao, "
                                 "Vendas.Documento, Vendas.Pedido, ")
                  + ExpressaoTotalFrete
                  + QStringLiteral(" FROM Vendas INNER JOIN Cad_Clientes ON Vendas.Cliente = Cad_Clientes.Cliente "
                                   "WHERE Vendas.Cancelado IS NULL AND ")
                  + periodo::Condicao(QStringLiteral("Vendas.Emissao"));
    // Values are bound by position: the period's come first because its condition stands first in
    // the SQL, and the client's follows.
    QVariantList valores = periodo::Valores(banco.backend(), inicio, fim);
    // Compared with Vendas.Cliente, the column of the join, whereas the report's constructor takes
    // a client text only to show it in the title.
    if (!cliente.isEmpty()) {
        sql += QStringLiteral(" AND Vendas.Cliente = ?");
        valores << cliente;
    }
    // The client's code follows the name, so two clients with the same name do not mix their
    // documents; the report groups by that code.
    sql += QStringLiteral(" ORDER BY Cad_Clientes.Nome, Vendas.Cliente, Vendas.Emissao, Vendas.Documento");
    const db::sql::Statement q = db::sql::exec(banco, sql, valores);
    const db::Backend b = banco.backend();
    while (q->next()) {
        const QDateTime emissao = db::sql::fromDb(b, db::FieldType::DateTime, q->value(3)).toDateTime();
        // Rounding each freight to two places here makes the printed total equal the sum of the
        // printed rows.
        fonte.addRow({q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), emissao.date(),
                      q->value(4).toString(), q->value(5).toString(),
                      QVariant::fromValue(Currency::fromDouble(q->value(6).toDouble()).rounded(2))});
    }
    // next() returns false at the end of the rows and also on a failed fetch; this tells the two
    // apart, so a broken read does not pass for a short report.
    db::sql::checkFetch(*q);
    return fonte;
}

}

TFRel_TotalVendasAnalitico::TFRel_TotalVendasAnalitico(report::MemoryDataSource& fonte,
                                                       const report::DadosEmpresa& empresa, const QDate& inicio,
                                                       const QDate& fim, const QString& cliente)
{
    using report::fontePadrao;
    title = QStringLiteral("Total das vendas");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&fonte);
    report::cabecalhoEmpresa(*this, empresa, QStringLiteral("Total de vendas - analítico"));
    QList<core::Restricao> restricoes;
    if (!cliente.isEmpty()) restricoes.append({QStringLiteral("Cliente:"), cliente});
    core::TituloPeriodo(*this, inicio, fim, restricoes);
    // Only raises the band when a client line is shown, and keeps a height that is already larger.
    if (!cliente.isEmpty()) titleBand().height = std::max(titleBand().height, report::px(70));
    // The seller line of the title stays empty: the report has no seller filter.
    titleBand().label(contentWidth() - 60, 10, 20, 4.5, QStringLiteral("Vendedor:")).font = fontePadrao(8, true);

    const double w = contentWidth();
    report::Group& g = addGroup(QStringLiteral("Cliente"));
    g.header.height = 11;
    g.header.label(0, 1, 15, 4.5, QStringLiteral("Cliente:")).font = fontePadrao(8, true);
    g.header.field(15, 1, 120, 4.5, QStringLiteral("Nome")).font = fontePadrao(8, true);
    // Collects the addresses of the new labels just to give the three the same font.
    for (auto* t : {&g.header.label(0, 6, 25, 4.5, QStringLiteral("Emissão")),
                    &g.header.label(27, 6, 30, 4.5, QStringLiteral("Documento")),
                    &g.header.label(60, 6, 90, 4.5, QStringLiteral("NF"))})
        t->font = fontePadrao(8, true);
    report::Text& cf = g.header.label(w - 35, 6, 35, 4.5, QStringLiteral("Frete"));
    cf.font = fontePadrao(8, true);
    cf.alignment = Qt::AlignRight | Qt::AlignTop;
    g.header.line(0, 10.5, w);

    detail().height = 4.5;
    detail().field(0, 0, 25, 4.5, QStringLiteral("Emissao"), QStringLiteral("dd/mm/yyyy"));
    detail().field(27, 0, 30, 4.5, QStringLiteral("Documento"));
    detail().field(60, 0, 95, 4.5, QStringLiteral("Pedido"));
    detail().field(w - 35, 0, 35, 4.5, QStringLiteral("TotalFrete"), QStringLiteral("#,##0.00")).alignment =
        Qt::AlignRight | Qt::AlignTop;

    // Without a group, the sum runs over the whole report.
    report::Sum& soma = addSum([this] { return field(QStringLiteral("TotalFrete")); });
    report::Band& resumo = summary();
    resumo.height = 7;
    resumo.line(0, 0.5, w);
    resumo.label(w - 80, 1.5, 40, 4.5, QStringLiteral("Total:")).font = fontePadrao(8, true);
    report::Text& total = resumo.expression(w - 35, 1.5, 35, 4.5, [&soma] { return soma.value(); }, QStringLiteral("#,##0.00"));
    total.font = fontePadrao(8, true);
    total.alignment = Qt::AlignRight | Qt::AlignTop;
}
