#pragma once
// How the exchange files round the amounts they write, named once: to the
// cent, a half to the even neighbour (the EDI invoice's cents and the
// accounting files' integer part, separator and two-digit hundredths).
#include "platform/base/Currency.h"

namespace exchange::arredondamento {

inline constexpr Arredondamento CentavosEdifarma = AoPar(2);
inline constexpr Arredondamento ValorContabil = AoPar(2);

}
