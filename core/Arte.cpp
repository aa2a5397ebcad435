/*
 * Paints three pictures with QPainter, each into a new pixmap that is returned by value. All three
 * share one helper that writes the name centred in a given rectangle under the painter's current
 * transform, so a caller that wants it slanted turns the painter first.
 */
#include "core/Arte.h"

#include <QLinearGradient>
#include <QPainter>

namespace arte {

namespace {
// Leaves its font and pen set on the painter; text drawn afterwards needs its own, as the splash's
// second line does.
void marca(QPainter& p, const QRect& r, int ponto, const QColor& cor)
{
    QFont f(QStringLiteral("DejaVu Sans"), ponto, QFont::Bold);
    f.setLetterSpacing(QFont::PercentageSpacing, 110);
    p.setFont(f);
    p.setPen(cor);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("PRADOMERIS"));
}
}

QPixmap Splash(const QSize& t)
{
    QPixmap pm(t);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, t.height());
    g.setColorAt(0, QColor(16, 52, 96));
    g.setColorAt(1, QColor(4, 20, 44));
    p.fillRect(pm.rect(), g);
    // A road running to the horizon: the carrier's trade.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 28));
    QPolygon estrada;
    // On a 600 x 400 picture the far edge runs from x 292 to 308 at y 240, the near edge from 450
    // back to 150 at y 400.
    estrada << QPoint(t.width() / 2 - 8, t.height() / 2 + 40) << QPoint(t.width() / 2 + 8, t.height() / 2 + 40)
            << QPoint(t.width() * 3 / 4, t.height()) << QPoint(t.width() / 4, t.height());
    p.drawPolygon(estrada);
    marca(p, QRect(0, 70, t.width(), 80), 40, Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 13));
    p.setPen(QColor(200, 220, 255));
    p.drawText(QRect(0, 150, t.width(), 30), Qt::AlignCenter, QStringLiteral("Sistema Integrado para Transportadoras"));
    return pm;
}

QPixmap LadrilhoFundo()
{
    QPixmap pm(260, 130);
    pm.fill(QColor(192, 192, 192));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the tile's centre, so the rotation turns the text about its own middle.
    p.translate(130, 65);
    p.rotate(-18);
    marca(p, QRect(-130, -30, 260, 60), 18, QColor(176, 176, 176));
    return pm;
}

QPixmap Sobre(const QSize& t)
{
    QPixmap pm(t);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, t.width(), 0);
    g.setColorAt(0, QColor(16, 52, 96));
    g.setColorAt(1, QColor(40, 90, 150));
    p.fillRect(pm.rect(), g);
    marca(p, pm.rect(), 16, Qt::white);
    return pm;
}

}
