#pragma once
// Layouts of "Estoque por período": the fiscal stock at a date valued at
// cost, by group (TFEstoqueReservado), and the fiscal stock beside the whole
// stock (TFEstoqueComparativo).
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QDate>

class TFEstoqueReservado : public report::Report {
public:
    // `linhas`: the rows of estoquefiscal::LerEstoqueData; `filtro`: the
    // title's filter line ("Grupo:" or "SuperGrupo:" and the description;
    // empty legend: none).
    TFEstoqueReservado(report::MemoryDataSource linhas, const report::DadosEmpresa& empresa, const QDate& data,
                       const QString& filtroLegenda = {}, const QString& filtroValor = {});
    // The ICMS amount of the current row: stock × cost × ICMS rate / 100.
    Currency ValorICMS() const;

private:
    report::MemoryDataSource m_linhas;
};

class TFEstoqueComparativo : public report::Report {
public:
    TFEstoqueComparativo(report::MemoryDataSource linhas, const report::DadosEmpresa& empresa, const QDate& data);

private:
    report::MemoryDataSource m_linhas;
};
