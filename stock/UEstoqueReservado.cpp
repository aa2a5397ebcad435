/*
 * Lays out two printed stock lists, one valued at cost and grouped, the other comparing two stock
 * figures. Both constructors take over the rows, print the company heading and date, and then turn
 * a local table of columns into labels and detail expressions. The expressions are lambdas that
 * read the current row of m_linhas when they are evaluated, so nothing is computed while the
 * layout is built. The grouped report also feeds its value expressions into sums for the group
 * footer and the summary.
 */
#include "stock/UEstoqueReservado.h"

#include "platform/base/Currency.h"
#include "stock/EstoqueFiscal.h"

#include <functional>
#include <tuple>

namespace {

// Changes the text it is given and returns the same reference, so calls can be nested, as in
// direitaER(negritoER(...)).
report::Text& direitaER(report::Text& t)
{
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    return t;
}

report::Text& negritoER(report::Text& t)
{
    t.font = report::fontePadrao(8, true);
    return t;
}

// The title band's second line: the chosen date (and a filter).
void linhaDataER(report::Report& r, const QDate& data, const QString& legenda, const QString& valor)
{
    report::Band& tit = r.titleBand();
    tit.height = 16;
    negritoER(tit.label(0, 9.5, 12, 4.5, QStringLiteral("Data:")));
    tit.label(12, 9.5, 30, 4.5, data.toString(QStringLiteral("dd/MM/yyyy")));
    // Without a legend the second line ends at the date, and `valor` is ignored.
    if (legenda.isEmpty()) return;
    negritoER(tit.label(50, 9.5, 22, 4.5, legenda));
    tit.label(72, 9.5, 100, 4.5, valor);
}

const QString kMoedaER = QStringLiteral("#,##0.00");
const QString kQuantidadeER = QStringLiteral("#,##0.###");

}

TFEstoqueReservado::TFEstoqueReservado(report::MemoryDataSource linhas, const report::DadosEmpresa& empresa,
                                       const QDate& data, const QString& filtroLegenda, const QString& filtroValor)
    : m_linhas(std::move(linhas))
{
    title = QStringLiteral("Estoque por período");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(8, 8, 8, 8));
    report::cabecalhoEmpresa(*this, empresa, title);
    linhaDataER(*this, data, filtroLegenda, filtroValor);
    // The source is handed over by address, so it must be the member and not the constructor's
    // parameter, which was moved from and ends with the call.
    setDataSource(&m_linhas);
    const double w = contentWidth();

    struct ColunaER {
        double x, w;
        const char* titulo;
        std::function<QVariant()> valor;
        QString mascara;
    };
    // Captures `this` and looks the field up at each call, so one lambda serves every row. The
    // report object must stay where it is while these lambdas are in use.
    const auto campo = [this](const char* n) { return m_linhas.value(QString::fromLatin1(n)); };
    const auto icms = [this] { return QVariant::fromValue(ValorICMS()); };
    // Positions run from left to right with a gap of 1 between columns, and the last column takes
    // whatever width is left after 174. Changing a column means moving its neighbours, and also
    // the 131 and 174 used for the totals below.
    const ColunaER colunas[] = {
        {0, 20, "Código", [campo] { return campo("Produto"); }, {}},
        {21, 62, "Descrição", [campo] { return campo("Descricao"); }, {}},
        {84, 10, "Un.", [campo] { return campo("Unidade"); }, {}},
        {95, 18, "Estoque", [campo] { return campo("Estoque"); }, kQuantidadeER},
        {114, 16, "Custo", [campo] { return campo("Custo"); }, kMoedaER},
        {131, 18, "Total", [campo] { return campo("CustoTotal"); }, kMoedaER},
        {150, 11, "ICM En.", [campo] { return campo("ICMSEntrada"); }, QStringLiteral("#,##0.#")},
        {162, 11, "IVA", [campo] { return campo("Agregacao"); }, QStringLiteral("#,##0.##")},
        {174, w - 174, "$ ICMS", icms, kMoedaER}};

    report::Group& g = addGroup(QStringLiteral("GrupoDescricao"));
    g.header.height = 11;
    negritoER(g.header.label(0, 1, 14, 4.5, QStringLiteral("Grupo:")));
    negritoER(g.header.field(14, 1, 120, 4.5, QStringLiteral("GrupoDescricao")));
    detail().height = 4.2;
    // One pass places the heading in the group header and the value in the detail band at the same
    // x and width, which keeps them aligned.
    for (const ColunaER& c : colunas) {
        report::Text& t = negritoER(g.header.label(c.x, 6, c.w, 4.5, QString::fromUtf8(c.titulo)));
        report::Text& v = detail().expression(c.x, 0, c.w, 4.2, c.valor, c.mascara);
        // From "Estoque" at 95 onwards the columns hold numbers, so heading and value are both set
        // to the right.
        if (c.x >= 95) {
            direitaER(t);
            direitaER(v);
        }
    }
    g.header.line(0, 10.6, w);

    // Group footer and summary: the totals at cost and of ICMS.
    const auto custoTotal = [campo] { return campo("CustoTotal"); };
    g.footer.height = 7;
    g.footer.line(131, 0.5, w - 131);
    summary().height = 9;
    summary().line(0, 1, w, 0.3);
    negritoER(summary().label(60, 2.5, 50, 4.5, QStringLiteral("Total geral:")));
    // Each tuple repeats the position and width of the column it totals: 131 for "Total" and 174
    // for "$ ICMS".
    for (auto [x, largura, valor] : {std::tuple{131.0, 18.0, std::function<QVariant()>(custoTotal)},
                                     std::tuple{174.0, w - 174, std::function<QVariant()>(icms)}}) {
        // The sum tied to `g` serves the group footer, while the one added without a group runs
        // over the whole report. The lambdas refer to the Sum objects themselves, so these must
        // keep their address as long as the report is printed.
        report::Sum& doGrupo = addSum(valor, &g);
        // The box starts 6 further left and is 6 wider, so a longer total fits while the right
        // edge stays put: for "Total", 125 + 24 = 149, the same as 131 + 18.
        direitaER(negritoER(g.footer.expression(x - 6, 1.5, largura + 6, 4.5, [&doGrupo] { return doGrupo.value(); }, kMoedaER)));
        report::Sum& geral = addSum(valor);
        direitaER(negritoER(summary().expression(x - 6, 2.5, largura + 6, 4.5, [&geral] { return geral.value(); }, kMoedaER)));
    }
}

Currency TFEstoqueReservado::ValorICMS() const
{
    // Works from unit cost, stock and rate of the current row and not from CustoTotal. It depends
    // on the position of m_linhas, so it has a meaning only while a row is current.
    return estoquefiscal::ValorICMSEntrada(m_linhas.value(QStringLiteral("Custo")).value<Currency>(),
                                           m_linhas.value(QStringLiteral("Estoque")).toDouble(),
                                           m_linhas.value(QStringLiteral("ICMSEntrada")).toDouble());
}

TFEstoqueComparativo::TFEstoqueComparativo(report::MemoryDataSource linhas, const report::DadosEmpresa& empresa,
                                           const QDate& data)
    : m_linhas(std::move(linhas))
{
    title = QStringLiteral("Estoque comparativo");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(8, 8, 8, 8));
    report::cabecalhoEmpresa(*this, empresa, title);
    linhaDataER(*this, data, {}, {});
    setDataSource(&m_linhas);
    const double w = contentWidth();
    const auto campo = [this](const char* n) { return m_linhas.value(QString::fromLatin1(n)); };
    struct ColunaEC {
        double x, w;
        const char* titulo;
        std::function<QVariant()> valor;
    };
    // "Saídas" prints the field Estoque2, and "Saldo" is worked out here from the two fields: 120
    // in Estoque and 45 in Estoque2 print 75.
    const ColunaEC colunas[] = {
        {0, 22, "Código", [campo] { return campo("Produto"); }},
        {23, 85, "Descrição", [campo] { return campo("Descricao"); }},
        {109, 16, "Unidade", [campo] { return campo("Unidade"); }},
        {126, 22, "Estoque", [campo] { return campo("Estoque"); }},
        {149, 22, "Saídas", [campo] { return campo("Estoque2"); }},
        {172, w - 172, "Saldo",
         [campo] { return QVariant(campo("Estoque").toDouble() - campo("Estoque2").toDouble()); }}};
    columnHeader().height = 5.5;
    detail().height = 4.2;
    for (const ColunaEC& c : colunas) {
        report::Text& t = negritoER(columnHeader().label(c.x, 0.5, c.w, 4.5, QString::fromUtf8(c.titulo)));
        // The limit 126 marks the first numeric column; from there on values take the quantity
        // mask and right alignment, while the text columns before it get no mask.
        report::Text& v = detail().expression(c.x, 0, c.w, 4.2, c.valor, c.x >= 126 ? kQuantidadeER : QString());
        if (c.x >= 126) {
            direitaER(t);
            direitaER(v);
        }
    }
    columnHeader().line(0, 5.2, w);
}
