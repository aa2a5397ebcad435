/*
 * Lays out the portrait report of a revenue closing: boxes with the totals under the title, then
 * four lists printed as groups. The lists are flattened into one data source whose "Lista" column
 * holds the list's index, and that index picks the group titles and decides whether a footer
 * prints. The expressions are lambdas that run while printing and read the row current at that
 * moment, so the constructor only describes the page.
 */
#include "sales/URel_Faturamento.h"

#include "core/RelatorioParametros.h"
#include "platform/format/Formato.h"

namespace {
// The lists in print order, with their column titles.
struct ListaFat {
    const char* titulo;
    const char* codigo;
    const char* descricao;
};
// The position in this table is the key: entry 0 belongs to rows with "Lista" 0 and so on, so the
// order must match that of `listas` in the constructor.
const ListaFat kListasFat[] = {
    {"Tipo de recebimento", "Código", "Tipo de recebimento"},
    {"Vendedores", "Código", "Nome do vendedor"},
    {"Siglas", "Sigla", "Total"},
    {"Clientes", "", "Nome do cliente"},
};
}

TFRel_Faturamento::TFRel_Faturamento(const sales::ResultadoFaturamento& r, const report::DadosEmpresa& empresa,
                                     const QString& textoDescontos, const QString& textoRecebimento)
{
    using report::fontePadrao;
    title = QStringLiteral("Faturamento");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&m_linhas);
    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, r.parametros.inicial, r.parametros.final);

    const QList<QList<sales::ValorFaturamento>> listas = {r.porFaturador, r.porVendedor, r.porSigla, r.porCliente};
    // An empty list adds no row. List 2 gets a blank description, since its two titles are "Sigla"
    // and "Total" and the amount goes to the value column.
    for (int i = 0; i < listas.size(); ++i)
        for (const sales::ValorFaturamento& v : listas[i])
            m_linhas.addRow({i, v.codigo, i == 2 ? QString() : v.descricao, QVariant::fromValue(v.valor)});

    // Totals under the title.
    report::Band& t = titleBand();
    // The boxes start where the company header and the period left off, so those two calls have to
    // come first.
    const double topo = t.height;
    auto moeda = [](Currency c) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(c)}); };
    const QList<std::pair<QString, QString>> caixas = {
        {QStringLiteral("Dinheiro:"), moeda(r.dinheiro)},     {QStringLiteral("Cheques:"), moeda(r.cheque)},
        {QStringLiteral("CAR:"), moeda(r.totalCAR)},          {QStringLiteral("Descontos:"), textoDescontos},
        {QStringLiteral("Recebimento:"), textoRecebimento},   {QStringLiteral("Faturamento:"), moeda(r.faturado)},
        {QStringLiteral("Contratos:"), moeda(r.contratos)},   {QStringLiteral("Pendências:"), moeda(r.pendencias)},
    };
    for (int i = 0; i < caixas.size(); ++i) {
        // Two columns 95 mm apart, filled left to right: box 5 lands at x = 95 and y = topo + 2 +
        // 2 * 5.5 = topo + 13.
        const double x = (i % 2) * 95, y = topo + 2 + (i / 2) * 5.5;
        t.label(x, y, 30, 5, caixas[i].first).font = fontePadrao(9, true);
        report::Text& v = t.label(x + 30, y, 40, 5, caixas[i].second);
        v.font = fontePadrao(9);
        v.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    // Room for the eight boxes in four rows, 27 mm in all; another pair of boxes needs a fifth row
    // here.
    t.height = topo + 2 + 4 * 5.5 + 3;

    report::Group& g = addGroup(QStringLiteral("Lista"));
    g.header.height = 12;
    // The index is used unchecked, so a "Lista" value must have its entry in kListasFat.
    g.header.expression(0, 2, 100, 5, [this] { return QString::fromUtf8(kListasFat[field(QStringLiteral("Lista")).toInt()].titulo); })
        .font = fontePadrao(10, true);
    g.header.expression(0, 7, 25, 4.5, [this] { return QString::fromUtf8(kListasFat[field(QStringLiteral("Lista")).toInt()].codigo); })
        .font = fontePadrao(8, true);
    g.header.expression(30, 7, 110, 4.5,
                        [this] { return QString::fromUtf8(kListasFat[field(QStringLiteral("Lista")).toInt()].descricao); })
        .font = fontePadrao(8, true);
    report::Text& tv = g.header.label(150, 7, 40, 4.5, QStringLiteral("Valor"));
    tv.font = fontePadrao(8, true);
    tv.alignment = Qt::AlignRight | Qt::AlignTop;
    g.header.line(0, 11.5, contentWidth());

    detail().height = 4.5;
    detail().field(0, 0, 28, 4.5, QStringLiteral("Codigo")).font = fontePadrao(8);
    detail().field(30, 0, 115, 4.5, QStringLiteral("Descricao")).font = fontePadrao(8);
    report::Text& dv = detail().field(150, 0, 40, 4.5, QStringLiteral("Valor"), QStringLiteral("#,##0.00"));
    dv.font = fontePadrao(8);
    dv.alignment = Qt::AlignRight | Qt::AlignTop;

    // The abbreviations' list ends with its total, in the number format.
    report::Sum& soma = addSum([this] { return field(QStringLiteral("Valor")); }, &g);
    g.footer.height = 6;
    g.footer.beforePrint = [this](report::Band&, bool& imprimir) { imprimir = field(QStringLiteral("Lista")).toInt() == 2; };
    g.footer.line(150, 0.5, 40);
    // The lambda holds a reference to the Sum returned by addSum() and reads it when the footer
    // prints, not now.
    report::Text& total = g.footer.expression(150, 1, 40, 4.5, [&soma] {
        return formato::Format(QStringLiteral("%n"), {QVariant::fromValue(soma.total)});
    });
    total.font = fontePadrao(8, true);
    total.alignment = Qt::AlignRight | Qt::AlignTop;
}
