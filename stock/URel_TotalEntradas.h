#pragma once
// Layouts of "Total de entradas": per product and document (analytic) or
// per product (synthetic), the quantity, invoice value, ICMS base and ICMS
// of the purchase entries of the period, with their sums in the summary.
#include "platform/base/Exact.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QDate>
#include <optional>

class TFRel_TotalEntradas : public report::Report {
public:
    // `linhas`: estoquefiscal::LerTotalEntradas; `analitico` adds "Doc.".
    TFRel_TotalEntradas(report::MemoryDataSource linhas, const report::DadosEmpresa& empresa, const QDate& inicio,
                        const QDate& fim, std::optional<int> aliquotaIS, bool analitico = true);
    // The summary's totals of the printed rows: their exact sums, each
    // rounded once to cents.
    Currency TotalICMS, TotalFatura, TotalBC;
    double TotalQtd = 0;

private:
    report::MemoryDataSource m_linhas;
    Exact m_icms, m_fatura, m_bc;
};

class TFRel_TotalEntradasSintetico : public TFRel_TotalEntradas {
public:
    TFRel_TotalEntradasSintetico(report::MemoryDataSource linhas, const report::DadosEmpresa& empresa,
                                 const QDate& inicio, const QDate& fim, std::optional<int> aliquotaIS)
        : TFRel_TotalEntradas(std::move(linhas), empresa, inicio, fim, aliquotaIS, false)
    {
    }
};
