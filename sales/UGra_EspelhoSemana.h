#pragma once
// "Espelho geral": bars of sales, profit and expenses per week of a period,
// with the legend of the weeks' dates.
#include "core/RelatorioParametros.h"
#include "platform/report/Report.h"
#include "sales/EspelhoSemana.h"

class QChart;

class TFGra_EspelhoSemana : public report::Report {
public:
    TFGra_EspelhoSemana(const QList<sales::semanas::Semana>& semanas, const report::DadosEmpresa& empresa,
                        const QDate& inicio, const QDate& fim);
    // Fills a chart with the bars (the layout's chart item calls it).
    static void Preencher(QChart& grafico, const QList<sales::semanas::Semana>& semanas);

private:
    report::MemoryDataSource m_vazio;
};
