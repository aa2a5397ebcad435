#include "platform/ui/Digitacao.h"

#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QHash>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>
#include <QWindow>
#include <functional>
#include <optional>

namespace ui {

QString TextoDeBusca(const QString& texto)
{
    const QString d = texto.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing) r += c;
    return r.toCaseFolded();
}

int LinhaQueComeca(const QAbstractItemModel& modelo, int coluna, const QString& digitado, int inicio)
{
    const QString alvo = TextoDeBusca(digitado);
    const int n = modelo.rowCount();
    if (alvo.isEmpty() || n == 0) return -1;
    inicio = ((inicio % n) + n) % n;
    for (int k = 0; k < n; ++k) {
        const int i = (inicio + k) % n;
        if (TextoDeBusca(modelo.index(i, coluna).data(Qt::DisplayRole).toString()).startsWith(alvo)) return i;
    }
    return -1;
}

int ItemDigitado(const QAbstractItemModel& modelo, int coluna, const QString& digitado)
{
    const QString alvo = TextoDeBusca(digitado.trimmed());
    if (alvo.isEmpty()) return -1;
    for (int i = 0; i < modelo.rowCount(); ++i)
        if (TextoDeBusca(modelo.index(i, coluna).data(Qt::DisplayRole).toString()) == alvo) return i;
    return LinhaQueComeca(modelo, coluna, digitado.trimmed());
}

int AnoMaisProximo(int aa, int anoAtual)
{
    const int ano = anoAtual / 100 * 100 + aa;
    if (ano > anoAtual + 49) return ano - 100;
    if (ano < anoAtual - 50) return ano + 100;
    return ano;
}

std::optional<QDate> DataDigitada(const QString& texto, const QDate& hoje)
{
    static const QRegularExpression separada(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    static const QRegularExpression junta(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    const QString t = texto.trimmed();
    QRegularExpressionMatch m = separada.match(t);
    if (!m.hasMatch()) m = junta.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QString aa = m.captured(3);
    const int ano = aa.size() == 2 ? AnoMaisProximo(aa.toInt(), hoje.year()) : aa.toInt();
    const QDate d(ano, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

QString MensagemDataInvalida(const QString& texto) { return QStringLiteral("\"%1\" não é uma data válida.").arg(texto); }


QString MensagemForaDaLista(const QString& texto) { return QStringLiteral("\"%1\" não é um valor da lista.").arg(texto); }

namespace {

// ---- masked boxes

// The first empty position of a masked box: a position that takes a
// character and shows the mask's blank; -1 when the mask is full or the box
// has none.
int primeiraVazia(const QLineEdit* e)
{
    const QString mascara = e->inputMask();
    if (mascara.isEmpty() || e->echoMode() != QLineEdit::Normal) return -1;
    const int sep = mascara.lastIndexOf(u';');
    const QChar branco = sep >= 0 && sep + 1 < mascara.size() ? mascara.at(sep + 1) : QChar(u' ');
    const QString m = sep >= 0 ? mascara.left(sep) : mascara;
    static const QString editaveis = QStringLiteral("AaNnXx90Dd#HhBb");
    const QString texto = e->displayText();
    int pos = 0;
    bool escape = false;
    for (QChar c : m) {
        bool editavel = false;
        if (escape) {
            escape = false;
        } else if (c == u'\\') {
            escape = true;
            continue;
        } else if (QStringLiteral("!<>{}[]").contains(c)) {
            continue;
        } else {
            editavel = editaveis.contains(c);
        }
        if (pos >= texto.size()) break;
        if (editavel && texto.at(pos) == branco) return pos;
        ++pos;
    }
    return -1;
}

// A click (or a focus given by the program) after the first empty position
// takes the caret back to it.
void caretNaPrimeiraVazia(QLineEdit* e)
{
    if (e->hasSelectedText() || e->isReadOnly()) return;
    const int vazia = primeiraVazia(e);
    if (vazia >= 0 && e->cursorPosition() > vazia) e->setCursorPosition(vazia);
}

// ---- date fields

// Where the digits of a day-first date stand in its text.
struct FormatoData {
    QList<int> posicoes;   // text position of each digit: day, month, year
    int digitosAno = 4;
};

std::optional<FormatoData> formatoData(const QDateTimeEdit* e)
{
    static const QRegularExpression re(QStringLiteral("^dd[^dMyhHmszapAPt]MM[^dMyhHmszapAPt](yyyy|yy)$"));
    const QRegularExpressionMatch m = re.match(e->displayFormat());
    if (!m.hasMatch()) return std::nullopt;
    FormatoData f;
    f.digitosAno = int(m.capturedLength(1));
    f.posicoes = {0, 1, 3, 4};
    for (int i = 0; i < f.digitosAno; ++i) f.posicoes << 6 + i;
    return f;
}

// The first digit of each part (day, month, year) among the digits.
constexpr int kInicioParte[] = {0, 2, 4};

int parteDoDigito(int k) { return k < 2 ? 0 : k < 4 ? 1 : 2; }

// Digits being typed into a date field.
struct Sessao {
    QString molde;        // the text before typing began
    int primeiro = 0;     // the first digit typed over
    QString digitos;      // typed so far
    bool avisando = false;
};

QLineEdit* caixaDe(QDateTimeEdit* e) { return e->findChild<QLineEdit*>(); }

QString textoSessao(const Sessao& s, const FormatoData& f)
{
    QString t = s.molde;
    for (int k = s.primeiro; k < f.posicoes.size(); ++k) {
        const int i = k - s.primeiro;
        t[f.posicoes[k]] = i < s.digitos.size() ? s.digitos.at(i) : QChar(u'_');
    }
    return t;
}

std::optional<QDate> dataDaSessao(const Sessao& s, const FormatoData& f, int anoAtual)
{
    const QString t = textoSessao(s, f);
    const auto parte = [&](int de, int n) {
        QString r;
        for (int k = de; k < de + n; ++k) r += t.at(f.posicoes[k]);
        return r;
    };
    const QString dd = parte(0, 2), mm = parte(2, 2), aaaa = parte(4, f.digitosAno);
    if (dd.contains(u'_') || mm.contains(u'_')) return std::nullopt;
    int ano = 0;
    if (!aaaa.contains(u'_')) {
        ano = f.digitosAno == 2 ? AnoMaisProximo(aaaa.toInt(), anoAtual) : aaaa.toInt();
    } else if (f.digitosAno == 4 && aaaa.endsWith(QStringLiteral("__")) && !aaaa.left(2).contains(u'_')) {
        ano = AnoMaisProximo(aaaa.left(2).toInt(), anoAtual);   // ddmmyy typed into a four-digit year
    } else {
        return std::nullopt;
    }
    const QDate d(ano, mm.toInt(), dd.toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

class FiltroDigitacao : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (auto* p = dynamic_cast<DigitacaoPendente*>(o); p && teclaPendente(p, static_cast<QWidget*>(o), static_cast<QKeyEvent*>(e)))
                return true;
            if (auto* d = qobject_cast<QDateTimeEdit*>(o)) return teclaData(d, static_cast<QKeyEvent*>(e));
            if (auto* c = qobject_cast<QComboBox*>(o)) return teclaLista(c, static_cast<QKeyEvent*>(e));
            if (auto* v = qobject_cast<QAbstractItemView*>(o))
                return teclaSugestoes(v, static_cast<QKeyEvent*>(e)) || teclaListaAberta(v, static_cast<QKeyEvent*>(e));
            break;
        case QEvent::MouseButtonPress:
            // The press reaches the window before the control under it takes
            // the focus: the typing is taken (or refused, the click with it)
            // while the focus is still where it was typed.
            if (auto* janela = qobject_cast<QWindow*>(o); janela && !QApplication::activePopupWidget()) {
                QWidget* alvo = QApplication::widgetAt(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
                if (alvo && !cliqueConclui(alvo)) return true;
                break;
            }
            if (auto* w = qobject_cast<QWidget*>(o)) {
                auto* m = static_cast<QMouseEvent*>(e);
                if (cliqueRecusado()) return true;
                if (cliqueForaDoPopup(w, m)) return true;
                if (!cliqueConclui(w)) return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_soltarEm && !qobject_cast<QWidget*>(o)) {
                // The release that ends a click replayed past a pop-up: the
                // platform drops it (the press closed the pop-up), the
                // control clicked gets it.
                const QPointer<QWidget> destino = m_soltarEm;
                m_soltarEm = nullptr;
                auto* m = static_cast<QMouseEvent*>(e);
                if (destino) {
                    QMouseEvent solta(QEvent::MouseButtonRelease, destino->mapFromGlobal(m->globalPosition()),
                                      m->globalPosition(), m->button(), m->buttons(), m->modifiers());
                    QApplication::sendEvent(destino, &solta);
                }
                return true;
            }
            if (auto* l = qobject_cast<QLineEdit*>(o); l && !l->inputMask().isEmpty()) caretNaPrimeiraVazia(l);
            break;
        case QEvent::FocusIn: {
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(e)->reason();
            if (auto* l = qobject_cast<QLineEdit*>(o); l && !l->inputMask().isEmpty() && motivo == Qt::OtherFocusReason)
                caretNaPrimeiraVazia(l);
            if (auto* c = qobject_cast<QComboBox*>(o); c && c->isEditable()) SugerirSemSubstituir(c);
            if (auto* d = qobject_cast<QDateTimeEdit*>(o); d && m_datas.contains(d)) {
                // Back in the field: the typing shows again once the field
                // has shown its date.
                const QPointer<QDateTimeEdit> campo(d);
                QTimer::singleShot(0, this, [this, campo] {
                    if (campo && m_datas.contains(campo.data())) mostrarSessao(campo.data());
                });
            }
            break;
        }
        case QEvent::Close:
            // What the window's boxes hold typed is taken before it closes
            // (and saves, for a window that saves on closing); refused, it
            // stays open.
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && !ConcluirDigitacaoEm(w)) {
                e->ignore();
                return true;
            }
            break;
        case QEvent::FocusOut:
            if (auto* d = qobject_cast<QDateTimeEdit*>(o); d && m_datas.contains(d))
                focoSaiDaData(d, static_cast<QFocusEvent*>(e)->reason());
            if (auto* p = dynamic_cast<DigitacaoPendente*>(o); p && p->DigitacaoEmCurso())
                focoSaiDaCaixa(p, static_cast<QWidget*>(o), static_cast<QFocusEvent*>(e)->reason());
            if (auto* c = qobject_cast<QComboBox*>(o); c && m_procuras.contains(c)) {
                const Qt::FocusReason motivo = static_cast<QFocusEvent*>(e)->reason();
                if (listaSemItem(c)) focoSaiDaLista(c, motivo);
                // Back in the list later, the clerk's typing is a new search.
                else if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) m_procuras.remove(c);
            }
            break;
        default:
            break;
        }
        return false;
    }

public:
    // ---- boxes whose typing is taken when the clerk is done (Digitacao.h)

    // What became of the typing a box held.
    enum class Tomada {
        Sim,         // taken into the field
        Esvaziada,   // no value: the box was emptied, the clerk told and kept there
        Recusada,    // no value: the clerk told, the typing and the focus stay
    };

    // Takes what `p` holds typed, saying why when it is no value; the focus
    // is put back in the box then, so what the clerk types next goes there.
    Tomada tomada(DigitacaoPendente* p, QWidget* caixa)
    {
        if (m_avisandoCaixa) return Tomada::Recusada;
        QString recusa;
        const bool tomou = p->TomarDigitacao(recusa);
        if (tomou && recusa.isEmpty()) return Tomada::Sim;
        const QPointer<QWidget> c(caixa);
        m_avisandoCaixa = true;
        MessageDlg(recusa, TipoMensagem::Aviso, {Botao::OK});
        m_avisandoCaixa = false;
        if (c) c->setFocus(Qt::OtherFocusReason);
        return tomou ? Tomada::Esvaziada : Tomada::Recusada;
    }

    // Taken before an action that leaves the focus where it is: the action
    // runs only on a value taken, never on a box just emptied.
    bool tomar(DigitacaoPendente* p, QWidget* caixa) { return tomada(p, caixa) == Tomada::Sim; }

    // A list of fixed choices left empty by what was typed, not said yet.
    bool listaSemItem(QComboBox* c) const
    {
        const auto it = m_procuras.constFind(c);
        return it != m_procuras.cend() && it->semItem && c->currentIndex() < 0;
    }
    // Says it (once), and keeps the clerk in the list: what is typed next
    // is a new search there, never the next field's text.
    void avisarSemItem(QComboBox* c)
    {
        const QString digitado = m_procuras.take(c).texto;
        const QPointer<QComboBox> lista(c);
        MessageDlg(MensagemForaDaLista(digitado), TipoMensagem::Aviso, {Botao::OK});
        if (lista && lista->isVisible() && lista->isEnabled()) lista->setFocus(Qt::OtherFocusReason);
    }

    // The date field's typing taken (see concluir).
    bool concluirData(QDateTimeEdit* d) { return concluir(d); }
    void desfazerData(QDateTimeEdit* d)
    {
        if (m_datas.contains(d)) desfazer(d);
    }

private:
    // Enter and Tab take the typing before they move on (a refusal keeps
    // the key from moving the focus); Esc gives the field back.
    bool teclaPendente(DigitacaoPendente* p, QWidget* caixa, QKeyEvent* k)
    {
        if (!p->DigitacaoEmCurso()) return false;
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // A refusal (an emptied list too) keeps the key from moving on.
            return tomada(p, caixa) != Tomada::Sim;
        case Qt::Key_Escape:
            p->DesfazerDigitacao();
            return true;
        default:
            return false;
        }
    }

    // A click elsewhere in the window (a button that takes no focus among
    // them) takes what the focused control holds typed first; refused, the
    // click does nothing.
    bool cliqueConclui(QWidget* alvo)
    {
        QWidget* foco = QApplication::focusWidget();
        if (!foco || foco == alvo || foco->isAncestorOf(alvo) || alvo->window() != foco->window()) return true;
        for (QWidget* w = alvo; w && w != alvo->window(); w = w->parentWidget())
            if (w->property(kAbandonaDigitacao).toBool()) {
                // A cancel: the typing goes with the edit it belonged to.
                if (auto* p = dynamic_cast<DigitacaoPendente*>(foco); p && p->DigitacaoEmCurso()) p->DesfazerDigitacao();
                if (auto* d = qobject_cast<QDateTimeEdit*>(foco); d && m_datas.contains(d)) desfazerData(d);
                return true;
            }
        if (auto* p = dynamic_cast<DigitacaoPendente*>(foco); p && p->DigitacaoEmCurso()) return tomada(p, foco) == Tomada::Sim;
        if (auto* d = qobject_cast<QDateTimeEdit*>(foco); d && m_datas.contains(d)) return concluir(d);
        if (auto* c = qobject_cast<QComboBox*>(foco); c && listaSemItem(c)) {
            avisarSemItem(c);
            return false;
        }
        return true;
    }

    // A list left empty some other way (the program moved the focus): the
    // clerk is told once the focus has gone, and it comes back to the list.
    void focoSaiDaLista(QComboBox* c, Qt::FocusReason motivo)
    {
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) return;
        const QPointer<QComboBox> lista(c);
        QTimer::singleShot(0, this, [this, lista] {
            if (lista && listaSemItem(lista.data()) && !lista->hasFocus()) avisarSemItem(lista.data());
        });
    }

    // A click outside an open list or suggestion pop-up closes it and reaches
    // what was clicked, so one click on a button (the navigator's post)
    // acts, as it does on the workstations the system was made for.
    bool cliqueForaDoPopup(QWidget* alvo, QMouseEvent* m)
    {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || qobject_cast<QMenu*>(popup) || !(alvo == popup || popup->isAncestorOf(alvo))) return false;

        const QPoint global = m->globalPosition().toPoint();
        if (popup->rect().contains(popup->mapFromGlobal(global))) return false;
        // The control the pop-up belongs to handles a click on itself.
        QWidget* dono = popup->parentWidget() ? popup->parentWidget() : popup->focusProxy();
        QWidget* destino = QApplication::widgetAt(global);
        if (!destino || destino == popup || popup->isAncestorOf(destino) || (dono && (destino == dono || dono->isAncestorOf(destino))))
            return false;
        if (auto* lista = qobject_cast<QComboBox*>(popup->parentWidget())) lista->hidePopup();
        else popup->hide();
        if (QApplication::activePopupWidget()) return true;
        const QPointer<QWidget> d(destino);
        // The press replayed below is no click of the platform's: it would
        // leave the focus (and what is typed next) in the list.
        darFocoDoClique(destino, m->globalPosition().toPoint());
        if (!d || QApplication::activePopupWidget()) return true;
        QMouseEvent replay(QEvent::MouseButtonPress, destino->mapFromGlobal(m->globalPosition()), m->globalPosition(),
                           m->button(), m->buttons(), m->modifiers());
        if (d) QApplication::sendEvent(d, &replay);
        m_soltarEm = d;
        return true;
    }
    QPointer<QWidget> m_soltarEm;   // the control a replayed press reached

    // The focus a click at `global` gives: to the control clicked, or the
    // nearest one holding it that takes the focus by a click.
    static void darFocoDoClique(QWidget* alvo, const QPoint& global)
    {
        for (QWidget* w = alvo; w; w = w->parentWidget()) {
            QWidget* f = w;
            while (f->focusProxy()) f = f->focusProxy();
            const bool aceita = (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus
                                && (f->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus;
            if (w->isEnabled() && w->rect().contains(w->mapFromGlobal(global)) && aceita) {
                if (!w->hasFocus()) w->setFocus(Qt::MouseFocusReason);
                return;
            }
            if (w->isWindow()) return;
        }
    }

    // The focus gone some other way (the program moved it): once it has
    // gone, the clerk is told and it comes back to the typing.
    void focoSaiDaCaixa(DigitacaoPendente* p, QWidget* caixa, Qt::FocusReason motivo)
    {
        if (m_avisandoCaixa || motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) return;
        if (!caixa->isVisible() || !caixa->window()->isVisible()) return;
        QString recusa;
        if (p->TomarDigitacao(recusa)) {
            // Emptied: the clerk is told and the focus comes back to it.
            if (!recusa.isEmpty()) {
                const QPointer<QWidget> c(caixa);
                QTimer::singleShot(0, this, [c, recusa] {
                    MessageDlg(recusa, TipoMensagem::Aviso, {Botao::OK});
                    if (c && c->isVisible() && c->isEnabled()) c->setFocus(Qt::OtherFocusReason);
                });
            }
            return;
        }
        const QPointer<QWidget> c(caixa);
        const auto avisar = [this, c, recusa] {
            auto* pendente = c ? dynamic_cast<DigitacaoPendente*>(c.data()) : nullptr;
            if (!pendente || !pendente->DigitacaoEmCurso() || !c->isVisible() || c->hasFocus() || m_avisandoCaixa) return;
            m_avisandoCaixa = true;
            MessageDlg(recusa, TipoMensagem::Aviso, {Botao::OK});
            m_avisandoCaixa = false;
            if (c && pendente->DigitacaoEmCurso()) c->setFocus(Qt::OtherFocusReason);
        };
        recusarClique(motivo, avisar);
        QTimer::singleShot(0, this, [this, avisar] {
            m_avisoDoClique = nullptr;
            avisar();
        });
    }

    bool m_avisandoCaixa = false;

    // ---- dates

    bool teclaData(QDateTimeEdit* d, QKeyEvent* k)
    {
        if (d->isReadOnly() || !d->isEnabled()) return false;
        const std::optional<FormatoData> f = formatoData(d);
        if (!f) return false;
        const bool comando = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const QString texto = k->text();
        const bool digito = !comando && texto.size() == 1 && texto.at(0).isDigit();
        const bool separador = !comando && texto.size() == 1 && QStringLiteral("/.-").contains(texto.at(0));
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            // Tab takes the date and leaves the field, as in every other
            // box (the field would go on to its next part, and the digits
            // typed next would land there).
            if (!concluir(d)) return true;
            if (d->sectionCount() > 0) d->setCurrentSectionIndex(k->key() == Qt::Key_Tab ? d->sectionCount() - 1 : 0);
            return false;
        }
        auto it = m_datas.find(d);
        if (it == m_datas.end()) {
            if (!digito) return false;
            it = m_datas.insert(d, iniciar(d, *f));
            vigiar(d);
        }
        Sessao& s = *it;
        if (digito) {
            // More digits than the parts from the one typing began in hold:
            // the clerk is typing a whole date.
            if (s.primeiro + s.digitos.size() >= f->posicoes.size() && s.primeiro > 0) s.primeiro = 0;
            if (s.primeiro + s.digitos.size() < f->posicoes.size()) s.digitos += texto;
            mostrarSessao(d);
            return true;
        }
        if (separador) {
            const int k2 = int(s.primeiro + s.digitos.size());
            const int parte = parteDoDigito(k2 > 0 ? k2 - 1 : 0);
            // One digit of a day or month typed and then the separator: "1/3".
            if (parte < 2 && k2 == kInicioParte[parte] + 1 && kInicioParte[parte] >= s.primeiro)
                s.digitos.insert(s.digitos.size() - 1, u'0');
            mostrarSessao(d);
            return true;
        }
        switch (k->key()) {
        case Qt::Key_Backspace:
            if (!s.digitos.isEmpty()) s.digitos.chop(1);
            mostrarSessao(d);
            return true;
        case Qt::Key_Escape:
            desfazer(d);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The date is taken before the key moves on; a date that does
            // not exist keeps the focus where it is.
            return !concluir(d);
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Delete:
            // Moving about ends the typing: a whole date is taken, anything
            // less gives back the date the field had.
            if (dataTomada(d)) {
                m_datas.remove(d);
                d->setDate(*dataTomada(d));
            } else {
                desfazer(d);
            }
            return false;
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return false;
        default:
            return true;   // letters have no place in a date
        }
    }

    Sessao iniciar(QDateTimeEdit* d, const FormatoData& f)
    {
        Sessao s;
        QLineEdit* caixa = caixaDe(d);
        const QString texto = caixa ? caixa->text() : d->text();
        s.molde = texto;
        const int tamanho = f.posicoes.back() + 1;
        if (s.molde.size() != tamanho) {
            s.molde = d->displayFormat();
            for (int p : f.posicoes) s.molde[p] = u'_';
        }
        // The part the caret stands in (a selection: where it starts); at the
        // very start, at the end or with everything selected, the whole date.
        int pos = caixa ? (caixa->hasSelectedText() ? caixa->selectionStart() : caixa->cursorPosition()) : 0;
        const bool tudo = caixa && caixa->selectedText().size() == texto.size() && !texto.isEmpty();
        if (tudo || pos <= 0 || pos >= tamanho) pos = 0;
        int primeiro = 0;
        for (int k = 0; k < f.posicoes.size(); ++k)
            if (f.posicoes[k] >= pos) {
                primeiro = k;
                break;
            }
        s.primeiro = kInicioParte[parteDoDigito(primeiro)];
        return s;
    }

    void mostrarSessao(QDateTimeEdit* d)
    {
        const auto it = m_datas.constFind(d);
        const std::optional<FormatoData> f = formatoData(d);
        QLineEdit* caixa = caixaDe(d);
        if (it == m_datas.cend() || !f || !caixa) return;
        const QString t = textoSessao(*it, *f);
        const int k = int(it->primeiro + it->digitos.size());
        // The field's own reading of a text it cannot take (on a change of
        // the text or of the caret's section) would put a date of its
        // choosing in place of the typing.
        const QSignalBlocker bloqueio(caixa);
        if (caixa->text() != t) {
            const QPointer<const QValidator> validador(caixa->validator());
            caixa->setValidator(nullptr);
            caixa->setText(t);
            caixa->setValidator(validador);
        }
        caixa->setCursorPosition(k < f->posicoes.size() ? f->posicoes[k] : int(t.size()));
    }

    void desfazer(QDateTimeEdit* d)
    {
        m_datas.remove(d);
        d->setDate(d->date());   // shows the date it holds again
    }

    // The date typed, when it is one the field takes.
    std::optional<QDate> dataTomada(QDateTimeEdit* d) const
    {
        const auto it = m_datas.constFind(d);
        const std::optional<FormatoData> f = formatoData(d);
        if (it == m_datas.cend() || !f) return std::nullopt;
        const std::optional<QDate> data = dataDaSessao(*it, *f, QDate::currentDate().year());
        if (!data || *data < d->minimumDate() || *data > d->maximumDate()) return std::nullopt;
        return data;
    }

    // Takes the date typed; false (after saying so) when it is no date, the
    // text staying in the field.
    bool concluir(QDateTimeEdit* d)
    {
        const auto it = m_datas.find(d);
        if (it == m_datas.end()) return true;
        if (it->avisando) return false;
        if (it->digitos.isEmpty()) {
            desfazer(d);
            return true;
        }
        if (const std::optional<QDate> data = dataTomada(d)) {
            m_datas.remove(d);
            d->setDate(*data);
            return true;
        }
        avisar(d);
        return false;
    }

    void avisar(QDateTimeEdit* d)
    {
        auto it = m_datas.find(d);
        const std::optional<FormatoData> f = formatoData(d);
        if (it == m_datas.end() || !f || it->avisando) return;
        it->avisando = true;
        QString mostrado = textoSessao(*it, *f);
        // Two digits typed into a four-digit year: the year as it was read.
        const QString ano = mostrado.mid(f->posicoes[4], f->digitosAno);
        if (f->digitosAno == 4 && ano.endsWith(QStringLiteral("__")) && !ano.left(2).contains(u'_'))
            mostrado.replace(f->posicoes[4], 4, QString::number(AnoMaisProximo(ano.left(2).toInt(), QDate::currentDate().year())));
        const QPointer<QDateTimeEdit> campo(d);
        MessageDlg(QStringLiteral("\"%1\" não é uma data válida.").arg(mostrado), TipoMensagem::Aviso, {Botao::OK});
        if (!campo) return;
        it = m_datas.find(d);
        if (it == m_datas.end()) return;
        it->avisando = false;
        d->setFocus(Qt::OtherFocusReason);
        mostrarSessao(d);
    }

    void focoSaiDaData(QDateTimeEdit* d, Qt::FocusReason motivo)
    {
        if (m_datas.value(d).avisando) return;
        // The window losing the keyboard for a while (a menu, another
        // window) leaves the typing as it is.
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) return;
        if (!d->isVisible() || !d->window()->isVisible() || m_datas.value(d).digitos.isEmpty()) {
            m_datas.remove(d);
            return;
        }
        if (const std::optional<QDate> data = dataTomada(d)) {
            m_datas.remove(d);
            d->setDate(*data);
            return;
        }
        // Not a date: the clerk is told and the focus comes back with the
        // typed text; a click that took the focus away does not act.
        const QPointer<QDateTimeEdit> campo(d);
        recusarClique(motivo, [this, campo] {
            if (campo && m_datas.contains(campo.data())) avisar(campo.data());
        });
        QTimer::singleShot(0, this, [this, campo] {
            m_avisoDoClique = nullptr;
            if (campo && m_datas.contains(campo.data()) && !campo->hasFocus()) avisar(campo.data());
        });
    }

    // A click on a control that takes the focus moves it before the click
    // itself is delivered: when the typing left behind is refused, that
    // click is swallowed and the refusal said at once (`avisar`), so a
    // button ("Executar") never acts on the value the field had.
    void recusarClique(Qt::FocusReason motivo, std::function<void()> avisar)
    {
        if (motivo == Qt::MouseFocusReason) m_avisoDoClique = std::move(avisar);
    }
    bool cliqueRecusado()
    {
        if (!m_avisoDoClique) return false;
        const std::function<void()> avisar = std::move(m_avisoDoClique);
        m_avisoDoClique = nullptr;
        avisar();
        return true;
    }
    std::function<void()> m_avisoDoClique;

    // ---- lists

    // What was typed into a list, kept while the keys follow each other.
    struct Procura {
        QString texto;
        QElapsedTimer desde;
        bool semItem = false;   // no item starts with it: the list was emptied
    };

    // The row a key typed leads to in `modelo`; -1 when none.
    int procurar(QObject* dono, const QAbstractItemModel& modelo, int coluna, int atual, const QString& tecla)
    {
        Procura& p = m_procuras[dono];
        if (!p.desde.isValid() || p.desde.elapsed() > QApplication::keyboardInputInterval()) {
            p.texto.clear();
            p.semItem = false;
        }
        p.desde.restart();
        p.texto += tecla;
        // A new search starts past the current item (the same key again goes
        // on to the next item with that letter); a longer one keeps the
        // current item while it still matches.
        const bool mesmaLetra = p.texto.size() > 1 && p.texto.count(p.texto.at(0)) == p.texto.size();
        if (mesmaLetra) return LinhaQueComeca(modelo, coluna, tecla, atual + 1);
        return LinhaQueComeca(modelo, coluna, p.texto, p.texto.size() == 1 ? atual + 1 : std::max(0, atual));
    }

    static bool teclaDeTexto(const QKeyEvent* k)
    {
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const QString t = k->text();
        return !t.isEmpty() && t.at(0).isPrint();
    }

    // A blank starts no search (it opens the list), it only goes on one.
    bool procurando(QObject* dono, const QKeyEvent* k) const
    {
        if (k->text() != u" ") return true;
        const auto it = m_procuras.constFind(dono);
        return it != m_procuras.cend() && !it->texto.isEmpty() && it->desde.isValid()
            && it->desde.elapsed() <= QApplication::keyboardInputInterval();
    }

    bool teclaLista(QComboBox* c, QKeyEvent* k)
    {
        if (c->isEditable() || !c->isEnabled()) return false;
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Leaving a list that what was typed emptied: the clerk is told
            // and stays in it; the key does not move on. Left again (now
            // empty, the clerk's choice), the key goes on.
            if (!listaSemItem(c)) return false;
            avisarSemItem(c);
            return true;
        default:
            break;
        }
        if (!teclaDeTexto(k) || !c->model() || !procurando(c, k)) return false;
        vigiar(c);
        if (auto it = m_procuras.find(c); it != m_procuras.end() && it->semItem && it->desde.isValid()
                                          && it->desde.elapsed() <= QApplication::keyboardInputInterval()) {
            // The rest of a name that is not in the list: no new search
            // starts in the middle of it.
            it->texto += k->text();
            it->desde.restart();
            return true;
        }
        const int i = procurar(c, *c->model(), c->modelColumn(), c->currentIndex(), k->text());
        Procura& p = m_procuras[c];
        p.semItem = i < 0;
        if (i >= 0 && i != c->currentIndex()) {
            c->setCurrentIndex(i);
            emit c->activated(i);
            emit c->textActivated(c->itemText(i));
        } else if (i < 0 && c->currentIndex() >= 0) {
            // What was typed is no item: the list holds none rather than the
            // item a shorter typing found ("Cu" is Cubatão, "Curitiba" is
            // not in the list of SP). Leaving it says so.
            c->setCurrentIndex(-1);
            emit c->activated(-1);
            emit c->textActivated(QString());
        }
        // The pause between keys is the clerk's: the time the item chosen
        // took to be written (a field that reloads other lists) does not end
        // the search.
        if (auto it = m_procuras.find(c); it != m_procuras.end()) it->desde.restart();
        return true;
    }

    // Enter or Tab while a box's suggestions are open and none is chosen:
    // they close and the key goes on to the box, as if they had not been
    // open (the pop-up would keep the key from the window, and one Enter
    // would only close it).
    bool teclaSugestoes(QAbstractItemView* v, const QKeyEvent* k)
    {
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            break;
        default:
            return false;
        }
        QWidget* dono = v->focusProxy();
        if (v != QApplication::activePopupWidget() || !dono || v->currentIndex().isValid()) return false;
        if (auto* lista = qobject_cast<QComboBox*>(dono->parentWidget()); lista && lista->view() == v) return false;
        v->hide();
        QKeyEvent repetida(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), ushort(k->count()));
        QApplication::sendEvent(dono, &repetida);
        return true;
    }

    // A key typed into the open list of a combo box.
    bool teclaListaAberta(QAbstractItemView* v, QKeyEvent* k)
    {
        QWidget* caixa = v->parentWidget() ? v->parentWidget()->parentWidget() : nullptr;
        auto* c = qobject_cast<QComboBox*>(caixa);
        if (!c || c->view() != v || !teclaDeTexto(k) || !v->model() || !procurando(v, k)) return false;
        vigiar(v);
        const int i = procurar(v, *v->model(), c->modelColumn(), v->currentIndex().row(), k->text());
        if (i >= 0) v->setCurrentIndex(v->model()->index(i, c->modelColumn()));
        return true;
    }

    // What is kept of a widget goes with it.
    void vigiar(QObject* o)
    {
        if (m_vigiados.contains(o)) return;
        m_vigiados.insert(o);
        connect(o, &QObject::destroyed, this, [this, o] {
            m_vigiados.remove(o);
            m_datas.remove(static_cast<QDateTimeEdit*>(o));
            m_procuras.remove(o);
        });
    }

    QHash<QDateTimeEdit*, Sessao> m_datas;
    QHash<QObject*, Procura> m_procuras;
    QSet<QObject*> m_vigiados;
};

// The items of a list as the suggestions compare them.
class ModeloBusca : public QIdentityProxyModel {
public:
    static constexpr int PapelBusca = Qt::UserRole + 0x5B0;
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& i, int papel) const override
    {
        if (papel == PapelBusca) return TextoDeBusca(QIdentityProxyModel::data(i, Qt::DisplayRole).toString());
        return QIdentityProxyModel::data(i, papel);
    }
};

// Suggestions that ignore accents and case, and put the item's own text in
// the box only when the clerk picks it.
class CompletadorSemAcentos : public QCompleter {
public:
    CompletadorSemAcentos(QComboBox* lista) : QCompleter(lista)
    {
        auto* busca = new ModeloBusca(this);
        busca->setSourceModel(lista->model());
        setModel(busca);
        setCompletionColumn(lista->modelColumn());
        setCompletionRole(ModeloBusca::PapelBusca);
        setCaseSensitivity(Qt::CaseSensitive);   // both sides are folded already
        setModelSorting(QCompleter::UnsortedModel);
        setFilterMode(Qt::MatchStartsWith);
        setCompletionMode(QCompleter::PopupCompletion);
    }
    QStringList splitPath(const QString& caminho) const override { return {TextoDeBusca(caminho)}; }
    QString pathFromIndex(const QModelIndex& i) const override { return i.data(Qt::DisplayRole).toString(); }
};

}

void SugerirSemSubstituir(QComboBox* lista)
{
    if (!lista || !lista->isEditable() || !lista->lineEdit() || lista->property(kSemSugestoes).toBool()) return;
    if (dynamic_cast<CompletadorSemAcentos*>(lista->completer())) {
        // The list may have been given another model since.
        auto* busca = static_cast<QIdentityProxyModel*>(lista->completer()->model());
        if (busca->sourceModel() == lista->model()) return;
    }
    lista->setCompleter(new CompletadorSemAcentos(lista));
}

namespace {
QPointer<FiltroDigitacao> g_filtro;

// The item view whose open cell editor holds `foco`.
QAbstractItemView* gradeDoEditor(QWidget* foco, QWidget** editor)
{
    for (QWidget* w = foco ? foco->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            QWidget* e = v->indexWidget(v->currentIndex());
            if (!e || !(e == foco || e->isAncestorOf(foco))) return nullptr;
            *editor = e;
            return v;
        }
    return nullptr;
}
}

void InstalarDigitacao()
{
    if (g_filtro || !qApp) return;
    g_filtro = new FiltroDigitacao(qApp);
    qApp->installEventFilter(g_filtro);
}

bool ConcluirDigitacao(QWidget* janela)
{
    QWidget* foco = QApplication::focusWidget();
    if (!foco || (janela && foco->window() != janela->window())) return true;
    if (auto* p = dynamic_cast<DigitacaoPendente*>(foco); p && p->DigitacaoEmCurso()) {
        if (g_filtro) return g_filtro->tomar(p, foco);
        QString recusa;
        const bool tomou = p->TomarDigitacao(recusa);
        if (tomou && recusa.isEmpty()) return true;
        MessageDlg(recusa, TipoMensagem::Aviso, {Botao::OK});
        return false;
    }
    if (auto* d = qobject_cast<QDateTimeEdit*>(foco)) return !g_filtro || g_filtro->concluirData(d);
    if (auto* c = qobject_cast<QComboBox*>(foco); c && g_filtro && g_filtro->listaSemItem(c)) {
        g_filtro->avisarSemItem(c);
        return false;
    }
    QWidget* editor = nullptr;
    if (QAbstractItemView* v = gradeDoEditor(foco, &editor)) {
        if (auto* g = qobject_cast<GradeDigitavel*>(v)) return g->ConfirmarEdicao();
        QMetaObject::invokeMethod(v, "commitData", Q_ARG(QWidget*, editor));
    }
    return true;
}

bool ConcluirDigitacaoEm(QWidget* janela)
{
    if (!janela) return true;
    QWidget* foco = QApplication::focusWidget();
    if (foco && (foco == janela || janela->isAncestorOf(foco)) && !ConcluirDigitacao(foco)) return false;
    // Typing left behind where the focus no longer is: the window lost the
    // keyboard for a while, or the program moved the focus.
    const QList<QWidget*> controles = janela->findChildren<QWidget*>();
    for (QWidget* w : controles) {
        if (auto* p = dynamic_cast<DigitacaoPendente*>(w); p && p->DigitacaoEmCurso()) {
            if (g_filtro) {
                if (!g_filtro->tomar(p, w)) return false;
                continue;
            }
            QString recusa;
            if (p->TomarDigitacao(recusa) && recusa.isEmpty()) continue;
            MessageDlg(recusa, TipoMensagem::Aviso, {Botao::OK});
            return false;
        } else if (auto* d = qobject_cast<QDateTimeEdit*>(w); d && g_filtro && !g_filtro->concluirData(d)) {
            return false;
        } else if (auto* g = qobject_cast<GradeDigitavel*>(w); g && !g->ConfirmarEdicao()) {
            return false;
        }
    }
    return true;
}

void DescartarDigitacao(QWidget* janela)
{
    QWidget* foco = QApplication::focusWidget();
    if (!foco || (janela && foco->window() != janela->window())) return;
    if (auto* p = dynamic_cast<DigitacaoPendente*>(foco); p && p->DigitacaoEmCurso()) p->DesfazerDigitacao();
    if (auto* d = qobject_cast<QDateTimeEdit*>(foco); d && g_filtro) g_filtro->desfazerData(d);
    QWidget* editor = nullptr;
    if (auto* g = qobject_cast<GradeEdicao*>(gradeDoEditor(foco, &editor))) g->DescartarEdicao();
}

}
