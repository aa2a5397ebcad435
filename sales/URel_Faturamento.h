#pragma once
// "Faturamento": the totals of a revenue closing and its lists by payment
// method, seller, abbreviation (with its total) and client.
#include "platform/report/Report.h"
#include "platform/report/DataSource.h"
#include "sales/FechamentoFaturamento.h"

class TFRel_Faturamento : public report::Report {
public:
    TFRel_Faturamento(const sales::ResultadoFaturamento& r, const report::DadosEmpresa& empresa,
                      const QString& textoDescontos, const QString& textoRecebimento);

private:
    report::MemoryDataSource m_linhas{{QStringLiteral("Lista"), QStringLiteral("Codigo"), QStringLiteral("Descricao"),
                                       QStringLiteral("Valor")}};
};
