#include "platform/ui/JanelaGuardada.h"

#include "platform/ui/ControlesDados.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

struct Guarda {
    std::function<bool()> pode;
    QString recusa;
};

// Sees every action of the application before its widget does, and stops
// those aimed at a guarded window.
class Vigia : public QObject {
public:
    using QObject::QObject;
    QHash<const QWidget*, Guarda> guardas;

    // The guarded window an event aimed at `o` acts in; closing counts only
    // for the window itself (a popup of it closing is no action).
    const QWidget* guardadaDe(QObject* o, bool fechar) const
    {
        if (fechar) {
            auto* w = qobject_cast<QWidget*>(o);
            return w && guardas.contains(w) ? w : nullptr;
        }
        // A shortcut's action or a QShortcut: the widget that holds it.
        while (o && !o->isWidgetType()) o = o->parent();
        for (auto* w = static_cast<QWidget*>(o); w; w = w->parentWidget())
            if (guardas.contains(w)) return w;
        return nullptr;
    }

    // The widget a click or the wheel on the window system's window `o`
    // reaches: the one under the pointer. Seen there, before the application
    // gives the focus to it (a box left would take its typing).
    QWidget* alvoDoPonteiro(QObject* o, QEvent* e) const
    {
        auto* janela = static_cast<QWindow*>(o);
        QPointF ponto;
        if (e->type() == QEvent::Wheel) ponto = static_cast<QWheelEvent*>(e)->position();
        else ponto = static_cast<QMouseEvent*>(e)->position();
        for (QWidget* topo : QApplication::topLevelWidgets())
            if (topo->windowHandle() == janela) {
                QWidget* w = topo->childAt(ponto.toPoint());
                return w ? w : topo;
            }
        return nullptr;
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o->isWindowType()) {
            const QEvent::Type t = e->type();
            if (guardas.isEmpty() || (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::Wheel))
                return false;
            QWidget* alvo = alvoDoPonteiro(o, e);
            const QWidget* janela = alvo ? guardadaDe(alvo, false) : nullptr;
            if (!janela) return false;
            const Guarda g = guardas.value(janela);
            if (!g.pode || g.pode()) return false;
            e->accept();
            if (t != QEvent::Wheel) ShowMessage(g.recusa);
            return true;
        }
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ContextMenu:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::Drop:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        if (guardas.isEmpty()) return false;
        const QWidget* janela = guardadaDe(o, e->type() == QEvent::Close);
        if (!janela) return false;
        // A copy: the condition and the message may run events of their own.
        const Guarda g = guardas.value(janela);
        if (!g.pode || g.pode()) return false;
        // Taken here, so that it goes on to no other widget; a close
        // refused keeps the window (and its frame) open.
        if (e->type() == QEvent::Close) e->ignore();
        else e->accept();
        if (e->type() != QEvent::Wheel) ShowMessage(g.recusa);
        return true;
    }
};

Vigia* vigia()
{
    static QPointer<Vigia> v;
    if (!v && QCoreApplication::instance()) {
        v = new Vigia(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(v);
    }
    return v;
}

}

void GuardarJanela(QWidget* janela, std::function<bool()> pode, const QString& recusa)
{
    Vigia* v = vigia();
    if (!janela || !v) return;
    const bool nova = !v->guardas.contains(janela);
    v->guardas.insert(janela, Guarda{std::move(pode), recusa});
    if (nova)
        QObject::connect(janela, &QObject::destroyed, v, [v, janela] { v->guardas.remove(janela); });
}

bool JanelaGuardada(const QWidget* janela)
{
    Vigia* v = vigia();
    return v && v->guardas.contains(janela);
}

bool EdicaoPendente(const QWidget* janela)
{
    if (!janela) return false;
    for (const FonteDados* f : janela->findChildren<FonteDados*>())
        if (f->Editando()) return true;
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        // A data source the window keeps apart, found through its controls.
        if (auto* c = dynamic_cast<const ControleDados*>(w); c && c->Fonte() && c->Fonte()->Editando()) return true;
        if (auto* p = dynamic_cast<const DigitacaoPendente*>(w); p && p->DigitacaoEmCurso()) return true;
        if (auto* v = qobject_cast<QAbstractItemView*>(w))
            if (auto* m = qobject_cast<ModeloEdicao*>(v->model())) {
                const db::State s = m->dataset().state();
                if (s == db::State::Insert || s == db::State::Edit) return true;
            }
    }
    return false;
}

}
