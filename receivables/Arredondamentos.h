#pragma once
// How each money formula of the receivables and contracts rounds its
// result, named once. Where a rule says nothing of halves, the subsystem's
// convention holds: amounts to the cent by × 100, the nearest whole number
// (a half to the even number) and ÷ 100; the same at other places. "Printed"
// values are rounded as the mask that prints them rounds (halves to even).
// Splits of a total into shares go by largest remainder (splitByWeights).
#include "platform/base/Currency.h"

namespace receivables::arredondamento {

// The interest title: fine % × the title's Valor ÷ 100 + interest: cents.
inline constexpr Arredondamento TituloDeJuros = AoPar(2);
// The interest dialog: the daily interest and the period's, four places.
inline constexpr Arredondamento JurosDoDialogo = AoPar(4);
// The discount a receipt type with a negative fee proposes: cents.
inline constexpr Arredondamento DescontoProposto = AoPar(2);
// Gross values (Valor2) of a partial settlement and of instalments, the
// title's share of the selection's: cents, shared by largest remainder.
inline constexpr Arredondamento Valor2DaParte = AoPar(2);
// The collection letter's fine and interest of the days late: printed.
inline constexpr Arredondamento MultaDaCarta = Impresso(2);
inline constexpr Arredondamento JurosDaCarta = Impresso(2);

}
