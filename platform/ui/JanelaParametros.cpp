/*
 * Sets up a parameter dialog on each show: its focusable children send their key events through
 * the dialog's filter, and the first show also widens it to what LarguraDoTitulo asks. The filter
 * then turns Enter into a click or a step to the next control. The cursor class pairs one override
 * with one restore, so nested uses unwind in order.
 */
#include "platform/ui/JanelaParametros.h"

#include "platform/ui/JanelaMDI.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

namespace ui {

JanelaParametros::JanelaParametros(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Parâmetros"));
}

void JanelaParametros::showEvent(QShowEvent* e)
{
    // Runs at every show, so controls added since the last one are covered; Qt keeps a filter
    // installed twice only once.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
    QDialog::showEvent(e);
    if (m_preparada) return;
    m_preparada = true;
    // Wide enough for the caption (a window of fixed width keeps it fixed).
    if (const int l = LarguraDoTitulo(this); width() < l) {
        if (minimumWidth() == maximumWidth()) {
            setFixedWidth(l);
        } else {
            // Raised first, because resize() is clamped to the maximum width.
            setMaximumWidth(std::max(maximumWidth(), l));
            resize(l, height());
        }
    }
}

bool JanelaParametros::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            if (auto* b = qobject_cast<QAbstractButton*>(o)) {
                b->click();
                return true;
            }
            auto* combo = qobject_cast<QComboBox*>(o);
            // With the list open, Enter is left to the combo instead of moving the focus.
            if (combo && combo->view() && combo->view()->isVisible()) return false;
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

CursorEspera::CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
CursorEspera::~CursorEspera() { QApplication::restoreOverrideCursor(); }

}
