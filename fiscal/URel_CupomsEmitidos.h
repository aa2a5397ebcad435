#pragma once
// "Cupoms emitidos": the counter-sale lines of the fiscal books in a period,
// one line per sale, per product of each sale, or per product over the
// period.
#include "fiscal/RelatoriosFiscais.h"

namespace fiscal::cupons {

// Per sale: Cliente, Data, Documento, Historico, Chave1, Fatura.
core::ComandoSQL SQLPorCliente(db::Backend b, const QDate& inicio, const QDate& fim);
report::MemoryDataSource LerPorCliente(db::Database& banco, const QDate& inicio, const QDate& fim);
// Per product of each sale and ICMS rate: Data, Documento, ICMS, Produto,
// Descricao, TotalDasVendas, TotalVenda, TotalCadastro; by date and document.
core::ComandoSQL SQLAnalitico(db::Backend b, const QDate& inicio, const QDate& fim);
report::MemoryDataSource LerAnalitico(db::Database& banco, const QDate& inicio, const QDate& fim);
// Per product over the billed sales: CF, Produto, Descricao,
// TotalDasVendas, TotalVenda, TotalCusto, Descontos; by quantity, largest
// first.
core::ComandoSQL SQLSintetico(db::Backend b, const QDate& inicio, const QDate& fim);
report::MemoryDataSource LerSintetico(db::Database& banco, const QDate& inicio, const QDate& fim);

// Profit over cost in percent; 0 when there is no cost.
double Margem(Currency venda, Currency custo);

}

// "Faturamento resumido - PDV": one line per sale.
class TFRel_CupomEmitidosCliente : public report::Report {
public:
    TFRel_CupomEmitidosCliente(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                               const QDate& inicio, const QDate& fim);
};

// "Fiscal - cupons emitidos": the products of each sale.
class TFRel_CupomEmitidos : public report::Report {
public:
    TFRel_CupomEmitidos(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa, const QDate& inicio,
                        const QDate& fim);
};

// "Cupons emitidos - produto (sintético)": the products of the period with
// cost, price, profit and margin.
class TFRel_CuponsEmitidosProdutoSintetico : public report::Report {
public:
    TFRel_CuponsEmitidosProdutoSintetico(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                                         const QDate& inicio, const QDate& fim);
};
