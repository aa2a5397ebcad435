/*
 * Encodes a text as a QR module matrix when its band is captured and shares that matrix with the
 * paint callback, so painting the page again does not encode again.
 */
#include "platform/report/QrCodeItem.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>

namespace report {

std::vector<std::vector<bool>> modulosQr(const QString& texto)
{
    std::vector<std::vector<bool>> m;
    if (texto.isEmpty()) return m;
    try {
        const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                          .setEncoding(ZXing::CharacterSet::UTF8)
                                          .setMargin(0)
                                          .encode(texto.toStdWString(), 0, 0);
        // The outer index is the row `y` and the inner one the column `x`; capture() reads them in
        // the same order.
        m.assign(size_t(bits.height()), std::vector<bool>(size_t(bits.width())));
        for (int y = 0; y < bits.height(); ++y)
            for (int x = 0; x < bits.width(); ++x) m[size_t(y)][size_t(x)] = bits.get(x, y);
    } catch (const std::exception&) {
        m.clear();   // more than a QR code holds: nothing is drawn
    }
    return m;
}

std::unique_ptr<Element> QrCodeItem::capture(const Report&) const
{
    auto m = std::make_shared<std::vector<std::vector<bool>>>(modulosQr(expression ? expression() : text));
    return std::make_unique<PaintedElement>(rect, [m](QPainter& p, const QRectF& r, double) {
        if (m->empty()) return;
        const int n = int(m->size());
        const double lado = std::min(r.width(), r.height());
        // The two extra modules are the quiet zone, one on each side: a 21-module symbol in a 23
        // mm box gets modules of 1 mm.
        const double k = lado / (n + 2);
        p.fillRect(QRectF(r.topLeft(), QSizeF(lado, lado)), Qt::white);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n;) {
                if (!(*m)[size_t(y)][size_t(x)]) { ++x; continue; }
                // Dark modules side by side in a row become one rectangle, so no seam shows
                // between them.
                int f = x;
                while (f < n && (*m)[size_t(y)][size_t(f)]) ++f;
                p.fillRect(QRectF(r.left() + (x + 1) * k, r.top() + (y + 1) * k, (f - x) * k, k), Qt::black);
                x = f;
            }
    });
}

}
