/*
 * Computes each component's result when a property is set, so the getters only hand back stored
 * text.
 */
#include "core/Componentes.h"

#include "core/Rotinas.h"

void TContarRegistro::recalcular() { m_novo = ContarRegistroTexto(m_anterior, m_casas); }

void TSonumero::setAnterior(const QString& v)
{
    m_anterior = v;
    recalcular();
}

void TSonumero::recalcular() { m_novo = Sonumero(m_anterior); }

void TExtenso::setValor(double v)
{
    m_valor = v;
    m_extenso = ValorExtenso(v, TabelaExtenso::Minusculas);
}
