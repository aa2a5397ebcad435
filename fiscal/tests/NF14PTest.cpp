// The invoice of profile 15 on the pre-printed form: the boxes where the
// form expects them (read back from the PDF with pdftotext -bbox), the
// instalments, the operation pairs, the running totals on each page's
// footer, and the pending-order window printing it.
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "fiscal/URel_NF14P.h"
#include "platform/format/Formato.h"
#include "platform/report/tests/Apoio.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "registrations/TabelasICMS.h"
#include "sales/TabelasVendas.h"
#include "sales/UPendencias.h"
#include "stock/TabelasEstoque.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fiscal::nf14p::LinhaNF14P;
using fiscal::nf14p::NotaNF14P;

namespace {

// PDF coordinates come in points of 1/72 inch, so 72 points become 25.4 mm. With this factor the
// boxes can be compared with the form's measurements in millimetres.
constexpr double kMmPorPonto = 25.4 / 72.0;

// A word of the PDF and its box in millimetres from the page's top-left corner.
struct PalavraNF {
    // Counted from 1, because the counter goes up at each page tag before that page's words are
    // read.
    int pagina;
    double x0, y0, x1, y1;
    QString texto;
};

// Runs pdftotext with its output on stdout and turns each word element into a PalavraNF, in the
// order the tool emits them. If the program cannot start or prints nothing, the list comes back
// empty, so callers must check for that before they search it.
QList<PalavraNF> palavrasDoPdf(const QString& caminho)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), caminho, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<PalavraNF> r;
    int pagina = 0;
    // One pattern finds both page tags and words, so a single pass in document order is enough to
    // give each word its page. Groups 1 to 4 are the corners in points and group 5 is the text.
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // A page tag matches the first alternative and leaves the five groups empty, so it has to
        // be handled before the captures are read as numbers.
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++pagina;
            continue;
        }
        r.append({pagina, m.captured(1).toDouble() * kMmPorPonto, m.captured(2).toDouble() * kMmPorPonto,
                  m.captured(3).toDouble() * kMmPorPonto, m.captured(4).toDouble() * kMmPorPonto,
                  m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&"))});
    }
    return r;
}

// The words of a box's text on a page, joined: its left, right and top.
struct CaixaLida {
    // Stays false in a default CaixaLida, which tells "not found" apart from a text lying at the
    // page's corner.
    bool achada = false;
    double x0 = 0, x1 = 0, y0 = 0;
};
// Every place of a text on a page (near the height `perto`, when given).
QList<CaixaLida> caixas(const QList<PalavraNF>& palavras, int pagina, const QString& texto, double perto = -1)
{
    QList<CaixaLida> r;
    // The PDF is read word by word, so a text such as "R$ 20,00" must be looked up as two
    // consecutive entries, "R$" and "20,00".
    const QStringList partes = texto.split(u' ', Qt::SkipEmptyParts);
    for (int i = 0; i + partes.size() <= palavras.size(); ++i) {
        // Each word must be equal in full, follow the previous one directly and lie on the wanted
        // page. A match therefore cannot run over a page break, and "1" does not match inside
        // "10,00".
        bool ok = true;
        for (int k = 0; k < partes.size() && ok; ++k)
            ok = palavras[i + k].pagina == pagina && palavras[i + k].texto == partes[k];
        if (!ok) continue;
        // The 4 mm window separates rows that repeat a text. The issue and exit dates are equal
        // but sit 7.6 mm apart, so each search sees only its own row. A negative `perto` searches
        // the whole page.
        if (perto >= 0 && std::abs(palavras[i].y0 - perto) > 4) continue;
        r.append({true, palavras[i].x0, palavras[i + partes.size() - 1].x1, palavras[i].y0});
    }
    return r;
}
// Takes the first match in the PDF's word order. With no match it returns the default box, whose
// edges are 0, so a position check on a missing text fails too.
CaixaLida caixa(const QList<PalavraNF>& palavras, int pagina, const QString& texto, double perto = -1)
{
    const QList<CaixaLida> r = caixas(palavras, pagina, texto, perto);
    return r.isEmpty() ? CaixaLida{} : r.first();
}

NotaNF14P notaExemplo(int linhas, int parcelas)
{
    NotaNF14P n;
    n.dados.documento = QStringLiteral("00042");
    n.dados.selo = QStringLiteral("AA-000000008");
    n.dados.cfopNormal = true;
    n.cliente = {QStringLiteral("CLIENTE SETE"), QStringLiteral("12.345.678/0001-95"), QStringLiteral("RUA DAS FLORES 10"),
                 QStringLiteral("CENTRO"), QStringLiteral("01001-000"), QStringLiteral("SAO PAULO"),
                 QStringLiteral("1133334444"), QStringLiteral("SP"), QStringLiteral("111222333")};
    for (int i = 0; i < linhas; ++i)
        n.linhas.append({QStringLiteral("P%1").arg(i + 1, 3, 10, QLatin1Char('0')), QStringLiteral("PARAFUSO"),
                         QStringLiteral("UN"), -2, Currency::fromInt(5), i % 2 ? 0.0 : 18.0});
    n.totalProdutos = Currency::fromInt(10 * linhas);
    // Number, date and amount all differ between instalments, so each can be recognised in the
    // text: the first is D1, 10/04/2026, 100.00, and the fourth D4, 10/07/2026, 103.00.
    for (int i = 0; i < parcelas; ++i)
        n.dados.recebimentos.append({QStringLiteral("D%1").arg(i + 1), QDate(2026, 4, 10).addMonths(i),
                                     Currency::fromInt(100 + i), 30.0 * (i + 1)});
    n.data = QDate(2026, 3, 10);
    return n;
}

class NF14P : public ::testing::Test {
protected:
    // Exports the report to a new numbered file and returns its path. The check is an EXPECT
    // because the ASSERT macros can't be used in a function that returns a value.
    QString pdf(report::Report& r)
    {
        const QString caminho = m_pasta.filePath(QStringLiteral("nf%1.pdf").arg(++m_n));
        EXPECT_TRUE(r.exportPdf(caminho));
        // A copy for a person to look at, when asked for.
        if (const QString fotos = qEnvironmentVariable("PRADOMERIS_FOTOS"); !fotos.isEmpty())
            QFile::copy(caminho, fotos + QStringLiteral("/53-nf14p-%1.pdf").arg(m_n));
        return caminho;
    }
    // The folder and its PDFs are deleted with the fixture, so a returned path is good only until
    // the test ends.
    QTemporaryDir m_pasta;
    int m_n = 0;
};

TEST_F(NF14P, CaixasNasPosicoesDoFormulario)
{
    TFRel_NF14P rel(notaExemplo(2, 1));
    const QList<PalavraNF> p = palavrasDoPdf(pdf(rel));
    // An empty list means the PDF could not be read. Stopping here avoids a failure for every box
    // in the table.
    ASSERT_FALSE(p.isEmpty());
    // Margins: left 3 mm, top 2 mm; the footer's top at 297 - 10 - 99.5.
    const double x = 3, yTitulo = 2, yLinhas = 2 + 97.1, yRodape = 297 - 10 - 99.5;
    enum Alinhamento { Esq, Dir, Centro };
    // `left` is measured from the left margin and `top` from the band's top, in millimetres. For
    // "R$ 100,00" the box runs from 3 + 61.0 = 64.0 to 84.5 across and starts at 2 + 74.1 = 76.1
    // down.
    struct Caso {
        const char* texto;
        double left, top, width;
        Alinhamento a;
        double base;   // band top on the page
    };
    const Caso casos[] = {
        {"X", 132.6, 0.0, 3.7, Esq, yTitulo},
        {"00042", 177.4, 5.1, 21.0, Centro, yTitulo},
        {"Venda merc. adquirida ou recebida de terceiro", 0.0, 31.8, 59.5, Esq, yTitulo},
        {"5.102", 64.3, 31.8, 18.8, Esq, yTitulo},
        {"CLIENTE SETE", 0.0, 45.7, 115.8, Esq, yTitulo},
        {"12.345.678/0001-95", 135.9, 45.7, 40.4, Esq, yTitulo},
        {"RUA DAS FLORES 10", 0.0, 53.3, 83.2, Esq, yTitulo},
        {"CENTRO", 99.9, 53.3, 49.1, Esq, yTitulo},
        {"01001-000", 154.1, 53.3, 23.5, Esq, yTitulo},
        {"SAO PAULO", 0.0, 62.7, 47.6, Esq, yTitulo},
        {"1133334444", 72.8, 62.7, 37.5, Esq, yTitulo},
        {"SP", 115.1, 62.7, 5.7, Esq, yTitulo},
        {"111222333", 135.9, 62.7, 42.1, Esq, yTitulo},
        {"D1", 32.2, 74.1, 17.1, Esq, yTitulo},
        {"R$ 100,00", 61.0, 74.1, 20.5, Dir, yTitulo},
        {"10/04/2026", 89.7, 74.1, 20.5, Centro, yTitulo},
        {"P001", 0.0, 0.0, 20.5, Esq, yLinhas},
        {"PARAFUSO", 20.3, 0.0, 79.8, Esq, yLinhas},
        {"UN", 113.0, 0.0, 8.5, Dir, yLinhas},
        {"2,000", 131.0, 0.0, 14.4, Dir, yLinhas},
        {"R$ 10,00", 174.8, 0.0, 20.5, Dir, yLinhas},
        {"18", 195.4, 0.0, 5.3, Dir, yLinhas},
        {"R$ 20,00", 170.6, 3.4, 25.6, Dir, yRodape},     // products total
        {"R$ 0,00", 123.6, 11.9, 23.5, Dir, yRodape},     // IPI
        {"1", 108.5, 25.4, 1.9, Esq, yRodape},
        {"AA-000000008", 134.2, 81.3, 41.7, Centro, yRodape},
        {"00042", 174.0, 93.1, 21.0, Dir, yRodape},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const double topo = c.base + c.top;
        const double esquerda = x + c.left, direita = esquerda + c.width;
        // The text's edge that the alignment fixes; of the places of one
        // text on the same height, the nearest.
        const auto borda = [&](const CaixaLida& l) {
            // The width of a text depends on its font, so only the aligned edge, or the middle of
            // a centred text, can be compared with the form.
            return c.a == Esq ? l.x0 : c.a == Dir ? l.x1 : (l.x0 + l.x1) / 2;
        };
        // The centred "00042" of the title has its box from 180.4 to 201.4, so its middle is
        // expected at 190.9.
        const double esperado = c.a == Esq ? esquerda : c.a == Dir ? direita : (esquerda + direita) / 2;
        const QList<CaixaLida> achadas = caixas(p, 1, QString::fromUtf8(c.texto), topo);
        ASSERT_FALSE(achadas.isEmpty());
        // "R$ 20,00" stands twice at the same height, ending near 33.7 as the ICMS base and near
        // 199.2 as the products total. Taking the nearest edge picks the one this case describes.
        CaixaLida l = achadas.first();
        for (const CaixaLida& a : achadas)
            if (std::abs(borda(a) - esperado) < std::abs(borda(l) - esperado)) l = a;
        EXPECT_NEAR(borda(l), esperado, 0.5);
        // The glyphs start within a millimetre under the box's top.
        EXPECT_GE(l.y0, topo - 0.5);
        // Tighter than the 4 mm of the search, so a text found in the right row can still fail for
        // sitting too low in its box.
        EXPECT_LE(l.y0, topo + 1.5);
    }
    // Issue and exit dates on the title, the printing date on the footer.
    EXPECT_TRUE(caixa(p, 1, QStringLiteral("10/03/2026"), yTitulo + 45.7).achada);
    EXPECT_TRUE(caixa(p, 1, QStringLiteral("10/03/2026"), yTitulo + 53.3).achada);
    EXPECT_TRUE(caixa(p, 1, QStringLiteral("10/03/2026"), yRodape + 72.8).achada);
    // ICMS base 20.00 and value 1.80 (one line at 18 %, one at zero).
    const QList<CaixaLida> vinte = caixas(p, 1, QStringLiteral("R$ 20,00"), yRodape + 3.4);
    // Guards the index below and shows that no third amount of 20.00 has slipped into this row.
    ASSERT_EQ(vinte.size(), 2);   // the ICMS base and the products total
    EXPECT_NEAR(vinte[0].x1, x + 30.7, 0.5);
    EXPECT_NEAR(caixa(p, 1, QStringLiteral("R$ 1,80"), yRodape + 3.4).x1, x + 35.6 + 25.6, 0.5);
    // Invoice total = products total + IPI.
    const QList<CaixaLida> total = caixas(p, 1, QStringLiteral("R$ 20,00"), yRodape + 11.9);
    ASSERT_FALSE(total.isEmpty());
    EXPECT_NEAR(total.last().x1, x + 170.6 + 25.6, 0.5);
    // The sample sets only cfopNormal. Its second line has a zero rate, yet 5.405 must not appear:
    // here the flags decide which pair is printed, not the rates.
    EXPECT_FALSE(caixa(p, 1, QStringLiteral("5.405"), -1).achada);
}

// Gives the form six instalments where it has room for four, and tries the operation flags singly
// and together.
TEST_F(NF14P, QuatroParcelasEParesDeOperacao)
{
    struct Caso {
        bool normal, substituicao;
    };
    for (const Caso c : {Caso{true, false}, Caso{false, true}, Caso{true, true}}) {
        NotaNF14P n = notaExemplo(3, 6);
        n.dados.cfopNormal = c.normal;
        n.dados.cfopSubstituicao = c.substituicao;
        TFRel_NF14P rel(n);
        const QString texto = apoio::textoDoPdf(pdf(rel));
        EXPECT_EQ(texto.contains(QStringLiteral("5.102")), c.normal);
        EXPECT_EQ(texto.contains(QStringLiteral("5.405")), c.substituicao);
        // Both pairs carry the same description, so its count gives the number of pairs printed:
        // 1, 1 and 2 for the three cases.
        EXPECT_EQ(texto.count(QStringLiteral("Venda merc. adquirida ou recebida de terceiro")),
                  int(c.normal) + int(c.substituicao));
        for (const char* d : {"D1", "D2", "D3", "D4", "R$ 103,00", "10/07/2026"})
            EXPECT_TRUE(texto.contains(QString::fromLatin1(d))) << d;
        // The fifth and sixth instalments leave no trace.
        for (const char* d : {"D5", "D6", "R$ 104,00", "R$ 105,00", "10/08/2026", "10/09/2026"})
            EXPECT_FALSE(texto.contains(QString::fromLatin1(d))) << d;
    }
}

TEST_F(NF14P, DuasPaginasComOsTotaisCorrentes)
{
    // 23 lines fit under the title of the first page; the rest go to the second.
    TFRel_NF14P rel(notaExemplo(30, 1));
    const QString texto = apoio::textoDoPdf(pdf(rel));
    // pdftotext ends each page with a form feed. Skipping empty parts drops the one left after the
    // last page.
    const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(paginas.size(), 2);
    EXPECT_EQ(rel.pageCount(), 2);
    // Page 1: lines 1 to 23, 12 of them at 18 %: base 230.00, ICMS 21.60.
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("P023")));
    EXPECT_FALSE(paginas[0].contains(QStringLiteral("P024")));
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("R$ 230,00")));
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("R$ 21,60")));
    // Page 2: all 30 lines, 15 at 18 %: base 300.00, ICMS 27.00; the footer
    // with the products and invoice totals, the seal and the number again.
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("P030")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("R$ 27,00")));
    // The ICMS base, the products total and the invoice total are all 300.00 on the last page.
    EXPECT_EQ(paginas[1].count(QStringLiteral("R$ 300,00")), 3);
    // The products and invoice totals already cover the whole invoice on page 1, while the ICMS
    // base there has only reached 230.00. That leaves two amounts of 300.00.
    EXPECT_EQ(paginas[0].count(QStringLiteral("R$ 300,00")), 2);
    for (const QString& pg : paginas.mid(0, 2)) {
        EXPECT_TRUE(pg.contains(QStringLiteral("AA-000000008")));
        EXPECT_TRUE(pg.contains(QStringLiteral("R$ 0,00")));
    }
    // The report's own accumulators are read after the export. They must hold the sum of all 30
    // lines counted once, not the second page alone.
    EXPECT_EQ(rel.BaseICMS, Currency::fromInt(300));
    EXPECT_EQ(rel.ValorICMS, Currency::fromInt(27));
}

// The pending-order window of profile 15 prints the invoice of its order.
class JanelaPendenciaNF14P : public coreteste::BancoAplicacao<bancoteste::SQLite> {
protected:
    JanelaPendenciaNF14P()
        : coreteste::BancoAplicacao<bancoteste::SQLite>({stock::DeclararTabelas, receivables::DeclararTabelas,
                                                          finance::DeclararTabelas, sales::DeclararTabelas,
                                                          registrations::DeclararTabelasICMS},
                                                         true)
    {
    }
};

TEST_F(JanelaPendenciaNF14P, EmitirNFImprimeOFormulario)
{
    Entrar(QStringLiteral("MARIA"));
    RespostasRoteirizadas respostas;
    // The company's row holds 41 and seal 000000007. The invoice printed below is expected to
    // carry the next ones, 00042 and AA-00008.
    inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "TRANSPORTES TESTE"}, {"NF", 41}, {"Selo", "000000007"}});
    inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}, {"UF", "SP"},
                                             {"Cidade", "SAO PAULO"}, {"Prazo", "02"}, {"Tipo", "F"}});
    // The two products have different units, neither of them the "UN" of the sample invoice, so
    // finding both on the form shows they came from these rows.
    inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "0001"}, {"Descricao", "PARAFUSO"}, {"Unidade", "CX"}});
    inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "0002"}, {"Descricao", "PORCA"}, {"Unidade", "PC"}});
    const QDate hoje(2026, 3, 10);
    // Adds one pending, uncancelled outgoing row of 2 units at 5.00 for customer 00007, the
    // customer the window is opened for. The two calls give 20.00 of products and, with 18 % on
    // the first only, 1.80 of ICMS.
    const auto linha = [&](const char* produto, double icms) {
        inserir(QStringLiteral("Estoque"),
                {{"Chave1", "PENDE"}, {"Data", QDateTime(hoje, QTime(9, 0))}, {"Produto", produto},
                 {"Quantidade", -2.0}, {"Preco", 5.0}, {"ICMS", icms}, {"Faturado", "2"}, {"Cliente", "00007"},
                 {"Tipo", "Saída"}, {"Cancelado", "F"}});
    };
    linha("0001", 18);
    linha("0002", 0);
    // The profile number and the hooks below are global state, set before the window is created
    // and put back at the end of the test.
    perfil::DefinirNumeroArmazenado(15);
    // Fixes the window's current day to the date of the stock rows, so the result does not depend
    // on when the test runs.
    TFPendencias::Hoje = [hoje] { return hoje; };
    TFPendencias::ImprimirNF14P = fiscal::nf14p::ImprimirPendencia;
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("nf.pdf"));
    // Sends the report to a PDF file instead of the printer, so its text can be read back. The
    // path is captured by copy, since the function is kept outside this scope.
    fiscal::nf14p::Saida() = [arquivo](report::Report& r, QString* erro) { return r.exportPdf(arquivo, erro); };

    {
        TFPendencias w(d, QStringLiteral("00007"));
        ASSERT_TRUE(janelateste::Abrir(w));
        // The handler is called directly, and the number and the PDF are checked right after it
        // returns, so the invoice must be issued and printed within the call.
        w.SBNFClick();
        EXPECT_EQ(w.EDocumento->text(), QStringLiteral("00042"));
        const QString texto = apoio::textoDoPdf(arquivo);
        EXPECT_TRUE(texto.contains(QStringLiteral("CLIENTE SETE")));
        EXPECT_TRUE(texto.contains(QStringLiteral("PARAFUSO")));
        EXPECT_TRUE(texto.contains(QStringLiteral("PORCA")));
        // The product's own unit of measure.
        EXPECT_TRUE(texto.contains(QStringLiteral("CX")));
        EXPECT_TRUE(texto.contains(QStringLiteral("PC")));
        // One rate above zero and one at zero: both operation pairs.
        EXPECT_TRUE(texto.contains(QStringLiteral("5.102")));
        EXPECT_TRUE(texto.contains(QStringLiteral("5.405")));
        EXPECT_TRUE(texto.contains(QStringLiteral("AA-00008")));
        EXPECT_TRUE(texto.contains(QStringLiteral("R$ 20,00")));
        EXPECT_TRUE(texto.contains(QStringLiteral("R$ 1,80")));
        w.close();
    }
    // Output goes back to direct printing, and the hook, the clock and the profile are reset too,
    // so later tests in the same process don't inherit this setup. The window is already destroyed
    // by then, because its block has ended.
    fiscal::nf14p::Saida() = [](report::Report& r, QString* erro) { return r.printDirect({}, 1, erro); };
    TFPendencias::ImprimirNF14P = nullptr;
    TFPendencias::Hoje = [] { return QDate::currentDate(); };
    perfil::DefinirNumeroArmazenado(0);
}

}
