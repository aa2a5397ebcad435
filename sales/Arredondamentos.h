#pragma once
// How each money formula of sales and freight documents rounds its result,
// named once. Where a rule says nothing of halves, the subsystem's
// convention holds: the nearest value at the places kept, a half to the even
// neighbour. "Printed" values are rounded as the mask that prints them
// rounds (halves to even), to its places.
#include "platform/base/Currency.h"

namespace sales::arredondamento {

// ---- freight document
// Ad valorem share of the goods: a figure kept unrounded, to the
// ten-thousandth an amount holds.
inline constexpr Arredondamento PercentualDoFrete = AoPar(4);
// ICMS of the freight, the rate on the base: an amount of tax, to the cent,
// as the document's "Valor ICMS" keeps it and the CT-e declares it.
inline constexpr Arredondamento ICMSDoFrete = AoPar(2);
// Weight × value per weight unit.
inline constexpr Arredondamento FretePorPeso = AoPar(4);
// INSS: 3,3 % of the base, to the cent.
inline constexpr Arredondamento INSS = AoPar(2);
// Freight grossed up by the ICMS rate (the last instalment of profile 385).
inline constexpr Arredondamento BaseBrutaICMS = AoPar(4);

// ---- counter sale
// Quantity × unit price of a line: cents.
inline constexpr Arredondamento ValorDaLinha = AoPar(2);
// A price plus the client's class percentage: the price's four places.
inline constexpr Arredondamento PrecoComPercentual = AoPar(4);
// Fee of a receipt type (Taxa01 % of its value): cents.
inline constexpr Arredondamento TaxaDoRecebimento = AoPar(2);
// Net value of an instalment or of a receipt, (100 − fee) % of it: cents.
inline constexpr Arredondamento LiquidoDoRecebimento = AoPar(2);
// The typed percentage and money discount, × 100 rounded (hundredths).
inline constexpr Arredondamento DescontoDigitado = AoPar(2);
// The lines' total less a percentage, promotion groups at full price: cents.
inline constexpr Arredondamento TotalComPercentual = AoPar(2);
// The money value of the percentage in force (on entering the field).
inline constexpr Arredondamento ValorAnterior = AoPar(4);
// A percentage off the total (type 7): the total's four places.
inline constexpr Arredondamento TotalMenosPercentual = AoPar(4);
// The panel window keeps its total in whole cents: each step to the cent.
inline constexpr Arredondamento TotalEmCentavos = AoPar(2);
// The money discount's limit, DescontoMaximo % of the total: cents.
inline constexpr Arredondamento LimiteDoDesconto = AoPar(2);
// Closing: what was charged, shared over the lines, and each line's new
// price, the fraction at the price's four places (what the rounding leaves
// goes by largest remainder, so the lines add up to what was charged).
inline constexpr Arredondamento Cobrado = AoPar(4);
inline constexpr Arredondamento PrecoDoEncerramento = AoPar(4);
// A seller's commission halved or doubled by "DC": hundredths.
inline constexpr Arredondamento ComissaoDC = AoPar(2);

// ---- pending orders and the change of a closed sale
// The pending order's total, Σ −(quantity × price): cents.
inline constexpr Arredondamento TotalPendencia = AoPar(2);
// The lines' value of a closed sale: four places; compared in cents.
inline constexpr Arredondamento ValorDaVenda = AoPar(4);
inline constexpr Arredondamento ConferenciaDoRecebido = AoPar(2);

// ---- printed
// Receipt totals ("%m") and the pending-order invoice ("%m", "%10.3m").
inline constexpr Arredondamento TotalDoCupom = Impresso(2);
inline constexpr Arredondamento PercentualDoCupom = AoPar(2);   // the percentage in hundredths
inline constexpr Arredondamento ValorDaNota = Impresso(2);
inline constexpr Arredondamento ValorDaNotaTresCasas = Impresso(3);

}
