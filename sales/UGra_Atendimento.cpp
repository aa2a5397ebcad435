/*
 * Builds a one-page-wide A4 report with a line chart of attendance totals by hour. The constructor
 * sets up page, heading and period, and hands the chart item a function that calls Preencher when
 * the chart is to be filled; Preencher takes its axis captions from Rotulo.
 */
#include "sales/UGra_Atendimento.h"

#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/ChartItem.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

QString TFGra_Atendimento::Rotulo(const sales::semanas::Hora& h)
{
    if (!h.hora.isValid()) return QStringLiteral("Sem hora");
    return QString::number(h.hora.toDouble(), 'f', 0);
}

void TFGra_Atendimento::Preencher(QChart& grafico, const QList<sales::semanas::Hora>& horas)
{
    grafico.setLocalizeNumbers(true);
    grafico.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto* linha = new QLineSeries;
    auto* pontos = new QScatterSeries;
    linha->setPen(QPen(Qt::red, 2));
    pontos->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    pontos->setMarkerSize(7);
    pontos->setColor(Qt::red);
    pontos->setBorderColor(Qt::red);
    QStringList rotulos;
    // Starting at 1 keeps the vertical axis from collapsing when the list is empty or all totals
    // are zero.
    int maior = 1;
    for (int i = 0; i < horas.size(); ++i) {
        // The x value is the position in the list, not the hour, because a category axis centres
        // category i on the value i.
        linha->append(i, horas[i].total);
        pontos->append(i, horas[i].total);
        rotulos << Rotulo(horas[i]);
        maior = std::max(maior, horas[i].total);
    }
    grafico.addSeries(linha);
    grafico.addSeries(pontos);
    auto* eixoX = new QBarCategoryAxis;
    eixoX->append(rotulos.isEmpty() ? QStringList{QString()} : rotulos);
    auto* eixoY = new QValueAxis;
    // Whole counts: a tick every whole step, with room above the highest point.
    const int passo = std::max(1, (maior + 9) / 10);
    eixoY->setLabelFormat(QStringLiteral("%.0f"));
    eixoY->setTickType(QValueAxis::TicksDynamic);
    eixoY->setTickAnchor(0);
    eixoY->setTickInterval(passo);
    // Ends the axis on the first whole step above the highest point. For maior = 23 the step is
    // (23 + 9) / 10 = 3 and the range ends at (7 + 1) * 3 = 24.
    eixoY->setRange(0, (maior / passo + 1) * passo);
    grafico.addAxis(eixoX, Qt::AlignBottom);
    grafico.addAxis(eixoY, Qt::AlignLeft);
    // Series and axes must both belong to the chart before they are attached; sharing the axes
    // puts each marker on the line.
    for (QXYSeries* s : std::initializer_list<QXYSeries*>{linha, pontos}) {
        s->attachAxis(eixoX);
        s->attachAxis(eixoY);
    }
    grafico.legend()->setVisible(false);
    grafico.setBackgroundRoundness(0);
}

TFGra_Atendimento::TFGra_Atendimento(const QList<sales::semanas::Hora>& horas, const report::DadosEmpresa& empresa,
                                     const QDate& inicio, const QDate& fim)
{
    title = QStringLiteral("Atendimento");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&m_vazio);
    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, inicio, fim);
    auto grafico = std::make_unique<report::ChartItem>();
    grafico->rect = QRectF(0, 2, contentWidth(), 150);
    // The list is captured by copy, since the function can run after the constructor's reference
    // has gone.
    grafico->fill = [horas](QChart& g) { Preencher(g, horas); };
    summary().add(std::move(grafico));
    summary().height = 155;
}
