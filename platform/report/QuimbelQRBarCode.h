#pragma once
// The report bar-code control: a linear bar code drawn as vector modules
// into its own box on a report band. Geometry is in the control's pixels
// (96 dpi design pixels): x of the first module, y of the top and bottom of
// the bars, module width = pen width.
#include "platform/report/Report.h"

#include <QFont>
#include <QPen>
#include <QString>
#include <vector>

namespace report {

enum TBarCodeTipo { btCode128A, btCode128B, btCode128C, btCode39, btCodeEAN13, btCode2e5I, btCodeEAN8, btCodeUPCA };

// What one text draws: the modules left to right and the legend's parts.
struct DesenhoBarras {
    std::vector<bool> barras;    // true: a bar (black) module
    std::vector<bool> guardas;   // guard modules of EAN and UPC, drawn longer
    struct Parte { int x; QString texto; };
    std::vector<Parte> legenda;
    int largura = 0;             // the control's width after drawing
};

// Code 128 symbol values of a text: start, data, check; without the stop.
std::vector<int> simbolosCode128(const QString& texto, TBarCodeTipo tipo);
// The check digit of EAN-13, EAN-8 and UPC-A over their data digits.
int digitoVerificadorEan(const QString& digitos);
DesenhoBarras desenharBarras(const QString& texto, TBarCodeTipo tipo, int esquerda, int modulo, int legendaPos);

class TQuimbelQRBarCode : public Item {
public:
    TQuimbelQRBarCode();

    QString Texto() const { return m_texto; }
    void setTexto(const QString& v) { m_texto = v; Render(); }
    TBarCodeTipo Tipo() const { return m_tipo; }
    void setTipo(TBarCodeTipo t);
    int Esquerda() const { return m_esquerda; }
    void setEsquerda(int v) { m_esquerda = v; Render(); }
    int Superior() const { return m_superior; }
    void setSuperior(int v) { m_superior = v; Render(); }
    int Altura() const { return m_altura; }
    void setAltura(int v) { m_altura = v; Render(); }
    bool Legenda() const { return m_legenda; }
    void setLegenda(bool v) { m_legenda = v; Render(); }
    QFont LegendaFont() const { return m_legendaFont; }
    void setLegendaFont(const QFont& f) { m_legendaFont = f; Render(); }
    int LegendaPos() const { return m_legendaPos; }
    void setLegendaPos(int v) { m_legendaPos = v; Render(); }
    QPen Pen() const { return m_pen; }
    void setPen(const QPen& p) { m_pen = p; Render(); }

    // The control's place on its band (design pixels) and size.
    void setPosicao(int left, int top);
    int Width() const { return m_largura; }
    int Height() const { return m_alturaControle; }
    void setHeight(int h) { m_alturaControle = h; Render(); }
    int larguraModulo() const { return std::max(1, int(m_pen.widthF() + 0.5)); }

    // Recomputes the modules and the control's width.
    void Render();
    const DesenhoBarras& desenho() const { return m_desenho; }

    // Paints the control with its top-left at `origem` (device pixels),
    // `escala` device pixels per design pixel.
    void paint(QPainter& p, QPointF origem, double escala) const;
    std::unique_ptr<Element> capture(const Report& r) const override;

private:
    QString m_texto = QStringLiteral("789786260021");
    TBarCodeTipo m_tipo = btCode128A;
    int m_esquerda = 10, m_superior = 10, m_altura = 60;
    bool m_legenda = false;
    QFont m_legendaFont = fontePadrao();
    int m_legendaPos = 11;
    QPen m_pen{Qt::black, 1};
    int m_left = 0, m_top = 0;
    int m_largura = 260, m_alturaControle = 75;
    DesenhoBarras m_desenho;
};

}
