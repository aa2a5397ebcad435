#pragma once
// Numbers a clerk types.
#include "platform/base/Exact.h"

#include <QString>

namespace formato {

// What a box takes: the decimal places its field keeps and whether a sign
// may stand in front. Places -1: as many as are typed.
struct CampoNumero {
    int casas = 2;
    bool comSinal = false;
};

// A number typed into a box, a grid's cell or a dialog, read one way
// everywhere:
// - the comma is the decimal sign; points only group thousands, three
//   digits each ("1.234.567,89"); a point anywhere else makes the text no
//   number ("10.50" is refused, never read as 1050 or as 10,5);
// - "R$" may stand in front, as amounts are shown;
// - "-" (or "+") only where the field takes a sign;
// - more places than the field keeps are refused, never read as thousands
//   ("1,500" is 1,5 and a field of two places refuses it);
// - letters ("nan", "inf", "5,5a"), "%" or any other sign: refused;
// - a field of fixed places holds up to 15 whole digits (what money holds).
struct NumeroDigitado {
    enum class Leitura { Vazio, Numero, Recusado };
    Leitura leitura = Leitura::Vazio;
    Exact valor;   // the number, when read
    bool vazio() const { return leitura == Leitura::Vazio; }
    bool recusado() const { return leitura == Leitura::Recusado; }
};
NumeroDigitado LerNumeroDigitado(const QString& texto, CampoNumero campo);

}
