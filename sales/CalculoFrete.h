#pragma once
#include <functional>
// The freight of a document: a weight subtotal and fixed components, plus an
// ad valorem percentage of the carried goods' value, with the ICMS and the
// INSS computed from the total. Pure functions of the document's values, so
// the window's calculated fields, the posting and the tests share them.
#include "platform/base/Currency.h"

#include <QString>

namespace db { class Dataset; }

namespace sales {

// What the calculation reads: the document's fields and its stock row's.
struct EntradaFrete {
    bool porPeso = false;        // `Vendas.UF` = "T" ("F. Peso" checked)
    Currency fretePeso;          // `FretePeso`: subtotal stored at the last posting
    Currency freteValor;         // `FreteValor`
    Currency cCadastro;          // stock row's "F. Valor" amount
    Currency secCat, despacho, pedagio, ademe, awb, outros;
    double adValorem = 0;        // percent of `ValorNF`
    Currency valorNF;
    double icms = 0;             // rate in percent
    bool inss = false;           // `INSS` = "Sim"
};

struct ResultadoFrete {
    Currency totalFrete;         // the freight sum S (`TotalFrete`)
    Currency adValoremValor;     // `AdValoremValor`
    Currency base;               // "Total frete" (`Base`)
    Currency icmsValor;          // "Valor ICMS"
    Currency inssValor;          // 3.3 % of `Base`, to the cent; 0 unless asked
};

// "F. SubTotal" of the stock row, stored into `FretePeso` at posting (what
// the reports and the manifest read as the document's freight): weight ×
// value per weight unit when the freight is by weight, else the "F. Valor"
// amount `cCadastro`.
Currency FretePesoCalculado(bool porPeso, double semana, Currency pCadastro, Currency cCadastro);

// The document's calculated values. Profile 427 (air cargo) sums the
// stored `FreteValor` and the ad valorem figure as an amount instead of the
// stock row's "F. Valor" and `Ademe`.
ResultadoFrete CalcularFrete(const EntradaFrete& e);

// The amount of the total label "Total da fatura": `Base`, and in profile
// 244 `Base` + `ICMSubstValor`.
Currency ValorTotalFatura(const ResultadoFrete& r, Currency icmSubstValor);
// Its text in the currency format ("R$ 530,00"): empty unless "F. Valor" or
// "F. Peso" is checked, except where the label is shown whatever the boxes
// (`sempre`: opening the window, keys typed in the header).
QString TextoTotalFatura(const ResultadoFrete& r, Currency icmSubstValor, bool fValor, bool fPeso,
                         bool sempre = false);

// Reading the window's datasets: the document's current row (`TVendas`) and
// its stock row (`TEstoque`; null or empty when the document has none). The
// stock row counts only while it is that document's (a detail follows its
// master after the master has moved, and rows are calculated as they are
// read); otherwise `fValorGravado` gives the document's stored "F. Valor"
// amount by its key (none: 0).
using FValorGravado = std::function<Currency(const QString& chave)>;
EntradaFrete EntradaDe(db::Dataset& vendas, db::Dataset* estoque, const FValorGravado& fValorGravado = {});
// Fills the calculated fields `TotalFrete`, `AdValoremValor`, `Base`,
// `ICMSValor` and `INSSValor` that `vendas` declares (for OnCalcFields), and
// returns the values.
ResultadoFrete PreencherCalculados(db::Dataset& vendas, db::Dataset* estoque, const FValorGravado& fValorGravado = {});
// For the stock row's OnCalcFields: `FretePesoCalculado` from its `Semana`
// and `PCadastro` and the document's `UF`.
void PreencherSubtotal(db::Dataset& estoque, bool porPeso);

// The money of a field, whatever its stored type (some amounts are floats).
Currency Moeda(db::Dataset& ds, const QString& campo);
// Writes an amount into a money or float field.
void DefinirMoeda(db::Dataset& ds, const QString& campo, Currency valor);

}
