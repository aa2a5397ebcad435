// Nosso número, printed nosso número, bar code and digitable line of each
// bank. Accounts and counters come from real remittance and return files
// where the banks' files show them: the nosso número built from the counter
// must be the one the file carries (noted per row).
#include "bankcollection/Boleto.h"
#include "bankcollection/CodigoBarras.h"

#include <gtest/gtest.h>

namespace {

struct ContaBase {
    const char* descricao;
    const char* agencia;
    const char* dgAgencia;
    const char* cc;
    const char* dgcc;
    const char* convenio;
    const char* carteira;
    const char* posto;
};

struct CasoBoleto {
    ContaBase conta;
    qint64 nn;
    QDate emissao;
    QDate vencimentoTitulo;
    qint64 centavos;
    QDate vencimentoBoleto;
    const char* nossoNumero;
    const char* impresso;
    const char* codigoBarras;
    const char* linha;
    const char* nomeBanco;
    const char* codigoBanco;
};

QString U(const char* t) { return QString::fromUtf8(t); }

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
        EXPECT_EQ(DataDoFatorVencimento(d.CodigoBarras.mid(5, 4).toInt(), k.vencimentoBoleto), k.vencimentoBoleto);

        // A reprint with the stored number keeps everything, whatever the counter says.
        const ContaCobranca adiante = Conta(k.conta, k.nn + 57);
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
        EXPECT_TRUE(outro.NumeroNovo);
        EXPECT_NE(outro.NossoNumero, d.NossoNumero);
    }
}

// Rows marked with a file name: the nosso número (with its digit) is the
// one of that title in the file. Amounts and dates are chosen to cover the
// factor's restart (Itaú 21/02/2025 = 9999, Nordeste 22/02/2025 = 1000) and
// the widest amount (Banco Real, 99,999,999.99).
// Bradesco: brcobranca CNAB400BRADESCO.RET, carteira 09, 51350000004P.
const CasoBoleto casosBradesco[] = {
    {{"Bradesco", "1467", "", "19669", "P", "", "09", "07"}, 51350000004, QDate(2015, 5, 15), QDate(2015, 5, 25), 18000, QDate(2015, 5, 25),
     "51350000004P", "09/51/350000004-P", "23795643900000180001467095135000000400196690",
     "23791.46703  95135.000008  04001.966904  5  64390000018000", "Bradesco", "237-2"},
};

// Itaú: brcobranca CNAB400ITAU.RET, agência 0730, conta 03511, carteira 109: 00000011 DAC 4.
const CasoBoleto casosItau[] = {
    {{"Banco Itaú S.A.", "0730", "", "03511", "0", "", "109", "07"}, 11, QDate(2013, 5, 10), QDate(2013, 5, 20), 123456, QDate(2025, 2, 21),
     "00000011-4", "109/00000011-4", "34198999900001234561090000001140730035110000",
     "34191.09008  00001.140730  00351.100003  8  99990000123456", "Banco Itaú SA", "341-7"},
};

// Banco do Nordeste: brcobranca CNAB400BANCONORDESTE.RET, 0000011 digit 6.
const CasoBoleto casosNordeste[] = {
    {{"Banco do Nordeste", "0217", "", "0005691", "1", "", "21", "07"}, 11, QDate(2014, 11, 1), QDate(2014, 11, 19), 100, QDate(2025, 2, 22),
     "00000116", "0000011-6", "00499100000000001000217000569110000011621000",
     "00490.21702  00569.110000  00116.210006  9  10000000000100", "Banco do Nordeste", "004-3"},
};

// Unibanco: an overdue slip; the free field keeps the title's own due date.
const CasoBoleto casosUnibanco[] = {
    {{"Unibanco", "0123", "4", "123456", "", "", "20", "07"}, 123456, QDate(2024, 1, 2), QDate(2024, 2, 29), 5000, QDate(2024, 3, 5),
     "00001234560", "1 / 00001234560 / 7", "40997964600000050002024022901234000012345607",
     "40992.02402  22901.234009  00123.456071  7  96460000005000", "Unibanco", "409-0"},
};

const CasoBoleto casosReal[] = {
    {{"Banco Real", "0501", "", "6703255", "", "", "57", "07"}, 1234567, QDate(2024, 1, 2), QDate(2024, 1, 31), 9999999999, QDate(2024, 1, 31),
     "1234567", "1234567", "35693961299999999990501670325500000001234567",
     "35690.50168  70325.500000  00012.345674  3  96129999999999", "Banco Real", "356-5"},
};

// Banco do Brasil: a 6-character convênio with counter 123 gives 00123; a
// 7-character one gives the nosso número of ACBr RemessaBB400Valido (23541870000000001).
const CasoBoleto casosBancoDoBrasil[] = {
    {{"Banco do Brasil", "1234", "", "12345", "", "123456", "18", "07"}, 123, QDate(2024, 6, 1), QDate(2024, 6, 30), 25000, QDate(2024, 6, 30),
     "00123", "12345600123 - 4", "00193976300000250001234560012312340001234518",
     "00191.23454  60012.312348  00012.345187  3  97630000025000", "Banco do Brasil SA", "001-9"},
    {{"Banco do Brasil", "2145", "", "5451442", "", "2354187", "17", "07"}, 1, QDate(2017, 7, 10), QDate(2017, 8, 10), 18172, QDate(2017, 8, 10),
     "0000000001", "23541870000000001", "00191724700000181720000002354187000000000117",
     "00190.00009  02354.187003  00000.001172  1  72470000018172", "Banco do Brasil SA", "001-9"},
};

const CasoBoleto casosHSBC[] = {
    {{"HSBC", "0123", "", "1234567", "", "12345", "CSB", "07"}, 1, QDate(2024, 6, 1), QDate(2024, 7, 1), 1, QDate(2024, 7, 1),
     "12345000010", "012345000010", "39997976400000000011234500001001231234567001",
     "39991.23452  00001.001239  12345.670017  7  97640000000001", "HSBC", "399-9"},
};

// Caixa: a 7-character code, carteira 14 and counter 1 give 14, fourteen zeros and 1
// (as in ACBr RemessaCaixa400Valido) with its Modulo11 digit; then an 11-character code.
const CasoBoleto casosCaixa[] = {
    {{"Caixa Econômica Federal", "2145", "", "123", "", "1234567", "14", "07"}, 1, QDate(2017, 7, 10), QDate(2017, 8, 10), 18172, QDate(2017, 8, 10),
     "140000000000000014", "14000000000000001-4", "10496724700000181721234567000100040000000014",
     "10491.23456  67000.100049  00000.000141  6  72470000018172", "", "104-0"},
    {{"Caixa Econômica Federal", "1565", "", "123", "", "87000000414", "01", "07"}, 19, QDate(2024, 6, 1), QDate(2024, 6, 15), 35090, QDate(2024, 6, 15),
     "90000000191", "9000000019-1", "10491974800000350909000000019156587000000414",
     "10499.00002  00019.156587  70000.004146  1  97480000035090", "", "104-0"},
};

// Sicoob: brcobranca CNAB240SICOOB.RET, cooperative 3039, beneficiary 4898: 0000008-3.
const CasoBoleto casosSicoob[] = {
    {{"SICOOB", "3039", "", "4898", "", "", "1", "07"}, 8, QDate(2015, 8, 1), QDate(2015, 8, 10), 200, QDate(2015, 8, 10),
     "0000008-3", "303900000048980000008-3", "75697651600000002001303901000489800000083001",
     "75691.30391  01000.489805  00000.830018  7  65160000000200", "SICOOB", "756"},
};

const CasoBoleto casosRural[] = {
    {{"Banco Rural S. A.", "09", "", "12345678", "5", "", "03", "07"}, 123, QDate(2024, 6, 1), QDate(2024, 6, 10), 77777, QDate(2024, 6, 10),
     "00001236", "00001236", "45395974300000777770009012345678500001236000",
     "45390.00903  12345.678507  00012.360004  5  97430000077777", "Banco Rural S. A", "453-7"},
};

// Santander: ACBr RemessaSantander240Valido, 000000000001 digit 9.
const CasoBoleto casosSantander[] = {
    {{"SANTANDER", "2145", "", "13000", "", "0282033", "102", "07"}, 1, QDate(2017, 7, 10), QDate(2017, 8, 10), 18172, QDate(2017, 8, 10),
     "000000000001-9", "000000000001-9", "03396724700000181729028203300000000000190102",
     "03399.02827  03300.000001  00001.901024  6  72470000018172", "Santander", "033-7"},
};

// Sicredi: brcobranca remessa-sicredi-cnab240, agência 0165, beneficiary 06238:
// 07/200003-1. The posto is not in the file: 18 is one of the postos that give
// the file's digit 1 (07 gives 5, a digit the bank would refuse).
const CasoBoleto casosSicredi[] = {
    {{"Sicredi Cooperativa", "0165", "", "06238", "", "06238", "1", "18"}, 3, QDate(2007, 7, 14), QDate(2007, 7, 14), 500, QDate(2007, 7, 14),
     "07/200003-1", "07/200003-1", "74892356700000005001107200003101651806238108",
     "74891.10721  00003.101656  18062.381084  2  35670000000500", "SICREDI", "748-X"},
    {{"SICREDI", "0165", "", "06238", "", "06238", "1", "07"}, 3, QDate(2007, 7, 14), QDate(2007, 7, 14), 500, QDate(2007, 7, 14),
     "07/200003-5", "07/200003-5", "74899356700000005001107200003501650706238102",
     "74891.10721  00003.501657  07062.381020  9  35670000000500", "SICREDI", "748-X"},
};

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
    EXPECT_EQ(d.Erro, u"Banco não suportado para boleto: Banco Inter"_qs);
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
    EXPECT_EQ(MontarBoleto(c, Titulo(k), Currency::parse(u"100000000,00"_qs).value(), k.vencimentoBoleto).Erro,
              u"Valor 100000000.00 não cabe nos 10 dígitos do código de barras do boleto."_qs);
    EXPECT_FALSE(MontarBoleto(c, Titulo(k), Currency::fromCents(-1), k.vencimentoBoleto).Erro.isEmpty());
    EXPECT_FALSE(MontarBoleto(c, Titulo(k), Currency::fromInt(1), QDate(2000, 7, 2)).Erro.isEmpty());
    // 21,474,836.48 no longer wraps around.
    const DadosBoleto d = MontarBoleto(c, Titulo(k), Currency::parse(u"21474836,48"_qs).value(), k.vencimentoBoleto);
    ASSERT_TRUE(d.Erro.isEmpty());
    EXPECT_EQ(d.CodigoBarras.mid(9, 10), u"2147483648"_qs);
}

TEST(Boleto, SicrediUsaOPostoDaConta)
{
    ContaCobranca c = Conta(casosSicredi[0].conta, 3);
    const TituloBoleto t = Titulo(casosSicredi[0]);
    const DadosBoleto com18 = MontarBoleto(c, t, Currency::fromInt(5), casosSicredi[0].vencimentoBoleto);
    c.Posto = u"7"_qs;   // typed without its zero: the same posto 07
    const DadosBoleto com7 = MontarBoleto(c, t, Currency::fromInt(5), casosSicredi[0].vencimentoBoleto);
    EXPECT_EQ(com7.NossoNumero, u"07/200003-5"_qs);
    EXPECT_EQ(com7.CodigoBarras.mid(19 + 15, 2), u"07"_qs);
    EXPECT_EQ(com18.CodigoBarras.mid(19 + 15, 2), u"18"_qs);
}

TEST(Boleto, SicrediReconhecidoPorConter)
{
    ContaCobranca c = Conta(casosSicredi[0].conta, 3);
    for (const char* descricao : {"SICREDI", "Cooperativa Sicredi Pioneira", "sicredi"}) {
        c.Descricao = U(descricao);
        EXPECT_EQ(MontarBoleto(c, Titulo(casosSicredi[0]), Currency::fromInt(5), casosSicredi[0].vencimentoBoleto).banco,
                  Banco::Sicredi)
            << descricao;
    }
}
