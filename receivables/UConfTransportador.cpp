/*
 * Offers the carriers by their text in one drop-down and, on confirmation, looks up the code that
 * belongs to the text currently shown in the box.
 */
#include "receivables/UConfTransportador.h"

#include "core/UDataModule1.h"
#include "receivables/Escolhas.h"

using namespace receivables;

TFConfTransportador::TFConfTransportador(db::Database& banco, QWidget* parent) : DialogoEscolha(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FConfTransportador"));
    CBTransportador = combo(QStringLiteral("CBTransportador"), QStringLiteral("Transportador"));
    preencher(CBTransportador, escolhas::Transportadores(banco));
}

void TFConfTransportador::confirmar()
{
    m_resultado = escolhas::TransportadorDe(m_banco, CBTransportador->currentText());
}

