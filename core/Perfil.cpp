/*
 * Keeps the stored profile number and the set of checked switches as separate process-wide state:
 * Iniciar resets both, Marcar changes only the set.
 */
#include "core/Perfil.h"

namespace perfil {

namespace {
int g_numero = 0;
QSet<int>& marcados()
{
    static QSet<int> s;
    return s;
}
}

bool TemChave(int n)
{
    if (n >= 1 && n <= 85) return n != 12 && n != 28 && n != 43;
    static const QSet<int> altos = {244, 355, 356, 359, 362, 385, 402, 406, 427, 461};
    return altos.contains(n);
}

void Iniciar(int numero)
{
    marcados().clear();
    g_numero = numero;
    if (TemChave(numero)) marcados().insert(numero);
}

int NumeroArmazenado() { return g_numero; }
void DefinirNumeroArmazenado(int n) { g_numero = n; }

bool Ativo(int n) { return marcados().contains(n); }

void Marcar(int n, const QSet<int>& desmarcar)
{
    // Unchecking comes first, so n stays checked even when desmarcar contains it.
    for (int d : desmarcar) marcados().remove(d);
    if (TemChave(n)) marcados().insert(n);
}

}
