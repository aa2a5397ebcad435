#pragma once
// "Faturamento mensal": landscape table of a year's sales per product and
// month, by group, with averages, totals and shares.
#include "core/RelatorioParametros.h"
#include "platform/report/Report.h"
#include "sales/FaturamentoMensal.h"

class TFRel_FaturamentoMensal : public report::Report {
public:
    TFRel_FaturamentoMensal(const sales::faturamentomensal::Resultado& dados, int ano,
                            const report::DadosEmpresa& empresa, const QList<core::Restricao>& restricoes = {});

private:
    sales::faturamentomensal::Resultado m_dados;
    report::MemoryDataSource m_fonte;
};
