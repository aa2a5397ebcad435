/*
 * Builds a one-page A4 report with the company header, the period title, a bar chart and a legend
 * of week dates, the last two in the summary band. The constructor lays out the page and gives the
 * chart item a callback; the bars are drawn when that callback runs Preencher. The chart uses the
 * weeks passed in, while the legend is worked out from the two dates alone.
 */
#include "sales/UGra_EspelhoSemana.h"

#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/ChartItem.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QValueAxis>

namespace {
// Number texts of the charts in the Brazilian form ("1.234,50").
void formatoBrasileiroGrafico(QChart& g)
{
    g.setLocalizeNumbers(true);
    g.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
}
}

void TFGra_EspelhoSemana::Preencher(QChart& grafico, const QList<sales::semanas::Semana>& semanas)
{
    formatoBrasileiroGrafico(grafico);
    auto* series = new QBarSeries;
    auto* venda = new QBarSet(QStringLiteral("Venda"));
    auto* lucro = new QBarSet(QStringLiteral("Lucro"));
    auto* despesas = new QBarSet(QStringLiteral("Despesas"));
    venda->setColor(Qt::red);
    lucro->setColor(QColor(166, 202, 240));      // light blue
    despesas->setColor(QColor(255, 255, 170));   // light yellow
    QStringList semanasEixo;
    // Both bounds start at zero, so the axis keeps the zero line: figures from 200 to 900 give 0
    // to 900, and a loss of 50 pulls the lower end to -50.
    double menor = 0, maior = 0;
    for (const sales::semanas::Semana& s : semanas) {
        semanasEixo << QString::number(s.numero);
        for (auto [conjunto, valor] : {std::pair{venda, s.venda}, std::pair{lucro, s.lucro}, std::pair{despesas, s.despesas}}) {
            // A missing figure still appends a zero. Skipping it would shift that set's later bars
            // onto the wrong weeks.
            const double v = valor.value_or(0);
            conjunto->append(v);
            menor = std::min(menor, v);
            maior = std::max(maior, v);
        }
    }
    for (QBarSet* c : {venda, lucro, despesas}) {
        c->setBorderColor(Qt::black);
        series->append(c);
    }
    series->setBarWidth(0.4);
    grafico.addSeries(series);
    auto* eixoX = new QBarCategoryAxis;
    eixoX->append(semanasEixo);
    auto* eixoY = new QValueAxis;
    eixoY->setLabelFormat(QStringLiteral("%.2f"));
    // The bounds are equal only when both are zero, as with no weeks at all; the range then
    // becomes 0 to 1 instead of having no height.
    eixoY->setRange(menor, maior > menor ? maior : menor + 1);
    eixoY->applyNiceNumbers();
    grafico.addAxis(eixoX, Qt::AlignBottom);
    grafico.addAxis(eixoY, Qt::AlignLeft);
    // The axes must already belong to the chart before the series is attached to them.
    series->attachAxis(eixoX);
    series->attachAxis(eixoY);
    grafico.legend()->setVisible(true);
    grafico.legend()->setAlignment(Qt::AlignTop);
    grafico.setBackgroundRoundness(0);
}

TFGra_EspelhoSemana::TFGra_EspelhoSemana(const QList<sales::semanas::Semana>& semanas,
                                         const report::DadosEmpresa& empresa, const QDate& inicio, const QDate& fim)
{
    using report::fontePadrao;
    title = QStringLiteral("Espelho geral");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&m_vazio);
    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, inicio, fim);

    const double w = contentWidth();
    report::Band& resumo = summary();
    auto grafico = std::make_unique<report::ChartItem>();
    grafico->rect = QRectF(0, 2, w, 135);
    // The weeks are captured by value because the callback can run after the constructor's
    // argument is gone.
    grafico->fill = [semanas](QChart& g) { Preencher(g, semanas); };
    resumo.add(std::move(grafico));

    // The week legend: two columns of fourteen lines.
    const double topo = 140;
    resumo.label(0, topo, 60, 4.5, QStringLiteral("Semanas")).font = fontePadrao(8, true);
    const QList<sales::semanas::LinhaLegenda> linhas = sales::semanas::Legenda(inicio, fim);
    for (const sales::semanas::LinhaLegenda& l : linhas) {
        const int i = l.semana - 1;
        const double x = (i / 14) * (w / 2), y = topo + 5 + (i % 14) * 4.2;
        resumo.label(x, y, 8, 4.2, QStringLiteral("%1").arg(l.semana, 2, 10, QLatin1Char('0'))).font = fontePadrao(8, true);
        resumo.label(x + 9, y, 60, 4.2,
                     l.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
                         + l.fim.toString(QStringLiteral("dd/MM/yyyy")));
    }
    resumo.height = topo + 5 + 14 * 4.2 + 2;
}
