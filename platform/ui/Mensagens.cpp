/*
 * Turns each kind of question into a Pergunta and gets its answer either from the installed
 * responder or from a real Qt dialog. Messages, confirmations and errors meet in mostrar; text
 * input and platform dialogs make the same choice themselves, since their answer carries a text.
 * ExecutarAcao sits on top and turns exceptions into error boxes and a false result. The responder
 * is one global pointer shared by all of them.
 */
#include "platform/ui/Mensagens.h"

#include "platform/ui/Aplicacao.h"

#include "platform/db/Expect.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {
// Not owned: whoever installs it keeps it alive until it is replaced.
Responder* g_responder = nullptr;

// A modal dialog comes first, so a box opened from it stacks above it and not behind; null when
// the program has no active window.
QWidget* janelaAtiva()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

QString tituloPadrao(TipoMensagem t)
{
    switch (t) {
    case TipoMensagem::Informacao: return QStringLiteral("Informação");
    case TipoMensagem::Confirmacao: return QStringLiteral("Confirmação");
    case TipoMensagem::Aviso: return QStringLiteral("Aviso");
    case TipoMensagem::Erro: return QStringLiteral("Erro");
    }
    return {};
}

// Blocks until answered. The responder sees the question as asked, before an empty caption is
// replaced by the program's name.
Botao mostrar(const Pergunta& p)
{
    if (g_responder) return g_responder->responder(p).botao;
    QMessageBox box(janelaAtiva());
    box.setWindowTitle(p.titulo.isEmpty() ? NomeDoPrograma() : p.titulo);
    box.setText(p.texto);
    switch (p.icone) {
    case TipoMensagem::Informacao: box.setIcon(QMessageBox::Information); break;
    case TipoMensagem::Confirmacao: box.setIcon(QMessageBox::Question); break;
    case TipoMensagem::Aviso: box.setIcon(QMessageBox::Warning); break;
    case TipoMensagem::Erro: box.setIcon(QMessageBox::Critical); break;
    }
    // Ties each Qt button to its Botao, since clickedButton() gives back only the widget.
    QList<QPair<QAbstractButton*, Botao>> map;
    for (Botao b : p.botoes) {
        QMessageBox::ButtonRole role = (b == Botao::Nao || b == Botao::Cancelar) ? QMessageBox::RejectRole
                                                                                 : QMessageBox::AcceptRole;
        map.append({box.addButton(TextoBotao(b), role), b});
    }
    if (!map.isEmpty()) {
        // For Sim and Não the default is Sim, or Não when `padrao` says so; a `padrao` that is not
        // among the buttons leaves the first.
        QAbstractButton* padrao = map.first().first;
        for (auto& [btn, b] : map)
            if (p.padrao && b == *p.padrao) padrao = btn;
        box.setDefaultButton(qobject_cast<QPushButton*>(padrao));
    }
    box.exec();
    for (auto& [btn, b] : map)
        if (box.clickedButton() == btn) return b;
    // Reached when no listed button was clicked. With an empty list Qt supplies its own OK button,
    // hence OK here.
    return p.botoes.isEmpty() ? Botao::OK : p.botoes.last();
}
}

// The caller can hand the returned pointer back later, so that installations nest.
Responder* InstalarResponder(Responder* r)
{
    Responder* old = g_responder;
    g_responder = r;
    return old;
}

QString TextoBotao(Botao b)
{
    switch (b) {
    case Botao::Sim: return QStringLiteral("Sim");
    case Botao::Nao: return QStringLiteral("Não");
    case Botao::OK: return QStringLiteral("OK");
    case Botao::Cancelar: return QStringLiteral("Cancelar");
    }
    return {};
}

void ShowMessage(const QString& texto)
{
    Pergunta p;
    p.tipo = Pergunta::Tipo::Mensagem;
    p.texto = texto;
    p.botoes = {Botao::OK};
    mostrar(p);
}

Botao MessageDlg(const QString& texto, TipoMensagem tipo, const QList<Botao>& botoes, const QString& titulo)
{
    Pergunta p;
    p.tipo = Pergunta::Tipo::Dialogo;
    p.icone = tipo;
    p.titulo = titulo.isEmpty() ? tituloPadrao(tipo) : titulo;
    p.texto = texto;
    // An empty list becomes a single OK, so the responder and the box both get a button to answer
    // with.
    p.botoes = botoes.isEmpty() ? QList<Botao>{Botao::OK} : botoes;
    return mostrar(p);
}

bool Confirmar(const QString& texto, const QString& titulo)
{
    return MessageDlg(texto, TipoMensagem::Confirmacao, {Botao::Sim, Botao::Nao}, titulo) == Botao::Sim;
}

bool ConfirmarRepeticao(const QString& texto, const QString& titulo)
{
    Pergunta p;
    p.tipo = Pergunta::Tipo::Dialogo;
    p.icone = TipoMensagem::Confirmacao;
    p.titulo = titulo.isEmpty() ? tituloPadrao(TipoMensagem::Confirmacao) : titulo;
    p.texto = texto;
    p.botoes = {Botao::Sim, Botao::Nao};
    p.padrao = Botao::Nao;
    return mostrar(p) == Botao::Sim;
}

// An accepted empty text comes back as an empty string, distinct from the nullopt of a cancelled
// box.
std::optional<QString> InputBox(const QString& titulo, const QString& rotulo, const QString& valorInicial)
{
    Pergunta p;
    p.tipo = Pergunta::Tipo::Entrada;
    p.titulo = titulo;
    p.texto = rotulo;
    p.valorInicial = valorInicial;
    p.botoes = {Botao::OK, Botao::Cancelar};
    if (g_responder) {
        Resposta r = g_responder->responder(p);
        if (r.botao != Botao::OK) return std::nullopt;
        return r.texto;
    }
    QInputDialog dlg(janelaAtiva());
    dlg.setWindowTitle(titulo);
    dlg.setLabelText(rotulo);
    dlg.setTextValue(valorInicial);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.textValue();
}

std::optional<QString> DialogoPlataforma(const QString& titulo, const QString& texto,
                                         const std::function<std::optional<QString>()>& abrir)
{
    // `abrir` is not called while a responder is installed; without either, the result is nullopt
    // as if given up.
    if (!g_responder) return abrir ? abrir() : std::nullopt;
    Pergunta p;
    p.tipo = Pergunta::Tipo::Plataforma;
    p.titulo = titulo;
    p.texto = texto;
    p.botoes = {Botao::OK, Botao::Cancelar};
    const Resposta r = g_responder->responder(p);
    // Unlike InputBox, OK with an empty text counts as giving up, as there is no choice to return.
    if (r.botao != Botao::OK || r.texto.isEmpty()) return std::nullopt;
    return r.texto;
}

void ErroPadrao(const QString& texto)
{
    Pergunta p;
    p.tipo = Pergunta::Tipo::Erro;
    p.icone = TipoMensagem::Erro;
    p.titulo = QStringLiteral("Erro");
    p.texto = texto;
    p.botoes = {Botao::OK};
    mostrar(p);
}

// Exceptions of other types pass through to the caller. False means the error was already shown,
// so callers just stop.
bool ExecutarAcao(const std::function<void()>& acao, const std::function<void()>& atualizar)
{
    try {
        acao();
        return true;
    } catch (const db::Stale& e) {
        ErroPadrao(e.mensagem());
        // Runs after the message is closed. An error in the refresh gets its own box, and the
        // result stays false even when the refresh succeeds.
        if (atualizar) {
            try {
                atualizar();
            } catch (const ErroComMensagem& e2) {
                ErroPadrao(e2.mensagem());
            }
        }
    } catch (const ErroComMensagem& e) {
        ErroPadrao(e.mensagem());
    }
    return false;
}

}
