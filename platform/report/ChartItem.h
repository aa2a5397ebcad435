#pragma once
// A chart on a report band: the layout fills a Qt Charts chart when the
// band prints; it is drawn into the page at the item's box.
#include "platform/report/Report.h"

class QChart;

namespace report {

class ChartItem : public Item {
public:
    // Fills a new chart with the values of the moment the band prints.
    std::function<void(QChart&)> fill;
    std::unique_ptr<Element> capture(const Report& r) const override;
};

}
