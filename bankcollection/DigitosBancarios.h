#pragma once
// Check digits of the banks' own rules. The general Modulo10 and Modulo11
// live in core/Rotinas.h; these are the bank variants built on the same
// weighted sum. Each routine takes a digit text (most significant first) and
// returns a text: one check character, except Modulo11Safra, which returns its
// input followed by the digit.
#include <QString>

// Weighted sum read from the last character: weights 2, 3, ..., pesoMaximo,
// then 2 again; pesoMaximo 0 means the weight keeps growing without a cycle.
// A character counts as its code minus 48, as every bank routine reads it.
int SomaPonderadaModulo11(QStringView digitos, int pesoMaximo);

// The general check digit of the bar code: 11 - r, with 0, 1 and 10 giving "1"
// (never "0"). Itaú, Banco do Brasil and Unibanco name their copies after the
// bank; they give the same digit and are the same rule.
QString Modulo11CodigoBarras(const QString& digitos);
// The same digit as a character, read from a view of the digits.
QChar DigitoModulo11CodigoBarras(QStringView digitos);
inline QString Modulo11Itau(const QString& d) { return Modulo11CodigoBarras(d); }
inline QString Modulo11BB(const QString& d) { return Modulo11CodigoBarras(d); }
inline QString Modulo11Unibanco(const QString& d) { return Modulo11CodigoBarras(d); }

// Santander's and Unibanco's nosso-número digits are the plain Modulo11 rule
// (weights 2 to 9, remainder 0 or 1 gives "0", 10 gives "1").
QString Modulo11Santander(const QString& digitos);
QString Modulo11UnibancoNossoNumero(const QString& digitos);

QString Modulo11HSBC(const QString& digitos);      // weights 2 to 7; 0/1 -> "0"
QString Modulo11Nordeste(const QString& digitos);  // weights 2 to 8; 0/1 -> "0"
QString Modulo11Bradesco(const QString& digitos);  // weights 2 to 7; r 1 -> "P", r 0 -> "0"
QString Modulo11Safra(const QString& digitos);     // growing weights; input + digit

// Sicoob's nosso-número digit: weights 3, 1, 9, 7 repeated from the first
// character, remainder 0 or 1 gives "0", else 11 - remainder.
QString Modulo11Sicoob(const QString& digitos);

// True when the text is not empty and holds only the digits 0 to 9.
bool SoDigitos(QStringView texto);
