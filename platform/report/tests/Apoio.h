#pragma once
// Helpers of the report tests: read bar codes back from an image and the
// text back from a PDF.
#include <QImage>
#include <QString>
#include <QStringList>

#include <ZXing/BarcodeFormat.h>

namespace apoio {

// Every bar code and QR code zxing finds in the image, as text.
QStringList lerCodigos(const QImage& img, ZXing::BarcodeFormats formatos = {});
QString lerCodigo(const QImage& img, ZXing::BarcodeFormat formato);
// pdftotext of the file (layout kept); empty when the tool fails.
QString textoDoPdf(const QString& caminho);
// The pages of a PDF rendered by pdftoppm at `dpi`.
QList<QImage> paginasDoPdf(const QString& caminho, int dpi);

}
#include "platform/testsupport/QStringTeste.h"
