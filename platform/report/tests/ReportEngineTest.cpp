/*
 * Prepares reports from in-memory rows and checks what the engine lays out. Most tests compare
 * textLines(), where the texts of a band are joined by ";", while others go through elements() for
 * the position of each piece on its page. The sales report defined first serves many tests and is
 * extended into a full sample that is exported, rendered and read back. Bands, groups and data are
 * set before prepare(), and a change made later shows after the next prepare().
 */
#include "Apoio.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/ChartItem.h"
#include "platform/report/QrCodeItem.h"
#include "platform/report/QuimbelQRBarCode.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/base/Cp1252.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// The rows in the tests give their values by position, so this order and theirs must change
// together.
const QStringList CamposVendas{"Cidade", "Cliente", "Documento", "Data", "Valor", "Obs"};

// Sorted by city and then by client, because groups open on a change of value and not by
// collecting equal rows. Totals: Ana 30,50, Bia 1.234,50, Caio 5,25; SP 1.265,00, RJ 5,25; in all
// 1.270,25.
void vendasPadrao(MemoryDataSource& v)
{
    v.addRow({"SP", "Ana", 1, QDate(2023, 6, 1), 10.5, ""});
    v.addRow({"SP", "Ana", 2, QDate(2023, 6, 2), 20.0, ""});
    v.addRow({"SP", "Bia", 3, QDate(2023, 6, 3), 1234.5, ""});
    v.addRow({"RJ", "Caio", 4, QDate(2023, 6, 4), 5.0, ""});
    v.addRow({"RJ", "Caio", 5, QDate(2023, 6, 5), 0.25, ""});
}

// Groups by city and client, a sub-detail of items under each sale, running
// sums reset per group and a grand total: every text on one line per band.
class TFRel_Vendas : public Report {
public:
    MemoryDataSource vendas{CamposVendas};
    // Holds the items of one sale at a time and is refilled for each.
    MemoryDataSource itens{{"Produto", "Quantidade"}};
    // Items by document number. A multimap keeps equal keys in the order of insertion, so the
    // items print in the order a test adds them.
    std::multimap<int, QVariantList> itensPorDocumento;
    // Handles to parts of the layout, kept so that a test can change their options after
    // construction.
    SubDetail* sub = nullptr;
    Group* grupoCidade = nullptr;

    TFRel_Vendas()
    {
        setDataSource(&vendas);
        titleBand().height = 6;
        titleBand().label(0, 0, 100, 5, "Vendas por cidade");
        columnHeader().height = 5;
        columnHeader().label(0, 0, 30, 5, "Documento");
        columnHeader().label(40, 0, 30, 5, "Data");
        columnHeader().label(80, 0, 30, 5, "Valor").alignment = Qt::AlignRight;

        // Groups nest in the order they are added: city outside, client inside. A change of city
        // therefore closes the client first, and its total prints before the city's.
        Group& cidade = addGroup("Cidade");
        grupoCidade = &cidade;
        cidade.header.height = 5;
        cidade.header.expression(0, 0, 80, 5, [this] { return "Cidade: " + field("Cidade").toString(); });
        Group& cliente = addGroup([this] { return field("Cliente"); });
        cliente.header.height = 5;
        cliente.header.field(0, 0, 80, 5, "Cliente");

        // The three sums add the same field and differ in when they restart: at each client, at
        // each city, or not at all within a run.
        Sum& porCliente = addSum([this] { return field("Valor"); }, &cliente);
        Sum& porCidade = addSum([this] { return field("Valor"); }, &cidade);
        Sum& geral = addSum([this] { return field("Valor"); });

        detail().height = 5;
        detail().field(0, 0, 30, 5, "Documento");
        detail().field(40, 0, 30, 5, "Data");
        detail().field(80, 0, 30, 5, "Valor", "#,##0.00").alignment = Qt::AlignRight;

        sub = &addSubDetail(itens);
        // Runs for each sale, before its items are printed. A document without items gives an
        // empty range and leaves itens empty, so nothing of an earlier sale is carried over.
        sub->onMasterRow = [this] {
            itens.clear();
            auto [a, b] = itensPorDocumento.equal_range(field("Documento").toInt());
            for (auto i = a; i != b; ++i) itens.addRow(i->second);
        };
        sub->header.height = 5;
        sub->header.label(10, 0, 30, 5, "Produto");
        sub->detail.height = 5;
        Text& produto = sub->detail.field(10, 0, 30, 5, "Produto");
        // Points the field at the items; the report's own source is vendas, which has no such
        // column.
        produto.source = &itens;
        Text& qtd = sub->detail.field(40, 0, 30, 5, "Quantidade", "#,##0.###");
        qtd.source = &itens;
        // Counts over the sub-detail and not over a group, so it starts again with each sale: 2,5
        // + 10 gives 12,5 for document 3.
        Sum& quantidade = addSum([this] { return itens.value("Quantidade"); }, nullptr, sub);
        sub->footer.height = 5;
        // The quoted part of the mask is printed as it stands, and "###" drops unused decimals:
        // 12,5 and not 12,500.
        sub->footer.expression(10, 0, 60, 5, [&quantidade] { return quantidade.value(); }, "\"Itens: \"#,##0.###");

        cliente.footer.height = 5;
        // The footer prints when the next client is already known to differ, yet field() still
        // gives the row of the group being closed, so Ana's total carries Ana's name.
        cliente.footer.expression(0, 0, 60, 5, [this] { return "Total do cliente " + field("Cliente").toString(); });
        cliente.footer.expression(80, 0, 30, 5, [&porCliente] { return porCliente.value(); }, "#,##0.00").alignment = Qt::AlignRight;
        cidade.footer.height = 5;
        cidade.footer.expression(0, 0, 60, 5, [this] { return "Total da cidade " + field("Cidade").toString(); });
        cidade.footer.expression(80, 0, 30, 5, [&porCidade] { return porCidade.value(); }, "R$ #,##0.00").alignment = Qt::AlignRight;
        summary().height = 5;
        summary().label(0, 0, 60, 5, "Total geral");
        summary().expression(80, 0, 30, 5, [&geral] { return geral.value(); }, "%m").alignment = Qt::AlignRight;
    }
};

}

TEST(Report, GruposSomasESubDetalhe)
{
    TFRel_Vendas r;
    vendasPadrao(r.vendas);
    r.itensPorDocumento.insert({3, {"Parafuso", 2.5}});
    r.itensPorDocumento.insert({3, {"Porca", 10}});
    EXPECT_EQ(r.prepare(), 1);
    // Document 3 alone has items, so the lines from "Produto" to "Itens: 12,5" appear once; the
    // other sales print neither header nor footer of the sub-detail.
    const QStringList esperado{
        "Vendas por cidade",
        "Documento;Data;Valor",
        "Cidade: SP", "Ana", "1;01/06/2023;10,50", "2;02/06/2023;20,00", "Total do cliente Ana;30,50",
        "Bia", "3;03/06/2023;1.234,50", "Produto", "Parafuso;2,5", "Porca;10", "Itens: 12,5",
        "Total do cliente Bia;1.234,50", "Total da cidade SP;R$ 1.265,00",
        "Cidade: RJ", "Caio", "4;04/06/2023;5,00", "5;05/06/2023;0,25", "Total do cliente Caio;5,25",
        "Total da cidade RJ;R$ 5,25",
        "Total geral;R$ 1.270,25"};
    EXPECT_EQ(r.textLines(), esperado);

    // A master row without detail rows is left out when asked; a sub-detail
    // may print its header and footer without rows.
    r.sub->suppressMasterWhenEmpty = true;
    r.prepare();
    // Skips the title and the column header. Both of Ana's sales are left out for want of items,
    // and her group header and total go with them, so Bia follows the city directly.
    EXPECT_EQ(r.textLines().mid(2, 7), (QStringList{"Cidade: SP", "Bia", "3;03/06/2023;1.234,50", "Produto",
                                                    "Parafuso;2,5", "Porca;10", "Itens: 12,5"}));
    r.sub->suppressMasterWhenEmpty = false;
    r.sub->printIfEmpty = true;
    r.prepare();
    EXPECT_EQ(r.textLines().mid(4, 3), (QStringList{"1;01/06/2023;10,50", "Produto", "Itens: 0"}));
}

TEST(Report, NovaPaginaPorGrupo)
{
    TFRel_Vendas r;
    vendasPadrao(r.vendas);
    r.pageHeader().height = 5;
    r.pageHeader().system(0, 0, 50, 5, SystemData::PageNumber, "Folha ");
    r.pageHeaderOnFirstPage = false;
    r.grupoCidade->newPageOnChange = true;
    // Two cities give two pages: the break comes before the second group, not before the first,
    // which shares its page with the title.
    ASSERT_EQ(r.prepare(), 2) << r.textLines().join(" | ").toStdString();
    QStringList primeira, segunda;
    // Page numbers are filled in when the text is asked for, so number and total are passed here
    // by hand. Elements without text give nullopt, read as an empty string.
    for (const auto& e : r.elements(0)) primeira << e->text(PageInfo{1, 2, {}}).value_or("");
    for (const auto& e : r.elements(1)) segunda << e->text(PageInfo{2, 2, {}}).value_or("");
    EXPECT_EQ(primeira.first(), "Vendas por cidade");   // no page header on the first page
    EXPECT_TRUE(primeira.contains("Total da cidade SP"));
    // elements() gives single texts, not joined lines, so the column header counts as separate
    // entries after the page header.
    EXPECT_EQ(segunda.mid(0, 3), (QStringList{"Folha 2", "Documento", "Data"}));
    EXPECT_TRUE(segunda.contains("Cidade: RJ"));
}

TEST(Report, ConjuntoVazio)
{
    TFRel_Vendas r;
    EXPECT_EQ(r.prepare(), 1);
    // With no rows there are no groups and no detail, but title, column header and summary still
    // print, the total as zero.
    EXPECT_EQ(r.textLines(), (QStringList{"Vendas por cidade", "Documento;Data;Valor", "Total geral;R$ 0,00"}));
    r.printIfEmpty = false;
    r.prepare();
    EXPECT_TRUE(r.textLines().isEmpty());
}

TEST(Report, ManipuladoresAntesDeImprimir)
{
    TFRel_Vendas r;
    vendasPadrao(r.vendas);
    // Skip small sales; write the big ones in another caption.
    Text& aviso = r.detail().child().label(0, 0, 50, 5, {});
    r.detail().child().height = 5;
    // Called before each print of the detail, so what it sets on the child band holds for the same
    // row. 5,00 and 0,25 are dropped, 10,50 and 20,00 print alone, and 1.234,50 prints with the
    // caption under it.
    r.detail().beforePrint = [&](Band& b, bool& imprimir) {
        imprimir = r.field("Valor").toDouble() >= 10;
        b.child().visible = r.field("Valor").toDouble() > 1000;
        aviso.caption = "Acima de mil: " + r.field("Cliente").toString();
    };
    r.prepare();
    const QStringList l = r.textLines();
    EXPECT_FALSE(l.contains("4;04/06/2023;5,00"));
    EXPECT_TRUE(l.contains("2;02/06/2023;20,00"));
    // Joining the matches proves there is exactly one such line, as a second would add a "|".
    EXPECT_EQ(l.filter("Acima de mil").join('|'), "Acima de mil: Bia");
    // Sums count the rows whether or not their band printed.
    EXPECT_TRUE(l.contains("Total geral;R$ 1.270,25"));
}

// A band keeps its texts together from print to print; each print must
// still show its own: a caption changed by the handler, a text hidden on one
// row, values outside Latin-1, and a line drawn between texts in its place.
TEST(Report, CadaImpressaoDaBandaMostraOsSeusTextos)
{
    Report r;
    MemoryDataSource d{{"UF", "Nome", "Valor"}};
    d.addRow({"SP", "Ana", 1.5});
    d.addRow({"RJ1", QStringLiteral("Ωμέγα € 🚚"), 2.0});   // an odd Latin-1 length before a wide text
    d.addRow({"", "", QVariant()});
    d.addRow({"MG", "Bia", 4.0});
    r.setDataSource(&d);
    Band& b = r.detail();
    b.height = 5;
    Text& rotulo = b.label(0, 0, 20, 5, "Nome:");
    b.field(20, 0, 10, 5, "UF");
    b.field(30, 0, 30, 5, "Nome");
    b.line(0, 4.5, 100);
    Text& valor = b.field(60, 0, 20, 5, "Valor", "#,##0.00");
    b.label(80, 0, 20, 5, QStringLiteral("fim ç"));
    // Counts calls of the handler and is not reset, so the row numbers below hold for a single
    // prepare().
    int linha = 0;
    b.beforePrint = [&](Band&, bool&) {
        ++linha;
        rotulo.caption = linha == 3 ? QStringLiteral("Vazio:") : QStringLiteral("Nome:");
        valor.visible = linha != 4;
    };
    r.prepare();
    // An empty value keeps its place, as in the third row with its run of ";", while a hidden text
    // leaves none: the fourth row has four parts instead of five.
    EXPECT_EQ(r.textLines(), QStringList({QStringLiteral("Nome:;SP;Ana;1,50;fim ç"), QStringLiteral("Nome:;RJ1;Ωμέγα € 🚚;2,00;fim ç"),
                                          QStringLiteral("Vazio:;;;;fim ç"), QStringLiteral("Nome:;MG;Bia;fim ç")}));
    // One element per text and the line between them, in the order printed.
    const auto els = r.elements(0);
    // Five texts and the line make 6 elements a row, 18 for three rows, and the fourth adds 5 with
    // its value hidden: 23. So row 2 starts at index 6 and row 4 at 18, which gives index 8 for
    // the wide name and 20 for "Bia".
    ASSERT_EQ(els.size(), 23u);
    EXPECT_FALSE(els[3]->text({}));
    EXPECT_EQ(els[4]->text({}).value_or(""), "1,50");
    EXPECT_EQ(els[8]->text({}).value_or(""), QStringLiteral("Ωμέγα € 🚚"));
    // The same field one row further down, lower by the height of the band.
    EXPECT_DOUBLE_EQ(els[8]->rect.top(), els[2]->rect.top() + 5);
    EXPECT_EQ(els[20]->text({}).value_or(""), "Bia");
    EXPECT_EQ(els[22]->text({}).value_or(""), QStringLiteral("fim ç"));
}

TEST(Report, QuebraDePaginaEPaginaNDeM)
{
    TFRel_Vendas r;
    // The city changes at row 150 while the client changes every 20 rows, so "Cliente 7" (rows 140
    // to 159) runs across the change and has to be closed and opened again with the city.
    for (int i = 0; i < 300; ++i) r.vendas.addRow({i < 150 ? "SP" : "RJ", QString("Cliente %1").arg(i / 20), i, QDate(2023, 1, 1), 1.0, ""});
    r.pageFooter().height = 8;
    r.pageFooter().system(0, 2, 80, 5, SystemData::PageOfPages, "Página: ");
    // Added after the two groups of the base layout, so it is the innermost, although it follows
    // the same field as the outermost.
    Group& cidade = r.addGroup("Cidade");   // a third level, reprinted on each page
    cidade.reprintHeaderOnNewPage = true;
    cidade.header.height = 4;
    cidade.header.expression(0, 0, 80, 4, [&] { return "(cidade " + r.field("Cidade").toString() + ")"; });

    const int n = r.prepare();
    ASSERT_GT(n, 3);
    // The lowest point a band may reach. The loop checks that each element stays between the
    // margins, with 1e-6 for rounding in the added heights.
    const double altura = r.pageSizeMm().height(), base = altura - r.margins().bottom();
    for (int p = 0; p < n; ++p) {
        SCOPED_TRACE(p);
        const PageInfo info{p + 1, n, {}};
        QStringList textos;
        for (const auto& e : r.elements(p)) {
            EXPECT_LE(e->rect.bottom(), base + 1e-6);
            EXPECT_GE(e->rect.top(), r.margins().top() - 1e-6);
            // Lines and other elements without text have a place to check but nothing to add to
            // the list.
            if (auto t = e->text(info)) textos << *t;
        }
        EXPECT_TRUE(textos.contains(QString("Página: %1 de %2").arg(p + 1).arg(n)));
        EXPECT_TRUE(textos.contains("Documento"));   // the column header on every page
        if (p > 0) {
            // Even when a city runs on from the page before, its header must be there again.
            EXPECT_TRUE(textos.filter("(cidade ").size() >= 1);
        }
    }
    // The page footer sits at the foot of the page.
    const auto& ultima = r.elements(n - 1);
    const auto rodape = std::find_if(ultima.begin(), ultima.end(), [&](const auto& e) {
        return e->text(PageInfo{n, n, {}}).value_or("").startsWith("Página:");
    });
    ASSERT_NE(rodape, ultima.end());
    // The footer band is 8 mm high and ends at the margin, and its text sits 2 mm below the top of
    // the band.
    EXPECT_NEAR((*rodape)->rect.top(), base - 8 + 2, 1e-6);

    r.pageFooterOnLastPage = false;
    r.prepare();
    // One page, the last, is now without its footer. The count is read again because the pages
    // were prepared anew.
    EXPECT_TRUE(r.textLines().filter(QString("de %1").arg(r.pageCount())).size() == r.pageCount() - 1);
}

TEST(Report, BandaMaiorQueAPaginaNaoTravaEMemoEstica)
{
    Report r;
    MemoryDataSource d{{"Obs"}};
    // Far too many words for one line of 60 mm, so the memo must grow beyond its 5 mm box.
    d.addRow({QString("palavra ").repeated(400)});
    d.addRow({"curta"});
    r.setDataSource(&d);
    r.detail().height = 5;
    r.detail().memo(0, 0, 60, 5, "Obs");
    r.detail().height = 5;
    r.summary().height = 300;   // taller than the page: printed on a page of its own
    r.summary().label(0, 0, 20, 5, "fim");
    // One page for the two rows and one for the summary. A band that no page can hold must still
    // be placed once, instead of asking for a new page without end.
    EXPECT_EQ(r.prepare(), 2);
    const auto& p1 = r.elements(0);
    ASSERT_EQ(p1.size(), 2u);
    EXPECT_GT(p1[0]->rect.height(), 30);   // the long memo grew
    EXPECT_NEAR(p1[1]->rect.top(), p1[0]->rect.bottom(), 1e-6);   // the next row below it
}

TEST(Report, EtiquetasEmColunas)
{
    Report r;
    r.setPage(QPageSize(QSizeF(215.9, 279.4), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(5, 10, 5, 10));
    // Three columns of 66.7 with gaps of 2.5 take 205.1 mm, within the 205.9 left between the side
    // margins.
    r.setColumns(3, 66.7, 2.5);
    MemoryDataSource d{{"Nome"}};
    for (int i = 1; i <= 31; ++i) d.addRow({QString("Cliente %1").arg(i)});
    r.setDataSource(&d);
    r.detail().height = 25.4;
    r.detail().field(2, 2, 60, 5, "Nome");
    r.summary().height = 5;
    r.summary().label(0, 0, 50, 5, "31 etiquetas");
    // The margins leave 259.4 mm of height, and 259.4 / 25.4 is 10.2, so the eleventh row of
    // labels does not fit and label 31 opens the second page.
    EXPECT_EQ(r.prepare(), 2);   // 10 rows of 3 a page
    const auto& p1 = r.elements(0);
    ASSERT_EQ(p1.size(), 30u);
    EXPECT_NEAR(p1[0]->rect.left(), 7, 1e-6);
    // Labels run across before they run down. The step is column plus gap, 66.7 + 2.5 = 69.2, and
    // 7 is the left margin of 5 plus the field's own 2.
    EXPECT_NEAR(p1[1]->rect.left(), 7 + 69.2, 1e-6);
    EXPECT_NEAR(p1[2]->rect.left(), 7 + 2 * 69.2, 1e-6);
    EXPECT_NEAR(p1[3]->rect.left(), 7, 1e-6);
    // The fourth label starts the second row: top margin 10, field offset 2 and one band of 25.4.
    EXPECT_NEAR(p1[3]->rect.top(), 12 + 25.4, 1e-6);
    const auto& p2 = r.elements(1);
    ASSERT_EQ(p2.size(), 2u);
    EXPECT_NEAR(p2[1]->rect.top(), 10 + 25.4, 1e-6);   // the summary under the unfinished row
}

TEST(Report, ExportaTextoEPdfComErros)
{
    TFRel_Vendas r;
    vendasPadrao(r.vendas);
    // One value tests two things: a ";" that would look like a column break in the text file, and
    // an accented letter for its encoding.
    r.vendas.addRow({"MG", "João; Filho", 6, QDate(2023, 6, 6), 1.0, ""});
    QTemporaryDir dir;
    const QString txt = dir.filePath("vendas.txt");
    QString erro;
    ASSERT_TRUE(r.exportText(txt, &erro)) << erro.toStdString();
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Lines end in CR LF on every platform, which is why the file is read as raw bytes.
    EXPECT_TRUE(bytes.startsWith("Vendas por cidade\r\nDocumento;Data;Valor\r\n"));
    EXPECT_TRUE(bytes.contains(cp1252::encode("Jo\u00e3o, Filho\r\n")));   // a ";" inside a value cannot split it

    // The printer path paints the same pages (a PDF printer here).
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(dir.filePath("impresso.pdf"));
    r.print(impressora);
    EXPECT_TRUE(apoio::textoDoPdf(dir.filePath("impresso.pdf")).contains("Total do cliente Bia"));
    // A name that matches no printer must be refused with a message rather than fall back to
    // another printer.
    EXPECT_FALSE(r.printDirect("Impressora que não existe", 2, &erro));
    EXPECT_EQ(erro, "Impressora \"Impressora que não existe\" não encontrada.");

    // The folders do not exist, so the file cannot be created: the export has to report it and
    // leave nothing behind.
    const QString ruim = dir.filePath("nao/existe/vendas.pdf");
    EXPECT_FALSE(r.exportPdf(ruim, &erro));
    EXPECT_TRUE(erro.startsWith("Não foi possível gravar o arquivo")) << erro.toStdString();
    EXPECT_FALSE(QFile::exists(ruim));
}

// ---- the complete sample: every band kind and item, to PDF and images ----

namespace {

// Code 128 C packs digits in pairs, so the text needs an even number of them: 44 here, making 22
// pairs.
const QString Chave = QStringLiteral("35230612345678000190570010000012341000012345");
// Built from Chave, so it must stay below it: globals of one source file are initialised in the
// order they are written.
const QString Qr = QStringLiteral("https://exemplo.gov.br/qrcode?chCTe=%1&tpAmb=2").arg(Chave);

// The base constructor has already built bands, groups and sums when this one runs, so it replaces
// the title, adds to the other bands and inherits the rest.
class TFRel_Exemplo : public TFRel_Vendas {
public:
    TFRel_Exemplo(const QString& logotipo)
    {
        title = "Relação de vendas";
        // Removes the base report's own title label, which would otherwise remain beside the
        // company heading.
        titleBand().items.clear();
        cabecalhoEmpresa(*this, {"Transportes Exemplo Ltda", "Rua das Flores, 100", "Centro", "Campinas", "SP",
                                 "12.345.678/0001-90", "123.456.789.110", "contato@exemplo.com.br"},
                         "Relação de vendas");
        // 15 mm square, starting 60 mm before the right edge of the content. The pixel test of the
        // logo works out its centre from these numbers.
        pageHeader().image(contentWidth() - 60, 0, 15, 15, logotipo);
        pageFooter().height = 8;
        pageFooter().line(0, 1, contentWidth());
        pageFooter().system(0, 2, 80, 5, SystemData::PageOfPages, "Página: ");
        // The remarks print under the row only when there are any.
        detail().child().memo(10, 0, 150, 4, "Obs").font = fontePadrao(7);
        detail().child().beforePrint = [this](Band&, bool& imprimir) { imprimir = !field("Obs").toString().isEmpty(); };

        Band& s = summary();
        // Tall enough for everything placed in it: the frame starts at 6 and is 104 high, so it
        // ends at 110.
        s.height = 110;
        s.box(0, 6, contentWidth(), 104);
        auto barras = std::make_unique<TQuimbelQRBarCode>();
        barras->setTipo(btCode128C);
        barras->setTexto(Chave);
        barras->setLegenda(true);
        barras->setPosicao(10, 30);
        // The band takes over the item and the local pointer is null from here on, so it is set up
        // before the move.
        s.add(std::move(barras));
        auto qr = std::make_unique<QrCodeItem>();
        qr->text = Qr;
        qr->rect = QRectF(120, 10, 30, 30);
        s.add(std::move(qr));
        auto grafico = std::make_unique<ChartItem>();
        grafico->rect = QRectF(5, 45, 120, 60);
        // Called with the chart to be filled. The chart takes ownership of the series, and the
        // series of its set, so the plain `new` needs no delete.
        grafico->fill = [](QChart& c) {
            auto* serie = new QBarSeries;
            auto* v = new QBarSet("Valor");
            *v << 30.5 << 1234.5 << 5.25;
            serie->append(v);
            c.addSeries(serie);
            c.setTitle("Vendas por cliente");
            // Makes the axes from the series already in the chart, so it has to follow
            // addSeries(). The range set next needs those axes in turn, and 1500 leaves room above
            // the tallest bar, 1234.5.
            c.createDefaultAxes();
            c.axes(Qt::Vertical).first()->setRange(0, 1500);
            c.legend()->hide();
        };
        s.add(std::move(grafico));
    }
};

}

TEST(Report, ExemploCompletoEmPdfEImagem)
{
    QTemporaryDir dir;
    QImage logo(64, 64, QImage::Format_RGB32);
    // A single flat colour, so that one pixel is enough to recognise the logo on a rendered page.
    logo.fill(Qt::darkBlue);
    const QString logotipo = dir.filePath("logo.png");
    ASSERT_TRUE(logo.save(logotipo));

    TFRel_Exemplo r(logotipo);
    // Ten sales a client, with the city changing at row 45. Row 7 alone has a remark, long enough
    // to wrap, so the band under the row is tried both with and without content.
    for (int i = 0; i < 90; ++i)
        r.vendas.addRow({i < 45 ? "SP" : "RJ", QString("Cliente %1").arg(i / 10, 2, 10, QChar('0')), i,
                         QDate(2023, 6, 1).addDays(i), 1000.0 + i / 4.0,
                         i == 7 ? QString("Observação longa que se estende por mais de uma linha. ").repeated(6) : QString()});
    const int n = r.prepare();
    ASSERT_GE(n, 3);
    const QString pdf = dir.filePath("exemplo.pdf");
    QString erro;
    ASSERT_TRUE(r.exportPdf(pdf, &erro)) << erro.toStdString();

    // To look at it: PRADOMERIS_EXEMPLO_PDF=/tmp/exemplo.pdf
    if (const QString copia = qEnvironmentVariable("PRADOMERIS_EXEMPLO_PDF"); !copia.isEmpty()) {
        QFile::remove(copia);
        QFile::copy(pdf, copia);
    }
    const QString texto = apoio::textoDoPdf(pdf);
    for (const QString& esperado : {QString("Transportes Exemplo Ltda"), QString("Rua das Flores, 100 - Centro - Campinas - SP"),
                                    QString("CGC: 12.345.678/0001-90"), QString("Inscrição: 123.456.789.110"),
                                    QString("EMail: contato@exemplo.com.br"), QString("Página: 1 de %1").arg(n),
                                    QString("Página: %1 de %1").arg(n), QString("Total do cliente Cliente 00"),
                                    QString("Observação longa"), QString("Total geral"), Chave,
                                    QString("Vendas por cliente")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString();
    EXPECT_EQ(texto.count("Relação de vendas"), 1);   // the title band on the first page only

    // The PDF has as many pages as were prepared, and its bar codes read back.
    const QList<QImage> paginas = apoio::paginasDoPdf(pdf, 300);
    ASSERT_EQ(paginas.size(), n);
    // The summary holds both codes and prints at the end, so the last page is the one to read.
    const QStringList codigos = apoio::lerCodigos(paginas.last());
    EXPECT_TRUE(codigos.contains(Chave)) << codigos.join(" | ").toStdString();
    EXPECT_TRUE(codigos.contains(Qr)) << codigos.join(" | ").toStdString();
    // The same from the engine's own image of the page.
    EXPECT_TRUE(apoio::lerCodigos(r.renderPage(n - 1, 300)).contains(Chave));
    // The chart is drawn with its bars (the series' blue) in its box.
    const QImage ultima = r.renderPage(n - 1, 96);
    int azuis = 0;
    for (int y = 0; y < ultima.height(); ++y)
        for (int x = 0; x < ultima.width(); ++x) {
            const QColor c = ultima.pixelColor(x, y);
            // Counts mid blues. The logo's dark blue (0, 0, 128) fails the first condition, so it
            // cannot stand in for a missing chart.
            azuis += c.blue() > 150 && c.red() < 100 && c.green() > 100;
        }
    EXPECT_GT(azuis, 500);
    // The logo is painted at the top of each page.
    const QImage primeira = r.renderPage(0, 96);
    // The centre of the logo: 60 - 7.5 = 52.5 mm before the right edge of the content and 7.5 mm
    // down. Multiplying by 96 / 25.4 turns millimetres into pixels at the resolution rendered.
    const QPointF centro = (QPointF(r.margins().left() + r.contentWidth() - 52.5, r.margins().top() + 7.5)) * 96 / 25.4;
    EXPECT_EQ(primeira.pixelColor(centro.toPoint()), QColor(Qt::darkBlue));
}

TEST(Report, VisualizacaoNavegaEMostraAPagina)
{
    QTemporaryDir dir;
    TFRel_Exemplo r(QString{});
    for (int i = 0; i < 60; ++i)
        r.vendas.addRow({"SP", QString("Cliente %1").arg(i / 10), i, QDate(2023, 6, 1), 10.0 * i, QString()});
    // The preview gets the report without a prepare() here, and the page count can be used right
    // after.
    TPreview preview(r);
    EXPECT_EQ(preview.pagina(), 0);
    preview.irPara(1);
    EXPECT_EQ(preview.pagina(), 1);
    // A page past the end is not refused but brought back to the last one, counting from 0.
    preview.irPara(99);
    EXPECT_EQ(preview.pagina(), r.pageCount() - 1);
    preview.irPara(0);
    preview.show();
    const QString destino = qEnvironmentVariable("PRADOMERIS_PREVIEW_PNG");
    if (!destino.isEmpty()) preview.grab().save(destino);
    EXPECT_FALSE(preview.findChildren<QPushButton*>().isEmpty());
}
