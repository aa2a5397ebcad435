// The slip on pre-printed forms, byte for byte against files written from
// the forms' line lists: each bank group's spacing, the interest, discount
// and unified-reference lines and payer texts that overflow their columns.
#include "bankcollection/BoletoPreImpresso.h"
#include "FixturaCobranca.h"

#include <gtest/gtest.h>

using namespace fixturacobranca;

namespace {

QByteArray PreImpresso(const QString& descricao, const TituloReceber& t, const QString& referencia, bool desconto = false,
                       double percentual = 0)
{
    ContaCobranca conta;
    conta.Operacao = QStringLiteral("03");
    conta.Descricao = descricao;
    conta.PreImpresso = QStringLiteral("T");
    const EmpresaCobranca e = Empresa();
    return Impresso([&](ImpressaoTexto& s) {
        BoletoPreImpresso(s, referencia, Currency::fromInt(1000), {t, conta, e, desconto, percentual});
    });
}

}

TEST(BoletoPreImpresso, CadaGrupoDeBancoNoSeuFormulario)
{
    const struct { const char* descricao; const char* arquivo; } casos[] = {
        {"Caixa Econômica Federal", "boleto_caixa.prn"},
        {"CAIXA ECONOMICA FEDERAL", "boleto_caixa.prn"},
        {"Banco Itaú S.A.", "boleto_itau.prn"},
        {"BANCO ITAÚ S.A.", "boleto_itau.prn"},
        {"Bradesco", "boleto_bradesco.prn"},
        {"BR Banco Mercantil SA", "boleto_mercantil.prn"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        const QByteArray obtido = PreImpresso(QString::fromUtf8(c.descricao), TituloPadrao(), QStringLiteral("101"));
        const QByteArray esperado = Esperado(c.arquivo);
        EXPECT_EQ(obtido, esperado) << Diferenca(obtido, esperado);
    }
}

TEST(BoletoPreImpresso, OutroBancoUnificadoComJurosEDesconto)
{
    // Banco do Brasil is outside the groups: the due date alone as DD/MM/YY
    // ending in column 64; Taxa 2 on 1000,00 gives R = 7 and 0,70 a day.
    TituloReceber t = TituloPadrao();
    t.Taxa = 2;
    const QByteArray obtido = PreImpresso(QStringLiteral("Banco do Brasil"), t, QStringLiteral("101;102;"), true, 2.5);
    const QByteArray esperado = Esperado("boleto_outro_unificado.prn");
    EXPECT_EQ(obtido, esperado) << Diferenca(obtido, esperado);
}

TEST(BoletoPreImpresso, ReferenciaIgualAoDocumentoOuVaziaImprimeATerceiraMensagem)
{
    for (const QString& ref : {QStringLiteral("101"), QString()}) {
        const QByteArray b = PreImpresso(QStringLiteral("Bradesco"), TituloPadrao(), ref);
        EXPECT_TRUE(b.contains(QByteArray("Cobran\xe7" "a simples"))) << ref.toStdString();
        EXPECT_FALSE(b.contains("Ref Documento")) << ref.toStdString();
    }
}

TEST(BoletoPreImpresso, JurosDiariosArredondamATaxaEmCentesimosDePorCento)
{
    const struct { double taxa; qint64 centavos; qint64 esperado; } casos[] = {
        {2, 100000, 70},     // 6,67 -> 7
        {3, 100000, 100},    // exactly 10
        {0.9, 100000, 30},   // 3 exactly
        {1, 12345, 4},       // 3,33 -> 3: 0,037035 -> 0,04 when printed
    };
    for (const auto& c : casos) {
        const Currency j = JurosDiariosPreImpresso(c.taxa, Currency::fromCents(c.centavos));
        EXPECT_EQ(j.cents(), c.esperado) << c.taxa;
    }
}

// A form's number is the título's bank number only where it is one, in the
// bank's own form: Safra's eight digits and their check digit; on a
// Bradesco account (profile 71's form) eleven digits and the check
// character Bradesco gives them with the account's portfolio. Every other
// form number (the counter's decimal text) is only the form's.
TEST(BoletoPreImpresso, NumeroDoFormularioSoQuandoEONossoNumeroDoBanco)
{
    const auto conta = [](const char* descricao, const char* carteira, const char* agencia = "1234") {
        ContaCobranca c;
        c.Descricao = QString::fromUtf8(descricao);
        c.Carteira = QString::fromLatin1(carteira);
        c.Agencia = QString::fromLatin1(agencia);
        return c;
    };
    const ContaCobranca safra = conta("Banco Safra S. A.", "1"), bradesco = conta("Bradesco", "09"),
                        outraCarteira = conta("Bradesco", "06"), bb = conta("Banco do Brasil", "17"),
                        rural = conta("Banco Rural S. A.", "03");
    // Profile 71: characters 4 to 15 of "009" + agency + counter + digit.
    const QString nf71 = NumeroFormularioPreImpresso(bradesco, 1234567, true);
    ASSERT_EQ(nf71.size(), 12);
    const QString doSafra = NumeroFormularioPreImpresso(safra, 41, false);
    QString outroDigito = doSafra;
    outroDigito.back() = doSafra.back() == u'9' ? u'8' : u'9';
    const struct {
        const char* caso;
        const ContaCobranca& conta;
        QString numero;
        bool doBanco;
    } casos[] = {
        {"Safra, oito dígitos e o dígito", safra, doSafra, true},
        {"Safra, outro dígito", safra, outroDigito, false},
        {"Safra, o contador", safra, u"41"_qs, false},
        {"Bradesco, perfil 71, carteira 09", bradesco, nf71, true},
        {"Bradesco, perfil 71, outra carteira", outraCarteira, nf71, Modulo11Bradesco(u"06"_qs + nf71.left(11)) == nf71.right(1)},
        {"Bradesco, o contador", bradesco, NumeroFormularioPreImpresso(bradesco, 41, false), false},
        {"Banco do Brasil, o contador", bb, NumeroFormularioPreImpresso(bb, 41, false), false},
        {"Rural, o contador", rural, NumeroFormularioPreImpresso(rural, 41, false), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(NossoNumeroDoFormulario(c.conta, c.numero), c.doBanco ? c.numero : QString()) << c.numero.toStdString();
    }
}
