#pragma once
// How each money formula of bank collection rounds its result, named once.
// Where a rule says nothing of halves, the subsystem's convention holds: the
// nearest value at the places kept, a half to the even neighbour. "Printed"
// values are rounded as the currency format that prints them rounds (halves
// to even), to its places.
#include "platform/base/Currency.h"

namespace bankcollection::arredondamento {

// ---- slips
// Slip amount of an overdue title updated to today, Valor + Valor × d ×
// Taxa / 3000 + Valor × PercentualMulta / 100: cents, halves to even (it
// goes into the bar code and the digitable line).
inline constexpr Arredondamento ValorDoBoletoVencido = AoPar(2);
// Instruction lines "Apos o vencimento cobrar ... ao dia" (Valor × Taxa /
// 3000) and the fine (Valor × PercentualMulta / 100): printed.
inline constexpr Arredondamento JurosAoDiaImpresso = Impresso(2);
inline constexpr Arredondamento MultaImpressa = Impresso(2);
// Pre-printed forms: the daily rate Taxa / 30 in hundredths of a percent,
// rounded to a whole number (halves to even); the line R × Valor / 10000,
// printed.
inline constexpr Arredondamento TaxaDiariaCentesimos = AoPar(0);
inline constexpr Arredondamento JurosPreImpresso = Impresso(2);

// ---- remittance files
// Interest per day, Valor × Taxa / 3000, in cents: halves to even; the
// contract copy of one bank drops the fraction of a cent.
inline constexpr Arredondamento JurosDiaRemessa = AoPar(2);
inline constexpr Arredondamento JurosDiaRemessaTruncado = Truncado(2);
// A percentage in hundredths (2,5 -> 250): halves to even, or the fraction
// dropped where the layout says so; a whole percent (2,5 -> 2; 3,5 -> 4).
inline constexpr Arredondamento PercentualCentesimosRemessa = AoPar(2);
inline constexpr Arredondamento PercentualCentesimosTruncado = Truncado(2);
inline constexpr Arredondamento PercentualInteiroRemessa = AoPar(0);
// A fine with a third decimal has no room in Sicredi's field: the
// hundredths are whole or the file is refused.
inline constexpr Arredondamento MultaSicredi = Truncado(0);

}
