/*
 * Fills one drop-down with account descriptions and, on confirmation, looks the code up from the
 * text shown, so that text has to stay the register's description.
 */
#include "receivables/UConfPlanosContas.h"

#include "core/UDataModule1.h"
#include "receivables/Escolhas.h"

using namespace receivables;

TFConfPlanosContas::TFConfPlanosContas(db::Database& banco, QWidget* parent) : DialogoEscolha(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FConfPlanosContas"));
    CBPlanoContas = combo(QStringLiteral("CBPlanoContas"), QStringLiteral("Plano de contas"));
    preencher(CBPlanoContas, escolhas::DescricoesPlanoContas(banco, false));
}

void TFConfPlanosContas::confirmar()
{
    m_resultado = escolhas::ContaDe(m_banco, CBPlanoContas->currentText(), false);
}

