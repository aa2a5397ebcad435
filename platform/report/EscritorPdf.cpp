#include "platform/report/EscritorPdf.h"

#include <QByteArray>
#include <QDateTime>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

namespace report {

namespace {

// The painter path draws on a 600 dpi device; fonts are resolved at that
// resolution, so pixel sizes (and with them advances) are the same here.
constexpr double DpiEscrita = 600;
constexpr double PxPorMmEscrita = DpiEscrita / 25.4;
constexpr double PtPorPx = 72.0 / DpiEscrita;

const QImage& dispositivoEscrita()
{
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_Mono);
        i.setDotsPerMeterX(int(DpiEscrita / 0.0254 + 0.5));
        i.setDotsPerMeterY(int(DpiEscrita / 0.0254 + 0.5));
        return i;
    }();
    return img;
}

// Numbers with at most three decimals, no exponent, no trailing zeros.
void numeroPdf(QByteArray& b, double v)
{
    long long m = std::llround(v * 1000.0);
    if (m < 0) {
        b.append('-');
        m = -m;
    }
    char tmp[32];
    int n = 0;
    long long inteiro = m / 1000;
    int frac = int(m % 1000);
    do {
        tmp[n++] = char('0' + inteiro % 10);
        inteiro /= 10;
    } while (inteiro > 0);
    while (n > 0) b.append(tmp[--n]);
    if (frac) {
        b.append('.');
        char f[3] = {char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10)};
        int k = 3;
        while (k > 0 && f[k - 1] == '0') --k;
        b.append(f, k);
    }
}

void inteiroPdf(QByteArray& b, long long v) { b.append(QByteArray::number(v)); }

void hex4(QByteArray& b, unsigned v)
{
    static const char h[] = "0123456789ABCDEF";
    const char s[4] = {h[(v >> 12) & 15], h[(v >> 8) & 15], h[(v >> 4) & 15], h[v & 15]};
    b.append(s, 4);
}

quint16 be16(const QByteArray& a, qsizetype i)
{
    if (i < 0 || i + 2 > a.size()) return 0;
    return quint16((uchar(a[i]) << 8) | uchar(a[i + 1]));
}
quint32 be32(const QByteArray& a, qsizetype i)
{
    if (i < 0 || i + 4 > a.size()) return 0;
    return (quint32(uchar(a[i])) << 24) | (quint32(uchar(a[i + 1])) << 16) | (quint32(uchar(a[i + 2])) << 8) | uchar(a[i + 3]);
}
void poe16(QByteArray& a, qsizetype i, quint16 v)
{
    a[i] = char(v >> 8);
    a[i + 1] = char(v);
}
void anexa16(QByteArray& a, quint16 v)
{
    a.append(char(v >> 8));
    a.append(char(v));
}
void anexa32(QByteArray& a, quint32 v)
{
    anexa16(a, quint16(v >> 16));
    anexa16(a, quint16(v));
}

// Characters laid out glyph by glyph: Latin scripts, punctuation, currency
// and letter-like symbols. Anything needing shaping, bidi or line breaking
// goes through the painter.
bool caractereSimples(char16_t c)
{
    if (c < 0x20) return false;
    if (c < 0x7F) return true;
    if (c < 0xA0) return false;
    if (c == 0xAD) return false;                 // soft hyphen: hidden by the layout
    if (c < 0x250) return true;                  // Latin-1, Latin Extended A/B
    if (c >= 0x2010 && c <= 0x2027) return true; // dashes, quotes, bullet, ellipsis
    if (c >= 0x2030 && c <= 0x205E) return true;
    if (c >= 0x20A0 && c <= 0x20CF) return true; // currency
    if (c >= 0x2100 && c <= 0x214F) return true; // letter-like (numero sign...)
    return false;
}

}

// The writer's state: named rather than file-local, because EscritorPdf::Dados,
// which has linkage, holds it.
namespace pdf {

constexpr int TabelaDireta = 0x250;

struct Glifo {
    quint32 gid = 0;
    qint32 avanco = -1;   // 1/64 pixel; -1: not looked up yet
};

// One TrueType file: embedded once as a subset, shared by its sizes.
struct ArquivoFonte {
    QRawFont raw;
    QByteArray nome;               // subset tag + PostScript-like name
    int numGlifos = 0;
    std::vector<char16_t> unicode; // first character seen for each glyph
    std::vector<bool> usado;
    int objDescritor = 0;
    bool valido = true;
};

// One font at one pixel size: a PDF font of its own, whose widths are this
// size's advances, so a line needs adjustments for kerning only.
struct FontePdf {
    QFont pedida;                  // as the report asked for it
    QRawFont raw;
    ArquivoFonte* arquivo = nullptr;
    int indice = 0;
    int obj = 0;
    double tamanho = 0;            // pixels
    double ascent = 0, descent = 0;
    bool valida = true;
    std::vector<Glifo> diretos = std::vector<Glifo>(TabelaDireta);
    QHash<char16_t, Glifo> outros;
    QHash<quint32, qint32> kern;
    std::vector<double> largura;   // per glyph, in thousandths of the size, as written; <0: unused

    Glifo glifo(char16_t c)
    {
        Glifo& g = c < TabelaDireta ? diretos[c] : outros[c];
        if (g.avanco < 0) {
            const QList<quint32> ids = raw.glyphIndexesForString(QString(QChar(c)));
            g.gid = ids.size() == 1 ? ids[0] : 0;
            g.avanco = 0;
            if (g.gid) {
                const QList<QPointF> a = raw.advancesForGlyphIndexes(QList<quint32>{g.gid});
                g.avanco = a.isEmpty() ? 0 : qint32(std::lround(a[0].x() * 64));
            }
        }
        return g;
    }
    qint32 kerning(const Glifo& a, const Glifo& b)
    {
        const quint32 chave = (a.gid << 16) | (b.gid & 0xFFFF);
        auto it = kern.constFind(chave);
        if (it != kern.constEnd()) return *it;
        const QList<QPointF> av = raw.advancesForGlyphIndexes(QList<quint32>{a.gid, b.gid}, QRawFont::KernedAdvances);
        const qint32 k = av.size() == 2 ? qint32(std::lround(av[0].x() * 64)) - a.avanco : 0;
        kern.insert(chave, k);
        return k;
    }
};

struct Cor {
    int r = -1, g = -1, b = -1;
    bool operator==(const Cor&) const = default;
};

}
using namespace pdf;

namespace {

Cor corDe(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return {rgb.red(), rgb.green(), rgb.blue()};
}
void corPdf(QByteArray& b, const Cor& c, const char* op)
{
    numeroPdf(b, c.r / 255.0);
    b.append(' ');
    numeroPdf(b, c.g / 255.0);
    b.append(' ');
    numeroPdf(b, c.b / 255.0);
    b.append(' ');
    b.append(op);
    b.append('\n');
}

}

struct EscritorPdf::Dados {
    QIODevice& saida;
    QSizeF paginaMm, paginaPt;
    QString titulo;
    qint64 posicao = 0;
    bool ok = true;
    std::vector<qint64> deslocamentos{0, 0, 0, 0, 0};   // object 0 and the four fixed ones
    std::vector<int> paginas;                           // page object numbers

    std::deque<ArquivoFonte> arquivos;
    std::deque<FontePdf> fontes;
    FontePdf* ultima = nullptr;

    // Page state.
    QByteArray conteudo;
    bool emTexto = false;
    FontePdf* fonteAtual = nullptr;
    Cor preenchimento, traco;
    double larguraTraco = -1;

    // Scratch for one text.
    std::vector<quint32> gids;
    std::vector<qint64> posicoes;

    Dados(QIODevice& s) : saida(s) {}

    int novoObjeto()
    {
        deslocamentos.push_back(0);
        return int(deslocamentos.size()) - 1;
    }
    void gravar(const QByteArray& b)
    {
        if (!ok) return;
        if (saida.write(b) != b.size()) ok = false;
        posicao += b.size();
    }
    void abrirObjeto(int n)
    {
        deslocamentos[size_t(n)] = posicao;
        gravar(QByteArray::number(n) + " 0 obj\n");
    }
    void objeto(int n, const QByteArray& corpo)
    {
        abrirObjeto(n);
        gravar(corpo);
        gravar("\nendobj\n");
    }
    void fluxo(int n, const QByteArray& dados, const QByteArray& extra = {}, int nivel = 6)
    {
        const QByteArray z = qCompress(dados, nivel).mid(4);   // a zlib stream without Qt's length prefix
        abrirObjeto(n);
        gravar("<< /Length " + QByteArray::number(z.size()) + " /Filter /FlateDecode" + extra + " >>\nstream\n");
        gravar(z);
        gravar("\nendstream\nendobj\n");
    }

    FontePdf* fonte(const QFont& f);
    ArquivoFonte* arquivoDe(const QRawFont& raw);
    bool verificar(FontePdf& f);
    bool medir(FontePdf& f, const QString& s, qint64& total);
    void sairDoTexto()
    {
        if (emTexto) {
            conteudo.append("ET\n");
            emTexto = false;
        }
    }
    void tracoDe(double largura, const Cor& c)
    {
        if (largura != larguraTraco) {
            numeroPdf(conteudo, largura);
            conteudo.append(" w\n");
            larguraTraco = largura;
        }
        if (!(c == traco)) {
            corPdf(conteudo, c, "RG");
            traco = c;
        }
    }
    void preenchimentoDe(const Cor& c)
    {
        if (!(c == preenchimento)) {
            corPdf(conteudo, c, "rg");
            preenchimento = c;
        }
    }
    void retangulo(const QRectF& r)
    {
        numeroPdf(conteudo, r.x());
        conteudo.append(' ');
        numeroPdf(conteudo, r.y());
        conteudo.append(' ');
        numeroPdf(conteudo, r.width());
        conteudo.append(' ');
        numeroPdf(conteudo, r.height());
        conteudo.append(" re\n");
    }
    void ponto(double x, double y, const char* op)
    {
        numeroPdf(conteudo, x);
        conteudo.append(' ');
        numeroPdf(conteudo, y);
        conteudo.append(' ');
        conteudo.append(op);
        conteudo.append('\n');
    }
    QByteArray subconjunto(ArquivoFonte& a);
};

ArquivoFonte* EscritorPdf::Dados::arquivoDe(const QRawFont& raw)
{
    for (ArquivoFonte& a : arquivos)
        if (a.raw.familyName() == raw.familyName() && a.raw.styleName() == raw.styleName()) return &a;
    ArquivoFonte& a = arquivos.emplace_back();
    a.raw = raw;
    const int i = int(arquivos.size()) - 1;
    QByteArray nome = (raw.familyName() + u'-' + raw.styleName()).toLatin1();
    nome.replace(' ', "");
    QByteArray limpo;
    for (char c : nome)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') limpo.append(c);
    a.nome = QByteArray("PRDM") + char('A' + i / 26 % 26) + char('A' + i % 26) + '+' + limpo;
    const QByteArray maxp = raw.fontTable("maxp");
    const QByteArray glyf = raw.fontTable("glyf");
    a.numGlifos = be16(maxp, 4);
    a.valido = a.numGlifos > 0 && !glyf.isEmpty() && !raw.fontTable("loca").isEmpty() && !raw.fontTable("head").isEmpty()
               && !raw.fontTable("hmtx").isEmpty() && !raw.fontTable("hhea").isEmpty();
    a.unicode.assign(size_t(std::max(0, a.numGlifos)), 0);
    a.usado.assign(size_t(std::max(0, a.numGlifos)), false);
    return &a;
}

// The glyph-by-glyph layout must put every glyph where Qt's text layout
// puts it; a font for which a sample disagrees is left to the painter.
bool EscritorPdf::Dados::verificar(FontePdf& f)
{
    static const QString amostra = QStringLiteral(
        "AVATAR Tey Wo. Yo, L'T P. ff fi 1111 ação ÇÃO Fr. R$ 1.234,56 -/:()[] "
        "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 ºª°§ áéíóúâêôãõüÁÉÍÓÚÂÊÔÃÕÜ");
    QFont fonte(f.pedida, &dispositivoEscrita());
    QTextLayout layout(amostra, fonte, &dispositivoEscrita());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1) return false;
    const QList<quint32> ids = runs[0].glyphIndexes();
    const QList<QPointF> pos = runs[0].positions();
    qint64 total = 0;
    if (!medir(f, amostra, total) || ids.size() != qsizetype(gids.size())) return false;
    for (qsizetype i = 0; i < ids.size(); ++i)
        if (ids[i] != gids[size_t(i)] || std::abs(pos[i].x() - (pos[0].x() + posicoes[size_t(i)] / 64.0)) > 0.02) return false;
    return std::abs(runs[0].rawFont().pixelSize() - f.tamanho) < 1e-6;
}

FontePdf* EscritorPdf::Dados::fonte(const QFont& f)
{
    if (ultima && ultima->pedida == f) return ultima;
    for (FontePdf& p : fontes)
        if (p.pedida == f) return ultima = &p;
    FontePdf& p = fontes.emplace_back();
    p.pedida = f;
    p.indice = int(fontes.size()) - 1;
    const QFont resolvida(f, &dispositivoEscrita());
    p.raw = QRawFont::fromFont(resolvida);
    // Decorations, spacing and styles the file lacks (drawn by the painter
    // as synthetic bold or slant) stay with the painter.
    p.valida = p.raw.isValid() && !f.underline() && !f.strikeOut() && !f.overline() && f.letterSpacing() == 0
               && f.wordSpacing() == 0 && f.capitalization() == QFont::MixedCase
               && (f.stretch() == QFont::AnyStretch || f.stretch() == QFont::Unstretched)
               && (f.weight() < QFont::DemiBold || p.raw.weight() >= QFont::DemiBold)
               && (f.style() == QFont::StyleNormal || p.raw.style() != QFont::StyleNormal);
    if (p.valida) {
        p.tamanho = p.raw.pixelSize();
        p.ascent = p.raw.ascent();
        p.descent = p.raw.descent();
        p.arquivo = arquivoDe(p.raw);
        p.valida = p.arquivo->valido && p.tamanho > 0;
        if (p.valida) p.largura.assign(size_t(p.arquivo->numGlifos), -1);
        p.valida = p.valida && verificar(p);
    }
    return ultima = &p;
}

bool EscritorPdf::Dados::medir(FontePdf& f, const QString& s, qint64& total)
{
    gids.clear();
    posicoes.clear();
    qint64 x = 0;
    Glifo anterior;
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        if (!caractereSimples(c)) return false;
        const Glifo g = f.glifo(c);
        if (!g.gid || g.gid >= quint32(f.arquivo->numGlifos)) return false;
        if (!gids.empty()) x += anterior.avanco + f.kerning(anterior, g);
        gids.push_back(g.gid);
        posicoes.push_back(x);
        anterior = g;
    }
    total = gids.empty() ? 0 : x + anterior.avanco;
    return true;
}

EscritorPdf::EscritorPdf(QIODevice& saida, const QSizeF& paginaMm, const QSizeF& paginaPt, const QString& titulo)
    : d(std::make_unique<Dados>(saida))
{
    d->paginaMm = paginaMm;
    d->paginaPt = paginaPt;
    d->titulo = titulo;
    d->gravar("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

EscritorPdf::~EscritorPdf() = default;

bool EscritorPdf::ok() const { return d->ok; }

bool EscritorPdf::textoSuportado(int flags)
{
    // Word wrap is fine while the text fits its line (checked when drawn).
    return !(flags & (Qt::TextShowMnemonic | Qt::TextExpandTabs | Qt::TextJustificationForced | Qt::TextIncludeTrailingSpaces));
}

void EscritorPdf::iniciarPagina()
{
    d->conteudo.clear();
    d->emTexto = false;
    d->fonteAtual = nullptr;
    d->preenchimento = {0, 0, 0};
    d->traco = {0, 0, 0};
    d->larguraTraco = 1;
    // Device pixels at 600 dpi, top-down, as the painter path lays them.
    d->conteudo.append("q ");
    numeroPdf(d->conteudo, PtPorPx);
    d->conteudo.append(" 0 0 ");
    numeroPdf(d->conteudo, -PtPorPx);
    d->conteudo.append(" 0 ");
    numeroPdf(d->conteudo, d->paginaPt.height());
    d->conteudo.append(" cm 2 J 2 j\n");
}

void EscritorPdf::texto(const QRectF& mm, const QFont& f, const QColor& cor, int flags, const QString& s)
{
    if (!d->ok || s.isEmpty()) return;
    if (cor.alpha() != 255) {
        d->ok = false;
        return;
    }
    FontePdf* fonte = d->fonte(f);
    qint64 total = 0;
    if (!fonte->valida || !d->medir(*fonte, s, total)) {
        d->ok = false;
        return;
    }
    const QRectF r(mm.x() * PxPorMmEscrita, mm.y() * PxPorMmEscrita, mm.width() * PxPorMmEscrita, mm.height() * PxPorMmEscrita);
    const double largura = total / 64.0;
    if ((flags & Qt::TextWordWrap) && largura > r.width()) {   // it would break into lines
        d->ok = false;
        return;
    }
    const double altura = fonte->ascent + fonte->descent;
    double xoff = 0, yoff = 0;
    if (flags & Qt::AlignRight) xoff = r.width() - largura;
    else if (flags & Qt::AlignHCenter) xoff = (r.width() - largura) / 2;
    if (flags & Qt::AlignBottom) yoff = r.height() - altura;
    else if (flags & Qt::AlignVCenter) yoff = (r.height() - altura) / 2;
    const double x0 = r.x() + xoff, y0 = r.y() + yoff;
    // A text larger than its box is cut at the box, as the painter does.
    const bool cabe = r.width() > 0 && r.height() > 0 && x0 >= r.x() && x0 + largura <= r.right() && y0 >= r.y()
                      && y0 + altura <= r.bottom();

    QByteArray& c = d->conteudo;
    FontePdf* fonteAntes = d->fonteAtual;
    const Cor corAntes = d->preenchimento;
    if (!cabe) {
        d->sairDoTexto();
        c.append("q ");
        d->retangulo(r);
        c.append("W n\n");
    }
    if (!d->emTexto) {
        c.append("BT\n");
        d->emTexto = true;
    }
    if (d->fonteAtual != fonte) {
        c.append("/F");
        inteiroPdf(c, fonte->indice);
        c.append(' ');
        numeroPdf(c, fonte->tamanho);
        c.append(" Tf\n");
        d->fonteAtual = fonte;
    }
    d->preenchimentoDe(corDe(cor));
    c.append("1 0 0 -1 ");
    numeroPdf(c, x0);
    c.append(' ');
    numeroPdf(c, y0 + fonte->ascent);
    c.append(" Tm[<");

    ArquivoFonte& arq = *fonte->arquivo;
    const double escala = fonte->tamanho / 1000.0;
    double previsto = 0;   // where the viewer will put the next glyph
    bool abertoHex = true;
    for (size_t i = 0; i < d->gids.size(); ++i) {
        const quint32 g = d->gids[i];
        double& w = fonte->largura[g];
        if (w < 0) {
            const Glifo gl = fonte->glifo(s[qsizetype(i)].unicode());
            w = std::round(gl.avanco / 64.0 / escala * 1000.0) / 1000.0;
            arq.usado[g] = true;
            if (!arq.unicode[g]) arq.unicode[g] = s[qsizetype(i)].unicode();
        }
        const double quer = d->posicoes[i] / 64.0;
        const double desvio = quer - previsto;
        if (std::abs(desvio) > 0.002) {
            const double n = std::round(-desvio / escala * 1000.0) / 1000.0;
            if (abertoHex) c.append('>');
            numeroPdf(c, n);
            c.append('<');
            abertoHex = true;
            previsto -= n * escala;
        }
        hex4(c, g);
        previsto += w * escala;
    }
    c.append(">]TJ\n");
    if (!cabe) {
        c.append("ET Q\n");
        d->emTexto = false;
        d->fonteAtual = fonteAntes;
        d->preenchimento = corAntes;
    }
}

void EscritorPdf::fundo(const QRectF& mm, const QColor& cor)
{
    if (!d->ok) return;
    if (cor.alpha() != 255) {
        d->ok = false;
        return;
    }
    d->sairDoTexto();
    d->preenchimentoDe(corDe(cor));
    d->retangulo(QRectF(mm.x() * PxPorMmEscrita, mm.y() * PxPorMmEscrita, mm.width() * PxPorMmEscrita, mm.height() * PxPorMmEscrita));
    d->conteudo.append("f\n");
}

void EscritorPdf::forma(Forma f, const QRectF& mm, double caneta, const QColor& corCaneta, const QColor& cheio)
{
    if (!d->ok) return;
    const bool comCaneta = caneta > 0;
    const bool comFundo = cheio.isValid() && f != Forma::LinhaHorizontal && f != Forma::LinhaVertical;
    if ((comCaneta && corCaneta.alpha() != 255) || (comFundo && cheio.alpha() != 255)) {
        d->ok = false;
        return;
    }
    if (!comCaneta && !comFundo) return;
    d->sairDoTexto();
    if (comCaneta) d->tracoDe(caneta * PxPorMmEscrita, corDe(corCaneta));
    if (comFundo) d->preenchimentoDe(corDe(cheio));
    const QRectF r(mm.x() * PxPorMmEscrita, mm.y() * PxPorMmEscrita, mm.width() * PxPorMmEscrita, mm.height() * PxPorMmEscrita);
    QByteArray& c = d->conteudo;
    switch (f) {
    case Forma::LinhaHorizontal:
        if (!comCaneta) return;
        d->ponto(r.left(), r.top(), "m");
        d->ponto(r.right(), r.top(), "l");
        c.append("S\n");
        return;
    case Forma::LinhaVertical:
        if (!comCaneta) return;
        d->ponto(r.left(), r.top(), "m");
        d->ponto(r.left(), r.bottom(), "l");
        c.append("S\n");
        return;
    case Forma::Retangulo:
        d->retangulo(r);
        c.append(comCaneta && comFundo ? "B\n" : comCaneta ? "S\n" : "f\n");
        return;
    case Forma::Elipse: {
        // Four Bézier quarters, as the painter approximates an ellipse.
        constexpr double k = 0.5522847498;
        const double cx = r.center().x(), cy = r.center().y(), rx = r.width() / 2, ry = r.height() / 2;
        d->ponto(cx + rx, cy, "m");
        const auto curva = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
            numeroPdf(c, x1);
            c.append(' ');
            numeroPdf(c, y1);
            c.append(' ');
            numeroPdf(c, x2);
            c.append(' ');
            numeroPdf(c, y2);
            c.append(' ');
            d->ponto(x3, y3, "c");
        };
        curva(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
        curva(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
        curva(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
        curva(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
        c.append(comCaneta && comFundo ? "h B*\n" : comCaneta ? "h S\n" : "h f*\n");
        return;
    }
    }
}

void EscritorPdf::terminarPagina()
{
    if (!d->ok) return;
    d->sairDoTexto();
    d->conteudo.append("Q\n");
    const int conteudo = d->novoObjeto();
    // Pages are many and mostly text: a light compression level costs a
    // fraction of the default one for files a little larger.
    d->fluxo(conteudo, d->conteudo, {}, 1);
    const int pagina = d->novoObjeto();
    QByteArray p = "<< /Type /Page /Parent 2 0 R /Resources 4 0 R /MediaBox [0 0 ";
    numeroPdf(p, d->paginaPt.width());
    p.append(' ');
    numeroPdf(p, d->paginaPt.height());
    p.append("] /Contents " + QByteArray::number(conteudo) + " 0 R >>");
    d->objeto(pagina, p);
    d->paginas.push_back(pagina);
}

// The font file with only the glyphs the pages use (and the parts of
// composite glyphs); glyph numbers stay as they are.
QByteArray EscritorPdf::Dados::subconjunto(ArquivoFonte& a)
{
    const QRawFont& raw = a.raw;
    QByteArray head = raw.fontTable("head");
    const QByteArray loca = raw.fontTable("loca");
    const QByteArray glyf = raw.fontTable("glyf");
    if (head.size() < 54) return {};
    const bool longa = be16(head, 50) == 1;
    const int n = a.numGlifos;
    const auto inicio = [&](int g) -> qint64 { return longa ? qint64(be32(loca, 4 * g)) : qint64(be16(loca, 2 * g)) * 2; };
    if (loca.size() < (longa ? 4 : 2) * (n + 1)) return {};
    std::vector<bool> manter = a.usado;
    manter[0] = true;
    std::vector<int> pendentes;
    for (int g = 0; g < n; ++g)
        if (manter[size_t(g)]) pendentes.push_back(g);
    while (!pendentes.empty()) {
        const int g = pendentes.back();
        pendentes.pop_back();
        const qint64 i0 = inicio(g), i1 = inicio(g + 1);
        if (i1 <= i0 || i1 > glyf.size() || i0 + 10 > i1) continue;
        if (qint16(be16(glyf, i0)) >= 0) continue;   // simple glyph
        qint64 p = i0 + 10;
        for (;;) {
            if (p + 4 > i1) break;
            const quint16 flags = be16(glyf, p);
            const quint16 comp = be16(glyf, p + 2);
            if (comp < n && !manter[comp]) {
                manter[comp] = true;
                pendentes.push_back(comp);
            }
            p += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008) p += 2;
            else if (flags & 0x0040) p += 4;
            else if (flags & 0x0080) p += 8;
            if (!(flags & 0x0020)) break;
        }
    }
    QByteArray novoGlyf, novaLoca;
    for (int g = 0; g < n; ++g) {
        anexa32(novaLoca, quint32(novoGlyf.size()));
        const qint64 i0 = inicio(g), i1 = inicio(g + 1);
        if (manter[size_t(g)] && i1 > i0 && i1 <= glyf.size()) {
            novoGlyf.append(glyf.constData() + i0, i1 - i0);
            while (novoGlyf.size() % 4) novoGlyf.append('\0');
        }
    }
    anexa32(novaLoca, quint32(novoGlyf.size()));
    poe16(head, 50, 1);
    head[8] = head[9] = head[10] = head[11] = 0;

    struct Tabela { const char* tag; QByteArray dados; };
    std::vector<Tabela> tabelas;
    for (const char* tag : {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"}) {
        QByteArray t;
        if (!qstrcmp(tag, "glyf")) t = novoGlyf;
        else if (!qstrcmp(tag, "loca")) t = novaLoca;
        else if (!qstrcmp(tag, "head")) t = head;
        else t = raw.fontTable(tag);
        if (!t.isEmpty()) tabelas.push_back({tag, t});
    }
    const quint16 num = quint16(tabelas.size());
    quint16 potencia = 1, log2 = 0;
    while (potencia * 2 <= num) {
        potencia *= 2;
        ++log2;
    }
    QByteArray sfnt;
    anexa32(sfnt, 0x00010000);
    anexa16(sfnt, num);
    anexa16(sfnt, quint16(potencia * 16));
    anexa16(sfnt, log2);
    anexa16(sfnt, quint16(num * 16 - potencia * 16));
    quint32 deslocamento = 12 + 16 * num;
    QByteArray corpo;
    for (Tabela& t : tabelas) {
        const quint32 tamanho = quint32(t.dados.size());
        while (t.dados.size() % 4) t.dados.append('\0');
        quint32 soma = 0;
        for (qsizetype i = 0; i < t.dados.size(); i += 4) soma += be32(t.dados, i);
        sfnt.append(t.tag, 4);
        anexa32(sfnt, soma);
        anexa32(sfnt, deslocamento + quint32(corpo.size()));
        anexa32(sfnt, tamanho);
        corpo.append(t.dados);
    }
    return sfnt + corpo;
}

bool EscritorPdf::concluir()
{
    if (!d->ok) return false;
    // Fonts: file, descriptor and character map once per file; a font
    // object per size with that size's widths.
    QByteArray recursos = "<< /ProcSet [/PDF /Text] /Font <<";
    for (ArquivoFonte& a : d->arquivos) {
        bool algum = false;
        for (bool u : a.usado) algum = algum || u;
        if (!algum) continue;
        const QByteArray sfnt = d->subconjunto(a);
        if (sfnt.isEmpty()) return d->ok = false;
        const int objArquivo = d->novoObjeto();
        d->fluxo(objArquivo, sfnt, " /Length1 " + QByteArray::number(sfnt.size()));
        const QByteArray head = a.raw.fontTable("head"), hhea = a.raw.fontTable("hhea"), os2 = a.raw.fontTable("OS/2");
        const double em = std::max<quint16>(1, be16(head, 18));
        const auto u = [&](qint16 v) { return v * 1000.0 / em; };
        a.objDescritor = d->novoObjeto();
        QByteArray desc = "<< /Type /FontDescriptor /FontName /" + a.nome + " /Flags 4 /FontBBox [";
        for (int i : {36, 38, 40, 42}) {
            numeroPdf(desc, u(qint16(be16(head, i))));
            desc.append(' ');
        }
        desc.append("] /ItalicAngle 0 /Ascent ");
        numeroPdf(desc, u(qint16(be16(hhea, 4))));
        desc.append(" /Descent ");
        numeroPdf(desc, u(qint16(be16(hhea, 6))));
        desc.append(" /CapHeight ");
        numeroPdf(desc, u(qint16(os2.size() >= 90 && be16(os2, 0) >= 2 ? be16(os2, 88) : be16(hhea, 4))));
        desc.append(" /StemV 80 /FontFile2 " + QByteArray::number(objArquivo) + " 0 R >>");
        d->objeto(a.objDescritor, desc);

        QByteArray cmap =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        std::vector<int> mapeados;
        for (int g = 0; g < a.numGlifos; ++g)
            if (a.usado[size_t(g)] && a.unicode[size_t(g)]) mapeados.push_back(g);
        for (size_t i = 0; i < mapeados.size(); i += 100) {
            const size_t fim = std::min(mapeados.size(), i + 100);
            cmap.append(QByteArray::number(qulonglong(fim - i)) + " beginbfchar\n");
            for (size_t k = i; k < fim; ++k) {
                cmap.append('<');
                hex4(cmap, unsigned(mapeados[k]));
                cmap.append("> <");
                hex4(cmap, a.unicode[size_t(mapeados[k])]);
                cmap.append(">\n");
            }
            cmap.append("endbfchar\n");
        }
        cmap.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
        a.objDescritor = a.objDescritor;
        const int objCmap = d->novoObjeto();
        d->fluxo(objCmap, cmap);

        for (FontePdf& f : d->fontes) {
            if (f.arquivo != &a || !f.valida) continue;
            bool usada = false;
            for (double w : f.largura) usada = usada || w >= 0;
            if (!usada) continue;
            const int objCid = d->novoObjeto();
            QByteArray cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + a.nome
                             + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
                             + QByteArray::number(a.objDescritor) + " 0 R /CIDToGIDMap /Identity /DW 1000 /W [";
            for (size_t g = 0; g < f.largura.size();) {
                if (f.largura[g] < 0) {
                    ++g;
                    continue;
                }
                cid.append(QByteArray::number(qulonglong(g)) + " [");
                for (; g < f.largura.size() && f.largura[g] >= 0; ++g) {
                    numeroPdf(cid, f.largura[g]);
                    cid.append(' ');
                }
                cid.append("] ");
            }
            cid.append("] >>");
            d->objeto(objCid, cid);
            f.obj = d->novoObjeto();
            d->objeto(f.obj, "<< /Type /Font /Subtype /Type0 /BaseFont /" + a.nome
                                 + " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(objCid)
                                 + " 0 R] /ToUnicode " + QByteArray::number(objCmap) + " 0 R >>");
            recursos.append(" /F" + QByteArray::number(f.indice) + ' ' + QByteArray::number(f.obj) + " 0 R");
        }
    }
    recursos.append(" >> >>");
    d->objeto(4, recursos);

    QByteArray kids = "<< /Type /Pages /Kids [";
    for (int p : d->paginas) kids.append(QByteArray::number(p) + " 0 R ");
    kids.append("] /Count " + QByteArray::number(qulonglong(d->paginas.size())) + " >>");
    d->objeto(2, kids);
    d->objeto(1, "<< /Type /Catalog /Pages 2 0 R >>");

    const auto textoPdf = [](const QString& s) {
        QByteArray b = "<FEFF";
        for (QChar c : s) hex4(b, c.unicode());
        return b + '>';
    };
    d->objeto(3, "<< /Title " + textoPdf(d->titulo) + " /Creator " + textoPdf(QStringLiteral("PRADOMERIS"))
                     + " /Producer " + textoPdf(QStringLiteral("PRADOMERIS"))
                     + " /CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
                     + "Z) >>");

    const qint64 xref = d->posicao;
    QByteArray x = "xref\n0 " + QByteArray::number(qulonglong(d->deslocamentos.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < d->deslocamentos.size(); ++i)
        x.append(QByteArray::number(d->deslocamentos[i]).rightJustified(10, '0') + " 00000 n \n");
    x.append("trailer\n<< /Size " + QByteArray::number(qulonglong(d->deslocamentos.size()))
             + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    d->gravar(x);
    return d->ok;
}

}
