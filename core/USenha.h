#pragma once
// Login window: identifies the user at the first activation of the main
// window and on "Logar com outro usuário". The name typed in ENome stays
// available for the whole run: audit rows and agenda rows record it.
#include <QDialog>
#include <functional>

class QLineEdit;

class TFSenha : public QDialog {
    Q_OBJECT
public:
    explicit TFSenha(QWidget* parent = nullptr);

    QLineEdit* ENome() const { return m_nome; }
    QLineEdit* ESenha() const { return m_senha; }
    bool LoginConfirmado() const { return m_confirmado; }

    // Checks name and password; returns an empty text when the user is
    // accepted, else the message to show (the window stays open).
    using Validador = std::function<QString(const QString& nome, const QString& senha)>;
    void DefinirValidador(Validador v) { m_validador = std::move(v); }

    // Shows the window modally with the caption "Validação - " + back-end.
    // True when a user was accepted.
    bool Executar(const QString& tipoBancoDados);
    // The caption for the back-end, the window wide enough to show it whole.
    void Preparar(const QString& tipoBancoDados);
    // What "OK" does.
    void BBOKClick();

private:
    QLineEdit* m_nome = nullptr;
    QLineEdit* m_senha = nullptr;
    Validador m_validador;
    bool m_confirmado = false;
};

// The login name of the run: the text of ENome of the login window the
// start-up remembers as janelas::Aberta("TFSenha").
QString UsuarioLogado();

namespace principal {
class JanelaPrincipal;
}

// The whole login of the main window: the first user on an empty users
// table, the login window, then rights, menus and status bar for the user.
// False when the user gave up (the program ends).
bool ExecutarLogin(principal::JanelaPrincipal& principal);

// Runs once the agenda filter of the logged-in user must change (hooked in by the agenda).
void DefinirFiltroAgenda(std::function<void(const QString& usuario)> filtro);
