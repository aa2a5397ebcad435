/*
 * Offers the receipt types by description in one drop-down and, on confirmation, looks up the code
 * that belongs to the text currently shown in it.
 */
#include "receivables/UConfRecebimento.h"

#include "core/UDataModule1.h"
#include "receivables/Escolhas.h"

using namespace receivables;

TFConfRecebimento::TFConfRecebimento(db::Database& banco, QWidget* parent) : DialogoEscolha(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FConfRecebimento"));
    CBRecebimento = combo(QStringLiteral("CBRecebimento"), QStringLiteral("Tipo de recebimento"));
    preencher(CBRecebimento, escolhas::DescricoesRecebimentos(banco));
}

void TFConfRecebimento::confirmar()
{
    m_resultado = escolhas::RecebimentoDe(m_banco, CBRecebimento->currentText());
}

