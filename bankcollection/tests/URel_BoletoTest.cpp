// The slip layout filled from the slips of the twelve banks: the values of
// the first sections are copied into the others, the bar code read back
// from a 300 dpi render of the PDF is the slip's 44 digits, and a slip the
// builder refused is never drawn.
#define ZX_USE_UTF8
#include "bankcollection/URel_Boleto.h"
#include "CasosBoleto.h"
#include "FixturaCobranca.h"

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

using namespace casosboleto;
using fixturacobranca::TextoPdf;

namespace {

// The interleaved 2 of 5 code of a PDF's first page rendered at 300 dpi.
QStringList codigosItf(const QString& pdf, QTemporaryDir& dir)
{
    // Renders page one of the PDF to an image file and lets ZXing look for an interleaved 2 of 5
    // code in it. The answer is a list, so a page without a readable code gives an empty list that
    // a test can compare like any other result.
    QProcess p;
    const QString base = dir.filePath(QStringLiteral("pagina"));
    // The page as plain pixels: compressing a 300 dpi page into a PNG took
    // most of this test's time, and the pixels are the same.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-singlefile"), pdf, base});
    // EXPECT and not ASSERT, because the gtest ASSERT macros return without a value and so do not
    // compile in a function that returns one. The wait is limited to 60 seconds.
    EXPECT_TRUE(p.waitForFinished(60000));
    // With -singlefile pdftoppm adds no page number to the name, so the image is found at base
    // plus ".ppm". Grayscale8 gives one byte per pixel, which is what the Lum format below
    // expects.
    const QImage g = QImage(base + QStringLiteral(".ppm")).convertToFormat(QImage::Format_Grayscale8);
    EXPECT_FALSE(g.isNull());
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::ITF);
    // Without rotation a code drawn sideways is not looked for, so the layout has to print it
    // upright along the page.
    hints.setTryRotate(false);
    QStringList r;
    // QImage pads its scan lines to a multiple of four bytes, so the stride is passed apart from
    // the width: a row of 2481 pixels takes 2484 bytes. The view points into the pixels of g,
    // which must stay alive during the read.
    const auto c = ZXing::ReadBarcode(
        ZXing::ImageView(g.constBits(), g.width(), g.height(), ZXing::ImageFormat::Lum, int(g.bytesPerLine())), hints);
    if (c.isValid()) r << QString::fromStdString(c.text());
    return r;
}

// One case per bank, the first of its table. A bank added to the case tables is tested here only
// once its entry is put in this list too.
const CasoBoleto* const TodosOsBancos[] = {
    &casosBradesco[0], &casosItau[0], &casosNordeste[0], &casosUnibanco[0], &casosReal[0], &casosBancoDoBrasil[0],
    &casosHSBC[0], &casosCaixa[0], &casosSicoob[0], &casosRural[0], &casosSantander[0], &casosSicredi[0],
};

DadosBoleto Montar(const CasoBoleto& k)
{
    // Turns a table case into the account and title that MontarBoleto takes. The case texts are
    // read as UTF-8 so that accented bank names survive.
    ContaCobranca c;
    c.Operacao = QStringLiteral("05");
    c.Descricao = QString::fromUtf8(k.conta.descricao);
    c.Agencia = QString::fromUtf8(k.conta.agencia);
    c.DGAgencia = QString::fromUtf8(k.conta.dgAgencia);
    c.CC = QString::fromUtf8(k.conta.cc);
    c.DGCC = QString::fromUtf8(k.conta.dgcc);
    c.Convenio = QString::fromUtf8(k.conta.convenio);
    c.Carteira = QString::fromUtf8(k.conta.carteira);
    c.Posto = QString::fromUtf8(k.conta.posto);
    c.PreImpresso = QStringLiteral("F");
    c.NN = k.nn;
    // The amount goes in as whole centavos, which keeps floating point out of it. The title's due
    // date and the slip's due date are separate arguments, so a case can make them differ.
    return MontarBoleto(c, {QString(), QString(), k.emissao, k.vencimentoTitulo}, Currency::fromCents(k.centavos),
                        k.vencimentoBoleto);
}

// What the slip printer sets on the first two sections.
void PreencherSecoes(TFRel_Boleto& r)
{
    // Rotulo throws std::out_of_range for a name the layout does not have, so a misspelt label
    // here stops the test instead of being passed over.
    const auto set = [&](const char* nome, const QString& t) { r.Rotulo(QString::fromLatin1(nome)).caption = t; };
    set("qrlCedente", QStringLiteral("CEDENTE-PRIMEIRA"));
    set("qrlCedente1", QStringLiteral("CEDENTE-RECIBO"));
    set("QRLEnderecoCedente", QStringLiteral("ENDERECO-CEDENTE"));
    set("qrlCodCedente", QStringLiteral("AG-9876/54321"));
    set("qrlSacado", QStringLiteral("PAGADOR-ENTREGA"));
    set("qrlSacado1", QStringLiteral("PAGADOR-RECIBO"));
    set("qrlVenc", QStringLiteral("31/12/2030"));
    set("qrlNumDoc", QStringLiteral("DOC-4711"));
    set("qrlValor", QStringLiteral("VALOR-1.234,56"));
    set("qrlDtEmissao", QStringLiteral("01/02/2030"));
    set("QRLProcessamento1", QStringLiteral("02/02/2030"));
    set("QRLCarteira1", QStringLiteral("CART-Z"));
    set("QRLEspecie1", QStringLiteral("ESPEC-R$"));
    set("QRLAceite1", QStringLiteral("ACEITE-S"));
    set("QRLMensagem01A", QStringLiteral("LOCAL-LINHA-A"));
    set("QRLMensagem01B", QStringLiteral("LOCAL-LINHA-B"));
    set("QRLTituloCedente1", QStringLiteral("Beneficiário"));
    set("QRLTituloSacado1", QStringLiteral("PAGADOR-TITULO"));
    // The memos take a list of lines, not one caption, so each line can be counted separately in
    // the PDF text.
    r.DefinirLinhas(QStringLiteral("qrmInstrucoes"), {QStringLiteral("INSTRUCAO-UM"), QStringLiteral("INSTRUCAO-DOIS")});
    r.DefinirLinhas(QStringLiteral("qrmEndereco"), {QStringLiteral("RUA-DO-PAGADOR"), QStringLiteral("CEP-CIDADE-UF")});
}

}

TEST(RelBoleto, DozeBancosCopiamAsSecoesEOCodigoDeBarrasLeDeVolta)
{
    for (const CasoBoleto* k : TodosOsBancos) {
        // Adds the bank's description to the failures inside the loop; without it a failed count
        // would not tell which of the twelve slips it belongs to.
        SCOPED_TRACE(k->conta.descricao);
        const DadosBoleto d = Montar(*k);
        // A failed ASSERT leaves the whole test, so the banks after this one are not run.
        ASSERT_TRUE(d.Erro.isEmpty()) << d.Erro.toStdString();
        TFRel_Boleto r;
        ASSERT_TRUE(r.Preencher(d));
        // The markers go in after Preencher, so where both write the same label the marker is what
        // gets printed and counted.
        PreencherSecoes(r);
        // A fresh directory for each bank, removed with its PDF and rendered page at the end of
        // the pass, so no bank can be checked against the files of the one before.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("boleto.pdf"));
        QString erro;
        ASSERT_TRUE(r.ExportarPdf(pdf, &erro)) << erro.toStdString();
        EXPECT_EQ(r.pageCount(), 1);

        const QString texto = TextoPdf(pdf);
        // Set once, printed in all three sections.
        for (const char* tres : {"AG-9876/54321", "31/12/2030", "DOC-4711", "VALOR-1.234,56", "ENDERECO-CEDENTE",
                                 "Beneficiário", "PAGADOR-TITULO"})
            EXPECT_EQ(texto.count(QString::fromUtf8(tres)), 3) << tres;
        // The counts are exact: two would mean a section was not filled, four that a value was
        // printed in a place it does not belong.
        EXPECT_EQ(texto.count(d.NossoNumeroImpresso), 3) << d.NossoNumeroImpresso.toStdString();
        // Section 2 into section 3.
        for (const char* dois : {"CEDENTE-RECIBO", "PAGADOR-RECIBO", "01/02/2030", "02/02/2030", "CART-Z", "ESPEC-R$",
                                 "ACEITE-S", "LOCAL-LINHA-A", "LOCAL-LINHA-B", "INSTRUCAO-UM", "INSTRUCAO-DOIS",
                                 "RUA-DO-PAGADOR", "CEP-CIDADE-UF"})
            EXPECT_EQ(texto.count(QString::fromUtf8(dois)), 2) << dois;
        // The delivery section has its own payee and payer labels. They must stay there, while the
        // names ending in RECIBO are the ones copied on to the third section.
        EXPECT_EQ(texto.count(QStringLiteral("CEDENTE-PRIMEIRA")), 1);
        EXPECT_EQ(texto.count(QStringLiteral("PAGADOR-ENTREGA")), 1);
        // The typed line is printed once on the page. It is simplified first because its groups
        // may be set apart by more than one space, which the extracted text does not keep.
        EXPECT_EQ(texto.count(d.LinhaDigitavel.simplified()), 1);
        EXPECT_FALSE(texto.contains(d.CodigoBarras));   // the digits label stays hidden
        // An empty string is found at each position of a text, so counting an empty bank name
        // would give a large number instead of 3.
        if (!d.NomeBanco.isEmpty()) { EXPECT_EQ(texto.count(d.NomeBanco), 3) << d.NomeBanco.toStdString(); }
        EXPECT_GE(texto.count(d.CodigoBanco), 3);   // Sicoob's "756" is also in its line
        for (const char* legenda : {"Comprovante de Entrega", "Recibo do Pagador", "(  ) Falescido",
                                    "Ficha de Compensação", "Motivos da não entrega"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(legenda).simplified())) << legenda;

        // Comparing with a list of one string checks two things at once: that a code was found and
        // that its digits are the slip's.
        EXPECT_EQ(codigosItf(pdf, dir), QStringList{d.CodigoBarras});
    }
}

TEST(RelBoleto, ImprimeNaImpressoraPdf)
{
    const DadosBoleto d = Montar(casosBancoDoBrasil[0]);
    TFRel_Boleto r;
    ASSERT_TRUE(r.Preencher(d));
    PreencherSecoes(r);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("impressora.pdf"));
    // With PdfFormat and a file name the QPrinter writes a file and needs no installed printer, so
    // the printing path can be tested on a machine without one.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pdf);
    r.print(impressora);
    // The printer object is still alive here, so the file must be complete as soon as print
    // returns.
    EXPECT_TRUE(TextoPdf(pdf).contains(d.LinhaDigitavel.simplified()));
    EXPECT_EQ(codigosItf(pdf, dir), QStringList{d.CodigoBarras});
}

TEST(RelBoleto, BoletoRecusadoNuncaEDesenhado)
{
    // An account whose description names no bank the builder knows, which makes MontarBoleto
    // return a slip with Erro filled.
    ContaCobranca c;
    c.Operacao = QStringLiteral("07");
    c.Descricao = QStringLiteral("Banco Que Não Existe");
    c.PreImpresso = QStringLiteral("F");
    const DadosBoleto d = MontarBoleto(c, {}, Currency::fromInt(10), QDate(2030, 1, 1));
    ASSERT_FALSE(d.Erro.isEmpty());

    TFRel_Boleto r;
    // The sections are filled before the refused slip is given, so the labels do hold text. If
    // DOC-4711 is missing from the page later, it is because the band was not drawn and not
    // because the label was empty.
    PreencherSecoes(r);
    EXPECT_FALSE(r.Preencher(d));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("recusado.pdf"));
    QString erro;
    EXPECT_FALSE(r.ExportarPdf(pdf, &erro));
    // The export hands on the builder's own message, so the user reads why the slip was refused.
    EXPECT_EQ(erro, d.Erro);
    EXPECT_FALSE(r.Imprimir(&erro));
    // A refused export must not leave even an empty file behind.
    EXPECT_FALSE(QFile::exists(pdf));

    // Even through the engine's own output the band is left out.
    ASSERT_TRUE(r.exportPdf(pdf));
    const QString texto = TextoPdf(pdf);
    EXPECT_FALSE(texto.contains(QStringLiteral("DOC-4711")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Ficha de Compensação")));
    // The helper also expects the page to render as an image, so this asks for a page that exists
    // but carries no bar code.
    EXPECT_TRUE(codigosItf(pdf, dir).isEmpty());

    // A good slip given after a refused one draws again, and a refused one
    // after a good one takes its bar code away.
    TFRel_Boleto bom;
    ASSERT_TRUE(bom.Preencher(Montar(casosItau[0])));
    EXPECT_FALSE(bom.Preencher(d));
    // The second Preencher has to clear the code left by the first, or the old bar code could be
    // printed under a refused slip.
    EXPECT_TRUE(bom.CodigoBarrasBoleto.isEmpty());
    EXPECT_FALSE(bom.Valido());
}

TEST(RelBoleto, ControleDeBarrasEPosicoesDoLeiaute)
{
    TFRel_Boleto r;
    EXPECT_EQ(r.QRBarcode().Tipo(), report::btCode2e5I);
    EXPECT_EQ(r.QRBarcode().Altura(), 68);
    EXPECT_FALSE(r.QRBarcode().Legenda());
    ASSERT_TRUE(r.Preencher(Montar(casosCaixa[0])));
    // Called by hand because nothing is rendered in this test; the checks below read the layout as
    // it stands just before the band is drawn.
    r.QRBand1BeforePrint();
    // Each pair of digits takes six narrow and four wide elements, and at three modules to a wide
    // one that is 18. The 44 digits make 22 pairs, so 22 x 18 = 396, plus 4 for the start and 5
    // for the stop pattern: 405.
    EXPECT_EQ(r.QRBarcode().Width(), 405);   // 44 digits at one pixel a module
    EXPECT_NEAR(r.QRBarcode().rect.left(), report::px(16), 1e-9);
    // The bar code starts at 1029 and is 52 high, so it ends at 1081, inside the 1086 of the band
    // checked below. A change to one of these numbers has to keep that room.
    EXPECT_NEAR(r.QRBarcode().rect.top(), report::px(1029), 1e-9);
    EXPECT_NEAR(r.QRBarcode().rect.height(), report::px(52), 1e-9);
    EXPECT_NEAR(r.detail().height, report::px(1086), 1e-9);
    EXPECT_EQ(r.margins(), QMarginsF(5, 2, 5, 2));
    // Caixa prints its logo in place of the name; the others keep theirs hidden.
    for (int s = 1; s <= 3; ++s) {
        // The suffix runs from 1 to 3, one logo per section. The Caixa names carry a zero before
        // the digit (QRLogoCEF01) and the BNB names do not (QRILogoBNB1).
        EXPECT_TRUE(r.Logo(QStringLiteral("QRLogoCEF0%1").arg(s)).visible);
        EXPECT_FALSE(r.Logo(QStringLiteral("QRILogoBNB%1").arg(s)).visible);
    }
    for (const char* oculto : {"QRLMensagemItau1", "QRLMensagemItau2", "QRLNomeAvalista1", "QRLNomeAvalista2",
                               "QRMEnderecoAvalista1", "QRMEnderecoAvalista2", "QRLCodigoBarra"})
        EXPECT_FALSE(r.Rotulo(QString::fromLatin1(oculto)).visible) << oculto;
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRLCIP")).caption, QStringLiteral("000"));
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRLEspecie1")).caption, QStringLiteral("REAL"));
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRLAceite1")).caption, QStringLiteral("N"));
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRLEspecieDoc")).caption, QStringLiteral("DM"));
    EXPECT_NEAR(r.Divisor(QStringLiteral("QRSCIP")).rect.height(), report::px(56), 1e-9);
    EXPECT_NEAR(r.Divisor(QStringLiteral("QRSEspecie2")).rect.height(), report::px(28), 1e-9);
    // An unknown name is an error and does not create a label, which is what lets the other tests
    // trust the names they use.
    EXPECT_THROW(r.Rotulo(QStringLiteral("qrlNaoExiste")), std::out_of_range);
}

TEST(RelBoleto, LogotiposDaPastaConfiguradaOuNeutros)
{
    QTemporaryDir dir;
    // The odd size of 40 by 10 is the mark by which the test recognises its own picture; the
    // neutral one must have another size.
    QImage cef(40, 10, QImage::Format_RGB32);
    cef.fill(Qt::blue);
    // The file name comes from the class itself, so the picture is saved under the name the
    // constructor looks for in the folder.
    ASSERT_TRUE(cef.save(dir.filePath(TFRel_Boleto::NomeLogoCaixa())));
    TFRel_Boleto r(dir.path());
    EXPECT_EQ(r.Logo(QStringLiteral("QRLogoCEF02")).image.size(), QSize(40, 10));
    // No Banco do Nordeste picture there: a neutral one stands in.
    EXPECT_FALSE(r.Logo(QStringLiteral("QRILogoBNB2")).image.isNull());
    EXPECT_NE(r.Logo(QStringLiteral("QRILogoBNB2")).image.size(), QSize(40, 10));
}
