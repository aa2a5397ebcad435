// Reading of bank statements: per file the lines read, the files refused
// with their line, and the fuzzer files that must give a message.
#include "finance/ExtratoBancario.h"
#include "platform/testsupport/DadosTeste.h"

#include <gtest/gtest.h>

using namespace finance::extrato;

namespace {

LeituraExtrato lerArquivoExtrato(const char* nome)
{
    // TEST_DATA_DIR has to be a string literal, because it is joined to "/ofx/" at compile time
    // inside QStringLiteral.
    return LerExtrato(dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/ofx/") + QLatin1String(nome)));
}

// One statement line as the tests write it. The texts are UTF-8 literals, so accents can be typed
// directly, and an empty documento or historico means the line read must have an empty one too.
struct LinhaEsperada {
    bool debito;
    const char* data;       // yyyy-MM-dd
    const char* valor;
    const char* documento;
    const char* historico;
};

// Compares the leading lines field by field. With deQuantas left at -1 the list must be complete;
// a caller that passes r.linhas.size() asks only for the first lines to match, however many
// follow. The ASSERT leaves this helper alone, not the calling test, so callers that go on to use
// r check ok() themselves.
void conferirExtrato(const LeituraExtrato& r, const QList<LinhaEsperada>& esperadas, int deQuantas = -1)
{
    ASSERT_TRUE(r.ok()) << r.erro.toStdString();
    EXPECT_EQ(r.linhas.size(), deQuantas < 0 ? esperadas.size() : deQuantas);
    // Bounded by both lists, so a result that is too short fails on the count above and does not
    // index past its end.
    for (int i = 0; i < esperadas.size() && i < r.linhas.size(); ++i) {
        const LinhaExtrato& l = r.linhas[i];
        const LinhaEsperada& e = esperadas[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(l.debito, e.debito);
        EXPECT_EQ(l.data, QDate::fromString(QLatin1String(e.data), Qt::ISODate));
        // The parsed value is dereferenced at once, so the expected amount must be text that
        // Currency::parse accepts, such as "3444,80".
        EXPECT_EQ(l.valor, *Currency::parse(QLatin1String(e.valor)));
        EXPECT_EQ(l.documento, QString::fromUtf8(e.documento));
        EXPECT_EQ(l.historico, QString::fromUtf8(e.historico));
    }
}

}

TEST(ExtratoBancario, ClosingTagsOfBancoDoBrasil)
{
    // Every value keeps to its closing tag: the amount is not swallowed with it.
    const LeituraExtrato r = lerArquivoExtrato("bb.ofx");
    conferirExtrato(r, {{false, "2014-03-05", "3444,80", "300000429583", "Transferência Agendada"}}, r.linhas.size());
    // A second line must exist, so that the loop below also covers an amount that the comparison
    // of the first line did not.
    ASSERT_GE(r.linhas.size(), 2);
    for (const LinhaExtrato& l : r.linhas) EXPECT_NE(l.valor, Currency());
}

TEST(ExtratoBancario, NoClosingTagsOfItau)
{
    // The cheque numbers of eleven digits are whole, memos trimmed.
    conferirExtrato(lerArquivoExtrato("itau.ofx"),
                    {{true, "2013-12-09", "-666,66", "20131209001", "RSHOP"},
                     {false, "2013-12-09", "99,99", "20131209002", "REND PAGO APLIC AUT MAIS"},
                     {true, "2013-12-10", "-77,77", "20131210001", "SISDEB"}});
}

TEST(ExtratoBancario, PaddedAndCommaAmountsOfSantander)
{
    const LeituraExtrato r = lerArquivoExtrato("santander.ofx");
    ASSERT_TRUE(r.ok()) << r.erro.toStdString();
    ASSERT_GE(r.linhas.size(), 2);
    // Both amounts are negative and yet debito is false: the flag does not follow from the sign of
    // the amount.
    conferirExtrato(r,
                    {{false, "2013-11-07", "-11,11", "00510367", "DEBITO VISA ELECTRON BRASIL"},
                     {false, "2013-11-07", "-222,22", "00000105", "COMPENSACAO INTERNA DE CHEQUE"}},
                    r.linhas.size());
}

TEST(ExtratoBancario, Utf8UnderA1252Header)
{
    // The É shows the decoding: its two UTF-8 bytes read as Windows-1252 would give two
    // characters, and the comparison would fail.
    conferirExtrato(lerArquivoExtrato("ofxdata-bb.ofx"), {{false, "2015-11-03", "239,55", "252602", "DOC CRÉDITO EM CONTA"}});
}

TEST(ExtratoBancario, OneLineXmlAndSelfClosingFiles)
{
    const LeituraExtrato umaLinha = lerArquivoExtrato("ofxdata-oneline.ofx");
    ASSERT_TRUE(umaLinha.ok()) << umaLinha.erro.toStdString();
    EXPECT_GE(umaLinha.linhas.size(), 1);
    // Only the dates are checked here; a date that could not be read would leave an invalid QDate.
    for (const LinhaExtrato& l : umaLinha.linhas) EXPECT_TRUE(l.data.isValid());

    const LeituraExtrato xml = lerArquivoExtrato("ofxdata-xml.ofx");
    ASSERT_TRUE(xml.ok()) << xml.erro.toStdString();
    ASSERT_GE(xml.linhas.size(), 3);
    conferirExtrato(xml,
                    {{false, "2007-03-15", "200,00", "", "automatic deposit"},
                     {false, "2007-03-29", "150,00", "", "Transfer from checking"},
                     {false, "2007-07-09", "-100,00", "001025", ""}},
                    xml.linhas.size());

    // Runs of spaces inside a memo are kept, as in the first line. The file is read a second time
    // only to supply the line count.
    conferirExtrato(lerArquivoExtrato("ofxdata-selfclose.ofx"),
                    {{true, "2019-09-18", "-70,00", "20190918001", "CXE     000026 SAQUE"},
                     {true, "2019-09-19", "-16,00", "20190919001", "RSHOP-PAG*Brenda -19/09"},
                     {false, "2019-09-19", "300,00", "20190919002", "TBI 1430.35708-5HUGO"}},
                    lerArquivoExtrato("ofxdata-selfclose.ofx").linhas.size());
}

TEST(ExtratoBancario, BareAmpersandKeptAndBlocksStartEmpty)
{
    const LeituraExtrato r = lerArquivoExtrato("ofxdata-memoWithAmpersand.ofx");
    ASSERT_TRUE(r.ok()) << r.erro.toStdString();
    ASSERT_GE(r.linhas.size(), 3);
    // An ampersand that starts no entity stays in the memo as plain text, with the words after it.
    // The empty documents must not be padded to zeros.
    conferirExtrato(r,
                    {{true, "2018-09-13", "-33,30", "", "Amazon.Com.Br Amazon & Cloud 3/3"},
                     {true, "2018-09-13", "-9,90", "", "Empiricus 3/12"},
                     {true, "2018-09-13", "-140,00", "", "Funcern 3/4"}},
                    r.linhas.size());
}

TEST(ExtratoBancario, HandWrittenOfc)
{
    // No count is passed, so the file must give exactly these two lines.
    conferirExtrato(lerArquivoExtrato("manual.ofc"),
                    {{true, "2026-04-05", "-150,00", "000123", "CHEQUE COMPENSADO"},
                     {false, "2026-04-10", "1500,00", "", "DEPÓSITO EM CONTA"}});
}

TEST(ExtratoBancario, BadFilesNameTheirLine)
{
    const LeituraExtrato semData = lerArquivoExtrato("date_missing.ofx");
    EXPECT_FALSE(semData.ok());
    // A refused file hands over no lines at all, so a caller cannot take in half a statement by
    // mistake.
    EXPECT_TRUE(semData.linhas.isEmpty());
    EXPECT_EQ(semData.linhaErro, 33);
    // The message carries the same number as linhaErro; a change to its wording must keep this
    // prefix.
    EXPECT_TRUE(semData.erro.startsWith(QStringLiteral("Linha 33 do arquivo:"))) << semData.erro.toStdString();

    const LeituraExtrato valor = lerArquivoExtrato("decimal_error.ofx");
    EXPECT_FALSE(valor.ok());
    EXPECT_TRUE(valor.linhas.isEmpty());
    EXPECT_EQ(valor.linhaErro, 36) << valor.erro.toStdString();   // the date "201120000000" comes first

    // An empty document and memo do not get a file refused, unlike the missing date above.
    conferirExtrato(lerArquivoExtrato("empty_balance.ofx"), {{false, "2011-03-08", "120,00", "", ""}});
}

TEST(ExtratoBancario, FuzzerFilesGiveAMessage)
{
    for (const char* nome : {"heap-buffer-overflow-1.ofx", "heap-buffer-overflow-2.ofx", "null-ptr-deref-1.ofx",
                             "use-after-free.ofx", "downcast.ofx"}) {
        SCOPED_TRACE(nome);
        const LeituraExtrato r = lerArquivoExtrato(nome);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.linhas.isEmpty());
        EXPECT_FALSE(r.erro.isEmpty());
    }
    // Input of zero bytes is an error as well, with the fixed message for a statement without
    // entries.
    EXPECT_EQ(LerExtrato(QByteArray()).erro, MensagemSemLancamentos);
}

TEST(ExtratoBancario, FieldRules)
{
    // A nullopt marks text that must be refused. In the two grouped amounts the last separator is
    // the decimal one, so "1.234,56" and "1,234.56" both give 1234.56. A decimal separator needs a
    // digit after it ("1." fails) but none before it ("-.5" is -0.5).
    struct {
        const char* texto;
        std::optional<double> valor;
    } valores[] = {{"-150.00", -150.0}, {"  -222,22 ", -222.22}, {"1.234,56", 1234.56}, {"1,234.56", 1234.56},
                   {"+10", 10.0},        {"-33.3", -33.3},          {"$120", std::nullopt}, {"", std::nullopt},
                   {"12a", std::nullopt}, {"1.", std::nullopt},     {"-.5", -0.5}};
    for (const auto& c : valores) {
        SCOPED_TRACE(c.texto);
        const std::optional<Currency> v = LerValorExtrato(QLatin1String(c.texto));
        // Stops on a mismatch, so that *c.valor below is read only when it holds a value.
        ASSERT_EQ(v.has_value(), c.valor.has_value());
        if (v) {
            EXPECT_EQ(*v, Currency::fromDouble(*c.valor));
        }
    }
    // Digits are padded with zeros to six places, and longer numbers stay whole. Text with letters
    // passes at six characters ("ABCDEF") but not at three ("12A"). Empty text is valid and stays
    // empty, which differs from nullopt, and 31 characters are too many.
    struct {
        const char* texto;
        std::optional<const char*> doc;
    } documentos[] = {{"123", "000123"}, {"1234567", "1234567"}, {"0", "000000"}, {"12A", std::nullopt},
                      {"ABCDEF", "ABCDEF"}, {"", ""}, {"1234567890123456789012345678901", std::nullopt}};
    for (const auto& c : documentos) {
        SCOPED_TRACE(c.texto);
        const std::optional<QString> d = LerDocumentoExtrato(QLatin1String(c.texto));
        ASSERT_EQ(d.has_value(), c.doc.has_value());
        if (d) {
            EXPECT_EQ(*d, QLatin1String(*c.doc));
        }
    }
    // A block lacking a tag never takes the value of the block before it.
    const LeituraExtrato r = LerExtrato(
        "<OFX><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260105<TRNAMT>-5.00<CHECKNUM>7<MEMO>A &amp; B &#65;</STMTTRN>\n"
        "<STMTTRN><DTPOSTED>20260106[-03:EST]<TRNAMT>6.00</STMTTRN></OFX>");
    ASSERT_TRUE(r.ok()) << r.erro.toStdString();
    ASSERT_EQ(r.linhas.size(), 2);
    // Both entity forms are decoded: &amp; gives the ampersand and &#65; the letter with code 65,
    // "A".
    EXPECT_EQ(r.linhas[0].historico, QStringLiteral("A & B A"));
    EXPECT_EQ(r.linhas[0].documento, QStringLiteral("000007"));
    // The second block has no TRNTYPE, so the DEBIT of the first must not carry over.
    EXPECT_FALSE(r.linhas[1].debito);
    EXPECT_TRUE(r.linhas[1].documento.isEmpty());
    EXPECT_TRUE(r.linhas[1].historico.isEmpty());
    // The zone in brackets is dropped without moving the day.
    EXPECT_EQ(r.linhas[1].data, QDate(2026, 1, 6));
    // A short cheque number that is not a number is refused with its line.
    const LeituraExtrato ruim = LerExtrato("<OFX>\n<STMTTRN>\n<DTPOSTED>20260105\n<TRNAMT>1\n<CHECKNUM>12X\n</STMTTRN>\n");
    EXPECT_EQ(ruim.linhaErro, 5);
}
