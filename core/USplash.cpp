/*
 * Shows a frameless picture at the centre of the primary screen with a line of text over it, which
 * Comentar changes as the start-up advances.
 */
#include "core/USplash.h"

#include "core/Arte.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

TFSplash::TFSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FSplash"));
    setFixedSize(668, 409);
    auto* figura = new QLabel(this);
    figura->setPixmap(arte::Splash(size()));
    figura->setGeometry(rect());
    m_comentario = new QLabel(QStringLiteral("Preparando o aplicativo para iniciar"), this);
    m_comentario->setObjectName(QStringLiteral("LComentario"));
    m_comentario->setAlignment(Qt::AlignCenter);
    m_comentario->setStyleSheet(QStringLiteral("color: red; font-weight: bold; background: transparent;"));
    // A strip 30 high whose top is 70 above the bottom edge: with height 409 it starts at 339.
    m_comentario->setGeometry(0, height() - 70, width(), 30);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TFSplash::Comentar(const QString& texto)
{
    m_comentario->setText(texto);
    repaint();
    // repaint alone does not handle the window system's pending events.
    QApplication::processEvents();
}
