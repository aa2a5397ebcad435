#pragma once
// The fiscal stock reports of "Relatórios > Fiscais": the stock for the
// fiscal books at a date ("Estoque por período", valued at cost, with the
// ICMS rate and the substitution margin of each product's latest entry, or
// compared with the whole stock) and the purchase entries of a period
// ("Total de entradas"). One bound statement each; the rows come back as
// the memory sources the layouts print.
#include "core/ComandoSQL.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QString>
#include <optional>

namespace estoquefiscal {

// The stock at cost of a product, Estoque × Custo, and the ICMS of its
// entry rate, Estoque × Custo × ICMSEntrada / 100: exactly, rounded once to
// cents; the stock at cost as the query's ROUND does it (a half away from
// zero), the ICMS as its mask prints it.
Currency CustoTotal(Currency custo, double estoque);
Currency ValorICMSEntrada(Currency custo, double estoque, double icms);

// "Tipo de relatório" of "Estoque por período", in the list's order.
enum class TipoEstoque { Comparativo, AcimaDeZero, PorGrupo, PorSupergrupo, Total };
const QStringList& TiposEstoque();

// The fiscal stock at `data` (rows up to the end of that day): per product
// not a service, over its rows with `ER` "T" and not cancelled: Produto,
// Descricao, Unidade, Custo (the product's), Grupo, GrupoDescricao (empty
// without a group), Estoque (the sum), CustoTotal (Σ quantity × cost, to
// cents), ICMSEntrada and Agregacao (of the latest entry up to the date with
// an ICMS rate; 0 without one). Products whose stock is zero are left out;
// with `AcimaDeZero` also the negative ones. `grupo` / `supergrupo`: only
// that group / supergroup (empty: all). By group description, description.
report::MemoryDataSource LerEstoqueData(db::Database& banco, const QDate& data, TipoEstoque tipo,
                                        const QString& grupo = {}, const QString& supergrupo = {});
// Its statement (without CustoTotal); bound values: the entry type, the end of the day, then the
// group and the supergroup when filtered by them.
QString SqlEstoqueData(db::Backend b, TipoEstoque tipo, bool porGrupo, bool porSupergrupo);

// The comparative form: per active product of an existing group, Produto,
// Descricao, Unidade, Estoque (fiscal rows, as above) and Estoque2 (every
// live row) up to `data`, by description.
report::MemoryDataSource LerComparativo(db::Database& banco, const QDate& data);

// "Total de entradas": the live "Entrada" rows of purchases for the fiscal
// books (`Compras.ER` "T") issued in the period, per product (and per
// document with `analitico`): Produto, Descricao, Documento, CF, Custo (the
// product's), TotalDasVendas, and the exact sums (Exact values) TotalVenda,
// TotalCusto, TotalICMS, ReducaoBaseICMS, ReducaoBase. `aliquotaIS`: only
// products of that substitution rule. Analytic rows by the product's
// `Minimo` descending, synthetic ones by product code descending. The
// statement reads the rows in that order; the sums are made by the program.
core::ComandoSQL SqlTotalEntradas(db::Backend b, const QDate& inicio, const QDate& fim, bool analitico,
                                  std::optional<int> aliquotaIS = std::nullopt);
report::MemoryDataSource LerTotalEntradas(db::Database& banco, const QDate& inicio, const QDate& fim, bool analitico,
                                          std::optional<int> aliquotaIS = std::nullopt);

}
