#pragma once
// Driving windows in tests as a user does, offscreen: keys pressed and
// released, text typed a character at a time, a window opened and exposed.
#include "platform/ui/Escolha.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace janelateste {

// A key pressed and released on `w`, as the user's keyboard sends it.
inline void tecla(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texto = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, texto);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, texto);
    QApplication::sendEvent(w, &release);
}
// Text typed into `w` one character at a time.
inline void digitar(QWidget* w, const QString& texto)
{
    for (QChar c : texto) tecla(w, 0, Qt::NoModifier, QString(c));
}
// Shows the window (offscreen under the tests' platform) and waits until it
// is exposed and active, so focus and keys reach it as on a screen.
inline bool Abrir(QWidget& janela)
{
    janela.show();
    if (!QTest::qWaitForWindowExposed(&janela)) return false;
    janela.activateWindow();
    return true;
}

// The code a lookup dialog has chosen so far; empty while none.
inline QString Escolhido(const ui::ComResultado<ui::Escolha>& dialogo)
{
    return dialogo.Resultado() ? dialogo.Resultado()->codigo : QString();
}

}
