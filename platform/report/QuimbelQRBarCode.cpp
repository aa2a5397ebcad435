/*
 * Turns a text into the black and white modules of a linear bar code and paints them on a report
 * band. desenharBarras() picks the symbology, appends modules through Montagem and places the
 * legend's parts. The control calls it from Render() after each change of a property, and paint()
 * then only reads the stored drawing. capture() copies the whole control, so later changes of the
 * text do not touch what was already printed.
 */
#include "platform/report/QuimbelQRBarCode.h"

#include <QPainter>

namespace report {

namespace {

// Code 128 symbols 0-106 as bar/space widths (106: stop, with its final bar).
const char* const Code128[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
// The start symbols double as the first term of the check sum. CodeB is the symbol that switches
// from set A or C to set B.
constexpr int StartA = 103, StartB = 104, StartC = 105, Stop = 106, CodeB = 100;

// Code 39: nine elements (bar, space, ...), 1 = wide.
const QString Code39Chars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*");
// Entries follow the order of Code39Chars; the last one is "*", which delimits the code and is
// never data.
const char* const Code39[] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101",
    "100100100", "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000",
    "000001101", "100001100", "001001100", "000011100", "100000011", "001000011", "101000010", "000010011",
    "100010010", "001010010", "000000111", "100000110", "001000110", "000010110", "110000001", "011000001",
    "111000000", "010010001", "110010000", "011010000", "010000101", "110000100", "011000100", "010101000",
    "010100010", "010001010", "000101010", "010010100"};

// EAN/UPC left-hand odd (L) patterns; R is L inverted, G is R reversed.
const char* const EanL[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
// The row is chosen by the first digit of an EAN-13, which has no bars of its own: a scanner
// learns it from the L/G pattern of the six digits after it.
const char* const Ean13Paridade[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                     "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
// Interleaved 2 of 5: five elements per digit, 1 = wide.
const char* const Itf[] = {"00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010"};

QString soDigitos(const QString& s)
{
    QString d;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') d += c;
    return d;
}

// Appends modules to a drawing it does not own. modulos() is the one place that pushes, so
// `barras` and `guardas` keep the same length, which paint() relies on.
struct Montagem {
    DesenhoBarras& d;
    void larguras(const char* w)   // alternating bar/space widths from a bar
    {
        bool barra = true;
        for (; *w; ++w, barra = !barra) modulos(barra, *w - '0');
    }
    void modulos(bool barra, int n, bool guarda = false)
    {
        for (int i = 0; i < n; ++i) {
            d.barras.push_back(barra);
            d.guardas.push_back(guarda);
        }
    }
    // `bits` holds an L pattern or a guard. Inverting gives R, inverting and reversing gives G:
    // for digit 0, L is 0001101, R is 1110010 and G is 0100111.
    void padrao(const char* bits, bool guarda = false, bool inverte = false, bool reverso = false)
    {
        const int n = int(strlen(bits));
        for (int i = 0; i < n; ++i) {
            const char b = bits[reverso ? n - 1 - i : i];
            modulos((b == '1') != inverte, 1, guarda);
        }
    }
};

// Gives exactly `n` digits: extra ones on the right are cut, missing ones become zeros on the
// left. A full 13-digit EAN thus loses its last digit, and the caller computes the check digit
// again.
QString digitosEan(const QString& texto, int n)
{
    QString d = soDigitos(texto);
    return d.size() > n ? d.left(n) : d.rightJustified(n, u'0');
}

}

std::vector<int> simbolosCode128(const QString& texto, TBarCodeTipo tipo)
{
    std::vector<int> v;
    if (tipo == btCode128C) {
        v.push_back(StartC);
        const QString d = soDigitos(texto);
        for (int i = 0; i + 1 < d.size(); i += 2) v.push_back((d[i].unicode() - '0') * 10 + d[i + 1].unicode() - '0');
        // An odd last digit goes in set B, so the code reads back as the text.
        if (d.size() % 2) {
            // "123" becomes 105, 12, 100, 19: start C, the pair 12, the switch to B, and "3" as 51
            // - 32.
            v.push_back(CodeB);
            v.push_back(d.back().unicode() - ' ');
        }
    } else {
        bool setB = tipo == btCode128B;
        v.push_back(setB ? StartB : StartA);
        for (QChar c : texto) {
            const int u = c.unicode();
            if (u < 32 || u > 127) continue;   // neither set writes it
            const int valor = u - 32;
            // Lower case and the signs after "_" are not in set A: switch to B.
            if (!setB && valor > 63) {
                // The switch happens at most once, for the rest of the text stays in set B. In set
                // A, "Ab" gives 103, 33, 100, 66.
                v.push_back(CodeB);
                setB = true;
            }
            v.push_back(valor);
        }
    }
    // The start symbol and the first symbol after it both weigh 1, the next ones 2, 3 and so on.
    // For 105, 12, 100, 19 the sum is 105 + 12 + 200 + 57 = 374, and 374 % 103 gives the check
    // symbol 65.
    int soma = v[0];
    for (size_t i = 1; i < v.size(); ++i) soma += v[i] * int(i);
    v.push_back(soma % 103);
    return v;
}

// Weights 3 and 1 alternate from the right, so one routine serves 7, 11 and 12 data digits. For
// 789786260021 the sum is 28 * 3 + 28 = 112, so the digit is 8. The outer `% 10` turns a 10 into
// 0. `digitos` must hold digits only.
int digitoVerificadorEan(const QString& digitos)
{
    int soma = 0;
    for (int i = 0; i < digitos.size(); ++i) {
        const int d = digitos[digitos.size() - 1 - i].unicode() - '0';
        soma += d * (i % 2 == 0 ? 3 : 1);
    }
    return (10 - soma % 10) % 10;
}

DesenhoBarras desenharBarras(const QString& texto, TBarCodeTipo tipo, int esquerda, int w, int legendaPos)
{
    DesenhoBarras d;
    if (texto.trimmed().isEmpty()) {
        // A blank text has no modules, and paint() then draws nothing, not even the white
        // background.
        d.largura = 2000;
        return d;
    }
    Montagem m{d};
    auto xModulo = [&](int k) { return esquerda + (k - 1) * w; };   // k from 1

    switch (tipo) {
    case btCode128A:
    case btCode128B:
    case btCode128C: {
        for (int s : simbolosCode128(texto, tipo)) m.larguras(Code128[s]);
        m.larguras(Code128[Stop]);
        d.legenda.push_back({legendaPos, tipo == btCode128C ? soDigitos(texto) : texto});
        break;
    }
    case btCode39: {
        QString dados;
        for (QChar c : texto)
            if (c != u'*' && Code39Chars.contains(c)) dados += c;
        // Each symbol has a narrow space before and after it, so neighbours stand two modules
        // apart. With three wide elements of 3 modules and six narrow ones, a symbol takes 15 + 2
        // = 17 modules.
        for (QChar c : u'*' + dados + u'*') {
            m.modulos(false, 1);
            const char* p = Code39[Code39Chars.indexOf(c)];
            for (int i = 0; i < 9; ++i) m.modulos(i % 2 == 0, p[i] == '1' ? 3 : 1);
            m.modulos(false, 1);
        }
        d.legenda.push_back({legendaPos, texto});
        break;
    }
    case btCodeEAN13:
    case btCodeUPCA: {
        const bool upc = tipo == btCodeUPCA;
        QString dig = digitosEan(texto, upc ? 11 : 12);
        dig += QChar(u'0' + digitoVerificadorEan(dig));
        // UPC-A is EAN-13 with a leading zero: all left digits in the L set.
        const QString corpo = upc ? dig : dig.mid(1);
        const char* paridade = upc ? "LLLLLL" : Ean13Paridade[dig[0].unicode() - '0'];
        m.padrao("101", true);
        for (int i = 0; i < 6; ++i) {
            const int n = corpo[i].unicode() - '0';
            if (paridade[i] == 'L') m.padrao(EanL[n]);
            else m.padrao(EanL[n], false, true, true);
        }
        // The centre guard is 01010. Its first space is added as an ordinary module, which changes
        // nothing visible because only bars are painted.
        m.padrao("0", false);
        m.padrao("1010", true);
        for (int i = 6; i < 12; ++i) m.padrao(EanL[corpo[i].unicode() - '0'], false, true);
        m.padrao("101", true);
        if (upc) {
            // Module 50 is the last of the centre guard (3 + 42 + 5), so the second half of the
            // legend starts just after it. UPC-A also sets its check digit to the right of the
            // bars.
            d.legenda = {{legendaPos, dig.left(1)}, {xModulo(3) + 3, dig.mid(1, 5)}, {xModulo(50) + 2, dig.mid(6, 5)},
                         {esquerda + int(d.barras.size()) * w + 1, dig.right(1)}};
        } else {
            d.legenda = {{legendaPos, dig.left(1)}, {xModulo(3) + 3, dig.mid(1, 6)}, {xModulo(50) + 2, dig.mid(7)}};
        }
        break;
    }
    case btCodeEAN8: {
        QString dig = digitosEan(texto, 7);
        dig += QChar(u'0' + digitoVerificadorEan(dig));
        m.padrao("101", true);
        for (int i = 0; i < 4; ++i) m.padrao(EanL[dig[i].unicode() - '0']);
        m.padrao("0", false);
        m.padrao("1010", true);
        for (int i = 4; i < 8; ++i) m.padrao(EanL[dig[i].unicode() - '0'], false, true);
        m.padrao("101", true);
        // In EAN-8 the centre guard ends at module 36: 3 + 4 * 7 + 5.
        d.legenda = {{xModulo(3) + 3, dig.left(4)}, {xModulo(36) + 2, dig.mid(4)}};
        break;
    }
    case btCode2e5I: {
        const QString digitos = soDigitos(texto);
        // Digits are coded in pairs, so an odd count gets a leading zero in the bars; the legend
        // shows the digits without it.
        const QString dados = digitos.size() % 2 ? u'0' + digitos : digitos;
        m.larguras("1111");
        for (int i = 0; i + 1 < dados.size(); i += 2) {
            const char* a = Itf[dados[i].unicode() - '0'];
            const char* b = Itf[dados[i + 1].unicode() - '0'];
            // The first digit of the pair sets the bar widths and the second the spaces between
            // them. The pair "12" gives 3 1 1 3 1 1 1 1 3 3, 18 modules.
            for (int k = 0; k < 5; ++k) {
                m.modulos(true, a[k] == '1' ? 3 : 1);
                m.modulos(false, b[k] == '1' ? 3 : 1);
            }
        }
        m.larguras("311");
        d.legenda.push_back({legendaPos, digitos});
        break;
    }
    }
    // The left margin is repeated on the right. The default text in set A has 14 symbols of 11
    // modules and a stop of 13, so 167 modules and a width of 187 at margin 10.
    d.largura = esquerda + int(d.barras.size()) * w + esquerda;
    return d;
}

// ---- the control ---------------------------------------------------------

TQuimbelQRBarCode::TQuimbelQRBarCode()
{
    Render();
}

void TQuimbelQRBarCode::setTipo(TBarCodeTipo t)
{
    m_tipo = t;
    // Changing the type resets the legend's position, so setLegendaPos() has to come after
    // setTipo() to last.
    m_legendaPos = (t == btCodeEAN13 || t == btCodeUPCA) ? 2 : m_esquerda;
    Render();
}

void TQuimbelQRBarCode::setPosicao(int left, int top)
{
    m_left = left;
    m_top = top;
    Render();
}

void TQuimbelQRBarCode::Render()
{
    m_desenho = desenharBarras(m_texto, m_tipo, m_esquerda, larguraModulo(), m_legendaPos);
    m_largura = m_desenho.largura;
    // `rect` is derived again on each Render(), so a rectangle assigned from outside is lost; use
    // setPosicao() and setHeight().
    rect = QRectF(px(m_left), px(m_top), px(m_largura), px(m_alturaControle));
}

void TQuimbelQRBarCode::paint(QPainter& p, QPointF o, double k) const
{
    const DesenhoBarras& d = m_desenho;
    if (d.barras.empty()) return;
    p.fillRect(QRectF(o.x(), o.y(), m_largura * k, m_alturaControle * k), Qt::white);
    const int w = larguraModulo();
    // Runs of adjacent bars of one height become one rectangle.
    for (size_t i = 0; i < d.barras.size();) {
        if (!d.barras[i]) { ++i; continue; }
        size_t j = i;
        while (j < d.barras.size() && d.barras[j] && d.guardas[j] == d.guardas[i]) ++j;
        // Guard bars reach 12 design pixels further down than the others, between the legend's
        // digits.
        const double base = m_altura + (d.guardas[i] ? 12 : 0);
        p.fillRect(QRectF(o.x() + (m_esquerda + double(i) * w) * k, o.y() + m_superior * k,
                          double(j - i) * w * k, (base - m_superior) * k), Qt::black);
        i = j;
    }
    if (m_legenda) {
        p.setFont(m_legendaFont);
        p.setPen(Qt::black);
        // The large box leaves the legend room to run past the control's width without being cut.
        for (const auto& parte : d.legenda)
            p.drawText(QRectF(o.x() + parte.x * k, o.y() + m_altura * k, 4000, 4000), Qt::AlignLeft | Qt::AlignTop, parte.texto);
    }
}

std::unique_ptr<Element> TQuimbelQRBarCode::capture(const Report&) const
{
    // Code sets the text before printing; the copy is what this band prints.
    auto copia = std::make_shared<TQuimbelQRBarCode>(*this);
    // `scale` is device units per millimetre; multiplied by millimetres per pixel it gives the
    // device units per design pixel that paint() expects.
    return std::make_unique<PaintedElement>(rect, [copia](QPainter& p, const QRectF& r, double scale) {
        copia->paint(p, r.topLeft(), scale * MmPorPixel);
    });
}

}
