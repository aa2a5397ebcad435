#pragma once
// "Faturamento discriminado por UF": the billed documents and counter-sale
// takings of a period, a band per state with its total, and the grand total.
#include "core/RelatorioParametros.h"
#include "platform/report/Report.h"

class TFRel_FaturamentoResumidoUF : public report::Report {
public:
    TFRel_FaturamentoResumidoUF(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                                const QDate& inicio, const QDate& fim, const QList<core::Restricao>& restricoes = {});
};
