// Due factor, amount field, bar code and digitable line.
#include "bankcollection/CodigoBarras.h"
#include "bankcollection/DigitosBancarios.h"

#include <gtest/gtest.h>

TEST(FatorVencimento, DatasEFatores)
{
    const struct { QDate data; int fator; } casos[] = {
        {QDate(2000, 7, 3), 1000},
        {QDate(2000, 7, 4), 1001},
        {QDate(2025, 2, 20), 9998},
        {QDate(2025, 2, 21), 9999},
        {QDate(2025, 2, 22), 1000},   // starts again after 9999
        {QDate(2025, 2, 23), 1001},
        {QDate(2049, 10, 13), 9999},
        {QDate(2049, 10, 14), 1000},  // and again 9000 days later
    };
    for (const auto& c : casos) {
        QString erro;
        const auto f = FatorVencimento(c.data, &erro);
        ASSERT_TRUE(f.has_value()) << c.data.toString(Qt::ISODate).toStdString() << erro.toStdString();
        EXPECT_EQ(*f, c.fator) << c.data.toString(Qt::ISODate).toStdString();
    }
}

TEST(FatorVencimento, AntesDe2000NaoTemFator)
{
    QString erro;
    EXPECT_FALSE(FatorVencimento(QDate(2000, 7, 2), &erro).has_value());
    EXPECT_EQ(erro, u"Vencimento 02/07/2000 anterior a 03/07/2000: não há fator de vencimento para o boleto."_qs);
    EXPECT_FALSE(FatorVencimento(QDate(), &erro).has_value());
}

TEST(FatorVencimento, LidoDeVoltaDaADataMaisProximaDeHoje)
{
    const struct { int fator; QDate hoje; QDate data; } casos[] = {
        {1000, QDate(2026, 12, 13), QDate(2025, 2, 22)},
        {9999, QDate(2026, 12, 13), QDate(2025, 2, 21)},
        {9999, QDate(2020, 1, 1), QDate(2025, 2, 21)},
        {1000, QDate(2001, 1, 1), QDate(2000, 7, 3)},
        {1000, QDate(2000, 1, 1), QDate(2000, 7, 3)},
        {5000, QDate(2023, 1, 1), QDate(2011, 6, 16)},
        {5000, QDate(2024, 6, 1), QDate(2036, 2, 5)},
        {5000, QDate(2049, 1, 1), QDate(2060, 9, 26)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DataDoFatorVencimento(c.fator, c.hoje), c.data) << c.fator << " " << c.hoje.toString(Qt::ISODate).toStdString();
    EXPECT_FALSE(DataDoFatorVencimento(0, QDate(2026, 1, 1)).isValid());
    EXPECT_FALSE(DataDoFatorVencimento(999, QDate(2026, 1, 1)).isValid());
    for (int dias = 1000; dias < 30000; dias += 7) {
        const QDate d = QDate(1997, 10, 7).addDays(dias);
        EXPECT_EQ(DataDoFatorVencimento(*FatorVencimento(d), d.addDays(-200)), d);
    }
}

TEST(CampoValorBoleto, CentavosEmDezDigitos)
{
    const struct { const char* valor; const char* campo; } casos[] = {
        {"0,125", "0000000012"},   // half a cent goes to the even cent
        {"0,375", "0000000038"},
        {"0", "0000000000"},
        {"1234,56", "0000123456"},
        {"21474836,48", "0002147483648"},  // past the old 32-bit limit
        {"99999999,99", "9999999999"},
    };
    for (const auto& c : casos) {
        const auto campo = CampoValorBoleto(Currency::parse(QString::fromLatin1(c.valor)).value());
        ASSERT_TRUE(campo.has_value()) << c.valor;
        EXPECT_EQ(*campo, QString::fromLatin1(c.campo).right(10)) << c.valor;
    }
    QString erro;
    EXPECT_FALSE(CampoValorBoleto(Currency::parse(u"100000000,00"_qs).value(), &erro).has_value());
    EXPECT_EQ(erro, u"Valor 100000000.00 não cabe nos 10 dígitos do código de barras do boleto."_qs);
    EXPECT_FALSE(CampoValorBoleto(Currency::parse(u"-0,01"_qs).value(), &erro).has_value());
}

TEST(CodigoBarras, PartesComLarguraErradaSaoRecusadas)
{
    const QString livre = u"1234567890123456789012345"_qs;
    QString erro;
    EXPECT_TRUE(MontarCodigoBarras(u"0019"_qs, 1000, u"0000000100"_qs, livre, &erro).has_value());
    EXPECT_FALSE(MontarCodigoBarras(u"0019"_qs, 1000, u"0000000100"_qs, livre + u"6"_qs, &erro).has_value());
    EXPECT_EQ(erro, u"Código de barras: campo livre \"12345678901234567890123456\" deve ter 25 dígitos."_qs);
    EXPECT_FALSE(MontarCodigoBarras(u"0019"_qs, 999, u"0000000100"_qs, livre, &erro).has_value());
    EXPECT_FALSE(MontarCodigoBarras(u"0019"_qs, 1000, u"00000001a0"_qs, livre, &erro).has_value());
}

TEST(CodigoBarras, DigitoGeralNuncaZero)
{
    // Amounts whose 43 digits leave remainder 0, 1 or 10 get "1" in position
    // 5; every code still reads back from its line.
    bool visto[11] = {};
    for (int centavos = 0; centavos < 300; ++centavos) {
        const QString valor = QString::number(centavos).rightJustified(10, u'0');
        const auto c = MontarCodigoBarras(u"2379"_qs, 1234, valor, u"0000000000000000000000000"_qs);
        ASSERT_TRUE(c.has_value());
        const int resto = SomaPonderadaModulo11(c->left(4) + c->mid(5), 9) % 11;
        visto[resto] = true;
        if (resto == 0 || resto == 1 || resto == 10) EXPECT_EQ(c->at(4), u'1') << centavos;
        else EXPECT_EQ(c->at(4).digitValue(), 11 - resto) << centavos;
        EXPECT_EQ(CodigoBarrasDaLinha(LinhaDigitavel(*c)), *c);
    }
    EXPECT_TRUE(visto[0] && visto[1] && visto[10]);
}

TEST(CodigoBarras, LinhaComDigitoErradoOuTamanhoErradoERecusada)
{
    const QString codigo = u"00191724700000181720000002354187000000000117"_qs;
    const QString linha = LinhaDigitavel(codigo);
    EXPECT_EQ(linha, u"00190.00009  02354.187003  00000.001172  1  72470000018172"_qs);
    EXPECT_EQ(CodigoBarrasDaLinha(linha), codigo);
    EXPECT_EQ(CodigoBarrasDaLinha(u"00190000090235418700300000001172172470000018172"_qs), codigo);

    QString erro;
    for (int pos : {0, 9, 12, 20, 31, 33, 46}) {
        QString d = linha;
        d.remove(u' ').remove(u'.');
        d[pos] = d[pos] == u'9' ? u'0' : QChar(d[pos].unicode() + 1);
        EXPECT_FALSE(CodigoBarrasDaLinha(d, &erro).has_value()) << pos;
    }
    EXPECT_FALSE(CodigoBarrasDaLinha(linha.chopped(1), &erro).has_value());
    EXPECT_EQ(erro, u"A linha digitável deve ter 47 dígitos; tem 46."_qs);
    EXPECT_FALSE(CodigoBarrasDaLinha(linha + u"x"_qs, &erro).has_value());
}
