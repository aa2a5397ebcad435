#pragma once
// A PDF writer of our own for pages made only of texts, lines, rectangles,
// ellipses and band backgrounds: long listings are written straight into
// the page streams instead of through QPainter and QPdfWriter, whose
// per-call text drawing costs most of a long report's time.
//
// The pages look and read as the painter would make them on a 600 dpi PDF
// device: the same font at the same pixel size (the TrueType file Qt picks
// for the report font, embedded as a subset with a ToUnicode map, so text
// extraction gives the same characters), glyphs at the advances and kerning
// Qt's layout uses, the same alignment, clipping of texts that overflow
// their box, pens with square caps and bevel joins.
//
// A text this writer does not lay out (line breaks, characters outside the
// common Latin ranges, a font without TrueType outlines) makes `ok()` false:
// the caller then discards the file and paints the report the usual way.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QIODevice;

namespace report {

// Reports export their PDFs through QPdfWriter only (for comparisons and
// diagnosis); by default they use the own writer where it can.
void pdfPeloPintor(bool sim);

class EscritorPdf {
public:
    // `paginaMm`: the paper in millimetres; `paginaPt`: the same rounded to
    // whole points, as the media box.
    EscritorPdf(QIODevice& saida, const QSizeF& paginaMm, const QSizeF& paginaPt, const QString& titulo);
    ~EscritorPdf();
    EscritorPdf(const EscritorPdf&) = delete;
    EscritorPdf& operator=(const EscritorPdf&) = delete;

    // Rectangles in millimetres on the page.
    void iniciarPagina();
    void texto(const QRectF& mm, const QFont& fonte, const QColor& cor, int flags, const QString& s);
    void fundo(const QRectF& mm, const QColor& cor);
    enum class Forma { LinhaHorizontal, LinhaVertical, Retangulo, Elipse };
    // `caneta`: pen width in millimetres (0: none); `preenchimento` invalid: no fill.
    void forma(Forma f, const QRectF& mm, double caneta, const QColor& corCaneta, const QColor& preenchimento);
    void terminarPagina();
    // Writes fonts, page tree and cross-reference; false on a write error or
    // when a page held something this writer cannot draw.
    bool concluir();

    bool ok() const;
    // Whether a text of this font and flags can be drawn here at all (a
    // cheap check made before writing starts).
    static bool textoSuportado(int flags);

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

}
