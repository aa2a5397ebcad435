#pragma once
// The slip's interleaved 2 of 5 bar code read back from a picture of the
// page (a layout rendered at 300 dpi, or a PDF page), as a bank's reader
// would; empty when none is found.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include "platform/report/Report.h"

#include <QImage>
#include <QString>
#include <ZXing/ReadBarcode.h>

namespace fixturacobranca {

inline QString CodigoITFLido(const QImage& pagina)
{
    const QImage g = pagina.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::ITF);
    hints.setTryRotate(false);
    const auto c = ZXing::ReadBarcode(
        ZXing::ImageView(g.constBits(), g.width(), g.height(), ZXing::ImageFormat::Lum, int(g.bytesPerLine())), hints);
    return c.isValid() ? QString::fromStdString(c.text()) : QString();
}

inline QString CodigoITFLido(report::Report& r) { return CodigoITFLido(r.renderPage(0, 300)); }

}
