#pragma once
// "Criar estoque mínimo": every product's minimum stock from what left stock
// over a period, per day, times the product's replenishment time in days.
#include "platform/db/Database.h"

#include <QDate>
#include <QString>

namespace estoqueminimo {

inline const QString MensagemPeriodoInvalido =
    QStringLiteral("A data final não pode ser anterior à data inicial.");
inline const QString PerguntaRecalcular = QStringLiteral("Recalcular o estoque mínimo de todos os produtos?");
inline const QString MensagemSucesso = QStringLiteral("Processo realizado com sucesso");

// Whole days of the period, both ends counted (1 when they are the same day).
int Dias(const QDate& inicial, const QDate& final);

// The statement: `Minimo` = ROUND(consumption / days × `Ressuprimento`, 0);
// consumption = −`Quantidade` of the live exit and production rows below 0 in
// the period (the period and the day count are its bound values, in order:
// the four types, the two bounds of the period, the days).
QString SqlRecalcular();

// Rewrites `Minimo` of every product in one transaction. A product without
// consumption in the period gets an empty `Minimo`. Throws db::Error with
// MensagemPeriodoInvalido when `final` comes before `inicial` (nothing is
// written).
void Recalcular(db::Database& banco, const QDate& inicial, const QDate& final);

}
