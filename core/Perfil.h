#pragma once
// Installation profiles. The stored profile number checks its profile
// switch at start-up; only 92 numbers have a switch, so a test of any other
// profile is false, while windows that compare the stored number itself see
// whatever is stored.
#include <QSet>

namespace perfil {

// True for the numbers that have a switch: 1..85 without 12, 28, 43, and
// 244, 355, 356, 359, 362, 385, 402, 406, 427, 461.
bool TemChave(int numero);

// Sets the stored number read at start-up and checks its switch.
void Iniciar(int numeroArmazenado);
// The stored profile number (ECF.NF as read at start-up or last stored).
int NumeroArmazenado();
// Is the switch of profile n checked?
bool Ativo(int n);
// Checks the switch of n (when it has one) and unchecks `desmarcar` ones.
void Marcar(int n, const QSet<int>& desmarcar = {});
void DefinirNumeroArmazenado(int n);

}
