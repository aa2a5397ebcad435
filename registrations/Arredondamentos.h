#pragma once
// How each price formula of the registrations rounds its result, named
// once. Where a rule says nothing of halves, the convention holds: the
// nearest value at the places kept, a half to the even neighbour. Where the
// price is what the database's ROUND made of it, a half goes away from zero,
// as ROUND does on every back-end. "Printed" values are rounded as the mask
// that prints them rounds (halves to even).
#include "platform/base/Currency.h"

namespace registrations::arredondamento {

// Ideal price: cost + cost × margin ÷ 100, or with profile 76 cost ÷ (1 −
// apportioned % − margin %): cents.
inline constexpr Arredondamento PrecoIdeal = AoPar(2);
// A price table's price, the list price + its percentage: cents.
inline constexpr Arredondamento PrecoDaTabela = AoPar(2);
// "Alterar preço em percentual": each price grows by round(price × p ÷
// 100, 2), the database's ROUND.
inline constexpr Arredondamento AumentoDePreco = ComoRoundDoBanco(2);
// "Alterar custo em percentual": Custo + Custo × p ÷ 100, not rounded by
// the rule; the new cost keeps an amount's four places.
inline constexpr Arredondamento CustoComPercentual = AoPar(4);
// "Alterar preço em valor": the value typed, to an amount's four places.
inline constexpr Arredondamento ValorSomado = AoPar(4);
// Foreign-currency price × exchange rate: cents, a half cent to the even
// cent.
inline constexpr Arredondamento PrecoMoedaEstrangeira = AoPar(2);
// The group price update: ROUND(Custo + Custo × p ÷ 100, 2) by the database.
inline constexpr Arredondamento PrecoDoGrupo = ComoRoundDoBanco(2);
// The price lists' unit price (list price ÷ volumes): printed.
inline constexpr Arredondamento UnitarioImpresso = Impresso(2);

}
