#pragma once
// "Curva ABC de produtos" (main menu "Rotinas"): every sold product gets the
// letter of its share of all sales in `Cad_Produtos.Curva`. Sales are the
// stock rows of counter sales ("Saída") and freight documents ("Saída2"),
// sign reversed, not cancelled, of all dates; the best sellers take "A"
// until the running sum reaches 65 % of the total, then "B" until 90 %,
// the rest "C"; products never sold are left without a letter.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QChar>

namespace curva {

// The letter of a product whose running sum (its own sales included) is
// `soma` out of `total`: "A" while 65 % of the total is greater than the
// sum, else "B" while 90 % is, else "C". Exact, no binary fractions.
QChar LetraCurva(Currency soma, Currency total);

struct ResultadoCurva {
    int A = 0, B = 0, C = 0;
};

// Clears every product's letter and writes the new ones, all in one
// transaction. Only rows of the products register get a letter (not the
// services, not the reserved code "0000"). Throws db::Error.
ResultadoCurva CurvaABCProdutos(db::Database& banco);

}

// The menu command: hourglass, the run, "Processo realizado com sucesso".
// A database error goes to the error dialog and nothing is changed.
void TMICurvaProdutosClick();
