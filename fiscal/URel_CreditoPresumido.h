#pragma once
// "Crédito presumido": the credit on entries by pair of rates and the credit
// on exits by percentage, both parts printed with their headers and footers
// also when empty, and the summary of the two.
#include "fiscal/CreditoPresumido.h"

class TFRel_CreditoPresumido : public report::Report {
public:
    TFRel_CreditoPresumido(fiscal::credito::Resultado dados, const report::DadosEmpresa& empresa,
                           const QDate& inicio, const QDate& fim);
    // The summary's totals.
    Currency TotalCreditoEntrada, TotalCreditoSaida;

private:
    fiscal::credito::Resultado m_dados;
    report::MemoryDataSource m_empresa;
};
