// Nosso número, printed nosso número, bar code and digitable line of each
// bank. Accounts and counters come from real remittance and return files
// where the banks' files show them: the nosso número built from the counter
// must be the one the file carries (noted per row).
#include "bankcollection/Boleto.h"
#include "bankcollection/CodigoBarras.h"
#include "CasosBoleto.h"

#include <gtest/gtest.h>

namespace {

using namespace casosboleto;

// Builds slips with MontarBoleto from the rows of CasosBoleto.h and compares them with the
// numbers, bar code and line written there. Conta and Titulo turn a row into the builder's inputs;
// Verificar then builds the slip with no stored number, as a reprint, and under another bearer.
// The tests after the tables start from a row, change an input and look at Erro, the recognised
// bank or the bar code positions that the input reaches.
QString U(const char* t) { return QString::fromUtf8(t); }

// Operacao is fixed at 05, which the expected error texts below repeat. The counter comes apart
// from the row so that a caller can move it on or exceed its width.
ContaCobranca Conta(const ContaBase& b, qint64 nn)
{
    ContaCobranca c;
    c.Operacao = u"05"_qs;
    c.Descricao = U(b.descricao);
    c.Agencia = U(b.agencia);
    c.DGAgencia = U(b.dgAgencia);
    c.CC = U(b.cc);
    c.DGCC = U(b.dgcc);
    c.Convenio = U(b.convenio);
    c.Carteira = U(b.carteira);
    c.Posto = U(b.posto);
    c.PreImpresso = u"F"_qs;
    c.NN = nn;
    return c;
}

TituloBoleto Titulo(const CasoBoleto& k, const QString& portador = QString(), const QString& nn = QString())
{
    return {portador, nn, k.emissao, k.vencimentoTitulo};
}

template <size_t N>
void Verificar(const CasoBoleto (&casos)[N])
{
    for (const CasoBoleto& k : casos) {
        SCOPED_TRACE(std::string(k.conta.descricao) + " " + k.codigoBarras);
        const ContaCobranca conta = Conta(k.conta, k.nn);
        const Currency valor = Currency::fromCents(k.centavos);
        const DadosBoleto d = MontarBoleto(conta, Titulo(k), valor, k.vencimentoBoleto);
        // ASSERT leaves Verificar at once, so a refused row also ends the check of the rows after
        // it in the same table.
        ASSERT_TRUE(d.Erro.isEmpty()) << d.Erro.toStdString();
        EXPECT_TRUE(d.NumeroNovo);
        EXPECT_EQ(d.NossoNumero, U(k.nossoNumero));
        EXPECT_EQ(d.NossoNumeroImpresso, U(k.impresso));
        EXPECT_EQ(d.CodigoBarras, U(k.codigoBarras));
        EXPECT_EQ(d.LinhaDigitavel, U(k.linha));
        EXPECT_EQ(d.NomeBanco, U(k.nomeBanco));
        EXPECT_EQ(d.CodigoBanco, U(k.codigoBanco));

        // The bar code and the line carry the same digits, both ways.
        EXPECT_EQ(d.CodigoBarras.size(), 44);
        EXPECT_EQ(CodigoBarrasDaLinha(d.LinhaDigitavel), d.CodigoBarras);
        EXPECT_EQ(LinhaDigitavel(d.CodigoBarras), d.LinhaDigitavel);
        EXPECT_EQ(d.CodigoBarras.mid(9, 10).toLongLong(), k.centavos);
        // Positions 5 to 8, counted from zero, hold the due date as a day count that restarts at
        // 1000 after 9999, so the expected date is passed to settle the cycle. Unibanco's 9646
        // lies 353 days before 9999 (21/02/2025), which gives 05/03/2024.
        EXPECT_EQ(DataDoFatorVencimento(d.CodigoBarras.mid(5, 4).toInt(), k.vencimentoBoleto), k.vencimentoBoleto);

        // A reprint with the stored number keeps everything, whatever the counter says.
        const ContaCobranca adiante = Conta(k.conta, k.nn + 57);
        // The bearer equals the account's Operacao, 05, so the stored number stands. With the
        // counter 57 ahead, a number drawn anew would differ and show here.
        const DadosBoleto r = MontarBoleto(adiante, Titulo(k, conta.Operacao, d.NossoNumero), valor,
                                           k.vencimentoBoleto);
        ASSERT_TRUE(r.Erro.isEmpty()) << r.Erro.toStdString();
        EXPECT_FALSE(r.NumeroNovo);
        EXPECT_EQ(r.NossoNumero, d.NossoNumero);
        EXPECT_EQ(r.NossoNumeroImpresso, d.NossoNumeroImpresso);
        EXPECT_EQ(r.CodigoBarras, d.CodigoBarras);

        // The same stored number under another bearer is not kept.
        const DadosBoleto outro = MontarBoleto(adiante, Titulo(k, u"09"_qs, d.NossoNumero), valor,
                                               k.vencimentoBoleto);
        // Bearer 09 is not account 05, so a number is drawn from the advanced counter; without the
        // shift of 57 it would equal the stored one.
        EXPECT_TRUE(outro.NumeroNovo);
        EXPECT_NE(outro.NossoNumero, d.NossoNumero);
    }
}

}

TEST(BoletoBradesco, Tabela) { Verificar(casosBradesco); }
TEST(BoletoItau, Tabela) { Verificar(casosItau); }
TEST(BoletoNordeste, Tabela) { Verificar(casosNordeste); }
TEST(BoletoUnibanco, Tabela) { Verificar(casosUnibanco); }
TEST(BoletoReal, Tabela) { Verificar(casosReal); }
TEST(BoletoBancoDoBrasil, Tabela) { Verificar(casosBancoDoBrasil); }
TEST(BoletoHSBC, Tabela) { Verificar(casosHSBC); }
TEST(BoletoCaixa, Tabela) { Verificar(casosCaixa); }
TEST(BoletoSicoob, Tabela) { Verificar(casosSicoob); }
TEST(BoletoRural, Tabela) { Verificar(casosRural); }
TEST(BoletoSantander, Tabela) { Verificar(casosSantander); }
TEST(BoletoSicredi, Tabela) { Verificar(casosSicredi); }

TEST(Boleto, BancoNaoReconhecidoERecusado)
{
    ContaCobranca c = Conta(casosBancoDoBrasil[0].conta, 1);
    c.Descricao = u"Banco Inter"_qs;
    const DadosBoleto d = MontarBoleto(c, Titulo(casosBancoDoBrasil[0]), Currency::fromInt(10), QDate(2024, 6, 30));
    // Just the start is compared, so the list of accepted banks can change without breaking this
    // test.
    EXPECT_TRUE(d.Erro.startsWith(u"Banco não suportado para boleto: Banco Inter. Bancos aceitos: "_qs)) << d.Erro.toStdString();
    EXPECT_TRUE(d.CodigoBarras.isEmpty());
    EXPECT_TRUE(d.NossoNumero.isEmpty());
}

TEST(Boleto, CamposDaContaQueOBancoNaoAceita)
{
    // Each change makes one field unusable for its bank; the slip is refused
    // with the field named, never printed with a short or long bar code.
    const struct { const CasoBoleto& base; void (*muda)(ContaCobranca&); qint64 nn; const char* erro; } casos[] = {
        {casosBancoDoBrasil[0], [](ContaCobranca& c) { c.Agencia = u"12a4"_qs; }, 123,
         "Conta de cobrança 05 (Banco do Brasil): Agência \"12a4\" não é um número."},
        {casosBancoDoBrasil[0], [](ContaCobranca&) {}, 100000,
         "Conta de cobrança 05 (Banco do Brasil): contador de nosso número 100000 excede 5 dígitos."},
        {casosItau[0], [](ContaCobranca& c) { c.Agencia = u"730"_qs; }, 11,
         "Conta de cobrança 05 (Banco Itaú S.A.): Agência \"730\" deve ter 4 dígitos no código de barras."},
        {casosBradesco[0], [](ContaCobranca& c) { c.Carteira = u"9"_qs; }, 1,
         "Conta de cobrança 05 (Bradesco): Carteira \"9\" deve ter 2 dígitos no código de barras."},
        {casosNordeste[0], [](ContaCobranca& c) { c.DGCC = QString(); }, 1,
         "Conta de cobrança 05 (Banco do Nordeste): Dígito da conta \"\" deve ter 1 dígitos no código de barras."},
        {casosSicredi[0], [](ContaCobranca& c) { c.Posto = u"A1"_qs; }, 3,
         "Conta de cobrança 05 (Sicredi Cooperativa): Posto \"A1\" não é um número."},
        {casosSicredi[0], [](ContaCobranca&) {}, 100000,
         "Conta de cobrança 05 (Sicredi Cooperativa): contador de nosso número 100000 excede 5 dígitos."},
        {casosSicoob[0], [](ContaCobranca& c) { c.CC = u"4898-1"_qs; }, 8,
         "Conta de cobrança 05 (SICOOB): Conta \"4898-1\" não é um número."},
    };
    for (const auto& k : casos) {
        ContaCobranca c = Conta(k.base.conta, k.nn);
        // The change is made to a fresh account, so the shared row stays intact. Where muda does
        // nothing, the counter alone is at fault: 100000 has six digits, and 99999 is the last
        // that fits in five.
        k.muda(c);
        const DadosBoleto d = MontarBoleto(c, Titulo(k.base), Currency::fromInt(10), k.base.vencimentoBoleto);
        EXPECT_EQ(d.Erro, U(k.erro));
        EXPECT_TRUE(d.CodigoBarras.isEmpty());
    }
}

TEST(Boleto, ValorEVencimentoForaDoCodigo)
{
    const CasoBoleto& k = casosSantander[0];
    const ContaCobranca c = Conta(k.conta, 1);
    // 100000000,00 is 10000000000 cents, eleven digits for a field of ten; the Banco Real row
    // carries the largest amount that fits, 99999999,99.
    EXPECT_EQ(MontarBoleto(c, Titulo(k), Currency::parse(u"100000000,00"_qs).value(), k.vencimentoBoleto).Erro,
              u"Valor 100000000.00 não cabe nos 10 dígitos do código de barras do boleto."_qs);
    EXPECT_FALSE(MontarBoleto(c, Titulo(k), Currency::fromCents(-1), k.vencimentoBoleto).Erro.isEmpty());
    // 02/07/2000 is day 999 of the due-date count, one short of the 1000 at which the four-digit
    // factor begins.
    EXPECT_FALSE(MontarBoleto(c, Titulo(k), Currency::fromInt(1), QDate(2000, 7, 2)).Erro.isEmpty());
    // 21,474,836.48 no longer wraps around.
    const DadosBoleto d = MontarBoleto(c, Titulo(k), Currency::parse(u"21474836,48"_qs).value(), k.vencimentoBoleto);
    ASSERT_TRUE(d.Erro.isEmpty());
    // 2147483648 cents is one more than a signed 32-bit integer can hold.
    EXPECT_EQ(d.CodigoBarras.mid(9, 10), u"2147483648"_qs);
}

// The posto changes the check digit too: 18 gives 1 and 07 gives 5. The 07 that opens the nosso
// número is not the posto, since the row with posto 18 has it as well.
TEST(Boleto, SicrediUsaOPostoDaConta)
{
    ContaCobranca c = Conta(casosSicredi[0].conta, 3);
    const TituloBoleto t = Titulo(casosSicredi[0]);
    const DadosBoleto com18 = MontarBoleto(c, t, Currency::fromInt(5), casosSicredi[0].vencimentoBoleto);
    c.Posto = u"7"_qs;   // typed without its zero: the same posto 07
    const DadosBoleto com7 = MontarBoleto(c, t, Currency::fromInt(5), casosSicredi[0].vencimentoBoleto);
    EXPECT_EQ(com7.NossoNumero, u"07/200003-5"_qs);
    // The free field starts at position 19 and the posto takes two digits at offset 15 in it, so
    // the typed 7 has to arrive padded to 07.
    EXPECT_EQ(com7.CodigoBarras.mid(19 + 15, 2), u"07"_qs);
    EXPECT_EQ(com18.CodigoBarras.mid(19 + 15, 2), u"18"_qs);
}

TEST(Boleto, SicrediReconhecidoPorConter)
{
    ContaCobranca c = Conta(casosSicredi[0].conta, 3);
    // The other account fields stay those of the row, so the description alone decides the bank,
    // whatever its case and the words around it.
    for (const char* descricao : {"SICREDI", "Cooperativa Sicredi Pioneira", "sicredi"}) {
        c.Descricao = U(descricao);
        EXPECT_EQ(MontarBoleto(c, Titulo(casosSicredi[0]), Currency::fromInt(5), casosSicredi[0].vencimentoBoleto).banco,
                  Banco::Sicredi)
            << descricao;
    }
}
