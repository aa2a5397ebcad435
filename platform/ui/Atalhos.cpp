#include "platform/ui/Atalhos.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QShortcutEvent>
#include <QWidget>

namespace ui {

namespace {

// A shortcut set on `dono` in `contexto` counts while the focus is on `foco`
// (which `dono` holds or is).
bool valeNoFoco(Qt::ShortcutContext contexto, const QWidget* dono, const QWidget* foco)
{
    return contexto != Qt::WidgetShortcut || dono == foco;
}

class FiltroAtalhos : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::Shortcut) return false;
        const auto* atalho = static_cast<QShortcutEvent*>(e);
        if (!atalho->isAmbiguous()) return false;
        QWidget* foco = QApplication::focusWidget();
        if (!foco) foco = QApplication::activeWindow();
        // From the control with the focus out to its window: the first
        // enabled shortcut of these keys that holds there runs, once.
        for (QWidget* w = foco; w; w = w->parentWidget()) {
            for (QAction* a : w->actions())
                if (a->isEnabled() && a->shortcuts().contains(atalho->key()) && valeNoFoco(a->shortcutContext(), w, foco)) {
                    a->trigger();
                    return true;
                }
            for (QShortcut* s : w->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
                if (s->isEnabled() && s->keys().contains(atalho->key()) && valeNoFoco(s->context(), w, foco)) {
                    emit s->activated();
                    return true;
                }
            if (w->isWindow()) break;
        }
        return false;
    }
};

}

void AtalhoMaisProximoVence()
{
    static QPointer<FiltroAtalhos> filtro;
    if (filtro || !qApp) return;
    filtro = new FiltroAtalhos(qApp);
    qApp->installEventFilter(filtro);
}

}
