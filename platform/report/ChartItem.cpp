#include "platform/report/ChartItem.h"

#include <QChart>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>

namespace report {

namespace {
// A chart lives in a scene of its own while it is laid out and drawn.
struct Cena {
    QGraphicsScene scene;
    QChart* chart = new QChart;   // owned by the scene
};
}

std::unique_ptr<Element> ChartItem::capture(const Report&) const
{
    auto cena = std::make_shared<Cena>();
    QChart& chart = *cena->chart;
    cena->scene.addItem(&chart);
    chart.setAnimationOptions(QChart::NoAnimation);
    // Laid out at its size in design pixels, so its fonts keep their
    // proportion to the page at any output resolution.
    chart.resize(QSizeF(rect.width() / MmPorPixel, rect.height() / MmPorPixel));
    if (fill) fill(chart);
    // Axes and series place themselves on posted layout events.
    chart.layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return std::make_unique<PaintedElement>(rect, [cena](QPainter& p, const QRectF& r, double) {
        cena->scene.render(&p, r, QRectF(QPointF(0, 0), cena->chart->size()));
    });
}

}
