#pragma once
// How the shared routines round the amounts they write, named once: amounts
// in cents are the amount × 100 rounded to the nearest whole number, a half
// to the even neighbour (10,005 and 0,125 give 1000 and 12 cents).
#include "platform/base/Currency.h"

namespace core::arredondamento {

// `ValorCentavos` and `NumeroInteiro`: cents; `NumeroInteiro2`: the amount
// itself to a whole number.
inline constexpr Arredondamento Centavos = AoPar(2);
inline constexpr Arredondamento Inteiro = AoPar(0);

}
