#pragma once
// How each money formula of stock, the warehouse and production rounds its
// result, named once. Where a rule says nothing of halves, the convention
// holds: the nearest value at the places kept, a half to the even
// neighbour. Where a figure is what the database's ROUND made of it, a half
// goes away from zero, as ROUND does on every back-end. "Printed" values
// are rounded as the mask that prints them rounds (halves to even).
#include "platform/base/Currency.h"

namespace stock::arredondamento {

// ---- stock consultation and fiscal stock
// A product's price with the card surcharge (× 1,08), with a margin over
// cost, or from a price table: cents.
inline constexpr Arredondamento PrecoConsultado = AoPar(2);
// Stock at a date: CustoTotal, the quantity × cost the query rounds with
// the database's ROUND to two places.
inline constexpr Arredondamento CustoTotalDoEstoque = ComoRoundDoBanco(2);
// Its ICMS amount, stock × cost × ICMS ÷ 100: printed.
inline constexpr Arredondamento ICMSDoEstoque = Impresso(2);
// Totals of entries (invoice, base, ICMS) and the loan and transfer
// receipts' line totals and sums: printed.
inline constexpr Arredondamento ValorImpresso = Impresso(2);

// ---- warehouse
// Instalments of an entry or an order: Round(T ÷ n × 100) cents, halves to
// the even neighbour (the last takes what is left); the freight forecast
// and a total worth writing, to the cent.
inline constexpr Arredondamento ParcelaDoAlmoxarifado = AoPar(2);
// An entry line's new cost: the currency's four places.
inline constexpr Arredondamento CustoDaEntrada = AoPar(4);

// ---- production
// Labour (Salario × Minutos ÷ 11400) and machine (value per hour × time ×
// 24) lines, the order's total and unit cost: the currency's four places.
inline constexpr Arredondamento CustoDeProducao = AoPar(4);
// The formula's percentages, × 10000 rounded to a whole number at each
// addition.
inline constexpr Arredondamento PercentualDaFormula = AoPar(0);
// Printouts of production: rounded to the places each mask prints.
constexpr Arredondamento ImpressoProducao(int casas) { return Impresso(casas); }

}
