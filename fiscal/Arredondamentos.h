#pragma once
// How each money formula of the fiscal documents and books rounds its
// result, named once. Where a rule says nothing of halves, the subsystem's
// convention holds: amounts to the cent by × 100, the nearest whole number
// (a half to the even number) and ÷ 100; the same at other places. "Printed"
// values are rounded as the mask that prints them rounds (halves to even),
// to its places.
#include "platform/base/Currency.h"

namespace fiscal::arredondamento {

// ---- NFS-e
// ISS = Valor × the service's ISS ÷ 100: cents (2,05 at 10 % is 0,20).
inline constexpr Arredondamento ISSDoServico = AoPar(2);
// The rate declared, the registered ISS ÷ 100, to the four places the
// layouts carry (2,5 % is 0.025).
inline constexpr Arredondamento AliquotaNFSe = AoPar(4);
// The rate on the contract's printout ("#,##0.####"): printed.
inline constexpr Arredondamento AliquotaImpressaNFSe = Impresso(4);

// ---- CT-e
// A rate written with two places (pICMS); the 17 % shares of the
// destination state (vFCPUFFim, vICMSUFFim): cents.
inline constexpr Arredondamento AliquotaCTe = AoPar(2);
inline constexpr Arredondamento PartilhaICMS = AoPar(2);

// ---- paper forms and printed documents
// The paper conhecimento's tariff, Base × 100 ÷ (100 − ICMS): printed.
inline constexpr Arredondamento TarifaImpressa = Impresso(2);
// Invoice NF14P: each line's value and the base and ICMS totals: printed.
inline constexpr Arredondamento ValorImpressoNF = Impresso(2);

// ---- registers, the SEF file and the fiscal reports
// The base of an entry's IPI rate: the stored amounts' four places; the
// rate itself, IPI × 100 ÷ base: printed with two places.
inline constexpr Arredondamento BaseIPIEntrada = AoPar(4);
inline constexpr Arredondamento AliquotaIPIImpressa = Impresso(2);
// The commission on a document's total in the register of exits: cents.
inline constexpr Arredondamento ComissaoDoDocumento = AoPar(2);
// Amounts of the SEF file: whole cents.
inline constexpr Arredondamento ValorSEF = AoPar(2);
// A tax share of a report row (amount × rate ÷ 100) and a unit price
// (total ÷ quantity): cents.
inline constexpr Arredondamento PercentualDoRelatorio = AoPar(2);
inline constexpr Arredondamento PrecoUnitarioRelatorio = AoPar(2);
// The margin over cost of the coupons report, in percent: printed.
inline constexpr Arredondamento MargemImpressa = Impresso(2);

}
