/*
 * Tests the bar code control and the QR item from two sides. Symbols, module counts and caption
 * positions are compared with values worked out by hand, and drawn images are read back with
 * ZXing, which shows that a reader gets the expected text. desenhar() and controle() set up the
 * control for the linear codes; the QR test captures and paints its item directly.
 */
#include "Apoio.h"
#include "platform/report/QrCodeItem.h"
#include "platform/report/QuimbelQRBarCode.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace report;

namespace {

// The control alone on a white image, `k` image pixels per design pixel.
QImage desenhar(const TQuimbelQRBarCode& c, double k = 4)
{
    // The 40 extra pixels of width leave white beside the control, which readers need around a
    // code. A control 187 wide at k = 4 gives 788 pixels.
    QImage img(int(c.Width() * k) + 40, int((c.Height() + 20) * k), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    c.paint(p, QPointF(20, 0), k);
    return img;
}

TQuimbelQRBarCode controle(TBarCodeTipo tipo, const QString& texto)
{
    TQuimbelQRBarCode c;
    c.setTipo(tipo);
    c.setTexto(texto);
    return c;
}

// `lido` differs from `texto` where the symbology adds a check digit: 1234567 as EAN-8 reads back
// as 12345670.
struct Caso {
    TBarCodeTipo tipo;
    QString texto;
    ZXing::BarcodeFormat formato;
    QString lido;   // what a reader must get back
};

}

TEST(QuimbelQRBarCode, CadaSimbologiaLeDeVoltaOTexto)
{
    QString todosB;
    // The 95 printable ASCII characters, from space (32) to tilde (126).
    for (char c = ' '; c <= '~'; ++c) todosB += QChar(c);
    QString paresC;
    // "00" to "99" in one text of 200 digits, so each digit pair of set C is drawn once.
    for (int i = 0; i < 100; ++i) paresC += QString::number(i).rightJustified(2, u'0');
    const QString chave44 = QStringLiteral("35230612345678000190570010000012341000012345");
    using F = ZXing::BarcodeFormat;
    const Caso casos[] = {
        {btCode128A, QStringLiteral("789786260021"), F::Code128, QStringLiteral("789786260021")},
        {btCode128A, QStringLiteral("PALETE-01 / LOTE_7"), F::Code128, QStringLiteral("PALETE-01 / LOTE_7")},
        // Letters set A cannot hold switch the code to set B.
        {btCode128A, QStringLiteral("Caixa n{12}"), F::Code128, QStringLiteral("Caixa n{12}")},
        {btCode128B, todosB, F::Code128, todosB},
        {btCode128C, chave44, F::Code128, chave44},
        {btCode128C, paresC, F::Code128, paresC},
        // An odd last digit is written in set B.
        {btCode128C, QStringLiteral("123"), F::Code128, QStringLiteral("123")},
        {btCode39, QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"), F::Code39,
         QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%")},
        {btCodeEAN13, QStringLiteral("789786260021"), F::EAN13, QStringLiteral("7897862600218")},
        {btCodeEAN13, QStringLiteral("7891000315507"), F::EAN13, QStringLiteral("7891000315507")},
        {btCodeEAN8, QStringLiteral("1234567"), F::EAN8, QStringLiteral("12345670")},
        {btCodeUPCA, QStringLiteral("03600029145"), F::UPCA, QStringLiteral("036000291452")},
        {btCode2e5I, chave44, F::ITF, chave44},
        {btCode2e5I, QStringLiteral("12345678901234"), F::ITF, QStringLiteral("12345678901234")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("tipo %1: %2").arg(int(c.tipo)).arg(c.texto).toStdString());
        // EXPECT lets the remaining cases run after a failure, and the trace above tells which one
        // failed.
        EXPECT_EQ(apoio::lerCodigo(desenhar(controle(c.tipo, c.texto)), c.formato), c.lido);
    }
}

TEST(QuimbelQRBarCode, TextosQueJaSaiamCertosGuardamAsMesmasBarras)
{
    // start, data, check: (start + sum of value x position) mod 103
    EXPECT_EQ(simbolosCode128(QStringLiteral("ABC"), btCode128A), (std::vector<int>{103, 33, 34, 35, (103 + 33 + 68 + 105) % 103}));
    // Set C takes two digits per symbol: 12 x 1 + 34 x 2 = 80, plus the start 105, is 185, and mod
    // 103 the check is 82.
    EXPECT_EQ(simbolosCode128(QStringLiteral("1234"), btCode128C), (std::vector<int>{105, 12, 34, (105 + 12 + 68) % 103}));
    // In set B a symbol's value is its ASCII code less 32, so "a" (97) is 65. The sum is 301 and
    // the check 95.
    EXPECT_EQ(simbolosCode128(QStringLiteral("ab"), btCode128B), (std::vector<int>{104, 65, 66, (104 + 65 + 132) % 103}));
    // The fixes: code B before the first character set A lacks, and before an odd last digit.
    EXPECT_EQ(simbolosCode128(QStringLiteral("Ab"), btCode128A), (std::vector<int>{103, 33, 100, 66, (103 + 33 + 200 + 198) % 103}));
    // The switch symbol 100 takes a position of its own in the check: 12 x 1 + 100 x 2 + 19 x 3,
    // plus 105, is 374, so the check is 65. The 19 is "3" (51) less 32.
    EXPECT_EQ(simbolosCode128(QStringLiteral("123"), btCode128C), (std::vector<int>{105, 12, 100, 19, (105 + 12 + 200 + 57) % 103}));
    // Characters no set holds are dropped from the bars and the check.
    EXPECT_EQ(simbolosCode128(QStringLiteral("A\tçB"), btCode128A), simbolosCode128(QStringLiteral("AB"), btCode128A));
}

TEST(QuimbelQRBarCode, ControlePadrao)
{
    TQuimbelQRBarCode c;
    EXPECT_EQ(c.Texto(), QStringLiteral("789786260021"));
    EXPECT_EQ(c.Tipo(), btCode128A);
    EXPECT_EQ(c.Superior(), 10);
    // Altura is the y where the bars end, not their length: from 10 to 60 they are 50 pixels tall,
    // as the pixel checks below confirm.
    EXPECT_EQ(c.Altura(), 60);
    EXPECT_FALSE(c.Legenda());
    EXPECT_EQ(c.Height(), 75);
    // start + 12 symbols + check = 14 symbols of 11 modules, stop of 13
    EXPECT_EQ(c.desenho().barras.size(), 14u * 11 + 13);
    // The 154 + 13 = 167 modules between two margins of 10 make 187.
    EXPECT_EQ(c.Width(), 10 + 167 + 10);

    // The bars run from y 10 to y 60, one pixel a module.
    const QImage img = desenhar(c, 1);
    // The 20 is the offset desenhar() paints at, the 10 the control's own left margin.
    const int xPrimeira = 20 + 10;
    EXPECT_EQ(img.pixelColor(xPrimeira, 10), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(xPrimeira, 59), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(xPrimeira, 9), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(xPrimeira, 60), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(xPrimeira - 1, 30), QColor(Qt::white));

    QPen pen(Qt::black, 2);
    c.setPen(pen);
    // The pen width is the width of a module. The margins do not grow with it, so the result is
    // 354 and not twice 187.
    EXPECT_EQ(c.Width(), 10 + 2 * 167 + 10);
}

TEST(QuimbelQRBarCode, Legendas)
{
    TQuimbelQRBarCode ean = controle(btCodeEAN13, QStringLiteral("789786260021"));
    EXPECT_EQ(ean.LegendaPos(), 2);
    // Digits in odd places add up to 28, those in even places to 28 x 3 = 84; the total of 112
    // needs 8 to reach the next multiple of 10.
    EXPECT_EQ(digitoVerificadorEan(QStringLiteral("789786260021")), 8);
    const auto& l = ean.desenho().legenda;
    // ASSERT rather than EXPECT, because the lines below index the vector.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].texto, QStringLiteral("7"));
    // The first digit stands in the left margin, before the bars that start at x 10.
    EXPECT_EQ(l[0].x, 2);
    EXPECT_EQ(l[1].texto, QStringLiteral("897862"));
    EXPECT_EQ(l[1].x, 10 + 2 + 3);
    EXPECT_EQ(l[2].texto, QStringLiteral("600218"));
    EXPECT_EQ(l[2].x, 10 + 49 + 2);
    // Start guard 3, six digits of 7, centre guard 5, six digits of 7, end guard 3: 3 + 42 + 5 +
    // 42 + 3 = 95.
    EXPECT_EQ(ean.desenho().barras.size(), 95u);
    // Guards reach 12 pixels below the other bars.
    EXPECT_TRUE(ean.desenho().guardas[0]);
    // Modules 0 to 2 are the start guard, so module 3 is the first that belongs to a digit.
    EXPECT_FALSE(ean.desenho().guardas[3]);
    EXPECT_TRUE(ean.desenho().guardas[94]);

    // A given check digit is ignored: the computed one is drawn.
    TQuimbelQRBarCode dado = controle(btCodeEAN13, QStringLiteral("7897862600211"));
    EXPECT_EQ(dado.desenho().legenda[2].texto, QStringLiteral("600218"));

    TQuimbelQRBarCode itf = controle(btCode2e5I, QStringLiteral("123"));
    EXPECT_EQ(itf.desenho().legenda[0].texto, QStringLiteral("123"));
    EXPECT_EQ(itf.LegendaPos(), itf.Esquerda());
    // Digits are encoded in pairs, so an odd count gets a leading zero in the bars while the
    // caption keeps the text as given. Two pairs of 18 modules, a start of 4 and a stop of 5 make
    // 45.
    EXPECT_EQ(itf.desenho().barras.size(), 4u + 2 * 18 + 5);   // encoded as 0123

    TQuimbelQRBarCode upc = controle(btCodeUPCA, QStringLiteral("03600029145"));
    const auto& u = upc.desenho().legenda;
    ASSERT_EQ(u.size(), 4u);
    EXPECT_EQ(u[3].texto, QStringLiteral("2"));
    // The check digit stands to the right of the 95 modules, at x 106.
    EXPECT_EQ(u[3].x, 10 + 95 + 1);

    TQuimbelQRBarCode ean8 = controle(btCodeEAN8, QStringLiteral("1234567"));
    // Four digits a side: 3 + 28 + 5 + 28 + 3 = 67.
    EXPECT_EQ(ean8.desenho().barras.size(), 67u);
    EXPECT_EQ(ean8.desenho().legenda[1].texto, QStringLiteral("5670"));
}

TEST(QuimbelQRBarCode, TextoVazioDesenhaNada)
{
    // Code 39 can encode a space, yet a text of spaces alone counts as empty and gives no bars.
    TQuimbelQRBarCode c = controle(btCode39, QStringLiteral("   "));
    EXPECT_TRUE(c.desenho().barras.empty());
    const QImage img = desenhar(c, 1);
    EXPECT_TRUE(apoio::lerCodigos(img).isEmpty());
}

TEST(QrCode, LeDeVoltaTextoUtf8)
{
    for (const QString& texto : {QStringLiteral("https://exemplo.gov.br/cte?chNFe=35230612345678000190570010000012341000012345&tpAmb=2"),
                                 QStringLiteral("Conhecimento nº 123 — São Paulo/SP"), QStringLiteral("0123456789")}) {
        const auto m = modulosQr(texto);
        ASSERT_FALSE(m.empty());
        // n modules a side at k pixels each. The 2 is the quiet zone, one module on each side, and
        // the 40 leaves 20 pixels of background around it: 21 modules give an image of 23 x 6 + 40
        // = 178 pixels.
        const int n = int(m.size()), k = 6;
        QImage img((n + 2) * k + 40, (n + 2) * k + 40, QImage::Format_RGB32);
        img.fill(Qt::gray);   // the one-module quiet zone is part of the code
        QPainter p(&img);
        QrCodeItem item;
        item.text = texto;
        item.rect = QRectF(0, 0, 10, 10);
        Report r;
        auto e = item.capture(r);
        // Replaces the rectangle taken from the item. Painting at scale k turns it into an offset
        // of 20 pixels and a side of (n + 2) x k, so each module covers exactly 6 pixels and no
        // edge is blurred.
        e->rect = QRectF(20.0 / k, 20.0 / k, double(n + 2), double(n + 2));
        e->paint(p, k, PageInfo{});
        // Painting must be finished before the image is read.
        p.end();
        EXPECT_EQ(apoio::lerCodigo(img, ZXing::BarcodeFormat::QRCode), texto);
    }
    // Beyond the capacity of the largest QR code, which holds 2953 bytes at most; the result is an
    // empty matrix.
    EXPECT_TRUE(modulosQr(QString(8000, u'x')).empty());
}
