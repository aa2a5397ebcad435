/*
 * Identifies the user and hands the result to the rest of the program. ExecutarLogin creates a
 * first user when the table has none, installs a validator in the login window and shows it. The
 * validator leaves the accepted user in a local variable, from which the rights source and the
 * status bar are then set, while the agenda filter gets the name as typed. The login window is
 * looked up by name and must be registered before ExecutarLogin runs; UsuarioLogado later reads
 * the name from it.
 */
#include "core/USenha.h"

#include "core/BancoDados.h"
#include "core/Direitos.h"
#include "core/Login.h"
#include "core/AjustesInstalacao.h"
#include "core/JanelaPrincipal.h"
#include "core/JanelasAbertas.h"
#include "core/UPrimeiroUsuario.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/Mensagens.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
TFSenha* janelaLogin() { return janelas::Aberta<TFSenha>(QStringLiteral("TFSenha")); }
}

QString UsuarioLogado()
{
    TFSenha* senha = janelaLogin();
    return senha ? senha->ENome()->text() : QString();
}

TFSenha::TFSenha(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSenha"));
    // CustomizeWindowHint with just a title hint leaves the title bar without a close button;
    // Cancelar and Esc still reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Nome"), this));
    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("ENome"));
    m_nome->setMaxLength(30);
    // Letters are typed as capitals, as the users are registered.
    connect(m_nome, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText moves the cursor to the end, so its place is put back for a letter typed in
        // mid-name. It does not emit textEdited, so this handler does not call itself.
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

void TFSenha::Preparar(const QString& tipoBancoDados)
{
    setWindowTitle(QStringLiteral("Validação - ") + tipoBancoDados);
    setFixedWidth(std::max(280, ui::LarguraDoTitulo(this)));
}

bool TFSenha::Executar(const QString& tipoBancoDados)
{
    Preparar(tipoBancoDados);
    // The same window serves later logins: without the reset, cancelling a second one would still
    // report the first one's success.
    m_confirmado = false;
    m_nome->setFocus();
    exec();
    return m_confirmado;
}

void TFSenha::BBOKClick()
{
    // An empty text means accepted, also when no validator is set, so DefinirValidador has to come
    // before Executar.
    QString erro = m_validador ? m_validador(m_nome->text(), m_senha->text()) : QString();
    if (!erro.isEmpty()) {
        ui::ShowMessage(erro);
        // Another try starts on an empty password: what the clerk types now
        // is the password, never added to the refused one.
        m_senha->clear();
        m_senha->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_confirmado = true;
    accept();
}

namespace {
// Kept in a function so the hook exists whenever it is first set; while empty it tests false and
// ExecutarLogin skips it.
std::function<void(const QString&)>& filtroAgenda()
{
    static std::function<void(const QString&)> f;
    return f;
}
}

namespace {
// The company's name for the status bar; empty while no company is registered.
QString RazaoSocialEmpresa()
{
    // Without the table in the schema the query is skipped and the panel stays blank.
    if (!db::Schema::find(QStringLiteral("Cad_Empresa"))) return {};
    db::Query q(bd::Bancos().Database1, QStringLiteral("SELECT RazaoSocial FROM Cad_Empresa"));
    q.Open();
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("RazaoSocial")).AsString();
}
}

void DefinirFiltroAgenda(std::function<void(const QString& usuario)> filtro) { filtroAgenda() = std::move(filtro); }

bool ExecutarLogin(principal::JanelaPrincipal& principal)
{
    db::Database& banco = bd::Bancos().Database1;
    try {
        if (login::NenhumUsuario(banco)) {
            TFPrimeiroUsuario primeiro(principal.Janela());
            if (primeiro.exec() != QDialog::Accepted) return false;
            login::CriarAdministrador(banco, primeiro.ENome()->text().trimmed(), primeiro.ESenha()->text());
        }
    } catch (const ErroComMensagem& e) {
        ui::ErroPadrao(e.mensagem());
        return false;
    } catch (const std::exception& e) {
        // Besides the message errors: the password library failing to
        // start or to protect the password, said in its own words.
        ui::ErroPadrao(QString::fromUtf8(e.what()));
        return false;
    }
    std::optional<login::Usuario> aceito;
    TFSenha* senha = janelaLogin();
    senha->ENome()->clear();
    senha->ESenha()->clear();
    senha->DefinirValidador([&](const QString& nome, const QString& senha) {
        try {
            aceito = login::Validar(banco, nome, senha);
        } catch (const std::exception& e) {
            // An exception becomes a message like a refusal, so the window stays open for another
            // try.
            return QString::fromUtf8(e.what());
        }
        return aceito ? QString() : login::MensagemInvalido;
    });
    if (!senha->Executar(config::Instalacao().TipoBancoDados) || !aceito) return false;

    // The checks read the rights of this user's own row, afresh each time.
    const qint64 chave = aceito->chave;
    // The key is captured by value because this source is called after the function has returned.
    // It is set before AplicarDireitosLogin so that the rights applied are those of the new user.
    direitos::DefinirFonte([chave](const QString& coluna) { return login::Campo(bd::Bancos().Database1, chave, coluna); });
    principal.AplicarDireitosLogin();
    principal.DefinirPainel(0, RazaoSocialEmpresa());
    principal.DefinirPainel(1, aceito->nome);
    if (filtroAgenda()) filtroAgenda()(senha->ENome()->text());
    return true;
}
