#pragma once
// The state tax tables kept by the registrations: ICMS rates per state
// (Cad_ICMS) and the ICMS tax-substitution rows (Cad_IcmsSubst), with the
// list of states a row may name.
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace registrations {

// Declares Cad_ICMS and Cad_IcmsSubst (once per process).
void DeclararTabelasICMS();

// Writes the rows of Cad_ICMS, one per state of UFs() with every rate 0,
// when the table has none (a new database, or one whose rows were all
// removed by hand): the window edits only rows that exist, and a freight
// document reads its rate from its payer's state. Rows already there are
// left as they are. One transaction. Throws db::Error.
void CriarLinhasICMS(db::Database& banco);

// The 27 states and "EX" (abroad), in the order of the pick list.
const QStringList& UFs();
// True when `uf` is one of UFs() exactly (an empty text is not).
bool UFValida(const QString& uf);

inline const QString MensagemUFInvalida = QStringLiteral("UF inválida");

}
