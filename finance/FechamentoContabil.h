#pragma once
// The accounting closing: the firm's simple balance at the closing date and
// at the previous one (open receivables, cash and banks, internal current
// accounts, stock at cost, open payables) and the period's sales, purchases
// and expenses that should explain the change between them.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <optional>

namespace finance::fechamento {

// Each sum is empty (none) when no row counts; it then counts as 0.
struct Somas {
    std::optional<Currency> car, carAnterior, caixa, caixaAnterior, cc, ccAnterior, estoque, estoqueAnterior,
        cap, capAnterior, baixasCar, baixasCap, despesas, vendas, compras;
};

struct Resultado {
    Somas somas;
    Currency balanco, balancoAnterior, lucro, total, conciliacao;
    Currency resultado() const;   // Despesas + Lucro
};

// `anterior` is the previous closing date (A), `balanco` the closing date
// (D). Throws db::Error.
Resultado Calcular(db::Database& banco, const QDate& anterior, const QDate& balanco);

// The derived amounts from the sums (sales already rounded to cents).
void Derivar(Resultado& r);

}
