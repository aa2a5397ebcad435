/*
 * A small modal choice: the combo box holds the answer until OK copies it into the dialog's
 * result, while Cancelar rejects and leaves the result alone.
 */
#include "registrations/UConfCurva.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFConfCurva::TFConfCurva(QWidget* parent) : ui::JanelaParametros(parent)
{
    // No buttons on the title bar: the dialog ends with OK or Cancelar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    CBCurva = new QComboBox(this);
    CBCurva->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("Todas")});
    // Preselected, so OK without touching the list means all letters.
    CBCurva->setCurrentText(QStringLiteral("Todas"));
    BOK = new QPushButton(QStringLiteral("OK"), this);
    BCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    // Push buttons in a Qt dialog are auto-default otherwise, and Enter could press one of them.
    BOK->setAutoDefault(false);
    BCancelar->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Curva"), this));
    layout->addWidget(CBCurva);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BOK);
    botoes->addWidget(BCancelar);
    layout->addLayout(botoes);

    connect(BOK, &QPushButton::clicked, this, &TFConfCurva::BOKClick);
    connect(BCancelar, &QPushButton::clicked, this, &TFConfCurva::BCancelarClick);
}

void TFConfCurva::BOKClick()
{
    // Stored before accept(), so the answer is in place when the dialog closes.
    m_resultado = CBCurva->currentText();
    accept();
}

void TFConfCurva::BCancelarClick() { reject(); }
