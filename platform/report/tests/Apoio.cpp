/*
 * Reads finished output back for the report tests: bar codes from images through ZXing, text and
 * page images from PDFs through the pdftotext and pdftoppm programs, which must be installed. The
 * macro has to precede the ZXing includes, since it makes text() return the UTF-8 std::string that
 * lerCodigos() converts.
 */
#define ZX_USE_UTF8
#include "Apoio.h"

#include <ZXing/ReadBarcode.h>
#include <ZXing/TextUtfEncoding.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace apoio {

QStringList lerCodigos(const QImage& img, ZXing::BarcodeFormats formatos)
{
    const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(formatos);
    hints.setTryHarder(true);
    // The view points into g without copying it. Rows of a QImage are padded to 4 bytes (101
    // pixels take 104), hence the explicit row stride.
    const auto resultados = ZXing::ReadBarcodes(
        ZXing::ImageView(g.constBits(), g.width(), g.height(), ZXing::ImageFormat::Lum, int(g.bytesPerLine())), hints);
    QStringList textos;
    for (const auto& r : resultados)
        if (r.isValid()) textos << QString::fromStdString(r.text());
    return textos;
}

QString lerCodigo(const QImage& img, ZXing::BarcodeFormat formato)
{
    const QStringList t = lerCodigos(img, formato);
    return t.isEmpty() ? QString() : t.first();
}

QString textoDoPdf(const QString& caminho)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
    // Also false when the program could not be started.
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<QImage> paginasDoPdf(const QString& caminho, int dpi)
{
    QTemporaryDir dir;
    QProcess p;
    // Plain pixels (PPM): the same as a PNG's, without compressing each page.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), caminho,
                                         dir.filePath(QStringLiteral("p"))});
    p.waitForFinished(120000);
    QList<QImage> paginas;
    const QStringList arquivos = QDir(dir.path()).entryList({QStringLiteral("p*.ppm")}, QDir::Files, QDir::Name);
    // Each image is loaded here, before the temporary folder is deleted on return.
    for (const QString& a : arquivos) paginas << QImage(dir.filePath(a));
    return paginas;
}

}
