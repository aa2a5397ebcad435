#include "platform/ui/OrdemTab.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QPlainTextEdit>
#include <QRect>
#include <QSet>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace ui {

namespace {

QWidget* proxyFinal(QWidget* w)
{
    QWidget* p = w->focusProxy();
    while (p && p->focusProxy()) p = p->focusProxy();
    return p;
}

// What Tab stops at for `t`, as the platform's focus chain takes it
// (a compound widget's inner parts pass the focus to their owner). With
// `desabilitados`, a field disabled for now counts too (its place is kept
// for when it is enabled).
QWidget* parada(QWidget* t, QWidget* janela, bool desabilitados = false)
{
    QWidget* proxy = proxyFinal(t);
    QWidget* alvo = proxy ? proxy : t;
    const bool habilitado = desabilitados || (alvo->isEnabled() && t->isEnabled());
    const bool pode = habilitado && (alvo->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    const bool composto = proxy && proxy->isAncestorOf(t);
    if (!pode || composto || !t->isVisibleTo(janela) || !janela->isAncestorOf(t)) return nullptr;
    return alvo;
}

// Two widgets stand in one row when their heights overlap by half the
// smaller one (a field beside a taller group box is in its row).
bool mesmaLinha(const QRect& a, const QRect& b)
{
    const int sobreposto = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    return sobreposto * 2 >= std::min(a.height(), b.height());
}

// Siblings in reading order: rows top to bottom, each row left to right.
void ordenarLinhas(QList<QWidget*>& ws, const QHash<QWidget*, QRect>& g)
{
    std::stable_sort(ws.begin(), ws.end(), [&](QWidget* a, QWidget* b) {
        return g[a].top() != g[b].top() ? g[a].top() < g[b].top() : g[a].left() < g[b].left();
    });
    QList<QList<QWidget*>> linhas;
    for (QWidget* w : ws) {
        if (!linhas.isEmpty() && mesmaLinha(g[linhas.last().first()], g[w])) {
            linhas.last() << w;
            continue;
        }
        linhas.append({w});
    }
    ws.clear();
    for (QList<QWidget*>& l : linhas) {
        std::stable_sort(l.begin(), l.end(), [&](QWidget* a, QWidget* b) { return g[a].left() < g[b].left(); });
        ws << l;
    }
}

// Siblings read column by column: a column is what lies across the same
// width, read top to bottom; the columns left to right.
void ordenarColunas(QList<QWidget*>& ws, const QHash<QWidget*, QRect>& g)
{
    std::stable_sort(ws.begin(), ws.end(), [&](QWidget* a, QWidget* b) { return g[a].left() < g[b].left(); });
    QList<QList<QWidget*>> colunas;
    int direita = -1;
    for (QWidget* w : ws) {
        if (colunas.isEmpty() || g[w].left() > direita) {
            colunas.append({w});
            direita = g[w].right();
        } else {
            colunas.last() << w;
            direita = std::max(direita, g[w].right());
        }
    }
    ws.clear();
    for (QList<QWidget*>& c : colunas) {
        ordenarLinhas(c, g);
        ws << c;
    }
}

const char* const kPorColunas = "pradomeris_ler_por_colunas";

// A field's place together with the label that names it from above (a row
// of fields under their labels is one row with what stands beside it).
QRect comRotulo(QWidget* w)
{
    QRect r = w->geometry();
    QWidget* pai = w->parentWidget();
    if (!pai) return r;
    for (QLabel* l : pai->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (l->buddy() != w || !l->isVisibleTo(pai)) continue;
        const QRect rl = l->geometry();
        if (rl.bottom() <= r.top() + 2 && r.top() - rl.bottom() < r.height()) r.setTop(rl.top());
    }
    return r;
}

void ordenar(QWidget* recipiente, const QList<QWidget*>& paradas, QList<QWidget*>& saida)
{
    QList<QWidget*> filhos;
    QHash<QWidget*, QList<QWidget*>> por;
    QHash<QWidget*, QRect> g;
    for (QWidget* p : paradas) {
        QWidget* f = p;
        while (f->parentWidget() && f->parentWidget() != recipiente) f = f->parentWidget();
        if (!por.contains(f)) {
            filhos << f;
            g[f] = comRotulo(f);
        }
        por[f] << p;
    }
    if (recipiente->property(kPorColunas).toBool()) ordenarColunas(filhos, g);
    else ordenarLinhas(filhos, g);
    for (QWidget* f : filhos) {
        QList<QWidget*> ps = por[f];
        if (ps.removeAll(f) > 0) saida << f;
        if (!ps.isEmpty()) ordenar(f, ps, saida);
    }
}

}

void LerPorColunas(QWidget* recipiente) { recipiente->setProperty(kPorColunas, true); }

namespace {
const char* const kOrdemDefinida = "pradomeris_ordem_tab";
}

void DefinirOrdemTab(QWidget* janela, const QList<QWidget*>& campos)
{
    // A field out of the Tab order for now (read-only until some action)
    // still takes its place in the chain: the platform links only fields
    // that take the focus, so each one is given it while it is linked.
    for (int i = 0; i + 1 < campos.size(); ++i) {
        QWidget* a = campos[i];
        QWidget* b = campos[i + 1];
        const Qt::FocusPolicy pa = a->focusPolicy(), pb = b->focusPolicy();
        if (pa == Qt::NoFocus) a->setFocusPolicy(Qt::TabFocus);
        if (pb == Qt::NoFocus) b->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(a, b);
        a->setFocusPolicy(pa);
        b->setFocusPolicy(pb);
    }
    QVariantList l;
    for (QWidget* c : campos) l << QVariant::fromValue(static_cast<QObject*>(c));
    janela->setProperty(kOrdemDefinida, l);
}

QList<QWidget*> OrdemTabDefinida(const QWidget* janela)
{
    QList<QWidget*> r;
    for (const QVariant& v : janela->property(kOrdemDefinida).toList())
        if (auto* w = qobject_cast<QWidget*>(v.value<QObject*>())) r << w;
    return r;
}

namespace {

QList<QWidget*> leitura(QWidget* janela, bool desabilitados)
{
    QList<QWidget*> paradas;
    for (QWidget* w : janela->findChildren<QWidget*>())
        if (!w->isWindow() && parada(w, janela, desabilitados) == w) paradas << w;
    QList<QWidget*> r;
    ordenar(janela, paradas, r);
    return r;
}

}

QList<QWidget*> OrdemDeLeitura(QWidget* janela) { return leitura(janela, false); }

void OrdenarTabPelaLeitura(QWidget* janela)
{
    // A page's tab is clicked, never typed into: Tab and Enter pass from the
    // last field above the pages to the first field of the page shown, so
    // what the clerk types next lands in a field (Ctrl+Tab turns the page).
    for (QTabBar* abas : janela->findChildren<QTabBar*>())
        if (abas->focusPolicy() & Qt::TabFocus) abas->setFocusPolicy(Qt::ClickFocus);
    if (!OrdemTabDefinida(janela).isEmpty()) return;
    // The fields disabled while the window shows (enabled by an edit, a
    // choice) are chained in their places too: Tab passes over them now and
    // stops at them once they are enabled.
    const QList<QWidget*> ordem = leitura(janela, true);
    for (int i = 0; i + 1 < ordem.size(); ++i) QWidget::setTabOrder(ordem[i], ordem[i + 1]);
}

QWidget* ProximoNoTab(QWidget* campo, QWidget* janela)
{
    QWidget* test = campo->nextInFocusChain();
    while (test && test != campo) {
        QWidget* alvo = parada(test, janela);
        if (alvo && alvo != campo) return alvo;
        test = test->nextInFocusChain();
    }
    return nullptr;
}

namespace {

// The window a widget belongs to: its top-level window, or the widget an
// MDI subwindow frames.
QWidget* janelaDe(QWidget* w)
{
    while (w && !w->isWindow() && !qobject_cast<QMdiSubWindow*>(w->parentWidget())) w = w->parentWidget();
    return w;
}

bool janelaDoPrograma(const QWidget* janela)
{
    if (!janela || qobject_cast<const QMdiSubWindow*>(janela)) return false;
    if (janela->isWindow()) {
        const Qt::WindowType tipo = janela->windowType();
        if (tipo != Qt::Window && tipo != Qt::Dialog) return false;
    }
    // Qt's own dialogs (files, printing, messages) are laid out by Qt.
    return !QString::fromLatin1(janela->metaObject()->className()).startsWith(u'Q');
}

class FiltroOrdem : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        const bool pagina = qobject_cast<QStackedWidget*>(w->parentWidget())
            && qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
        const bool janela = w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget());
        if (!pagina && !janela) return false;
        QWidget* alvo = janelaDe(w);
        if (!janelaDoPrograma(alvo) || m_pendentes.contains(alvo)) return false;
        // Once the window is laid out (an MDI child takes its place after
        // it is shown).
        m_pendentes.insert(alvo);
        const QPointer<QWidget> p(alvo);
        QTimer::singleShot(0, this, [this, p, alvo] {
            m_pendentes.remove(alvo);
            if (p && p->isVisible()) OrdenarTabPelaLeitura(p);
        });
        return false;
    }

private:
    QSet<QWidget*> m_pendentes;
};

}

void OrdenarTabAoMostrar()
{
    static QPointer<FiltroOrdem> filtro;
    if (filtro || !qApp) return;
    filtro = new FiltroOrdem(qApp);
    qApp->installEventFilter(filtro);
}

bool ConsomeTab(const QWidget* campo)
{
    if (auto* v = qobject_cast<const QAbstractItemView*>(campo)) return v->tabKeyNavigation();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(campo)) return !t->tabChangesFocus();
    if (auto* t = qobject_cast<const QTextEdit*>(campo)) return !t->tabChangesFocus();
    return false;
}

}
