#pragma once
// "Vendas por classificação fiscal": the exits of the fiscal books summed by
// the products' fiscal classification (one line per classification, or the
// documents of each classification); "Vendas por cliente" and "Títulos
// recebidos por cliente": the receivable titles flagged `PP` of freight
// documents, issued or received in a period, per client.
//
// Each report is one grouped statement with the period bound: the bands
// come out in the order of their key and a key without rows in the period
// has no band at all.
#include "fiscal/RelatoriosFiscais.h"

namespace fiscal::classificacao {

// The NCM number printed beside the classification codes "A" to "E"; empty
// for any other code.
QString NCM(const QString& cf);

// Synthetic: CF, TotalVenda; one row per classification with exits in the
// period, in the order of the code.
core::ComandoSQL SQLSintetico(db::Backend b, const QDate& inicio, const QDate& fim);
report::MemoryDataSource LerSintetico(db::Database& banco, const QDate& inicio, const QDate& fim);
// Analytic: CF, Data, Documento, Produto, Descricao, TotalVenda; by
// classification, date and document.
core::ComandoSQL SQLAnalitico(db::Backend b, const QDate& inicio, const QDate& fim);
report::MemoryDataSource LerAnalitico(db::Database& banco, const QDate& inicio, const QDate& fim);

}

namespace fiscal::clientes {

// Titles of the period per client: Cliente, Nome, Documento, Emissao, Valor
// (the titles of one document and issue date summed), by client code and
// issue.
core::ComandoSQL SQLVendasCliente(db::Backend b, const QDate& inicio, const QDate& fim);
report::MemoryDataSource LerVendasCliente(db::Database& banco, const QDate& inicio, const QDate& fim);
// Titles received in the period: Cliente, Nome, Recebimento, Vencimento,
// Valor, Documento, Emissao; by name and receipt.
core::ComandoSQL SQLTitulosRecebidos(db::Backend b, const QDate& inicio, const QDate& fim);
report::MemoryDataSource LerTitulosRecebidos(db::Database& banco, const QDate& inicio, const QDate& fim);

}

// "Vendas por Classificação fiscal - sintético".
class TFRel_VendaClassificacaSintetico : public report::Report {
public:
    TFRel_VendaClassificacaSintetico(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                                     const QDate& inicio, const QDate& fim);
};

// "Fiscal - vendas por Classificação fiscal": a band per classification.
class TFRel_VendaClassificacao : public report::Report {
public:
    TFRel_VendaClassificacao(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                             const QDate& inicio, const QDate& fim);
};

// "Fiscal - Vendas por cliente".
class TFRel_FiscalVendaCliente : public report::Report {
public:
    TFRel_FiscalVendaCliente(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                             const QDate& inicio, const QDate& fim);
};

// "Títulos recebidos por cliente".
class TFRel_FiscalTitRecCliente : public report::Report {
public:
    TFRel_FiscalTitRecCliente(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                              const QDate& inicio, const QDate& fim);
};
