#pragma once
// Driving windows in tests as a user does, offscreen: keys pressed and
// released, text typed a character at a time, a window opened and exposed.
#include "platform/ui/Escolha.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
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
// Text typed at the keyboard: each character goes to the control that has
// the focus when it is typed (a grid's cell editor opened by the first one).
inline void digitarNoFoco(const QString& texto)
{
    for (QChar c : texto)
        if (QWidget* w = QApplication::focusWidget()) tecla(w, 0, Qt::NoModifier, QString(c));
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

// What a person sees, window manager and all, when the run is asked for
// pictures on a real display (PRADOMERIS_CAPTURA names the folder): the
// whole screen as `nome`.png; nothing otherwise.
inline void Foto(QWidget& janela, const QString& nome)
{
    const QString destino = qEnvironmentVariable("PRADOMERIS_CAPTURA");
    if (destino.isEmpty()) return;
    QDir().mkpath(destino);
    QWidget& topo = *janela.window();
    // Below the screen's top edge, so that the frame shows.
    if (topo.geometry().top() < 40) topo.move(topo.x() + 20, 40);
    QTest::qWait(400);
    QPixmap p = QGuiApplication::platformName() == u"xcb" ? topo.screen()->grabWindow(0) : topo.grab();
    p.save(QDir(destino).filePath(nome + QStringLiteral(".png")));
}

// The code a lookup dialog has chosen so far; empty while none.
inline QString Escolhido(const ui::ComResultado<ui::Escolha>& dialogo)
{
    return dialogo.Resultado() ? dialogo.Resultado()->codigo : QString();
}

}
