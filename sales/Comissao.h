#pragma once
// The commission rewrite: a new percentage on every sale row, document and
// instalment of one seller (or driver) in a period, as seller and as second
// seller. One user action: all rows or none.
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <optional>

namespace sales::comissao {

inline const QString MensagemInvalido = QStringLiteral("Valor inválido para comissão.");
inline const QString MensagemSucesso = QStringLiteral("Processo realizado com sucesso.");

// The percentage as the user types it: digits with an optional decimal
// comma ("2,5"). A point is refused rather than read as a thousands
// separator, so "2.5" never becomes 25 %.
std::optional<double> LerPercentual(const QString& texto);

// Rows each statement changed, in order: stock as seller, stock as second
// seller, documents as seller, instalments, documents as second seller.
struct Resultado {
    int estoque = 0, estoque2 = 0, vendas = 0, parcelas = 0, vendas2 = 0;
};

// Sets `percentual` on the seller's rows of the period (both days
// included): stock exits ("Saída", "Saída2") by `Data`, documents by
// `Emissao`, and the instalments issued in the period of documents issued in
// the period whose seller is `vendedor`. Throws db::Error; then nothing is
// changed.
Resultado Alterar(db::Database& banco, const QString& vendedor, double percentual, const QDate& inicio,
                  const QDate& fim);

}
