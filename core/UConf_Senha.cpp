/*
 * Modal dialog that takes a password a second time: Confirmar resets the state and blocks in exec,
 * and BBOKClick records whether the two texts differ before it closes the window.
 */
#include "core/UConf_Senha.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFConf_Senha::TFConf_Senha(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FConf_Senha"));
    setWindowTitle(QStringLiteral("Confirma senha"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Confirmação da senha"), this));
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("ESenha"));
    m_senha->setEchoMode(QLineEdit::Password);
    l->addWidget(m_senha);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BBOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFConf_Senha::BBOKClick);
    l->addWidget(ok, 0, Qt::AlignRight);
    setFixedWidth(260);
}

void TFConf_Senha::Confirmar(const QString& senhaDigitada)
{
    // Reset before exec because one dialog object can be shown repeatedly: closing without OK must
    // leave no answer, not the one from the previous showing.
    m_resultado.reset();
    m_esperada = senhaDigitada;
    m_senha->clear();
    m_senha->setFocus();
    exec();
}

void TFConf_Senha::BBOKClick()
{
    // Compared exactly, case included; the window closes either way.
    m_resultado = m_senha->text() != m_esperada;
    accept();
}
