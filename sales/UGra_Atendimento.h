#pragma once
// "Atendimento": one line of the stock rows per hour of the day.
#include "core/RelatorioParametros.h"
#include "platform/report/Report.h"
#include "sales/EspelhoSemana.h"

class QChart;

class TFGra_Atendimento : public report::Report {
public:
    TFGra_Atendimento(const QList<sales::semanas::Hora>& horas, const report::DadosEmpresa& empresa,
                      const QDate& inicio, const QDate& fim);
    static void Preencher(QChart& grafico, const QList<sales::semanas::Hora>& horas);
    // The label of an hour on the axis ("Sem hora" for rows without one).
    static QString Rotulo(const sales::semanas::Hora& h);

private:
    report::MemoryDataSource m_vazio;
};
