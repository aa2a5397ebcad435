#pragma once
// Band report engine: a layout is a Report subclass that builds its bands
// and items in its constructor; the engine walks the data source, prints
// group headers and footers, sub-details, running sums, page headers and
// footers, breaks pages where the remaining space ends and resolves
// "Página: n de m" once the page count is known. One prepared set of pages
// serves the preview, the printer, the PDF file and the text export.
//
// Geometry is in millimetres from the band's top-left corner; px() turns
// positions designed at 96 dpi into millimetres.
//
//   class TFRel_Clientes : public report::Report {
//   public:
//       explicit TFRel_Clientes(report::DataSource& clientes) {
//           setDataSource(&clientes);
//           report::cabecalhoEmpresa(*this, empresa, "Relação de clientes");
//           report::Group& g = addGroup("Cidade");
//           g.header.height = 5;
//           g.header.field(0, 0, 80, 5, "Cidade");
//           detail().height = 4.5;
//           detail().field(0, 0, 80, 4.5, "Nome");
//           detail().field(150, 0, 40, 4.5, "Limite", "#,##0.00");
//       }
//   };
//   TFRel_Clientes r(fonte); r.preview();   // or r.exportPdf(caminho), r.printDirect()
#include "platform/report/DataSource.h"
#include "platform/base/Currency.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPen>
#include <QBrush>
#include <QRectF>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

namespace report {

inline constexpr double MmPorPixel = 25.4 / 96.0;
// A length designed in screen pixels (96 dpi) in millimetres.
constexpr double px(double pixels) { return pixels * MmPorPixel; }

// The default report font: Arial, which the Liberation fonts stand in for.
QFont fontePadrao(double pontos = 8, bool negrito = false);

// What printDirect() reports when, with no default printer set, the user
// gave up the print dialog offered instead.
inline const QString MensagemImpressaoCancelada = QStringLiteral("Impressão cancelada.");
// What printNaPadrao() reports on a workstation without a default printer.
inline const QString MensagemSemImpressoraPadrao = QStringLiteral("Nenhuma impressora padrão configurada.");

// Heap settings for long PDF runs (once per process; every Report calls it).
// The PDF writer takes a large buffer for each page it compresses: kept in
// the heap instead of handed back to the system and faulted in again page
// after page.
void ajustarMemoria();

// Text of a value through a display mask: number masks ("#,##0.00",
// "R$ #,##0.00", "#,##0.###"), format patterns ("%n", "%m", "%8.2n") and
// date masks ("dd/mm/yyyy"); without a mask dates show as dd/mm/yyyy and
// numbers in their general form.
QString formatarValor(const QVariant& valor, const QString& mascara);

struct PageInfo {
    int page = 1;          // 1-based
    int pageCount = 1;
    QDateTime printedAt;
};

class Report;

// An item frozen with its values on a prepared page.
class Element {
public:
    explicit Element(const QRectF& r) : rect(r) {}
    virtual ~Element() = default;
    // A long report holds hundreds of thousands of elements: they come from
    // a pool of large blocks rather than one heap allocation each.
    static void* operator new(std::size_t n);
    static void operator delete(void* p, std::size_t n) noexcept;
    QRectF rect;     // mm on the page (in the band while it is captured)
    int band = 0;    // the printed band it belongs to, in order of printing
    // `scale`: device pixels per millimetre of the painter's device.
    virtual void paint(QPainter& p, double scale, const PageInfo& info) const = 0;
    // What the text export writes for it; empty for pictures and shapes.
    virtual std::optional<QString> text(const PageInfo&) const { return std::nullopt; }
};

// An element drawn by a function: bar codes, QR codes, charts.
class PaintedElement : public Element {
public:
    using Painter = std::function<void(QPainter&, const QRectF& deviceRect, double scale)>;
    PaintedElement(const QRectF& r, Painter f) : Element(r), m_paint(std::move(f)) {}
    void paint(QPainter& p, double scale, const PageInfo&) const override;
private:
    Painter m_paint;
};

class Item {
public:
    virtual ~Item() = default;
    QRectF rect;            // mm in the band
    bool visible = true;
    // Freezes the item with the values it prints now, in band coordinates;
    // a stretching item returns a taller rectangle.
    virtual std::unique_ptr<Element> capture(const Report& r) const = 0;
    virtual const class Text* comoTexto() const { return nullptr; }   // without a dynamic cast per print
};

enum class SystemData { None, PageNumber, PageOfPages, Date, Time, DateTime };

// Labels, data-bound texts, expressions, memos, running sums and system
// data are all texts: where the value comes from is what differs.
class Text : public Item {
public:
    QString caption;                      // fixed text, or the prefix of system data
    QString field;                        // a field of the report's current row...
    const DataSource* source = nullptr;   // ...or of this source (a sub-detail's)
    std::function<QVariant()> expression; // a computed value
    QString mask;                         // display mask of field and expression values
    SystemData system = SystemData::None;
    QFont font = fontePadrao();
    QColor color = Qt::black;
    QColor background;                    // invalid: transparent
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool stretch = false;                 // memo: grows downwards with its text
    bool frame = false;

    QString value(const Report& r) const;  // the text as printed now
    std::unique_ptr<Element> capture(const Report& r) const override;
    const Text* comoTexto() const override { return this; }
    // What capture() freezes: the text, its box in the band and its look.
    const struct EstiloTexto* capturar(const Report& r, QRectF& box, QString& s) const;

private:
    // The shared look its last capture used (checked again at each capture).
    mutable const struct EstiloTexto* m_estilo = nullptr;
    mutable QFont m_fonteDoEstilo;   // its font when that look was found (a copy: compared by identity)
    // Where its field stood in the source it last read.
    mutable const DataSource* m_fonteLida = nullptr;
    mutable int m_indiceCampo = -1;
};

class Shape : public Item {
public:
    enum Kind { HorizontalLine, VerticalLine, Rectangle, Ellipse };
    Kind kind = Rectangle;
    double penWidth = 0.2;     // mm
    QColor penColor = Qt::black;
    QBrush brush;              // Qt::NoBrush: outline only
    std::unique_ptr<Element> capture(const Report& r) const override;
};

class Image : public Item {
public:
    QImage image;              // stored with the layout...
    QString fileName;          // ...or read when it prints
    bool keepAspect = true;    // false: stretched to fill the box
    std::unique_ptr<Element> capture(const Report& r) const override;
};

enum class BandType {
    PageHeader, Title, ColumnHeader, Detail, GroupHeader, GroupFooter,
    SubDetailHeader, SubDetail, SubDetailFooter, Summary, PageFooter, Child
};

class Band {
public:
    Band(BandType t, double altura) : type(t), height(altura) {}
    BandType type;
    double height;             // mm; stretching items make it taller
    bool visible = true;
    QColor color;              // background; invalid: none
    bool forceNewPage = false; // starts a new page unless the page is still empty
    // Runs before the band prints; may change height, visibility and items,
    // or clear `imprimir` to skip it this time.
    std::function<void(Band&, bool& imprimir)> beforePrint;
    std::function<void(Band&)> afterPrint;

    std::vector<std::unique_ptr<Item>> items;
    template <class T> T& add(std::unique_ptr<T> item)
    {
        T& ref = *item;
        items.push_back(std::move(item));
        return ref;
    }

    Text& label(double x, double y, double w, double h, const QString& caption);
    Text& field(double x, double y, double w, double h, const QString& campo, const QString& mascara = {});
    Text& expression(double x, double y, double w, double h, std::function<QVariant()> f, const QString& mascara = {});
    Text& memo(double x, double y, double w, double h, const QString& campo);
    Text& system(double x, double y, double w, double h, SystemData d, const QString& prefixo = {});
    Shape& line(double x, double y, double w, double penWidth = 0.2);
    Shape& vline(double x, double y, double h, double penWidth = 0.2);
    Shape& box(double x, double y, double w, double h, double penWidth = 0.2);
    Image& image(double x, double y, double w, double h, const QString& arquivo);

    // The band printed right after this one, created on first use.
    Band& child();
    Band* childBand() const { return m_child.get(); }

private:
    friend class Report;
    std::unique_ptr<Band> m_child;
    // The layouts of its runs of texts as last printed, shared by the prints alike.
    std::vector<std::shared_ptr<const struct MoldeTextos>> m_moldes;
};

class Group {
public:
    explicit Group(std::function<QVariant()> k) : key(std::move(k)) {}
    std::function<QVariant()> key;
    Band header{BandType::GroupHeader, 0};
    Band footer{BandType::GroupFooter, 0};
    bool reprintHeaderOnNewPage = false;
    bool newPageOnChange = false;
};

// Rows of a second source printed under each row of the report's source.
class SubDetail {
public:
    explicit SubDetail(DataSource& s) : source(&s) {}
    DataSource* source;
    // Called on each master row before its rows are read: re-opens the
    // source for that row.
    std::function<void()> onMasterRow;
    Band header{BandType::SubDetailHeader, 0};
    Band detail{BandType::SubDetail, 0};
    Band footer{BandType::SubDetailFooter, 0};
    bool printIfEmpty = false;            // header and footer even without rows
    bool suppressMasterWhenEmpty = false; // skip the master row without rows
};

// A running sum; resets after its group's footer prints (never without a
// group; a sub-detail's sum also when its master row changes).
class Sum {
public:
    std::function<QVariant()> valueOf;
    Group* resetGroup = nullptr;
    SubDetail* over = nullptr;   // accumulates on this sub-detail's rows
    Currency total;
    QVariant value() const;
};

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString title;   // caption of the preview and title of the PDF
    // Where a PDF of this printout is proposed ("Salvar PDF" and the print
    // dialog's PDF route): a document's own folder and a name with its
    // number, so one document's PDF never takes the place of another's.
    // Empty: the title, in the working folder.
    QString arquivoPdf;
    QString arquivoPdfProposto() const;

    void setPage(const QPageSize& tamanho, QPageLayout::Orientation o = QPageLayout::Portrait,
                 const QMarginsF& margensMm = QMarginsF(10, 10, 10, 10));
    QSizeF pageSizeMm() const;
    QMarginsF margins() const { return m_margins; }
    double contentWidth() const;
    // Detail bands across `colunas` columns of `larguraMm` (labels).
    void setColumns(int colunas, double larguraMm, double espacoMm);

    void setDataSource(DataSource* s) { m_source = s; }
    DataSource* dataSource() const { return m_source; }
    // The source field() reads now; null when it answers otherwise (a
    // snapshot, no source, past the last row).
    const DataSource* fonteDosCampos() const { return m_useSnapshot || !m_source || m_source->eof() ? nullptr : m_source; }
    bool printIfEmpty = true;          // title, summary and headers without rows
    bool pageHeaderOnFirstPage = true;
    bool pageFooterOnLastPage = true;

    Band& pageHeader();
    Band& titleBand();
    Band& columnHeader();
    Band& detail();
    Band& summary();
    Band& pageFooter();
    Group& addGroup(std::function<QVariant()> chave);
    Group& addGroup(const QString& campo);
    SubDetail& addSubDetail(DataSource& s);
    Sum& addSum(std::function<QVariant()> valor, Group* zeraNoGrupo = nullptr, SubDetail* sobre = nullptr);

    // A field of the current row as the printing band sees it: a group
    // footer sees the last row of its group.
    QVariant field(const QString& nome) const;
    int currentPage() const { return int(m_pages.size()); }
    QDateTime printedAt() const { return m_printedAt; }

    // Outputs.
    int prepare();                               // returns the page count
    int pageCount() const { return int(m_pages.size()); }
    bool prepared() const { return m_prepared; }
    void paintPage(QPainter& p, int indice, double scale) const;
    // What a prepared page holds, in the order it was printed, one element
    // per text (valid while the pages last).
    std::vector<const Element*> elements(int indice) const;
    QImage renderPage(int indice, double dpi) const;
    void print(QPrinter& impressora);
    // The platform's print dialog on `impressora`, its PDF route proposing
    // arquivoPdfProposto(); true when the clerk printed.
    bool escolherImpressora(QPrinter& impressora, QWidget* pai);
    // Prints on the printer named (empty: the default one) without a dialog;
    // with no default printer set (a workstation without printers) the
    // platform's print dialog, whose printers include print-to-PDF, lets the
    // clerk still produce the document.
    bool printDirect(const QString& impressora = {}, int copias = 1, QString* erro = nullptr);
    // On the default printer only, never a dialog: for a document the
    // caller has just written as a file (asking for a print-to-PDF there
    // would only offer to overwrite it). No default printer: false, with
    // MensagemSemImpressoraPadrao.
    bool printNaPadrao(int copias = 1, QString* erro = nullptr);
    bool exportPdf(const QString& caminho, QString* erro = nullptr);
    // One line per printed band: its texts left to right, ";" between.
    QStringList textLines();
    bool exportText(const QString& caminho, QString* erro = nullptr);
    void preview(QWidget* parent = nullptr);

private:
    struct Page { std::vector<std::unique_ptr<Element>> elements; };
    struct Columns { int count = 1; double width = 0, gap = 0; };

    void ensurePrepared();
    void startPage();
    void finishPage(bool last);
    bool printBand(Band& b);
    void flushColumns();
    void printFooters(size_t fromLevel);
    void printSubDetail(SubDetail& s);
    void accumulate(const SubDetail* over);
    QVariantMap snapshot() const;

    QPageSize m_pageSize{QPageSize::A4};
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{10, 10, 10, 10};
    Columns m_columns;
    DataSource* m_source = nullptr;

    std::unique_ptr<Band> m_pageHeader, m_title, m_columnHeader, m_detail, m_summary, m_pageFooter;
    std::vector<std::unique_ptr<Group>> m_groups;
    std::vector<std::unique_ptr<SubDetail>> m_subDetails;
    std::vector<std::unique_ptr<Sum>> m_sums;

    // Preparation state.
    std::vector<Page> m_pages;
    QDateTime m_printedAt;
    bool m_prepared = false;
    double m_y = 0, m_limit = 0;
    bool m_pageFresh = true, m_inPageStart = false;
    int m_bandCount = 0;
    int m_column = 0;
    double m_rowTop = 0, m_rowHeight = 0;
    bool m_useSnapshot = false;
    QVariantMap m_snapshot;
    struct Rascunho;
    std::unique_ptr<Rascunho> m_rascunho;
};

}
