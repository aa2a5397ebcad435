/*
 * Computes the credit of the chosen period with credito::Calcular and previews it, with a second
 * button leading to the rate tables.
 */
#include "fiscal/UPar_CreditoPresumido.h"

#include "fiscal/URel_CreditoPresumido.h"
#include "fiscal/UTabelasCreditoPresumido.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>

namespace fiscal {

TFPar_CreditoPresumido::TFPar_CreditoPresumido(db::Database& banco, QWidget* parent)
    : relatorios::JanelaFiscal(banco, QStringLiteral("TFPar_CreditoPresumido"), parent)
{
    // Done before the user can reach Rodar or the tables window.
    credito::DeclararTabelas();
    BTabelas = new QPushButton(QStringLiteral("Tabelas de crédito"), this);
    BTabelas->setObjectName(QStringLiteral("BTabelas"));
    // Qt makes push buttons in a dialog auto-default; without this, Enter could open the tables.
    BTabelas->setAutoDefault(false);
    Campos->addRow(QString(), BTabelas);
    // Enter through the period reaches "Executar" first.
    setTabOrder(DTPFinal, BitBtn1);
    setTabOrder(BitBtn1, BTabelas);
    abrirTabelas = [this] {
        TFTabelasCreditoPresumido tabelas(m_banco, this);
        tabelas.exec();
    };
    // The lambda reads abrirTabelas at each click, so a function assigned after construction takes
    // effect.
    connect(BTabelas, &QPushButton::clicked, this, [this] { abrirTabelas(); });
}

void TFPar_CreditoPresumido::showEvent(QShowEvent* e)
{
    PeriodoHoje();
    relatorios::JanelaFiscal::showEvent(e);
}

void TFPar_CreditoPresumido::Rodar()
{
    TFRel_CreditoPresumido rel(credito::Calcular(m_banco, Inicio(), Fim()), core::DadosEmpresaRelatorio(m_banco),
                               Inicio(), Fim());
    Mostrar(rel);
}

}
