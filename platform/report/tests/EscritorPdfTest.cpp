// The report's own PDF writer against the painter path: the same report
// written both ways reads the same through pdftotext (layout and word
// positions) and looks the same rendered.
#include "Apoio.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/EscritorPdf.h"
#include "platform/report/QrCodeItem.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace report;

namespace {

// Words of every page with their boxes, as pdftotext -bbox gives them.
struct PalavraPdf {
    QString texto;
    double x0, y0, x1, y1;
};
// Runs pdftotext and picks each word and its box out of its standard output with a regular
// expression. If the tool cannot start there is no output and the list comes back empty, so a
// caller that compares two lists should also set a floor on their size. Entities such as &amp;
// stay as written; that does not disturb a comparison, since both files pass through here.
std::vector<PalavraPdf> palavrasDoPdf(const QString& caminho)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), caminho, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Groups 1 to 4 follow the order of the attributes (xMin, yMin, xMax, yMax) and group 5 is the
    // word, which is why the fields below are filled from 5 first.
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    std::vector<PalavraPdf> palavras;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        palavras.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                            m.captured(4).toDouble()});
    }
    return palavras;
}

// One layout with many kinds of element: labels, masked fields, boxes, lines, a group with its
// sum, a page count and a filled ellipse. The constructor builds the layout alone; the rows come
// later from preencher() or straight through linhas.
class TFRel_Amostra : public Report {
public:
    // The base class gets a pointer to this member, so the rows live exactly as long as the report
    // that prints them.
    MemoryDataSource linhas{{"Nome", "Cidade", "Valor", "Obs"}};
    explicit TFRel_Amostra(bool comQuebra = false)
    {
        setDataSource(&linhas);
        title = QStringLiteral("Relação de amostra");
        DadosEmpresa e{QStringLiteral("TRANSPORTES ÁGUA AZUL LTDA")};
        e.Endereco = QStringLiteral("Rua São João, 1.200");
        e.Cidade = QStringLiteral("Florianópolis");
        e.UF = QStringLiteral("SC");
        cabecalhoEmpresa(*this, e, QStringLiteral("Relação de clientes por cidade"));
        columnHeader().height = 5;
        columnHeader().color = QColor(220, 220, 220);
        columnHeader().label(0, 0.5, 60, 4, QStringLiteral("Nome"));
        columnHeader().label(62, 0.5, 40, 4, QStringLiteral("Cidade"));
        columnHeader().label(104, 0.5, 30, 4, QStringLiteral("Valor")).alignment = Qt::AlignRight | Qt::AlignTop;
        columnHeader().label(136, 0.5, 54, 4, QStringLiteral("Observação")).alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        Group& g = addGroup(QStringLiteral("Cidade"));
        g.header.height = 6;
        Text& cidade = g.header.field(0, 1, 100, 5, QStringLiteral("Cidade"));
        cidade.font = fontePadrao(9, true);
        g.header.box(0, 0.5, 190, 5.5, 0.2);
        detail().height = 4.5;
        detail().field(0, 0, 60, 4.5, QStringLiteral("Nome"));
        detail().field(62, 0, 40, 4.5, QStringLiteral("Cidade"));
        detail().field(104, 0, 30, 4.5, QStringLiteral("Valor"), QStringLiteral("#,##0.00")).alignment = Qt::AlignRight | Qt::AlignVCenter;
        Text& obs = detail().field(136, 0, 54, 4.5, QStringLiteral("Obs"));
        // Wrapping alone keeps the box at its 4.5 mm; with comQuebra the box may also grow, which
        // is the case the painter test needs.
        obs.wordWrap = true;
        if (comQuebra) obs.stretch = true;
        Text& estreito = detail().field(192, 0, 8, 2, QStringLiteral("Nome"));   // overflows: cut at its box
        estreito.frame = true;
        // Tied to the group, the sum starts again with each city. The footer's lambda captures the
        // Sum itself through the reference, not a local of the constructor, so it stays valid
        // after the constructor returns.
        Sum& soma = addSum([this] { return field(QStringLiteral("Valor")); }, &g);
        g.footer.height = 6;
        g.footer.line(0, 0.5, 190, 0.3);
        g.footer.label(60, 1, 40, 4.5, QStringLiteral("Total da cidade:")).alignment = Qt::AlignRight;
        g.footer.expression(104, 1, 30, 4.5, [&soma] { return soma.value(); }, QStringLiteral("#,##0.00")).alignment = Qt::AlignRight;
        g.footer.vline(190, 0, 6);
        pageFooter().height = 6;
        pageFooter().system(0, 1, 190, 4, SystemData::PageOfPages, QStringLiteral("Página ")).alignment = Qt::AlignRight | Qt::AlignBottom;
        Shape& elipse = summary().add(std::make_unique<Shape>());
        elipse.kind = Shape::Ellipse;
        elipse.rect = QRectF(0, 0, 20, 8);
        elipse.brush = QBrush(QColor(200, 0, 0));
        summary().height = 10;
        summary().label(25, 2, 100, 5, QStringLiteral("Fim — “relação” ºª € ç ÇÃÕ àèìòù")).color = QColor(0, 0, 160);
    }
    void preencher(int n)
    {
        // Cities are dealt out in unbroken runs, since a group opens whenever its value changes.
        // With n = 150, i * 3 / n gives 0 for rows 0 to 49, 1 for 50 to 99 and 2 for 100 to 149.
        // With n = 0 the loop does not run, so nothing is divided by zero.
        const QStringList cidades{QStringLiteral("São Paulo"), QStringLiteral("Florianópolis"), QStringLiteral("Açailândia")};
        // Each seventh row, from row 0 on, goes far below zero: row 0 is 1234.5 - 99999.99 =
        // -98765.49, the "-98.765,49" a test looks for. Each fifth row has a remark with letter
        // pairs that fonts often kern or join, where two writers could differ in width.
        for (int i = 0; i < n; ++i)
            linhas.addRow({QStringLiteral("CLIENTE Nº %1 D'ÁVILA & FILHOS").arg(i), cidades[i * 3 / n],
                           1234.5 * (i + 1) - (i % 7 == 0 ? 99999.99 : 0), i % 5 == 0 ? QStringLiteral("AVATAR Tey ffi") : QString()});
    }
};

class EscritorPdfTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so every test may use the same two file names.
    QTemporaryDir dir;
    QString caminho(const char* nome) const { return dir.filePath(QString::fromLatin1(nome)); }

    // The report written both ways.
    template <class R> void exportarDosDoisJeitos(R& r, const QString& direto, const QString& pintado)
    {
        // The switch belongs to the process, not to the report, so it is set before each export
        // and left at false for whatever runs next.
        pdfPeloPintor(false);
        ASSERT_TRUE(r.exportPdf(direto));
        pdfPeloPintor(true);
        // The result is kept and asserted after the switch is back, because a failing ASSERT
        // leaves this function at once and would leave the painter chosen for the tests that
        // follow.
        const bool pintou = r.exportPdf(pintado);
        pdfPeloPintor(false);
        ASSERT_TRUE(pintou);
        // To look at both files: ESCRITORPDF_GUARDAR=<folder>.
        const QString guardar = qEnvironmentVariable("ESCRITORPDF_GUARDAR");
        if (!guardar.isEmpty()) {
            // The running test's name goes into the copies, so that tests run together do not
            // overwrite each other's files.
            const QString nome = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
            // QFile::copy refuses to overwrite, so copies from an earlier run must go first.
            QFile::remove(guardar + u'/' + nome + QStringLiteral("-direto.pdf"));
            QFile::remove(guardar + u'/' + nome + QStringLiteral("-pintado.pdf"));
            QFile::copy(direto, guardar + u'/' + nome + QStringLiteral("-direto.pdf"));
            QFile::copy(pintado, guardar + u'/' + nome + QStringLiteral("-pintado.pdf"));
        }
    }
};

TEST_F(EscritorPdfTest, ReadsAndSitsAsThePaintedFile)
{
    TFRel_Amostra r;
    // 150 rows are enough for a third page, which the page count below and the search for "Página
    // 3 de" both need.
    r.preencher(150);
    const QString direto = caminho("direto.pdf"), pintado = caminho("pintado.pdf");
    exportarDosDoisJeitos(r, direto, pintado);
    ASSERT_GE(r.pageCount(), 3);
    // The own writer really wrote it (its subset fonts carry its tag).
    QFile f(direto);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("/PRDMAA+"));

    const QString texto = apoio::textoDoPdf(direto);
    // The expected phrases are looked for in one file alone: this equality already carries them
    // over to the other.
    EXPECT_EQ(texto, apoio::textoDoPdf(pintado));
    EXPECT_TRUE(texto.contains(QStringLiteral("TRANSPORTES ÁGUA AZUL LTDA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 3 de %1").arg(r.pageCount()))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Fim — “relação” ºª € ç ÇÃÕ àèìòù"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("-98.765,49"))) << texto.toStdString();

    const auto a = palavrasDoPdf(direto), b = palavrasDoPdf(pintado);
    ASSERT_EQ(a.size(), b.size());
    // Guards against two empty or nearly empty lists passing as equal. The client name alone gives
    // six words a row, so 150 rows bring 900, and city and value take it past 1000.
    ASSERT_GT(a.size(), 1000u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].texto, b[i].texto) << i;
        // pdftotext measures in points, so 0.02 is about 0.007 mm: room for rounding in the
        // written coordinates, not for a shifted text.
        EXPECT_NEAR(a[i].x0, b[i].x0, 0.02) << a[i].texto.toStdString();
        EXPECT_NEAR(a[i].x1, b[i].x1, 0.02) << a[i].texto.toStdString();
        EXPECT_NEAR(a[i].y0, b[i].y0, 0.02) << a[i].texto.toStdString();
        EXPECT_NEAR(a[i].y1, b[i].y1, 0.02) << a[i].texto.toStdString();
    }
}

TEST_F(EscritorPdfTest, LooksAsThePaintedFile)
{
    TFRel_Amostra r;
    r.preencher(40);
    const QString direto = caminho("direto.pdf"), pintado = caminho("pintado.pdf");
    exportarDosDoisJeitos(r, direto, pintado);
    const QList<QImage> a = apoio::paginasDoPdf(direto, 100), b = apoio::paginasDoPdf(pintado, 100);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.isEmpty());
    for (qsizetype p = 0; p < a.size(); ++p) {
        // The loops below take their bounds from x and index y with them, so both pages must have
        // the same size.
        ASSERT_EQ(a[p].size(), b[p].size());
        // One byte a pixel lets the scan lines be indexed directly by column.
        const QImage x = a[p].convertToFormat(QImage::Format_Grayscale8), y = b[p].convertToFormat(QImage::Format_Grayscale8);
        qint64 diferentes = 0, tinta = 0;
        for (int row = 0; row < x.height(); ++row)
            for (int col = 0; col < x.width(); ++col) {
                const int u = x.constScanLine(row)[col], v = y.constScanLine(row)[col];
                // Ink is counted on the painted page, any grey below 200. A pixel differs when the
                // two greys are more than 96 apart, so a lighter edge passes but a missing stroke
                // does not.
                tinta += v < 200;
                diferentes += std::abs(u - v) > 96;
            }
        // Anti-aliasing of edges may differ by a shade; shapes and glyphs may not.
        EXPECT_LT(double(diferentes), 0.01 * double(tinta)) << "page " << p + 1 << ": " << diferentes << " of " << tinta;
    }
}

TEST_F(EscritorPdfTest, WhatItDoesNotDrawGoesThroughThePainter)
{
    // A memo that breaks into lines, and a QR code: both reports still read
    // the same as the painted file.
    TFRel_Amostra memo(true);
    memo.preencher(3);
    // The added row repeats the city of the last generated one, so it joins that group instead of
    // opening another.
    memo.linhas.addRow({QStringLiteral("LONGO"), QStringLiteral("Açailândia"), 1.0,
                        QStringLiteral("uma observação longa que não cabe numa linha só e quebra em várias")});
    // add() takes the item over and returns a reference to it, through which it is set up
    // afterwards.
    QrCodeItem& qr = memo.summary().add(std::make_unique<QrCodeItem>());
    qr.rect = QRectF(150, 0, 20, 20);
    qr.text = QStringLiteral("abc");
    const QString direto = caminho("direto.pdf"), pintado = caminho("pintado.pdf");
    exportarDosDoisJeitos(memo, direto, pintado);
    EXPECT_EQ(apoio::textoDoPdf(direto), apoio::textoDoPdf(pintado));
    // The two words must stay on one line of the broken memo to be found, so a change of box width
    // or font can upset this check.
    EXPECT_TRUE(apoio::textoDoPdf(direto).contains(QStringLiteral("quebra em"))) << apoio::textoDoPdf(direto).toStdString();
}

TEST_F(EscritorPdfTest, ShortTextsOfEveryAlignmentLandWhereThePainterPutsThem)
{
    struct Caso {
        Qt::Alignment alinhamento;
        double largura, altura;
        QString texto;
        QFont fonte;
    };
    // Each case puts a different strain on the placing: accents, right-aligned figures, trailing
    // blanks at the right edge, leading blanks in a centred text, letter pairs that kern, and a
    // text wider than its box.
    const std::vector<Caso> casos{
        {Qt::AlignLeft | Qt::AlignTop, 40, 5, QStringLiteral("Ação à vista"), fontePadrao(8)},
        {Qt::AlignRight | Qt::AlignTop, 40, 5, QStringLiteral("1.234.567,89"), fontePadrao(8)},
        {Qt::AlignRight | Qt::AlignTop, 40, 5, QStringLiteral("abc   "), fontePadrao(8)},
        {Qt::AlignHCenter | Qt::AlignVCenter, 60, 8, QStringLiteral("  Centro ÂÊÎ"), fontePadrao(10, true)},
        {Qt::AlignLeft | Qt::AlignBottom, 40, 9, QStringLiteral("AV Wa Tê"), fontePadrao(12, true)},
        {Qt::AlignRight | Qt::AlignBottom, 20, 3, QStringLiteral("maior que a caixa"), fontePadrao(7)},
    };
    class TFRel_Casos : public Report {
    public:
        explicit TFRel_Casos(const std::vector<Caso>& casos)
        {
            summary().height = 200;
            double y = 0;
            for (const Caso& c : casos) {
                Text& t = summary().label(10, y, c.largura, c.altura, c.texto);
                t.alignment = c.alinhamento;
                t.font = c.fonte;
                // Steps of 12 mm clear the tallest box, 9 mm, so no two cases overlap. The sixth
                // starts at 60 and ends at 63, well inside the 200 mm band.
                y += 12;
            }
        }
    } r(casos);
    const QString direto = caminho("direto.pdf"), pintado = caminho("pintado.pdf");
    exportarDosDoisJeitos(r, direto, pintado);
    EXPECT_EQ(apoio::textoDoPdf(direto), apoio::textoDoPdf(pintado));
    const auto a = palavrasDoPdf(direto), b = palavrasDoPdf(pintado);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].texto, b[i].texto);
        EXPECT_NEAR(a[i].x0, b[i].x0, 0.02) << a[i].texto.toStdString();
        EXPECT_NEAR(a[i].y0, b[i].y0, 0.02) << a[i].texto.toStdString();
        EXPECT_NEAR(a[i].x1, b[i].x1, 0.02) << a[i].texto.toStdString();
    }
}

}
