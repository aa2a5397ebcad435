#pragma once
// How each money formula of payables, cash and the financial reports rounds
// its result, named once. Where a rule says nothing of halves, the
// subsystem's convention holds: the nearest value at the places kept, a
// half to the even neighbour. "Printed" values are rounded as the mask that
// prints them rounds (halves to even), to its places.
#include "platform/base/Currency.h"

namespace finance::arredondamento {

// Interest of a late title, Atraso × Taxa ÷ 3000 × Valor: printed per title
// where a list shows value plus interest, else kept to the four places the
// lists' sums keep.
inline constexpr Arredondamento JurosImpresso = Impresso(2);
inline constexpr Arredondamento JurosSomado = AoPar(4);
// A row's share of its group's total, in percent, and the group's sum of
// shares: printed.
inline constexpr Arredondamento ParticipacaoImpressa = Impresso(2);
// The monthly average of an expense (the year's sum ÷ 12): printed.
inline constexpr Arredondamento MediaMensal = Impresso(2);
// Stock at cost under an account of the chart of accounts: printed.
inline constexpr Arredondamento EstoqueDaConta = Impresso(2);
// Stock at cost of the accounting closing: the currency's four places.
inline constexpr Arredondamento EstoqueAoCusto = AoPar(4);
// A forecast's value after an addition or a discount: cents.
inline constexpr Arredondamento PrevisaoAjustada = AoPar(2);
// The amount a cheque carries: cents.
inline constexpr Arredondamento ValorDoCheque = AoPar(2);

}
