// The DACTE printed to PDF and read back: its texts through pdftotext, the
// key's bar code and the QR code through zxing.
#include "CenarioCTe.h"
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/URel_CTEletronico.h"
#include "platform/report/tests/Apoio.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace cteteste;

namespace {

// This code stores the key only inside the QR text, so the bar code check in the first test holds
// only while the document the scenario writes carries this same key.
const QString ChaveDacte = QStringLiteral("35230612345678000195570010000012341150623410");
const QString TextoQR = QStringLiteral("https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe=") + ChaveDacte +
                        QStringLiteral("&tpAmb=1");

// A test calls gravar first and imprimir second: the first fills the database, the second reads
// sale 00001 back from it, prints it and leaves the page count, the PDF path and the summed weight
// in the members for the checks.
template <class B>
class DACTE : public coreteste::BancoAplicacao<B> {
protected:
    DACTE() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas}) {}

    void gravar(const Cenario& c, const QList<std::pair<const char*, double>>& pesos = {})
    {
        GravarCenario(this->d, c);
        // The UPDATE has no WHERE, so every row of Vendas gets these values. It must follow
        // GravarCenario, or there would be no row to change.
        this->exec(QStringLiteral("UPDATE Vendas SET Selo = '135230000000123', DataHoraNfe = '14/12/2026 10:20', "
                                  "QRCodeCTe = ?"),
                   {TextoQR});
        // The counter becomes the last digit of the issuer's CNPJ, so each row gets its own:
        // 11111111000110, then 11111111000111. From the eleventh row on the number would grow to
        // 15 digits.
        int i = 0;
        // Inside this loop peso is the weight of the row and hides the member of the same name.
        for (const auto& [nf, peso] : pesos) {
            bancoteste::Inserir(this->d, QStringLiteral("NFVenda"),
                                {{"Chave", "00001"}, {"NF", QString::fromLatin1(nf)}, {"Serie", "1"},
                                 {"CNPJEmitente", QStringLiteral("1111111100011%1").arg(i++)}, {"Peso", peso}});
        }
    }

    // Prints the DACTE to a PDF; returns its text.
    QString imprimir(fiscal::OpcoesDACTE o = {})
    {
        const fiscal::DocumentoFiscal doc = fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001"));
        fiscal::TFRel_CTEletronico rel(doc, o);
        paginas = rel.Preparar();
        pdf = pasta.filePath(QStringLiteral("dacte.pdf"));
        QString erro;
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a QString. After a failed export the reading below still runs.
        EXPECT_TRUE(rel.QR_CTe.exportPdf(pdf, &erro)) << erro.toStdString();
        peso = rel.PesoTotal();
        return apoio::textoDoPdf(pdf);
    }

    // Deleted with the fixture at the end of each test, so the PDF can still be rendered after
    // imprimir returns.
    QTemporaryDir pasta;
    QString pdf, peso;
    int paginas = 0;
};

TYPED_TEST_SUITE(DACTE, bancoteste::Todos);

TYPED_TEST(DACTE, TextosCodigoDeBarrasEQRCode)
{
    Cenario c;
    c.nfe.clear();
    // The weights add up to 1000.5 + 250.25 + 10 = 1260.75, expected below as 1.260,75.
    this->gravar(c, {{"35230611111111000111550010000000011000000019", 1000.5},
                     {"35230611111111000111550010000000021000000014", 250.25},
                     {"35230611111111000111550010000000031000000010", 10}});
    fiscal::OpcoesDACTE o;
    o.qrCode = TextoQR;
    o.totalTexto = QStringLiteral("R$ 145,60");
    const QString texto = this->imprimir(o);
    // The protocol text is Selo directly followed by DataHoraNfe, as set in gravar:
    // 135230000000123 and then 14/12/2026 10:20, with no space between them.
    for (const char* t : {"DACTE", "Documento Auxiliar do", "RODOVIÁRIO",
                          "DECLARO QUE RECEBI OS VOLUMES", "Protocolo de Autorização de Uso",
                          "13523000000012314/12/2026 10:20", "0 - Normal", "5.353 / PRESTAÇÃO DE SERVIÇO DE TRANSPORTE",
                          "INDÚSTRIA <ALFA> & CIA", "COMÉRCIO ÇAPUCAÍ LTDA", "00-Tributação normal do ICMS",
                          "R$ 145,60", "1/1", "RESERVADO AO FISCO", "TRANSPORTES ÁGUIA & FILHOS LTDA"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(texto.contains(QStringLiteral("Documento sem valor fiscal")));
    // Sender pays: the payer block repeats the sender.
    EXPECT_EQ(texto.count(QStringLiteral("INDÚSTRIA <ALFA> & CIA")), 2);
    // VALOR ICMS is the document's ICMS (130.00 at 12 %).
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("130,00\\s+12,00%\\s+15,60")))) << texto.toStdString();
    // Three carried NF-e: three lines and their summed weight.
    EXPECT_EQ(this->peso, QStringLiteral("1.260,75"));
    EXPECT_TRUE(texto.contains(QStringLiteral("1.260,75/")));
    EXPECT_EQ(texto.count(QStringLiteral("Outras")), 3);
    // Only the last 19 of the 44 digits of each key are looked for.
    for (const char* nf : {"0000000011000000019", "0000000021000000014", "0000000031000000010"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(nf))) << nf;

    const QList<QImage> imagens = apoio::paginasDoPdf(this->pdf, 300);
    // ASSERT stops the test here, since imagens[0] below needs a page to exist.
    ASSERT_EQ(imagens.size(), 1);
    EXPECT_EQ(apoio::lerCodigo(imagens[0], ZXing::BarcodeFormat::Code128), ChaveDacte);
    EXPECT_EQ(apoio::lerCodigo(imagens[0], ZXing::BarcodeFormat::QRCode), TextoQR);
}

// A complement of values, a company in the simplified regime, contingency.
TYPED_TEST(DACTE, ComplementoSimplesEContingencia)
{
    Cenario c;
    c.nfe.clear();
    const QString referenciada = QStringLiteral("35230612345678000195570010000011111150623415");
    // These overrides must come before gravar, which writes the scenario. The referenced key
    // brings the complement texts, the contingency flag the series 999, FretePorConta the paying
    // consignee and Simples the regime's text.
    c.vendas["NFeReferenciada"] = referenciada;
    c.vendas["ContigenciaNFe"] = "T";
    c.vendas["FretePorConta"] = "Cosignatário";
    c.empresa["Simples"] = "T";
    this->gravar(c);
    const QString texto = this->imprimir();
    for (const char* t : {"Complemento de valores", "Chave do CTE complementado", "SIMPLES NACIONAL"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(texto.contains(QStringLiteral("CNPJ / CPF EMITENTE")));
    // The complemented key prints once, also without carried NF-e.
    EXPECT_EQ(texto.count(referenciada), 1);
    // The consignee pays.
    EXPECT_EQ(texto.count(QStringLiteral("DISTRIBUIDORA ÔMEGA S/A")), 1);
    // The series of the key: 999 in contingency.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("SÉRIE:\\s+999")))) << texto.toStdString();
}

// Many carried NF-e: every page says its number and the total.
TYPED_TEST(DACTE, FolhasNumeradasComOTotal)
{
    Cenario c;
    c.nfe.clear();
    this->gravar(c);
    // The number is padded to three digits, so the rows run from NF000 to NF039. Finding the last
    // one below shows that the list was not cut at a page's end.
    for (int i = 0; i < 40; ++i)
        bancoteste::Inserir(this->d, QStringLiteral("NFVenda"),
                            {{"Chave", "00001"}, {"NF", QStringLiteral("NF%1").arg(i, 3, 10, QLatin1Char('0'))}, {"Peso", 1.0}});
    fiscal::OpcoesDACTE o;
    // This option brings the text about no fiscal value, which the first test, printing without
    // it, requires to be absent.
    o.conferencia = true;
    const QString texto = this->imprimir(o);
    // With a single page the loop would pass on 1/1 alone and prove nothing about later pages.
    // With two it looks for 1/2 and 2/2.
    ASSERT_GE(this->paginas, 2);
    for (int p = 1; p <= this->paginas; ++p)
        EXPECT_TRUE(texto.contains(QStringLiteral("%1/%2").arg(p).arg(this->paginas))) << p;
    EXPECT_TRUE(texto.contains(QStringLiteral("NF039")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Documento sem valor fiscal")));
}

}
