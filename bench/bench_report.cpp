// A 10,000-row listing with one group level, prepared by the report engine
// and written to PDF, against its floor: the same text lines drawn straight
// onto a QPdfWriter with QPainter, with the same fonts, texts and page breaks.
#include "platform/format/Formato.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace report;

namespace {

// 10,000 rows in groups of 100 give 100 groups, numbered 0 to 99.
constexpr int Linhas = 10000, PorGrupo = 100;
const QStringList Campos{"Grupo", "Documento", "Data", "Cliente", "Valor"};

// Both benchmarks read this one source and share its cursor, so a reader has to rewind it before
// walking the rows.
MemoryDataSource& dados()
{
    // The rows are built once, on the first call, and outlive every report that holds a pointer to
    // them.
    static MemoryDataSource d = [] {
        MemoryDataSource m(Campos);
        // Row 1234 becomes "Grupo 012", document 101234, 20 May 2023 (1234 % 365 = 139 days on),
        // client 237 and 890.00 (12.5 + 234 * 3.75). The group number never falls as i grows, so a
        // group's rows stay together and a change of name is enough to detect a break.
        for (int i = 0; i < Linhas; ++i)
            m.addRow({QString("Grupo %1").arg(i / PorGrupo, 3, 10, QChar('0')), 100000 + i, QDate(2023, 1, 1).addDays(i % 365),
                      QString("Cliente número %1 Transportes Ltda").arg(i % 997), 12.5 + (i % 1000) * 3.75});
        return m;
    }();
    return d;
}

// Positions and heights here are repeated as plain numbers in BM_PisoQPainter; a change in one
// must be made in the other, or the two no longer draw the same listing.
class TFRel_Listagem : public Report {
public:
    TFRel_Listagem()
    {
        setDataSource(&dados());
        pageHeader().height = 8;
        pageHeader().label(0, 0, 100, 5, "Listagem de documentos").font = fontePadrao(10, true);
        pageHeader().system(150, 0, 40, 5, SystemData::PageOfPages, "Página: ");
        Group& g = addGroup("Grupo");
        g.header.height = 5;
        g.header.field(0, 0, 60, 5, "Grupo").font = fontePadrao(8, true);
        // The footer expression below captures this reference, so the Sum must stay valid for as
        // long as the report can evaluate its footers, well past the constructor.
        Sum& soma = addSum([this] { return field("Valor"); }, &g);
        detail().height = 4.5;
        detail().field(0, 0, 25, 4.5, "Documento");
        detail().field(25, 0, 25, 4.5, "Data");
        detail().field(50, 0, 100, 4.5, "Cliente");
        detail().field(150, 0, 40, 4.5, "Valor", "#,##0.00").alignment = Qt::AlignRight | Qt::AlignTop;
        g.footer.height = 5;
        g.footer.label(0, 0, 60, 5, "Total do grupo");
        g.footer.expression(150, 0, 40, 5, [&soma] { return soma.value(); }, "#,##0.00").alignment = Qt::AlignRight | Qt::AlignTop;
    }
};

// Each iteration builds a new report, so the layout set up in the constructor is timed together
// with preparing and exporting.
void BM_Relatorio(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        TFRel_Listagem r;
        r.prepare();
        QString erro;
        // SkipWithError does not leave the body: the counter below is still set, and the loop ends
        // at the next iteration.
        if (!r.exportPdf(dir.filePath("listagem.pdf"), &erro)) state.SkipWithError(erro.toUtf8().constData());
        state.counters["paginas"] = r.pageCount();
    }
}

// The floor: the same lines, formatted the same way, drawn directly.
void BM_PisoQPainter(benchmark::State& state)
{
    QTemporaryDir dir;
    // Millimetres: the A4 height and the margin. The page layout has zero margins, so the code
    // adds this one itself.
    const double altura = 297, margem = 10;
    for (auto _ : state) {
        QPdfWriter pdf(dir.filePath("piso.pdf"));
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&pdf);
        // Device units per millimetre, about 23.62 at 600 dpi; it must follow setResolution. A
        // column at x = 150 starts at (10 + 150) * 23.62, about 3780.
        const double k = 600 / 25.4;
        const QFont normal = fontePadrao(8), negrito = fontePadrao(8, true), titulo = fontePadrao(10, true);
        double y = 0;
        int pagina = 0;
        // Draws at the current y, which already includes the top margin, while x is given without
        // the left one.
        auto texto = [&](double x, double w, double h, const QString& s, int flags = Qt::AlignLeft | Qt::AlignTop) {
            p.drawText(QRectF((margem + x) * k, y * k, w * k, h * k), flags, s);
        };
        // Makes room for a line of height h and must be called before drawing it. The limit is 287
        // mm: a 4.5 mm row at y = 282 still fits, one at 283 goes to a new page. The writer starts
        // with a page open, so the first heading needs no newPage. A break leaves the heading font
        // set, which is why callers choose their font afterwards.
        auto linha = [&](double h) {
            if (pagina == 0 || y + h > altura - margem) {
                if (pagina) pdf.newPage();
                ++pagina;
                y = margem;
                p.setFont(titulo);
                texto(0, 100, 5, "Listagem de documentos");
                texto(150, 40, 5, QString("Página: %1 de %2").arg(pagina).arg(999));
                y += 8;
            }
        };
        MemoryDataSource& d = dados();
        QString grupo;
        Currency soma;
        // Closes a group: prints its total, then clears the sum for the next one.
        auto rodape = [&] {
            linha(5);
            p.setFont(normal);
            texto(0, 60, 5, "Total do grupo");
            texto(150, 40, 5, formato::FormatFloat("#,##0.00", soma), Qt::AlignRight | Qt::AlignTop);
            y += 5;
            soma = Currency();
        };
        // The previous iteration left the shared cursor at the end, so first() is needed each
        // time.
        for (d.first(); !d.eof(); d.next()) {
            if (d.value("Grupo").toString() != grupo) {
                // The footer goes out before this row's value is added, so the total covers the
                // old group only. An empty name means no group has been opened yet.
                if (!grupo.isEmpty()) rodape();
                grupo = d.value("Grupo").toString();
                linha(5);
                p.setFont(negrito);
                texto(0, 60, 5, grupo);
                y += 5;
            }
            soma += Currency::fromDouble(d.value("Valor").toDouble());
            linha(4.5);
            p.setFont(normal);
            texto(0, 25, 4.5, d.value("Documento").toString());
            texto(25, 25, 4.5, formato::DataBR(d.value("Data").toDate()));
            texto(50, 100, 4.5, d.value("Cliente").toString());
            texto(150, 40, 4.5, formato::FormatFloat("#,##0.00", d.value("Valor").toDouble()), Qt::AlignRight | Qt::AlignTop);
            y += 4.5;
        }
        // No change of group follows the last row, so its footer is printed here.
        rodape();
        // Finishes the PDF inside the timed body, as exportPdf does its writing inside the other
        // one.
        p.end();
        state.counters["paginas"] = pagina;
    }
}

}

BENCHMARK(BM_PisoQPainter)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Relatorio)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks the platform plugin when constructed. Offscreen
    // lets the benchmark run without a display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
