#pragma once
// "Total de saídas": per product, the exits of the period for the fiscal
// books with their sale value and taxes, billed ("Faturamento:") and not
// billed ("Diverso:"); and "Total de saídas analítico": per client, the
// product lines of the period with IPI and ICMS.
#include "fiscal/RelatoriosFiscais.h"

#include <optional>

namespace fiscal::saidas {

// One block of the total: CF, ICMS, Produto, Descricao, TotalDasVendas,
// TotalVenda, TotalCusto, TotalPIS, TotalCofins, one row per product (and
// rate of the stock row in the billed block, of the product in the other),
// products from Z to A. `aliquotaIS`: only products of that substitution rule.
core::ComandoSQL SQLBloco(db::Backend b, const QDate& inicio, const QDate& fim, bool faturado,
                          std::optional<int> aliquotaIS = std::nullopt);
report::MemoryDataSource LerBloco(db::Database& banco, const QDate& inicio, const QDate& fim, bool faturado,
                                  std::optional<int> aliquotaIS = std::nullopt);
// The distinct substitution rules (`Cad_IcmsSubst.Chave`), in order.
QStringList AliquotasIS(db::Database& banco);
// The CSLL percentage of the company.
double CSLLEmpresa(db::Database& banco);

// The clients with documents of the period for the fiscal books: Cliente,
// Nome (the name of that client), by name.
report::MemoryDataSource LerClientes(db::Database& banco, const QDate& inicio, const QDate& fim);
// A client's product lines of the period: Produto, Referencia, Data,
// Documento, Descricao, TotaldasVendas, TotalVenda, TotalCusto, IPI, ICMS.
void LerLinhasCliente(db::Database& banco, const QDate& inicio, const QDate& fim, const QString& cliente,
                      report::MemoryDataSource& destino);
report::MemoryDataSource FonteLinhasCliente();

}

class TFRel_TotalSaidas : public report::Report {
public:
    // `aliquotaIS`: the chosen rule's number as the title shows it (empty: all).
    TFRel_TotalSaidas(db::Database& banco, const report::DadosEmpresa& empresa, const QDate& inicio,
                      const QDate& fim, std::optional<int> aliquotaIS = std::nullopt);
    // The summary's totals, kept by the layout from the printed rows.
    Currency TotalGeral, TotalICMS, TotalPIS, TotalCofins, TotalCSLL;

private:
    report::MemoryDataSource m_empresa, m_faturamento, m_diverso;
    double m_csll = 0;
};

class TFRel_SaidasAnalitico : public report::Report {
public:
    TFRel_SaidasAnalitico(db::Database& banco, const report::DadosEmpresa& empresa, const QDate& inicio,
                          const QDate& fim);
    Currency TotalQtd, TotalVenda, TotalIPI, TotalICMS;

private:
    report::MemoryDataSource m_clientes, m_linhas;
};
