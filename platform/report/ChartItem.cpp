#include "platform/report/ChartItem.h"

#include <QChart>
#include <QGraphicsScene>
#include <QPainter>

namespace report {

std::unique_ptr<Element> ChartItem::capture(const Report&) const
{
    std::shared_ptr<QChart> chart(new QChart);
    chart->setAnimationOptions(QChart::NoAnimation);
    // Laid out at its size in design pixels, so its fonts keep their
    // proportion to the page at any output resolution.
    chart->resize(QSizeF(rect.width() / MmPorPixel, rect.height() / MmPorPixel));
    if (fill) fill(*chart);
    return std::make_unique<PaintedElement>(rect, [chart](QPainter& p, const QRectF& r, double) {
        QGraphicsScene cena;
        cena.addItem(chart.get());
        cena.render(&p, r, QRectF(QPointF(0, 0), chart->size()));
        cena.removeItem(chart.get());
    });
}

}
