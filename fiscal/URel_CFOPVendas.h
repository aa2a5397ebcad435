#pragma once
// "Vendas por CFOP": the freight documents and sales of a period grouped by
// their CFOP, one line per document (synthetic) or per product line
// (analytic), and "Compras por CFOP": purchases, the freight on them and
// the sales returns of a period by CFOP.
#include "fiscal/RelatoriosFiscais.h"

#include <QHash>
#include <vector>

namespace fiscal::cfop {

// The restrictions of the sales by CFOP: keys of the chosen rows, empty
// when the list stands on "Todos".
struct FiltroVendas {
    QString cfop{};     // CFOP.Chave
    QString cliente{};  // Cad_Clientes.Cliente
    QString status{};   // StatusOS number, as Vendas.StatusOS holds it
    QString grupo{};    // Cad_Grupos.Grupo
    QString vendedor{}; // Cad_Vendedor.Vendedor (analytic only)
};

// The statements of the reports (the benchmarks run them plain).
core::ComandoSQL SQLVendasAnalitico(db::Backend b, const QDate& inicio, const QDate& fim, const FiltroVendas& f);
core::ComandoSQL SQLCFOPsDoPeriodo(db::Backend b, const QDate& inicio, const QDate& fim, const FiltroVendas& f);
core::ComandoSQL SQLVendasPorCFOP(db::Backend b, const QDate& inicio, const QDate& fim, const FiltroVendas& f);

// Analytic rows, one per product line: Chave, Produto, Descricao, Qtd, CFOP,
// Natureza, Emissao, Documento, Nome, TotalVenda; in the order of CFOP,
// issue and document.
report::MemoryDataSource LerVendasAnalitico(db::Database& banco, const QDate& inicio, const QDate& fim,
                                            const FiltroVendas& f);
// The synthetic master: the CFOPs that occur in the period (Chave, CFOP,
// Natureza), in the order of their code.
report::MemoryDataSource LerCFOPsDoPeriodo(db::Database& banco, const QDate& inicio, const QDate& fim,
                                           const FiltroVendas& f);
// The synthetic detail: per CFOP key, per document Chave, Emissao,
// Documento, Nome, TotalVenda, TotalVendaSIPI, TotalICMS and the printed
// Fatura, FaturaSIPI, FaturaICMS (signs reversed when the total is
// negative), FaturaIPI, in the order of issue. Every CFOP is read in one
// statement: one pass over the period's lines, not one per CFOP. The period
// is a bound condition on every back-end.
using VendasPorCFOP = QHash<QString, std::vector<QVariantList>>;
VendasPorCFOP LerVendasPorCFOP(db::Database& banco, const QDate& inicio, const QDate& fim, const FiltroVendas& f);
// The rows of one CFOP into `destino` (emptied first).
void VendasDoCFOP(const VendasPorCFOP& vendas, const QString& chaveCFOP, report::MemoryDataSource& destino);
report::MemoryDataSource FonteVendasDoCFOP();

// Purchases, freight on purchases and sales returns: Chave, Emissao,
// Documento, RazaoSocial, CFOP, Natureza, CustoTotal, Fatura, ordered by
// CFOP and issue. `cfop`: the chosen CFOP's code (empty: all).
report::MemoryDataSource LerCompras(db::Database& banco, const QDate& inicio, const QDate& fim,
                                    const QString& cfop = {});

}

// "Vendas por CFOP (agrupado)": a block per CFOP with its documents.
class TFRel_CFOPVendas : public report::Report {
public:
    TFRel_CFOPVendas(db::Database& banco, const report::DadosEmpresa& empresa, const QDate& inicio,
                     const QDate& fim, const fiscal::cfop::FiltroVendas& filtro,
                     const QList<core::Restricao>& restricoes = {});
    Currency TotalFatura, TotalSIPI, TotalICMS, TotalIPI;

private:
    report::MemoryDataSource m_cfops, m_vendas;
    fiscal::cfop::VendasPorCFOP m_porCFOP;
};

// "Vendas por CFOP (Analítico)": the product lines by CFOP and document.
class TFRel_CFOPVendasAnalitico : public report::Report {
public:
    TFRel_CFOPVendasAnalitico(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                              const QDate& inicio, const QDate& fim, const QList<core::Restricao>& restricoes = {},
                              const QList<core::Restricao>& terceiraLinha = {});
};

// "Compras por CFOP".
class TFRel_CFOPCompras : public report::Report {
public:
    TFRel_CFOPCompras(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa, const QDate& inicio,
                      const QDate& fim, const QList<core::Restricao>& restricoes = {});
};
