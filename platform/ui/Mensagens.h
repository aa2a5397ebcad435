#pragma once
// Every question and message of the system goes through these functions, so
// that texts and buttons are Portuguese everywhere and tests can answer them
// with a scripted responder instead of a modal box.
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>

class QWidget;

namespace ui {

enum class Botao { Sim, Nao, OK, Cancelar };
enum class TipoMensagem { Informacao, Confirmacao, Aviso, Erro };

// What a message box asks; a responder gets it and gives the answer.
struct Pergunta {
    enum class Tipo { Mensagem, Dialogo, Entrada, Erro, Plataforma } tipo = Tipo::Mensagem;
    TipoMensagem icone = TipoMensagem::Informacao;
    QString titulo;
    QString texto;
    QList<Botao> botoes;
    QString valorInicial;   // input boxes
    // The button Enter presses; none: the first one.
    std::optional<Botao> padrao;
};

struct Resposta {
    Botao botao = Botao::OK;
    QString texto;          // input boxes
};

class Responder {
public:
    virtual ~Responder() = default;
    virtual Resposta responder(const Pergunta& p) = 0;
};

// Installs a responder (tests); nullptr brings back the real boxes.
// Returns the previous one.
Responder* InstalarResponder(Responder* r);

// Plain message with "OK".
void ShowMessage(const QString& texto);
// Message with a chosen icon and buttons; returns the button pressed.
// A box closed without a button counts as the last button given
// (Não or Cancelar in practice). `titulo` is the box's caption; empty gives
// the caption of its kind ("Informação", "Confirmação" ...).
Botao MessageDlg(const QString& texto, TipoMensagem tipo, const QList<Botao>& botoes, const QString& titulo = {});
// "Sim"/"Não" question; true on Sim. `titulo` as in MessageDlg.
bool Confirmar(const QString& texto, const QString& titulo = {});
// The same for a question whose "Sim" repeats what was done already (a file
// imported again, a document sent again): "Não" is the default button, so
// an Enter pressed by habit repeats nothing.
bool ConfirmarRepeticao(const QString& texto, const QString& titulo = {});
// One-line input box; nullopt when cancelled.
std::optional<QString> InputBox(const QString& titulo, const QString& rotulo, const QString& valorInicial = {});
// The default error dialog: database, file and platform errors reach the
// user here and never end the program.
void ErroPadrao(const QString& texto);

// A dialog of the platform itself (the print dialog, a file choice), asked
// through the responder when one is installed: its answer OK with a text (a
// file name) stands for the dialog's choice, anything else for giving up.
// Without a responder `abrir` shows the real dialog and gives its choice
// (nullopt: given up).
std::optional<QString> DialogoPlataforma(const QString& titulo, const QString& texto,
                                         const std::function<std::optional<QString>()>& abrir);

QString TextoBotao(Botao b);

// Runs a clerk's action: the one place a window shows what went wrong. An
// error with a message for the clerk (ErroComMensagem: the database's, a
// record's, a fiscal document's) reaches the default error dialog. When
// another workstation changed the rows the action acts on (db::Stale),
// nothing of it was written: after the message `atualizar` reads the
// window's rows again, so the clerk sees the new state. True when the action
// ran to its end.
bool ExecutarAcao(const std::function<void()>& acao, const std::function<void()>& atualizar = {});

// The same for an action that gives a value: that value, or `casoFalhe`
// when the action stopped at an error the clerk was shown.
template <typename Acao, typename R = std::invoke_result_t<Acao&>>
    requires(!std::is_void_v<R>)
R ExecutarAcao(Acao&& acao, std::type_identity_t<R> casoFalhe)
{
    std::optional<R> valor;
    if (!ExecutarAcao([&] { valor.emplace(acao()); })) return casoFalhe;
    return std::move(*valor);
}

}
