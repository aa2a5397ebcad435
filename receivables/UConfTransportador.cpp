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
    m_codigo = escolhas::TransportadorDe(m_banco, CBTransportador->currentText());
}

std::optional<QString> TFConfTransportador::Perguntar(db::Database& banco, QWidget* parent)
{
    TFConfTransportador d(banco, parent);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.Codigo();
}
