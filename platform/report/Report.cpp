/*
 * Lays out bands of items over a data source into pages of elements measured in millimetres, then
 * paints, prints or exports those pages. prepare() walks the source once; printBand() captures
 * each item's value, breaks pages through finishPage() and startPage(), and stores the placed
 * elements. Page numbers and times are filled in at output, since the page count is known only
 * when the layout ends. Texts are packed in runs that share a layout and interned looks, with
 * their memory taken from a pool. exportPdf() tries the direct writer first and falls back to
 * QPainter.
 */
#include "platform/report/Report.h"

#include "platform/report/EscritorPdf.h"

#include "platform/base/Cp1252.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <array>
#include <atomic>
#include <deque>
#include <thread>
#include <mutex>
#include <map>
#include <cstring>
#include <memory>

namespace report {

QFont fontePadrao(double pontos, bool negrito)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

// These settings hold for the whole process, so they are made once, by the first report built.
// Blocks below 32 MB then come from the heap instead of separate mappings, and up to 128 MB of
// free memory at its top is kept for reuse instead of being returned to the system.
void ajustarMemoria()
{
#if defined(__GLIBC__)
    static std::once_flag feito;
    std::call_once(feito, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    });
#endif
}

QString formatarValor(const QVariant& valor, const QString& mascara)
{
    // Null is tested before the mask, so a missing value prints as nothing and not as zero or a
    // formatted blank.
    if (!valor.isValid() || valor.isNull()) return {};
    // A mask that starts with "%" is a Format() pattern and applies to a value of any type; the
    // other masks are read according to the type, and plain strings ignore them.
    if (mascara.startsWith(u'%')) return formato::Format(mascara, {valor});
    const int tipo = valor.metaType().id();
    if (tipo == QMetaType::QString) return *static_cast<const QString*>(valor.constData());   // without a conversion
    switch (tipo) {
    case QMetaType::QDate:
        return mascara.isEmpty() ? formato::DataBR(valor.toDate()) : formato::FormatDateTime(mascara, valor.toDate());
    case QMetaType::QDateTime:
        return formato::FormatDateTime(mascara.isEmpty() ? QStringLiteral("c") : mascara, valor.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return formato::FormatFloat(mascara, valor.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Without a mask an integer keeps its plain digits; only a mask sends it through the
        // floating-point formatter.
        return mascara.isEmpty() ? valor.toString() : formato::FormatFloat(mascara, valor.toDouble());
    default:
        break;
    }
    // Currency is a type registered while the program runs, so its id cannot be a case label
    // above. Without a mask it shows two decimals.
    if (valor.metaType() == QMetaType::fromType<Currency>())
        return formato::FormatFloat(mascara.isEmpty() ? QStringLiteral("#,##0.00") : mascara, valor.value<Currency>());
    return valor.toString();
}

// ---- elements ------------------------------------------------------------

namespace {

// Elements are carved from blocks by size, in steps of 16 bytes; a freed one
// waits on its size's list for the next. When the last element of every
// report is gone the blocks go back to the heap. Elements of one report are
// made and freed together, so the heap is spared hundreds of thousands of
// small allocations per long report (and their fragmentation).
class PoolElementos {
public:
    void* alocar(std::size_t n)
    {
        // Sizes are rounded up to steps of 16: 40 bytes fall in class 3 and take 48. From 497
        // bytes on the class reaches 32 and the request goes to the general heap, uncounted here.
        const std::size_t k = (n + Passo - 1) / Passo;
        if (k >= Classes) return ::operator new(n);
        Trava trava(m_ocupado);
        ++m_vivos;
        if (Livre* l = m_livres[k]) {
            m_livres[k] = l->proximo;
            return l;
        }
        const std::size_t t = k * Passo;
        // When the current block cannot hold the piece, a new one is started, and the tail of the
        // old one stays unused until the blocks are released together.
        if (m_resto < t) {
            m_blocos.emplace_back(new std::byte[Bloco]);   // not zeroed: carved as it is
            m_ponta = m_blocos.back().get();
            m_resto = Bloco;
        }
        void* p = m_ponta;
        // Moving in multiples of 16 keeps each piece aligned to 16 bytes relative to the start of
        // its block.
        m_ponta += t;
        m_resto -= t;
        return p;
    }
    void liberar(void* p, std::size_t n) noexcept
    {
        // The class is worked out from `n` again, so `n` must be the size given to alocar(). A
        // different size would put the piece on the wrong list, or send heap memory to the pool.
        const std::size_t k = (n + Passo - 1) / Passo;
        if (k >= Classes) {
            ::operator delete(p);
            return;
        }
        Trava trava(m_ocupado);
        // The freed piece itself stores the link to the next one, so the lists need no memory of
        // their own.
        auto* l = static_cast<Livre*>(p);
        l->proximo = m_livres[k];
        m_livres[k] = l;
        // The free lists and the carving pointer refer to memory inside the blocks, so they are
        // reset together with them; a link left behind would hand out freed memory.
        if (--m_vivos == 0) {
            m_blocos.clear();
            m_livres.fill(nullptr);
            m_ponta = nullptr;
            m_resto = 0;
        }
    }

private:
    struct Livre { Livre* proximo; };
    static constexpr std::size_t Passo = 16, Classes = 32, Bloco = 256 * 1024;
    // A spin lock: held for a few instructions, nearly never contended
    // (reports are prepared on one thread), and taken twice per printed text.
    struct Trava {
        // Acquire here and release in the destructor make the changes of one holder visible to the
        // next. A waiting thread yields instead of spinning without pause.
        explicit Trava(std::atomic_flag& f) : f(f)
        {
            while (f.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
        }
        ~Trava() { f.clear(std::memory_order_release); }
        std::atomic_flag& f;
    };
    std::atomic_flag m_ocupado = ATOMIC_FLAG_INIT;
    std::vector<std::unique_ptr<std::byte[]>> m_blocos;
    std::array<Livre*, Classes> m_livres{};
    std::byte* m_ponta = nullptr;
    std::size_t m_resto = 0;
    std::size_t m_vivos = 0;
};

PoolElementos& poolElementos()
{
    // Never destroyed: an element may outlive static destruction order.
    static PoolElementos* p = new PoolElementos;
    return *p;
}

}

// Derived elements inherit this pair. The sized form of delete is needed because the pool finds
// the list by size, and the virtual destructor makes `n` the size of the real type.
void* Element::operator new(std::size_t n) { return poolElementos().alocar(n); }
void Element::operator delete(void* p, std::size_t n) noexcept { poolElementos().liberar(p, n); }

namespace {

// `scale` is device units per millimetre: at 600 dpi it is 600 / 25.4, about 23.6.
QRectF toDevice(const QRectF& mm, double scale)
{
    return QRectF(mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale);
}

// Text layout is measured on one fixed high-resolution device, so a page
// breaks the same way whatever it is later painted on.
constexpr double MedidaDpi = 1200;
// Nothing is drawn on this image. It only carries a resolution for the font metrics: 1200 dpi is
// set as 47244 dots per metre.
const QImage& medida()
{
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_Mono);
        i.setDotsPerMeterX(int(MedidaDpi / 0.0254 + 0.5));
        i.setDotsPerMeterY(int(MedidaDpi / 0.0254 + 0.5));
        return i;
    }();
    return img;
}

}

// How a captured text looks, shared by every text printed alike. A long
// report holds millions of texts in a few dozen looks; a copy of font and
// colours in each was most of its memory and of the time to capture it.
// Looks are kept for the life of the process (they are few), so an element
// never outlives the look it points to.
struct EstiloTexto {
    QFont font;
    QColor color, background;
    int flags;
    SystemData system;
    bool frame;

    // A text that stretches must also wrap when it is painted; otherwise it would not fill the
    // height capturar() measured with wrapping on.
    static int flagsDe(const Text& t) { return int(t.alignment) | (t.wordWrap || t.stretch ? Qt::TextWordWrap : 0); }
    // `fonteVista`: a copy of the text's font taken when this look was last
    // found for it; while the text keeps that font, it needs no comparing.
    bool igual(const Text& t, const QFont* fonteVista = nullptr) const
    {
        // The cheap comparisons come first. For the font, a test for shared data is tried on both
        // copies before the full comparison.
        return flags == flagsDe(t) && system == t.system && frame == t.frame && color == t.color
            && background == t.background
            && (font.isCopyOf(t.font) || (fonteVista && fonteVista->isCopyOf(t.font)) || font == t.font);
    }
};

namespace {

const EstiloTexto* estiloDe(const Text& t, const EstiloTexto* anterior, const QFont& fonteVista)
{
    // The usual case: a text looks as it did at its last print, and the answer needs neither the
    // lock nor the search.
    if (anterior && anterior->igual(t, &fonteVista)) return anterior;
    static std::mutex trava;
    // A deque, because push_back() leaves the existing entries where they are; elements and
    // layouts keep raw pointers to them. Each look is stored once, so two looks can be compared by
    // address.
    static auto* estilos = new std::deque<EstiloTexto>;   // never destroyed, as the elements' pool
    std::lock_guard<std::mutex> g(trava);
    for (const EstiloTexto& e : *estilos)
        if (e.igual(t)) return &e;
    estilos->push_back(EstiloTexto{t.font, t.color, t.background, EstiloTexto::flagsDe(t), t.system, t.frame});
    return &estilos->back();
}

// The text as printed on a page: system data is completed with the page's
// number or the time of printing.
QString textoResolvido(const EstiloTexto& estilo, const QString& texto, const PageInfo& info)
{
    // The caption serves as a prefix: "Folha " on page 2 of 5 gives "Folha 2 de 5" for
    // PageOfPages.
    switch (estilo.system) {
    case SystemData::None: return texto;
    case SystemData::PageNumber: return texto + QString::number(info.page);
    case SystemData::PageOfPages: return texto + QStringLiteral("%1 de %2").arg(info.page).arg(info.pageCount);
    case SystemData::Date: return texto + formato::DataBR(info.printedAt.date());
    case SystemData::Time: return texto + info.printedAt.time().toString(QStringLiteral("HH:mm:ss"));
    case SystemData::DateTime:
        return texto + formato::DataBR(info.printedAt.date()) + u' ' + info.printedAt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    return texto;
}

void pintarTexto(QPainter& p, double scale, const QRectF& rect, const EstiloTexto& estilo, const QString& texto)
{
    const QRectF r = toDevice(rect, scale);
    // Background, frame and text are drawn in this order, so the fill covers neither of the
    // others.
    if (estilo.background.isValid()) p.fillRect(r, estilo.background);
    if (estilo.frame) {
        p.setPen(QPen(Qt::black, 0.2 * scale));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    p.setFont(estilo.font);
    p.setPen(estilo.color);
    p.drawText(r, estilo.flags, texto);
}

// The counterpart of pintarTexto() for the direct writer. The order and the 0.2 mm frame must stay
// the same in both, or a PDF would look different depending on the route it took.
void escreverTextoPdf(EscritorPdf& w, const QRectF& rect, const EstiloTexto& estilo, const QString& texto)
{
    if (estilo.background.isValid()) w.fundo(rect, estilo.background);
    if (estilo.frame) w.forma(EscritorPdf::Forma::Retangulo, rect, 0.2, Qt::black, QColor());
    w.texto(rect, estilo.font, estilo.color, estilo.flags, texto);
}

// Whether `a` is `b` itself (a copy sharing its characters), a literal
// caption included (isSharedWith() says no for those).
bool mesmosDados(const QString& a, const QString& b)
{
    // Compares addresses, not characters. False means only that the buffers differ; the texts may
    // still be equal, so confere() goes on to compare them.
    return a.constData() == b.constData() && a.size() == b.size();
}

bool latin1(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF) return false;
    return true;
}

// One text on its own: what Text::capture() gives and what elements()
// hands out for a text of a run. Pages keep their texts in runs.
class TextElement : public Element {
public:
    // Keeps the text without page data; resolved() completes it at each output, when the page
    // number and the count are known.
    TextElement(const QRectF& r, const EstiloTexto* e, QString s) : Element(r), text_(std::move(s)), estilo(e) {}

    QString resolved(const PageInfo& info) const
    {
        return textoResolvido(*estilo, text_, info);
    }
    void paint(QPainter& p, double scale, const PageInfo& info) const override { pintarTexto(p, scale, rect, *estilo, resolved(info)); }
    std::optional<QString> text(const PageInfo& info) const override { return resolved(info); }
    bool pdfDireto() const { return EscritorPdf::textoSuportado(estilo->flags); }
    void escreverPdf(EscritorPdf& w, const PageInfo& info) const { escreverTextoPdf(w, rect, *estilo, resolved(info)); }

private:
    QString text_;
    const EstiloTexto* estilo;
};

}

// A text of a band as this print captured it.
struct CapturaTexto {
    QRectF box;
    const EstiloTexto* estilo;
    QString s;
    bool fixo;   // its own caption (a label, or the prefix of system data)
};

// How a run of texts of a band printed: where each stands in the band, its
// look and, for a fixed caption, its text. Consecutive prints of a band
// nearly always agree on all of it, so they share one.
struct MoldeTextos {
    // Rectangles are relative to the band's top left corner; the run adds its own position when it
    // is read.
    struct Entrada {
        QRectF rect;
        const EstiloTexto* estilo;
        QString fixo;          // the caption, when the entry is one
        bool temFixo;
    };
    std::vector<Entrada> entradas;
    int variaveis = 0;         // entries whose text each print keeps
};

namespace {

// A run of texts of one printed band: the shared layout of the run and this
// print's values, packed in one block of the elements' pool (Latin-1 bytes,
// or UTF-16 for a text that needs it). A long listing prints millions of
// texts; one element apiece was most of its memory and of its time.
class TextosElement : public Element {
public:
    // `rect`: where the run's origin is (its top left). The texts of the
    // entries without a fixed caption are taken from `capturas`.
    TextosElement(const QRectF& r, std::shared_ptr<const MoldeTextos> m, const std::vector<CapturaTexto>& capturas)
        : Element(r), m_molde(std::move(m))
    {
        // Block: (variaveis + 1) offsets, then the texts. An offset's low bit
        // marks a UTF-16 text; UTF-16 texts start on the next even byte.
        const std::vector<MoldeTextos::Entrada>& entradas = m_molde->entradas;
        // First pass: only the texts without a fixed caption are counted, with one spare byte for
        // each UTF-16 text in case it needs alignment. "AB" and "€1" need 3 offsets of 4 bytes
        // plus 2 + 5 bytes, 19 in all.
        const size_t n = size_t(m_molde->variaveis);
        size_t bytes = 0;
        for (size_t i = 0; i < entradas.size(); ++i) {
            if (entradas[i].temFixo) continue;
            const QString& v = capturas[i].s;
            bytes += latin1(v) ? size_t(v.size()) : size_t(v.size()) * 2 + 1;
        }
        m_tamanho = (n + 1) * sizeof(quint32) + bytes;
        m_bloco = static_cast<char*>(poolElementos().alocar(m_tamanho));
        auto* desl = reinterpret_cast<quint32*>(m_bloco);
        char* dados = m_bloco + (n + 1) * sizeof(quint32);
        // Second pass: `pos` counts bytes in the text area and `k` the variable texts. For "AB"
        // and "€1" the offsets become 0, 5 (position 2 with the UTF-16 mark) and 12 (end at 6).
        size_t pos = 0, k = 0;
        for (size_t i = 0; i < entradas.size(); ++i) {
            if (entradas[i].temFixo) continue;
            const QString& v = capturas[i].s;
            const char16_t* u = reinterpret_cast<const char16_t*>(v.constData());
            const qsizetype tam = v.size();
            if (latin1(v)) {
                desl[k++] = quint32(pos << 1);
                for (qsizetype c = 0; c < tam; ++c) dados[pos + size_t(c)] = char(u[c]);
                pos += size_t(tam);
            } else {
                desl[k++] = quint32(pos << 1) | 1u;   // where the previous text ends
                // The offset above records the position before this padding, so the previous text
                // keeps its exact length. cadaTexto() repeats the same rounding to find the start.
                pos += pos & 1;
                if (tam) std::memcpy(dados + pos, u, size_t(tam) * 2);
                pos += size_t(tam) * 2;
            }
        }
        // One offset more than there are texts, so the length of the last one is also the
        // difference of two neighbours.
        desl[n] = quint32(pos << 1);
    }
    ~TextosElement() override { poolElementos().liberar(m_bloco, m_tamanho); }
    // The run owns its block and frees it in the destructor; a copy would free it twice.
    TextosElement(const TextosElement&) = delete;
    TextosElement& operator=(const TextosElement&) = delete;

    // Each text of the run in order: its place on the page, its look and its text.
    template <class F>
    void cadaTexto(F&& f) const
    {
        const auto* desl = reinterpret_cast<const quint32*>(m_bloco);
        const char* dados = m_bloco + (size_t(m_molde->variaveis) + 1) * sizeof(quint32);
        int k = 0;
        for (const MoldeTextos::Entrada& e : m_molde->entradas) {
            // printBand() moves only the run's own rectangle, so this translation places its texts
            // on the page while the layout stays shared by other prints.
            const QRectF r = e.rect.translated(rect.left(), rect.top());
            if (e.temFixo) {
                f(r, *e.estilo, e.fixo);
                continue;
            }
            // `k` counts only entries without a fixed caption, as in the constructor. The low bit
            // is shifted out to get the position.
            const size_t ini = desl[k] >> 1, fim = desl[k + 1] >> 1;
            if (desl[k] & 1u) {
                const size_t a = ini + (ini & 1);
                f(r, *e.estilo, QString(reinterpret_cast<const QChar*>(dados + a), qsizetype((fim - a) / 2)));
            } else {
                f(r, *e.estilo, QString::fromLatin1(dados + ini, qsizetype(fim - ini)));
            }
            ++k;
        }
    }
    void paint(QPainter& p, double scale, const PageInfo& info) const override
    {
        cadaTexto([&](const QRectF& r, const EstiloTexto& e, const QString& t) { pintarTexto(p, scale, r, e, textoResolvido(e, t, info)); });
    }
    bool pdfDireto() const
    {
        for (const MoldeTextos::Entrada& e : m_molde->entradas)
            if (!EscritorPdf::textoSuportado(e.estilo->flags)) return false;
        return true;
    }
    void escreverPdf(EscritorPdf& w, const PageInfo& info) const
    {
        cadaTexto([&](const QRectF& r, const EstiloTexto& e, const QString& t) { escreverTextoPdf(w, r, e, textoResolvido(e, t, info)); });
    }

private:
    std::shared_ptr<const MoldeTextos> m_molde;
    char* m_bloco = nullptr;
    size_t m_tamanho = 0;
};

// Exactly the same places (no fuzzy comparison: the page must not move).
bool mesmoLugar(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// Whether this print's texts are laid out as the shared layout says.
bool confere(const MoldeTextos& m, const std::vector<CapturaTexto>& capturas)
{
    // Each index of `capturas` must match the same entry, because the run's constructor pairs them
    // by position.
    if (m.entradas.size() != capturas.size()) return false;
    for (size_t i = 0; i < capturas.size(); ++i) {
        const MoldeTextos::Entrada& e = m.entradas[i];
        const CapturaTexto& c = capturas[i];
        if (e.estilo != c.estilo || !mesmoLugar(e.rect, c.box)) return false;
        // An entry without a fixed caption accepts any text, since the print stores its own. A
        // fixed one must match exactly: its text is read from the layout and never from the print.
        if (e.temFixo && !mesmosDados(c.s, e.fixo) && c.s != e.fixo) return false;
    }
    return true;
}

std::shared_ptr<const MoldeTextos> novoMolde(const std::vector<CapturaTexto>& capturas)
{
    auto m = std::make_shared<MoldeTextos>();
    m->entradas.reserve(capturas.size());
    for (const CapturaTexto& c : capturas) {
        // A variable entry stores no text and raises the count that sizes the offset table of each
        // run.
        m->entradas.push_back(MoldeTextos::Entrada{c.box, c.estilo, c.fixo ? c.s : QString(), c.fixo});
        if (!c.fixo) ++m->variaveis;
    }
    return m;
}

class ShapeElement : public Element {
public:
    ShapeElement(const QRectF& r, const Shape& s) : Element(r), kind(s.kind), width(s.penWidth), color(s.penColor), brush(s.brush) {}
    void paint(QPainter& p, double scale, const PageInfo&) const override
    {
        const QRectF r = toDevice(rect, scale);
        // A width of 0 must mean no outline, but a QPen of width 0 draws a hairline, so NoPen is
        // chosen explicitly.
        p.setPen(width > 0 ? QPen(color, width * scale) : QPen(Qt::NoPen));
        p.setBrush(brush);
        switch (kind) {
        case Shape::HorizontalLine: p.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top())); break;
        case Shape::VerticalLine: p.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom())); break;
        case Shape::Rectangle: p.drawRect(r); break;
        case Shape::Ellipse: p.drawEllipse(r); break;
        }
    }
    // Patterned brushes are left to the painter: the direct writer receives just a colour, or an
    // invalid one for no fill.
    bool pdfDireto() const { return brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern; }
    void escreverPdf(EscritorPdf& w) const
    {
        // Indexed by Shape::Kind, so the entries must follow the order of that enum.
        static constexpr EscritorPdf::Forma formas[] = {EscritorPdf::Forma::LinhaHorizontal, EscritorPdf::Forma::LinhaVertical,
                                                        EscritorPdf::Forma::Retangulo, EscritorPdf::Forma::Elipse};
        w.forma(formas[kind], rect, width, color, brush.style() == Qt::SolidPattern ? brush.color() : QColor());
    }
private:
    Shape::Kind kind;
    double width;
    QColor color;
    QBrush brush;
};

class ImageElement : public Element {
public:
    ImageElement(const QRectF& r, QImage i, bool aspect) : Element(r), image(std::move(i)), keepAspect(aspect) {}
    void paint(QPainter& p, double scale, const PageInfo&) const override
    {
        if (image.isNull()) return;
        QRectF r = toDevice(rect, scale);
        // The picture is fitted into the box and stays at its top left corner: 40 x 20 pixels in a
        // 30 x 30 mm box cover 30 x 15 mm.
        if (keepAspect) {
            QSizeF s = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            r = QRectF(r.topLeft(), s);
        }
        p.drawImage(r, image);
    }
    // A missing picture draws nothing on either path.
    bool pdfDireto() const { return image.isNull(); }
private:
    QImage image;
    bool keepAspect;
};

class BackgroundElement : public Element {
public:
    BackgroundElement(const QRectF& r, QColor c) : Element(r), color(c) {}
    void paint(QPainter& p, double scale, const PageInfo&) const override { p.fillRect(toDevice(rect, scale), color); }
    void escreverPdf(EscritorPdf& w) const { w.fundo(rect, color); }
private:
    QColor color;
};

}

void PaintedElement::paint(QPainter& p, double scale, const PageInfo&) const
{
    // The callback may change pen, brush, font or transform; restoring the state keeps that away
    // from the elements painted after it.
    p.save();
    m_paint(p, toDevice(rect, scale), scale);
    p.restore();
}

// ---- items ---------------------------------------------------------------

QString Text::value(const Report& r) const
{
    // The first source that is set wins: system data, expression, field, then caption. System data
    // gives just its prefix here and is completed at output.
    if (system != SystemData::None) return caption;
    if (expression) return formatarValor(expression(), mask);
    if (!field.isEmpty()) {
        const DataSource* s = source ? source : r.fonteDosCampos();
        // With no source of its own or from the report, the text reads through Report::field(),
        // which can answer from the saved row.
        if (!s) return formatarValor(r.field(field), mask);
        // The index is looked up again only when the source object changes, which saves a search
        // by name on each row. A negative index falls back to the name.
        if (s != m_fonteLida) {
            m_fonteLida = s;
            m_indiceCampo = s->fieldIndex(field);
        }
        if (m_indiceCampo < 0) return formatarValor(s->value(field), mask);
        // Read where the source keeps it, without copying the value on the way.
        if (const QVariant* v = s->storedAt(m_indiceCampo, field)) return formatarValor(*v, mask);
        return formatarValor(s->valueAt(m_indiceCampo, field), mask);
    }
    return caption;
}

// Gives the value, the box on the band and the look of this print. The box is never smaller than
// the designed one.
const EstiloTexto* Text::capturar(const Report& r, QRectF& box, QString& s) const
{
    s = value(r);
    box = rect;
    if (stretch && !s.isEmpty()) {
        const double k = MedidaDpi / 25.4;
        QFontMetricsF fm(font, &medida());
        // The width is fixed and the height practically unlimited, so the result is the height the
        // wrapped text needs. At 1200 dpi there are about 47.24 units to a millimetre, so 945
        // units make about 20 mm.
        const QRectF need = fm.boundingRect(QRectF(0, 0, box.width() * k, 1e7), int(alignment) | Qt::TextWordWrap, s);
        box.setHeight(std::max(box.height(), need.height() / k));
    }
    const EstiloTexto* estilo = estiloDe(*this, m_estilo, m_fonteDoEstilo);
    // The look and a copy of the font are remembered for the next print, where estiloDe() can then
    // recognise the font as shared data without comparing it.
    if (estilo != m_estilo || !m_fonteDoEstilo.isCopyOf(font)) {
        m_estilo = estilo;
        m_fonteDoEstilo = font;
    }
    return m_estilo;
}

std::unique_ptr<Element> Text::capture(const Report& r) const
{
    QRectF box;
    QString s;
    const EstiloTexto* estilo = capturar(r, box, s);
    return std::make_unique<TextElement>(box, estilo, std::move(s));
}

std::unique_ptr<Element> Shape::capture(const Report&) const { return std::make_unique<ShapeElement>(rect, *this); }

std::unique_ptr<Element> Image::capture(const Report&) const
{
    QImage img = image;
    // A file name takes precedence over `image`, and the file is read at each capture, so a name
    // changed between rows takes effect.
    if (!fileName.isEmpty()) img.load(fileName);   // a missing file prints nothing
    return std::make_unique<ImageElement>(rect, std::move(img), keepAspect);
}

// ---- bands ---------------------------------------------------------------

namespace {
Text& addText(Band& b, double x, double y, double w, double h)
{
    auto t = std::make_unique<Text>();
    t->rect = QRectF(x, y, w, h);
    // The band takes ownership; the reference returned lets the caller set further properties on
    // the item while the band keeps it.
    return b.add(std::move(t));
}
Shape& addShape(Band& b, Shape::Kind k, QRectF r, double pen)
{
    auto s = std::make_unique<Shape>();
    s->kind = k;
    s->rect = r;
    s->penWidth = pen;
    return b.add(std::move(s));
}
}

Text& Band::label(double x, double y, double w, double h, const QString& caption)
{
    Text& t = addText(*this, x, y, w, h);
    t.caption = caption;
    return t;
}
Text& Band::field(double x, double y, double w, double h, const QString& campo, const QString& mascara)
{
    Text& t = addText(*this, x, y, w, h);
    t.field = campo;
    t.mask = mascara;
    return t;
}
Text& Band::expression(double x, double y, double w, double h, std::function<QVariant()> f, const QString& mascara)
{
    Text& t = addText(*this, x, y, w, h);
    t.expression = std::move(f);
    t.mask = mascara;
    return t;
}
Text& Band::memo(double x, double y, double w, double h, const QString& campo)
{
    // A memo is a field that grows: printBand() enlarges the band to the height its wrapped text
    // needs.
    Text& t = field(x, y, w, h, campo);
    t.stretch = true;
    return t;
}
Text& Band::system(double x, double y, double w, double h, SystemData d, const QString& prefixo)
{
    Text& t = addText(*this, x, y, w, h);
    t.system = d;
    t.caption = prefixo;
    return t;
}
Shape& Band::line(double x, double y, double w, double pen) { return addShape(*this, Shape::HorizontalLine, QRectF(x, y, w, 0), pen); }
Shape& Band::vline(double x, double y, double h, double pen) { return addShape(*this, Shape::VerticalLine, QRectF(x, y, 0, h), pen); }
Shape& Band::box(double x, double y, double w, double h, double pen) { return addShape(*this, Shape::Rectangle, QRectF(x, y, w, h), pen); }
Image& Band::image(double x, double y, double w, double h, const QString& arquivo)
{
    auto i = std::make_unique<Image>();
    i->rect = QRectF(x, y, w, h);
    i->fileName = arquivo;
    return add(std::move(i));
}
Band& Band::child()
{
    // Created on first use with height 0, so it takes up space only once it is given a height or
    // items. It prints right after its parent, and only if the parent printed.
    if (!m_child) m_child = std::make_unique<Band>(BandType::Child, 0);
    return *m_child;
}

QVariant Sum::value() const
{
    // Given as a double, so formatarValor() treats it as a floating-point number and the default
    // Currency mask does not apply.
    return QVariant::fromValue(total.toDouble());
}

// ---- report --------------------------------------------------------------

struct Report::Rascunho {
    std::vector<CapturaTexto> capturas;   // the band being printed (kept for its room)
    // Texts of runs taken apart for elements(), kept while the pages last.
    std::deque<std::unique_ptr<Element>> avulsos;
};

Report::Report() : m_rascunho(std::make_unique<Rascunho>()) { ajustarMemoria(); }
Report::~Report() = default;

void Report::setPage(const QPageSize& tamanho, QPageLayout::Orientation o, const QMarginsF& margens)
{
    m_pageSize = tamanho;
    m_orientation = o;
    m_margins = margens;
    // The pages already laid out no longer fit the paper, so the next output prepares them again.
    m_prepared = false;
}

QSizeF Report::pageSizeMm() const
{
    // Page sizes are stored upright; landscape swaps width and height here, and the layout takes
    // its measures from this result.
    QSizeF s = m_pageSize.size(QPageSize::Millimeter);
    return m_orientation == QPageLayout::Landscape ? s.transposed() : s;
}

double Report::contentWidth() const { return pageSizeMm().width() - m_margins.left() - m_margins.right(); }

void Report::setColumns(int colunas, double largura, double espaco)
{
    // At least one column, so the layout never works with zero or a negative count.
    m_columns = {std::max(1, colunas), largura, espaco};
}

namespace {
Band& lazy(std::unique_ptr<Band>& b, BandType t)
{
    // A band exists from the first time it is asked for. The layout tests these pointers, so
    // merely calling pageFooter() already gives the report a footer.
    if (!b) b = std::make_unique<Band>(t, 0);
    return *b;
}
}
Band& Report::pageHeader() { return lazy(m_pageHeader, BandType::PageHeader); }
Band& Report::titleBand() { return lazy(m_title, BandType::Title); }
Band& Report::columnHeader() { return lazy(m_columnHeader, BandType::ColumnHeader); }
Band& Report::detail() { return lazy(m_detail, BandType::Detail); }
Band& Report::summary() { return lazy(m_summary, BandType::Summary); }
Band& Report::pageFooter() { return lazy(m_pageFooter, BandType::PageFooter); }

Group& Report::addGroup(std::function<QVariant()> chave)
{
    // Groups are held by pointer, so the references returned stay valid as more are added. The
    // order of the calls is the nesting, outermost first.
    m_groups.push_back(std::make_unique<Group>(std::move(chave)));
    return *m_groups.back();
}
Group& Report::addGroup(const QString& campo)
{
    return addGroup([this, campo] { return field(campo); });
}
SubDetail& Report::addSubDetail(DataSource& s)
{
    m_subDetails.push_back(std::make_unique<SubDetail>(s));
    return *m_subDetails.back();
}
Sum& Report::addSum(std::function<QVariant()> valor, Group* zera, SubDetail* sobre)
{
    auto s = std::make_unique<Sum>();
    s->valueOf = std::move(valor);
    // The sum returns to zero after the footer of this group. Without one it runs to the end of
    // the report or, when it is over a sub-detail, restarts with each master row.
    s->resetGroup = zera;
    s->over = sobre;
    m_sums.push_back(std::move(s));
    return *m_sums.back();
}

QVariant Report::field(const QString& nome) const
{
    // While group footers and the summary print, the source already stands on the next row or at
    // its end, so fields come from the saved row. The exact name is tried first, then one that
    // differs in case.
    if (m_useSnapshot) {
        auto it = m_snapshot.constFind(nome);
        if (it != m_snapshot.constEnd()) return *it;
        for (auto i = m_snapshot.constBegin(); i != m_snapshot.constEnd(); ++i)
            if (i.key().compare(nome, Qt::CaseInsensitive) == 0) return *i;
        return {};
    }
    return m_source && !m_source->eof() ? m_source->value(nome) : QVariant();
}

QVariantMap Report::snapshot() const
{
    QVariantMap m;
    if (m_source && !m_source->eof())
        for (const QString& f : m_source->fieldNames()) m.insert(f, m_source->value(f));
    return m;
}

// ---- preparation ---------------------------------------------------------

void Report::startPage()
{
    m_pages.emplace_back();
    m_y = m_margins.top();
    // The footer's height is reserved from the start. On 297 mm paper with a 10 mm bottom margin
    // and an 8 mm footer, bands may reach down to 279 mm.
    m_limit = pageSizeMm().height() - m_margins.bottom() - (m_pageFooter && m_pageFooter->visible ? m_pageFooter->height : 0);
    m_column = 0;
    m_rowHeight = 0;
    // Tells printBand() not to check for a page break; a header that did not fit would otherwise
    // start another page from inside this one.
    m_inPageStart = true;
    if (m_pageHeader && (m_pages.size() > 1 || pageHeaderOnFirstPage)) printBand(*m_pageHeader);
    // On the first page prepare() prints the column header itself, after the title.
    if (m_pages.size() > 1) {
        if (m_columnHeader) printBand(*m_columnHeader);
        for (auto& g : m_groups)
            if (g->reprintHeaderOnNewPage) printBand(g->header);
    }
    m_inPageStart = false;
    // Headers do not count as content. A band taller than the page is therefore printed on a fresh
    // page instead of breaking again and again.
    m_pageFresh = true;
}

void Report::finishPage(bool last)
{
    // Closes a row of columns that is not full, so the next page does not start in the middle of
    // one.
    flushColumns();
    if (!m_pageFooter || (last && !pageFooterOnLastPage)) return;
    m_inPageStart = true;   // the footer has its place reserved: no break
    m_y = pageSizeMm().height() - m_margins.bottom() - m_pageFooter->height;
    printBand(*m_pageFooter);
    m_inPageStart = false;
}

void Report::flushColumns()
{
    if (m_column > 0) {
        // The next band goes below the tallest cell of the row, not below the last one printed.
        m_y = m_rowTop + m_rowHeight;
        m_column = 0;
        m_rowHeight = 0;
    }
}

bool Report::printBand(Band& b)
{
    if (!b.visible) return false;
    bool imprimir = true;
    // The handler may hide the band or change its height and items, so visibility is tested again
    // and the height is read only afterwards.
    if (b.beforePrint) b.beforePrint(b, imprimir);
    if (!imprimir || !b.visible) return false;

    // Consecutive texts are kept together, as one element per run; any
    // other item stands on its own between them, so the order is kept.
    std::vector<std::unique_ptr<Element>> els;
    double h = b.height;
    std::vector<CapturaTexto>& capturas = m_rascunho->capturas;
    size_t corrida = 0;
    const auto fecharCorrida = [&] {
        if (capturas.empty()) return;
        // Layouts are kept by the order of the runs within the band, so a band with a line between
        // two groups of texts has two.
        if (b.m_moldes.size() <= corrida) b.m_moldes.resize(corrida + 1);
        std::shared_ptr<const MoldeTextos>& molde = b.m_moldes[corrida++];
        // When this print differs, a new layout replaces the old one in the band. Runs already
        // printed still hold the old one through their shared pointer.
        if (!molde || !confere(*molde, capturas)) molde = novoMolde(capturas);
        els.push_back(std::make_unique<TextosElement>(QRectF(), molde, capturas));
        capturas.clear();
    };
    capturas.clear();
    for (const auto& item : b.items) {
        if (!item->visible) continue;
        if (const Text* t = item->comoTexto()) {
            CapturaTexto& c = capturas.emplace_back();
            c.estilo = t->capturar(*this, c.box, c.s);
            // A value that shares the caption's own buffer is the caption, so it can live in the
            // shared layout instead of in each print.
            c.fixo = mesmosDados(c.s, t->caption);
            // The band grows to the lowest edge of its items, so a stretched text pushes down
            // whatever follows.
            h = std::max(h, c.box.bottom());
            continue;
        }
        fecharCorrida();
        auto e = item->capture(*this);
        h = std::max(h, e->rect.bottom());
        els.push_back(std::move(e));
    }
    // Has to come before the page break and the child band below: both can enter printBand()
    // again, and that call uses the same capture list.
    fecharCorrida();

    const bool inColumns = m_columns.count > 1 && b.type == BandType::Detail;
    const double width = inColumns ? m_columns.width : contentWidth();
    double x = m_margins.left();
    if (!m_inPageStart) {
        if (!inColumns) flushColumns();
        // A band that would pass the limit goes to a new page: with a limit of 279, one of 5 mm at
        // 275 does not fit. A row of columns already begun is not split, and the small tolerance
        // absorbs rounding in the summed heights. The items were captured before, so they keep the
        // values of their row.
        const bool breakNow = (b.forceNewPage && !m_pageFresh)
            || (!(inColumns && m_column > 0) && m_y + h > m_limit + 1e-9 && !m_pageFresh);
        if (breakNow) {
            finishPage(false);
            startPage();
        }
        if (inColumns) {
            if (m_column == 0) {
                // Taken after a possible break, so the row's top belongs to the page it is printed
                // on.
                m_rowTop = m_y;
                m_rowHeight = 0;
            }
            // With columns of 60 mm and gaps of 5 mm, the third cell starts 130 mm right of the
            // margin.
            x += m_column * (m_columns.width + m_columns.gap);
        }
    }
    const double top = inColumns && !m_inPageStart ? m_rowTop : m_y;

    Page& page = m_pages.back();
    // Ties a band's elements together across the flat list of the page. The numbers rise in print
    // order, and textLines() relies on that to order its lines.
    const int id = ++m_bandCount;
    if (b.color.isValid()) {
        auto bg = std::make_unique<BackgroundElement>(QRectF(x, top, width, h), b.color);
        bg->band = id;
        // Added before the band's items, so it is painted behind them; it covers the grown height
        // `h`.
        page.elements.push_back(std::move(bg));
    }
    for (auto& e : els) {
        // Until here rectangles were relative to the band. Moving a run's own rectangle moves its
        // texts with it.
        e->rect.translate(x, top);
        e->band = id;
        page.elements.push_back(std::move(e));
    }
    if (inColumns && !m_inPageStart) {
        m_rowHeight = std::max(m_rowHeight, h);
        // The last cell of a row closes it and moves the position down; before that, `m_y` stays
        // at the row's top.
        if (++m_column == m_columns.count) flushColumns();
    } else {
        m_y += h;
    }
    if (!m_inPageStart) m_pageFresh = false;
    if (b.afterPrint) b.afterPrint(b);
    // The child prints as a band of its own, so it can land on the page after its parent's.
    if (b.childBand()) printBand(*b.childBand());
    return true;
}

void Report::accumulate(const SubDetail* over)
{
    for (auto& s : m_sums) {
        // A null `over` selects the sums taken over the master rows.
        if (s->over != over || !s->valueOf) continue;
        const QVariant v = s->valueOf();
        // Currency values are added exactly; other types pass through a double first.
        if (v.metaType() == QMetaType::fromType<Currency>()) s->total += v.value<Currency>();
        else s->total += Currency::fromDouble(v.toDouble());
    }
}

void Report::printFooters(size_t fromLevel)
{
    // From the innermost group outwards: with three groups and `fromLevel` 1, the footers of 2 and
    // then 1 print. The decrement inside the test keeps the unsigned index from passing below
    // zero.
    for (size_t i = m_groups.size(); i-- > fromLevel;) {
        Group& g = *m_groups[i];
        printBand(g.footer);
        // Reset only after the footer has printed, since the footer still shows the total.
        for (auto& s : m_sums)
            if (s->resetGroup == &g) s->total = Currency();
    }
}

// Prints the rows of one sub-detail under the current master row. Sums over it without a reset
// group start again here; those with one keep running until that group's footer.
void Report::printSubDetail(SubDetail& s)
{
    // The master row's check already opened the source for this row.
    for (auto& sum : m_sums)
        if (sum->over == &s && !sum->resetGroup) sum->total = Currency();
    s.source->first();
    const bool empty = s.source->eof();
    // An empty source leaves out the header and footer as well, unless the sub-detail asks to
    // print anyway.
    if (empty && !s.printIfEmpty) return;
    printBand(s.header);
    for (; !s.source->eof(); s.source->next()) {
        // The row is added before its band prints, so a running total shown on the row already
        // includes it.
        accumulate(&s);
        printBand(s.detail);
    }
    printBand(s.footer);
}

int Report::prepare()
{
    // Drops the result of an earlier pass, so the report can be prepared again. Pointers handed
    // out by elements() are no longer valid after this.
    m_pages.clear();
    m_rascunho->avulsos.clear();
    m_bandCount = 0;
    m_printedAt = QDateTime::currentDateTime();
    m_useSnapshot = false;
    m_snapshot.clear();
    for (auto& s : m_sums) s->total = Currency();
    m_pageFresh = true;

    // The source is read once, forward; it may keep its statement open
    // meanwhile, and is told when the pass ends, also on an error.
    struct Passagem {
        DataSource* s;
        explicit Passagem(DataSource* f) : s(f) { if (s) s->beginPass(); }
        ~Passagem() { if (s) s->endPass(); }
    } passagem(m_source);
    startPage();
    if (m_source) m_source->first();
    const bool empty = !m_source || m_source->eof();
    if (!empty || printIfEmpty) {
        if (m_title) printBand(*m_title);
        if (m_columnHeader) printBand(*m_columnHeader);
    }

    std::vector<QVariant> keys(m_groups.size());
    bool first = true;
    for (; m_source && !m_source->eof(); m_source->next()) {
        bool skip = false;
        for (auto& s : m_subDetails) {
            // Called for each sub-detail before any band of the row prints, so a handler can move
            // the sub-detail's source to this row before it is tested for rows.
            if (s->onMasterRow) s->onMasterRow();
            if (s->suppressMasterWhenEmpty) {
                s->source->first();
                skip = skip || s->source->eof();
            }
        }
        // A skipped row leaves no trace: it is in no sum, changes no group and is not saved for
        // the footers.
        if (skip) continue;

        std::vector<QVariant> now(m_groups.size());
        for (size_t i = 0; i < m_groups.size(); ++i) now[i] = m_groups[i]->key();
        // The outermost group whose key changed. Groups inside it close and open again even with
        // equal keys: from (A, 1, x) to (A, 2, x) the level is 1, and the third group restarts
        // too. Level 0 on the first row opens them all.
        size_t level = 0;
        if (!first) {
            while (level < now.size() && now[level] == keys[level]) ++level;
            if (level < now.size()) {
                // The source has already moved to the new row, but the footers belong to the one
                // before it.
                m_useSnapshot = true;
                printFooters(level);
                m_useSnapshot = false;
            }
        }
        for (size_t i = level; i < m_groups.size(); ++i)
            if (m_groups[i]->newPageOnChange && !first && !m_pageFresh) {
                finishPage(false);
                startPage();
                break;
            }
        for (size_t i = level; i < m_groups.size(); ++i) printBand(m_groups[i]->header);
        // Master sums are taken after the footers reset them and before the detail prints, so the
        // detail sees totals that include its own row.
        accumulate(nullptr);
        if (m_detail) printBand(*m_detail);
        for (auto& s : m_subDetails) printSubDetail(*s);

        keys = std::move(now);
        first = false;
        // The row is saved only when a group footer or the summary may need it.
        if (!m_groups.empty() || m_summary) {
            // The row the footers will see: the fields are the same on every
            // row, so the values are replaced in place.
            const QStringList nomes = m_source->fieldNames();
            if (m_snapshot.size() != nomes.size()) m_snapshot = snapshot();
            else
                for (const QString& f : nomes) m_snapshot[f] = m_source->value(f);
        }
    }
    // The source is now at its end, so the last footers and the summary read the last printed row.
    // If no row was printed there is none to read.
    m_useSnapshot = !first;
    if (!first) printFooters(0);
    if (m_summary && (!first || printIfEmpty)) printBand(*m_summary);
    m_useSnapshot = false;
    finishPage(true);
    m_prepared = true;
    return int(m_pages.size());
}

void Report::ensurePrepared()
{
    // The layout is kept between outputs. Call prepare() again to pick up changes in the data.
    if (!m_prepared) prepare();
}

// ---- output --------------------------------------------------------------

std::vector<const Element*> Report::elements(int indice) const
{
    std::vector<const Element*> r;
    for (const auto& e : m_pages.at(size_t(indice)).elements) {
        // Callers expect one element for each text, so runs are taken apart here; the others are
        // returned as they are.
        auto* t = dynamic_cast<const TextosElement*>(e.get());
        if (!t) {
            r.push_back(e.get());
            continue;
        }
        t->cadaTexto([&](const QRectF& rect, const EstiloTexto& estilo, const QString& s) {
            auto avulso = std::make_unique<TextElement>(rect, &estilo, s);
            avulso->band = e->band;
            r.push_back(avulso.get());
            // The report owns the separated texts until the next prepare(). Each call makes new
            // ones, so a caller should ask once and keep the list.
            m_rascunho->avulsos.push_back(std::move(avulso));
        });
    }
    return r;
}

void Report::paintPage(QPainter& p, int indice, double scale) const
{
    // An index outside the pages paints nothing; elements() throws for one instead.
    if (indice < 0 || indice >= int(m_pages.size())) return;
    // Pages are counted from 0 in the code and from 1 in print.
    const PageInfo info{indice + 1, int(m_pages.size()), m_printedAt};
    for (const auto& e : m_pages[size_t(indice)].elements) e->paint(p, scale, info);
}

QImage Report::renderPage(int indice, double dpi) const
{
    const QSizeF mm = pageSizeMm();
    const double scale = dpi / 25.4;
    // Rounded to the nearest pixel: A4 at 96 dpi gives 794 x 1123.
    QImage img(QSize(int(mm.width() * scale + 0.5), int(mm.height() * scale + 0.5)), QImage::Format_RGB32);
    // Fonts are set in points, so the image must carry the resolution for the text to keep its
    // proportion to the boxes.
    img.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    img.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPage(p, indice, scale);
    return img;
}

namespace {
// Paints every page on a device whose page rectangle is the full paper.
template <class Device>
void paintAll(const Report& r, Device& dev, int copias = 1)
{
    QPainter p(&dev);
    const double scale = dev.resolution() / 25.4;
    bool first = true;
    for (int c = 0; c < copias; ++c)
        for (int i = 0; i < r.pageCount(); ++i) {
            // The device opens with its first page ready, so a new one is asked for only between
            // pages, also between the last of one copy and the first of the next.
            if (!first) dev.newPage();
            first = false;
            r.paintPage(p, i, scale);
        }
}
}

void Report::print(QPrinter& impressora)
{
    ensurePrepared();
    // Element positions count from the edge of the paper and already include the report's margins,
    // so the printer's own are set to zero; otherwise everything would be shifted twice.
    impressora.setFullPage(true);
    impressora.setPageLayout(QPageLayout(m_pageSize, m_orientation, QMarginsF()));
    impressora.setDocName(title);
    paintAll(*this, impressora);
}

QString Report::arquivoPdfProposto() const
{
    if (!arquivoPdf.isEmpty()) return arquivoPdf;
    // A title may hold characters no file name takes.
    QString nome = title.trimmed();
    // A run of such characters becomes one hyphen: "Vendas 01/02" proposes "Vendas 01-02.pdf".
    nome.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]+")), QStringLiteral("-"));
    if (nome.isEmpty()) nome = QStringLiteral("Relatório");
    return QDir::current().filePath(nome + QStringLiteral(".pdf"));
}

bool Report::escolherImpressora(QPrinter& impressora, QWidget* pai)
{
    QPrintDialog dialogo(&impressora, pai);
    dialogo.setWindowTitle(QStringLiteral("Imprimir"));
    // The PDF route proposes the document's own file; the printers stay as
    // the platform lists them (the default one chosen).
    const QString proposto = arquivoPdfProposto();
    impressora.setDocName(QFileInfo(proposto).completeBaseName());
    // The field is found by its object name; a dialog without it simply opens without the proposed
    // file.
    if (auto* arquivo = dialogo.findChild<QLineEdit*>(QStringLiteral("filename"))) arquivo->setText(proposto);
    return dialogo.exec() == QDialog::Accepted;
}

namespace {

// Where to print when no default printer is set: the platform's print
// dialog (a test's responder answers with a PDF file).
bool impressoraDoDialogo(Report& r, QPrinter& impressora)
{
    const std::optional<QString> escolha = ui::DialogoPlataforma(
        QStringLiteral("Imprimir"), MensagemSemImpressoraPadrao,
        [&r, &impressora]() -> std::optional<QString> {
            if (!r.escolherImpressora(impressora, QApplication::activeWindow())) return std::nullopt;
            return impressora.outputFileName();
        });
    // No value means the dialog was cancelled. An empty name keeps the printer chosen there, and
    // any other name turns the output into a PDF file.
    if (!escolha) return false;
    if (!escolha->isEmpty()) {
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(*escolha);
    }
    return true;
}

}

bool Report::printDirect(const QString& nome, int copias, QString* erro)
{
    QPrinterInfo info = nome.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(nome);
    // The dialog opens only when no printer was named and there is no default one. A name that is
    // not found is reported as an error below instead.
    if (info.isNull() && nome.isEmpty()) {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setCopyCount(std::max(1, copias));
        impressora.setDocName(title);
        if (!impressoraDoDialogo(*this, impressora)) {
            if (erro) *erro = MensagemImpressaoCancelada;
            return false;
        }
        print(impressora);
        return true;
    }
    if (info.isNull()) {
        if (erro) *erro = QStringLiteral("Impressora \"%1\" não encontrada.").arg(nome);
        return false;
    }
    QPrinter impressora(info, QPrinter::HighResolution);
    // The copies are left to the printer, so print() sends the pages once.
    impressora.setCopyCount(std::max(1, copias));
    print(impressora);
    return true;
}

bool Report::printNaPadrao(int copias, QString* erro)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Unlike printDirect() with an empty name, this reports a missing default printer and opens no
    // dialog.
    if (info.isNull()) {
        if (erro) *erro = MensagemSemImpressoraPadrao;
        return false;
    }
    return printDirect(info.printerName(), copias, erro);
}

namespace {

bool g_pdfPeloPintor = false;

// What the own writer draws of an element; false: only the painter can.
bool escreverElementoPdf(const Element& e, EscritorPdf* w, const PageInfo& info)
{
    // Serves two passes: with a null `w` it only answers whether the element can be drawn, and
    // with a writer it also draws it. A new element type that the direct writer can handle needs
    // its branch here.
    if (auto* t = dynamic_cast<const TextosElement*>(&e)) {
        if (w) t->escreverPdf(*w, info);
        return t->pdfDireto();
    }
    if (auto* t = dynamic_cast<const TextElement*>(&e)) {
        if (w) t->escreverPdf(*w, info);
        return t->pdfDireto();
    }
    if (auto* s = dynamic_cast<const ShapeElement*>(&e)) {
        if (w) s->escreverPdf(*w);
        return s->pdfDireto();
    }
    if (auto* b = dynamic_cast<const BackgroundElement*>(&e)) {
        if (w) b->escreverPdf(*w);
        return true;
    }
    if (auto* i = dynamic_cast<const ImageElement*>(&e)) return i->pdfDireto();
    // Elements painted by a callback, such as bar codes and QR codes, end here and send the whole
    // report to the painter.
    return false;
}

// The prepared pages through the own writer; false when a page holds
// something it does not draw (nothing useful was written then).
bool escreverPdfDireto(const Report& r, QIODevice& saida, const QPageLayout& leiaute)
{
    // The pages are checked in full before the writer is created. The page data stays empty, as
    // this pass resolves no text.
    const PageInfo vazio;
    for (int i = 0; i < r.pageCount(); ++i)
        for (const auto& e : r.elements(i))
            if (!escreverElementoPdf(*e, nullptr, vazio)) return false;
    EscritorPdf w(saida, r.pageSizeMm(), leiaute.fullRectPoints().size(), r.title);
    // A text the writer cannot lay out is found only while writing; the loop then stops and
    // concluir() gives the false that sends the caller to the painter.
    for (int i = 0; i < r.pageCount() && w.ok(); ++i) {
        const PageInfo info{i + 1, r.pageCount(), r.printedAt()};
        w.iniciarPagina();
        for (const auto& e : r.elements(i)) escreverElementoPdf(*e, &w, info);
        w.terminarPagina();
    }
    return w.concluir();
}

}

void pdfPeloPintor(bool sim) { g_pdfPeloPintor = sim; }

bool Report::exportPdf(const QString& caminho, QString* erro)
{
    ensurePrepared();
    // Written under a temporary name and renamed when complete, so a
    // failure never leaves half a file behind.
    const auto falha = [&](const QSaveFile& arquivo) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, arquivo.errorString());
        return false;
    };
    if (!g_pdfPeloPintor) {
        QSaveFile arquivo(caminho);
        if (!arquivo.open(QIODevice::WriteOnly)) return falha(arquivo);
        if (escreverPdfDireto(*this, arquivo, QPageLayout(m_pageSize, m_orientation, QMarginsF()))) {
            if (!arquivo.commit()) return falha(arquivo);
            return true;
        }
        // Tells a failed write from content the direct writer does not draw. An error of the file
        // ends the export, since painting to the same place would not help.
        if (arquivo.error() != QFileDevice::NoError) {
            arquivo.cancelWriting();
            return falha(arquivo);
        }
        // Something on the pages only the painter draws: painted below.
        arquivo.cancelWriting();
    }
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly)) return falha(arquivo);
    {
        // The inner scope destroys the writer before commit() closes the file it writes to.
        QPdfWriter pdf(&arquivo);
        // paintAll() takes its scale from this resolution, so the value sets the precision of
        // positions and not the size of the page.
        pdf.setResolution(600);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("PRADOMERIS"));
        pdf.setPageLayout(QPageLayout(m_pageSize, m_orientation, QMarginsF()));
        paintAll(*this, pdf);
    }
    if (!arquivo.commit()) return falha(arquivo);
    return true;
}

QStringList Report::textLines()
{
    ensurePrepared();
    QStringList linhas;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const PageInfo info{int(i) + 1, int(m_pages.size()), m_printedAt};
        // Each band's texts, left to right (pictures and shapes have none).
        std::map<int, std::vector<std::pair<double, QString>>> porBanda;
        for (const auto& e : m_pages[i].elements) {
            // Grouping by band number makes each band one line, and the ordered map gives the
            // lines in print order.
            std::vector<std::pair<double, QString>>& textos = porBanda[e->band];
            if (auto* t = dynamic_cast<const TextosElement*>(e.get())) {
                t->cadaTexto([&](const QRectF& r, const EstiloTexto& estilo, const QString& s) {
                    textos.emplace_back(r.left(), textoResolvido(estilo, s, info));
                });
            } else if (std::optional<QString> t = e->text(info)) {
                textos.emplace_back(e->rect.left(), std::move(*t));
            }
        }
        for (auto& [id, textos] : porBanda) {
            // Texts with the same left edge keep the order in which they were captured.
            std::stable_sort(textos.begin(), textos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            QStringList campos;
            bool algum = false;
            for (auto& [x, t] : textos) {
                algum = algum || !t.isEmpty();
                // The semicolon separates the fields and a line break would split the record, so
                // both are replaced inside the texts: "A;B", an empty text and "10" give
                // "A,B;;10".
                campos << t.replace(u'\n', u' ').replace(u';', u',');
            }
            // A band whose texts are all empty gives no line; in the others empty texts stay as
            // empty fields, so the columns keep their places.
            if (algum) linhas << campos.join(u';');
        }
    }
    return linhas;
}

bool Report::exportText(const QString& caminho, QString* erro)
{
    QSaveFile arquivo(caminho);
    if (arquivo.open(QIODevice::WriteOnly)) {
        QByteArray dados;
        for (const QString& l : textLines()) dados += cp1252::encode(l) + "\r\n";
        // The result is not tested here because commit() fails after a write error, and the
        // message below then reports it.
        arquivo.write(dados);
        if (arquivo.commit()) return true;
    }
    if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, arquivo.errorString());
    return false;
}

}
