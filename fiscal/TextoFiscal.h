#pragma once
// The texts of the fiscal XML documents fitted to what their elements
// accept, and a party's state registration read one way for every element
// and indicator that depends on it.
#include "core/Rotinas.h"

#include <QString>

namespace fiscal {

// A free text as the published schemas take it: accents off through
// `tabela`, line breaks, tabs and characters outside their alphabet (beyond
// U+00FF) as blanks, no blanks at either end, at most `maximo` characters
// (cut, and the blanks the cut leaves at the end taken off). May come back
// shorter than an element's minimum; the caller leaves an optional element
// out and refuses a required one.
QString TextoAjustado(const QString& texto, int maximo, TabelaAcentos tabela);

// The digits of a text when there are between `minimo` and `maximo` of
// them; else empty (a phone with an extension, a foreign postal code).
QString DigitosEntre(const QString& texto, int minimo, int maximo);

// A party's state registration: "ISENTO" in any case; a number, by its
// digits; or none: empty, or a text without digits ("ISENTA", "-").
struct InscricaoEstadual {
    enum Tipo { Nenhuma, Isento, Numero };
    Tipo tipo = Nenhuma;
    QString digitos;
    // The taker's indicator of this registration: "1", "2" or "9".
    QString indicador() const;
};
InscricaoEstadual LerInscricao(const QString& texto);

}
