#include "core/USenha.h"

#include "platform/ui/Mensagens.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFSenha* FSenha = nullptr;

QString UsuarioLogado() { return FSenha ? FSenha->ENome()->text() : QString(); }

TFSenha::TFSenha(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSenha"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Nome"), this));
    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("ENome"));
    m_nome->setMaxLength(30);
    // Letters are typed as capitals, as the users are registered.
    connect(m_nome, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = m_nome->cursorPosition();
        QString u;
        for (QChar c : t) u += (c >= u'a' && c <= u'z') || c == QChar(0xE1) ? c.toUpper() : c;
        if (u != t) { m_nome->setText(u); m_nome->setCursorPosition(pos); }
    });
    l->addWidget(m_nome);
    l->addWidget(new QLabel(QStringLiteral("Senha"), this));
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("ESenha"));
    m_senha->setEchoMode(QLineEdit::Password);
    l->addWidget(m_senha);
    auto* botoes = new QDialogButtonBox(this);
    QPushButton* ok = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BBOK"));
    ok->setDefault(true);
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("BBCancelar"));
    connect(ok, &QPushButton::clicked, this, &TFSenha::BBOKClick);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    l->addWidget(botoes);
    setFixedWidth(280);
}

bool TFSenha::Executar(const QString& tipoBancoDados)
{
    setWindowTitle(QStringLiteral("Validação - ") + tipoBancoDados);
    m_confirmado = false;
    m_nome->setFocus();
    exec();
    return m_confirmado;
}

void TFSenha::BBOKClick()
{
    QString erro = m_validador ? m_validador(m_nome->text(), m_senha->text()) : QString();
    if (!erro.isEmpty()) {
        ui::ShowMessage(erro);
        return;
    }
    m_confirmado = true;
    accept();
}
