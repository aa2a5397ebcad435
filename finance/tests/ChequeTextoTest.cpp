/*
 * Checks the exact bytes sent to the printer for a cheque, form by form, against files kept with
 * the test data. A table pairs each form, amount and payee with its file, or with none where the
 * amount in words is too long for the form. One test runs the table through ChequeTexto, another
 * pins the word lengths that the table was chosen for, and the last checks the opening codes
 * alone. A change to the layout of a form therefore needs its files written again.
 */
#include "finance/ChequeTexto.h"

#include "platform/testsupport/DadosTeste.h"

#include <gtest/gtest.h>

using finance::FormaCheque;

namespace {

// One cheque to print and the file it must match. The table fills the fields by position, so a new
// field goes at the end or every row has to change.
struct CasoCheque {
    // Each form has its own limit for the words: the 110 characters of 144895959 have a file in
    // Caixa1 and none in the other forms, and Perfil67 still takes the 109 of 139396454.
    FormaCheque forma;
    // Whole cents, so 12154 is 121,54 and 144695977 is 1.446.959,77; no decimal text has to be
    // parsed.
    long long centavos;
    QString nominal;
    // ajusteFino is set in the nf50 rows and avancoInicial in the nf75 ones. The two are not
    // combined in any row.
    bool ajusteFino, avancoInicial;
    // Named just in the rows with avancoInicial, once as Bradesco and once as another bank,
    // because the bytes may differ between the two.
    QString operacao;
    const char* arquivo;   // empty: the words do not fit the form
};

// Amounts whose words have 54, 55, 56, 108, 109 and 110 characters, and
// payees of 0, 10, 17 and 38 characters, in every form.
const CasoCheque kCasosCheque[] = {
    {FormaCheque::Previsoes1, 12154LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "p1_54.prn"},
    {FormaCheque::Previsoes1, 12364LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "p1_55.prn"},
    {FormaCheque::Previsoes1, 12854LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "p1_56.prn"},
    {FormaCheque::Previsoes1, 144695977LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "p1_108.prn"},
    {FormaCheque::Previsoes1, 144895959LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), ""},
    {FormaCheque::Previsoes1, 12854LL, QStringLiteral("Fornecedor"), true, false, QStringLiteral(""), "p1_nf50.prn"},
    {FormaCheque::Previsoes1, 12154LL, QStringLiteral(""), false, false, QStringLiteral(""), "p1_semnominal.prn"},
    {FormaCheque::Previsoes1, 12154LL, QStringLiteral("Transportes Ávila"), false, false, QStringLiteral(""), "p1_nominal16.prn"},
    {FormaCheque::Previsoes1, 144695977LL, QStringLiteral("Distribuidora de Combustíveis São João"), false, false, QStringLiteral(""), "p1_nominal31.prn"},
    {FormaCheque::Previsoes2, 12154LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "p2_54.prn"},
    {FormaCheque::Previsoes2, 12364LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "p2_55.prn"},
    {FormaCheque::Previsoes2, 12854LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "p2_56.prn"},
    {FormaCheque::Previsoes2, 144695977LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "p2_108.prn"},
    {FormaCheque::Previsoes2, 144895959LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), ""},
    {FormaCheque::Previsoes2, 12854LL, QStringLiteral("Fornecedor"), true, false, QStringLiteral(""), "p2_nf50.prn"},
    {FormaCheque::Previsoes2, 12154LL, QStringLiteral(""), false, false, QStringLiteral(""), "p2_semnominal.prn"},
    {FormaCheque::Previsoes2, 12154LL, QStringLiteral("Transportes Ávila"), false, false, QStringLiteral(""), "p2_nominal16.prn"},
    {FormaCheque::Previsoes2, 144695977LL, QStringLiteral("Distribuidora de Combustíveis São João"), false, false, QStringLiteral(""), "p2_nominal31.prn"},
    {FormaCheque::Caixa1, 12154LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "c1_54.prn"},
    {FormaCheque::Caixa1, 12364LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "c1_55.prn"},
    {FormaCheque::Caixa1, 12854LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "c1_56.prn"},
    {FormaCheque::Caixa1, 144695977LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "c1_108.prn"},
    {FormaCheque::Caixa1, 144895959LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "c1_110.prn"},
    {FormaCheque::Caixa1, 12854LL, QStringLiteral("Fornecedor"), true, false, QStringLiteral(""), "c1_nf50.prn"},
    {FormaCheque::Caixa1, 12154LL, QStringLiteral(""), false, false, QStringLiteral(""), "c1_semnominal.prn"},
    {FormaCheque::Caixa1, 12154LL, QStringLiteral("Transportes Ávila"), false, false, QStringLiteral(""), "c1_nominal16.prn"},
    {FormaCheque::Caixa1, 144695977LL, QStringLiteral("Distribuidora de Combustíveis São João"), false, false, QStringLiteral(""), "c1_nominal31.prn"},
    {FormaCheque::Caixa2, 12154LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "c2_54.prn"},
    {FormaCheque::Caixa2, 12364LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "c2_55.prn"},
    {FormaCheque::Caixa2, 12854LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "c2_56.prn"},
    {FormaCheque::Caixa2, 144695977LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "c2_108.prn"},
    {FormaCheque::Caixa2, 144895959LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), ""},
    {FormaCheque::Caixa2, 12854LL, QStringLiteral("Fornecedor"), true, false, QStringLiteral(""), "c2_nf50.prn"},
    {FormaCheque::Caixa2, 12154LL, QStringLiteral(""), false, false, QStringLiteral(""), "c2_semnominal.prn"},
    {FormaCheque::Caixa2, 12154LL, QStringLiteral("Transportes Ávila"), false, false, QStringLiteral(""), "c2_nominal16.prn"},
    {FormaCheque::Caixa2, 144695977LL, QStringLiteral("Distribuidora de Combustíveis São João"), false, false, QStringLiteral(""), "c2_nominal31.prn"},
    {FormaCheque::Perfil67, 12154LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "p67_54.prn"},
    {FormaCheque::Perfil67, 12364LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "p67_55.prn"},
    {FormaCheque::Perfil67, 12854LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "p67_56.prn"},
    {FormaCheque::Perfil67, 144695977LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), "p67_108.prn"},
    {FormaCheque::Perfil67, 144895959LL, QStringLiteral("Fornecedor Ãgil"), false, false, QStringLiteral(""), ""},
    {FormaCheque::Perfil67, 12854LL, QStringLiteral("Fornecedor"), true, false, QStringLiteral(""), "p67_nf50.prn"},
    {FormaCheque::Perfil67, 12154LL, QStringLiteral(""), false, false, QStringLiteral(""), "p67_semnominal.prn"},
    {FormaCheque::Perfil67, 12154LL, QStringLiteral("Transportes Ávila"), false, false, QStringLiteral(""), "p67_nominal16.prn"},
    {FormaCheque::Perfil67, 144695977LL, QStringLiteral("Distribuidora de Combustíveis São João"), false, false, QStringLiteral(""), "p67_nominal31.prn"},
    {FormaCheque::Perfil67, 139396454LL, QStringLiteral("Fornecedor"), false, false, QStringLiteral(""), "p67_109.prn"},
    {FormaCheque::Previsoes1, 12364LL, QStringLiteral("Fornecedor"), false, true, QStringLiteral("Bradesco"), "p1_nf75bradesco.prn"},
    {FormaCheque::Previsoes1, 12364LL, QStringLiteral("Fornecedor"), false, true, QStringLiteral("Banco do Brasil"), "p1_nf75outro.prn"},
    {FormaCheque::Caixa1, 12364LL, QStringLiteral("Fornecedor"), false, true, QStringLiteral("Bradesco"), "c1_nf75bradesco.prn"},
    {FormaCheque::Caixa1, 12364LL, QStringLiteral("Fornecedor"), false, true, QStringLiteral("Banco do Brasil"), "c1_nf75outro.prn"},
    {FormaCheque::Caixa1, 123456LL, QStringLiteral("Fornecedor"), false, false, QStringLiteral(""), "c1_negativo.prn"},
};

}

TEST(ChequeTexto, CadaFormaConfereComOArquivoEscritoAMao)
{
    for (const CasoCheque& c : kCasosCheque) {
        // A new object for each row, so no flag or name is carried over from the row before.
        finance::DadosCheque d;
        d.forma = c.forma;
        d.valor = Currency::fromCents(c.centavos);
        d.nominal = c.nominal;
        // City and date are the same for every row and are part of the stored bytes, so changing
        // either makes the files wrong. The city also has accents, which puts their conversion
        // under test.
        d.cidade = QStringLiteral("São José dos Pinhais");
        d.data = QDate(2024, 3, 5);
        d.ajusteFino = c.ajusteFino;
        d.avancoInicial = c.avancoInicial;
        d.descricaoOperacao = c.operacao;
        const std::optional<QByteArray> bytes = finance::ChequeTexto(d);
        // Adds form and cents to a failure message, which the loop would otherwise leave without a
        // row; a refused row has no file name to show.
        SCOPED_TRACE(std::string("forma ") + std::to_string(int(c.forma)) + " valor " + std::to_string(c.centavos));
        // An empty name means the cheque must be refused, not cut short. The length is then
        // compared with the limit of the form, which shows that the refusal has the expected
        // cause.
        if (!*c.arquivo) {
            EXPECT_FALSE(bytes.has_value());
            EXPECT_GT(finance::ExtensoCheque(d.valor, c.forma).size(), finance::LimiteExtenso(c.forma));
            // A refused row has no file to read and no bytes to compare.
            continue;
        }
        // Stops the test before the empty optional is read on the next line.
        ASSERT_TRUE(bytes.has_value()) << c.arquivo;
        // The whole content is compared, control codes and line ends included, so an editor that
        // converts CR LF or the encoding of these files breaks the test.
        EXPECT_EQ(*bytes, dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/cheques/") + QString::fromLatin1(c.arquivo))) << c.arquivo;
    }
}

TEST(ChequeTexto, ComprimentosDoExtensoDosCasos)
{
    // If the wording of amounts changes, these lengths show it directly. Without this check the
    // rows meant for the edges, such as 54, 55 and 56, could stop testing them and still pass.
    const QList<QPair<long long, int>> casos = {{12154, 54}, {12364, 55}, {12854, 56},
                                                {144695977, 108}, {139396454, 109}, {144895959, 110}};
    for (const auto& c : casos)
        EXPECT_EQ(finance::ExtensoCheque(Currency::fromCents(c.first), FormaCheque::Caixa1).size(), c.second) << c.first;
}

TEST(ChequeTexto, SoAberturaComAjusteFino)
{
    // ESC x 0 followed by DC2, four bytes. The 0 is the character and not a zero byte, so the
    // literal is not cut short.
    EXPECT_EQ(finance::AberturaCheque(false), QByteArray("\x1bx0\x12"));
    // The same four bytes, then ESC 3 with the first CR as its spacing argument, CR LF to feed a
    // line at that spacing, and ESC 2 to go back to the default. The literals are split because 3
    // and 2 are hex digits: joined to \x1b they would be read as part of the escape.
    EXPECT_EQ(finance::AberturaCheque(true), QByteArray("\x1bx0\x12\x1b" "3\r\r\n\x1b" "2"));
}
