#pragma once
// A QR code on a report band: UTF-8 text, a quiet zone of one module,
// drawn as vector squares in the largest square that fits its box.
#include "platform/report/Report.h"

namespace report {

class QrCodeItem : public Item {
public:
    QString text;                           // fixed text...
    std::function<QString()> expression;    // ...or computed when it prints
    std::unique_ptr<Element> capture(const Report& r) const override;
};

// The modules of a QR code of `texto` (true = dark), without quiet zone;
// empty when the text cannot be encoded (too long).
std::vector<std::vector<bool>> modulosQr(const QString& texto);

}
