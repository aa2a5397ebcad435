#pragma once
// The state tax tables kept by the registrations: ICMS rates per state
// (Cad_ICMS) and the ICMS tax-substitution rows (Cad_IcmsSubst), with the
// list of states a row may name.
#include <QString>
#include <QStringList>

namespace registrations {

// Declares Cad_ICMS and Cad_IcmsSubst (once per process).
void DeclararTabelasICMS();

// The 27 states and "EX" (abroad), in the order of the pick list.
const QStringList& UFs();
// True when `uf` is one of UFs() exactly (an empty text is not).
bool UFValida(const QString& uf);

inline const QString MensagemUFInvalida = QStringLiteral("UF inválida");

}
