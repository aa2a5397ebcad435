/*
 * Asks for the name and password of the first user and closes as accepted once the entry is
 * complete. The constructor builds the fields and ties OK to Conferir, so a refused entry leaves
 * the dialog open for another try, while Cancelar rejects it at once. Nothing is stored here: the
 * caller reads the fields after acceptance and trims the name itself.
 */
#include "core/UPrimeiroUsuario.h"

#include "platform/ui/Mensagens.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFPrimeiroUsuario::TFPrimeiroUsuario(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Primeiro usuário"));
    auto* l = new QVBoxLayout(this);
    auto* aviso = new QLabel(QStringLiteral("Não há usuários cadastrados. Informe o nome e a senha do primeiro "
                                            "usuário, que terá todas as permissões."), this);
    aviso->setWordWrap(true);
    l->addWidget(aviso);
    auto* f = new QFormLayout;
    m_nome = new QLineEdit(this);
    m_nome->setMaxLength(30);
    m_senha = new QLineEdit(this);
    m_senha->setEchoMode(QLineEdit::Password);
    m_confirmacao = new QLineEdit(this);
    m_confirmacao->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Nome"), m_nome);
    f->addRow(QStringLiteral("Senha"), m_senha);
    f->addRow(QStringLiteral("Confirme a senha"), m_confirmacao);
    l->addLayout(f);
    auto* b = new QDialogButtonBox(this);
    QPushButton* ok = b->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    b->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, [this] { if (Conferir()) accept(); });
    connect(b, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(b);
    setFixedWidth(360);
}

// Stops at the first problem and puts the focus on the field to mend, so one message shows at a
// time. A name of blanks counts as empty; the passwords are compared exactly as typed, and a
// mismatch clears just the second.
bool TFPrimeiroUsuario::Conferir()
{
    if (m_nome->text().trimmed().isEmpty()) {
        ui::ShowMessage(QStringLiteral("Informe o nome do usuário."));
        m_nome->setFocus();
        return false;
    }
    if (m_senha->text().isEmpty()) {
        ui::ShowMessage(QStringLiteral("Informe a senha."));
        m_senha->setFocus();
        return false;
    }
    if (m_senha->text() != m_confirmacao->text()) {
        ui::ShowMessage(QStringLiteral("As senhas digitadas não conferem."));
        m_confirmacao->clear();
        m_confirmacao->setFocus();
        return false;
    }
    return true;
}
