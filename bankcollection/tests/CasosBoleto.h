#pragma once
// Slips of each of the twelve banks with their nosso número, bar code and
// digitable line, shared by the tests of the slip builder and of the slip
// layout.
#include <QDate>
#include <QtGlobal>

namespace casosboleto {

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

// Rows marked with a file name: the nosso número (with its digit) is the
// one of that title in the file. Amounts and dates are chosen to cover the
// factor's restart (Itaú 21/02/2025 = 9999, Nordeste 22/02/2025 = 1000) and
// the widest amount (Banco Real, 99,999,999.99).
// Bradesco: brcobranca CNAB400BRADESCO.RET, carteira 09, 51350000004P.
inline const CasoBoleto casosBradesco[] = {
    {{"Bradesco", "1467", "", "19669", "P", "", "09", "07"}, 51350000004, QDate(2015, 5, 15), QDate(2015, 5, 25), 18000, QDate(2015, 5, 25),
     "51350000004P", "09/51/350000004-P", "23795643900000180001467095135000000400196690",
     "23791.46703  95135.000008  04001.966904  5  64390000018000", "Bradesco", "237-2"},
};

// Itaú: brcobranca CNAB400ITAU.RET, agência 0730, conta 03511, carteira 109: 00000011 DAC 4.
inline const CasoBoleto casosItau[] = {
    {{"Banco Itaú S.A.", "0730", "", "03511", "0", "", "109", "07"}, 11, QDate(2013, 5, 10), QDate(2013, 5, 20), 123456, QDate(2025, 2, 21),
     "00000011-4", "109/00000011-4", "34198999900001234561090000001140730035110000",
     "34191.09008  00001.140730  00351.100003  8  99990000123456", "Banco Itaú SA", "341-7"},
};

// Banco do Nordeste: brcobranca CNAB400BANCONORDESTE.RET, 0000011 digit 6.
inline const CasoBoleto casosNordeste[] = {
    {{"Banco do Nordeste", "0217", "", "0005691", "1", "", "21", "07"}, 11, QDate(2014, 11, 1), QDate(2014, 11, 19), 100, QDate(2025, 2, 22),
     "00000116", "0000011-6", "00499100000000001000217000569110000011621000",
     "00490.21702  00569.110000  00116.210006  9  10000000000100", "Banco do Nordeste", "004-3"},
};

// Unibanco: an overdue slip; the free field keeps the title's own due date.
inline const CasoBoleto casosUnibanco[] = {
    {{"Unibanco", "0123", "4", "123456", "", "", "20", "07"}, 123456, QDate(2024, 1, 2), QDate(2024, 2, 29), 5000, QDate(2024, 3, 5),
     "00001234560", "1 / 00001234560 / 7", "40997964600000050002024022901234000012345607",
     "40992.02402  22901.234009  00123.456071  7  96460000005000", "Unibanco", "409-0"},
};

inline const CasoBoleto casosReal[] = {
    {{"Banco Real", "0501", "", "6703255", "", "", "57", "07"}, 1234567, QDate(2024, 1, 2), QDate(2024, 1, 31), 9999999999, QDate(2024, 1, 31),
     "1234567", "1234567", "35693961299999999990501670325500000001234567",
     "35690.50168  70325.500000  00012.345674  3  96129999999999", "Banco Real", "356-5"},
};

// Banco do Brasil: a 6-character convênio with counter 123 gives 00123; a
// 7-character one gives the nosso número of ACBr RemessaBB400Valido (23541870000000001).
inline const CasoBoleto casosBancoDoBrasil[] = {
    {{"Banco do Brasil", "1234", "", "12345", "", "123456", "18", "07"}, 123, QDate(2024, 6, 1), QDate(2024, 6, 30), 25000, QDate(2024, 6, 30),
     "00123", "12345600123 - 4", "00193976300000250001234560012312340001234518",
     "00191.23454  60012.312348  00012.345187  3  97630000025000", "Banco do Brasil SA", "001-9"},
    {{"Banco do Brasil", "2145", "", "5451442", "", "2354187", "17", "07"}, 1, QDate(2017, 7, 10), QDate(2017, 8, 10), 18172, QDate(2017, 8, 10),
     "0000000001", "23541870000000001", "00191724700000181720000002354187000000000117",
     "00190.00009  02354.187003  00000.001172  1  72470000018172", "Banco do Brasil SA", "001-9"},
};

inline const CasoBoleto casosHSBC[] = {
    {{"HSBC", "0123", "", "1234567", "", "12345", "CSB", "07"}, 1, QDate(2024, 6, 1), QDate(2024, 7, 1), 1, QDate(2024, 7, 1),
     "12345000010", "012345000010", "39997976400000000011234500001001231234567001",
     "39991.23452  00001.001239  12345.670017  7  97640000000001", "HSBC", "399-9"},
};

// Caixa: a 7-character code, carteira 14 and counter 1 give 14, fourteen zeros and 1
// (as in ACBr RemessaCaixa400Valido) with its Modulo11 digit; then an 11-character code.
inline const CasoBoleto casosCaixa[] = {
    {{"Caixa Econômica Federal", "2145", "", "123", "", "1234567", "14", "07"}, 1, QDate(2017, 7, 10), QDate(2017, 8, 10), 18172, QDate(2017, 8, 10),
     "140000000000000014", "14000000000000001-4", "10496724700000181721234567000100040000000014",
     "10491.23456  67000.100049  00000.000141  6  72470000018172", "", "104-0"},
    {{"Caixa Econômica Federal", "1565", "", "123", "", "87000000414", "01", "07"}, 19, QDate(2024, 6, 1), QDate(2024, 6, 15), 35090, QDate(2024, 6, 15),
     "90000000191", "9000000019-1", "10491974800000350909000000019156587000000414",
     "10499.00002  00019.156587  70000.004146  1  97480000035090", "", "104-0"},
};

// Sicoob: brcobranca CNAB240SICOOB.RET, cooperative 3039, beneficiary 4898: 0000008-3.
inline const CasoBoleto casosSicoob[] = {
    {{"SICOOB", "3039", "", "4898", "", "", "1", "07"}, 8, QDate(2015, 8, 1), QDate(2015, 8, 10), 200, QDate(2015, 8, 10),
     "0000008-3", "303900000048980000008-3", "75697651600000002001303901000489800000083001",
     "75691.30391  01000.489805  00000.830018  7  65160000000200", "SICOOB", "756"},
};

inline const CasoBoleto casosRural[] = {
    {{"Banco Rural S. A.", "09", "", "12345678", "5", "", "03", "07"}, 123, QDate(2024, 6, 1), QDate(2024, 6, 10), 77777, QDate(2024, 6, 10),
     "00001236", "00001236", "45395974300000777770009012345678500001236000",
     "45390.00903  12345.678507  00012.360004  5  97430000077777", "Banco Rural S. A", "453-7"},
};

// Santander: ACBr RemessaSantander240Valido, 000000000001 digit 9.
inline const CasoBoleto casosSantander[] = {
    {{"SANTANDER", "2145", "", "13000", "", "0282033", "102", "07"}, 1, QDate(2017, 7, 10), QDate(2017, 8, 10), 18172, QDate(2017, 8, 10),
     "000000000001-9", "000000000001-9", "03396724700000181729028203300000000000190102",
     "03399.02827  03300.000001  00001.901024  6  72470000018172", "Santander", "033-7"},
};

// Sicredi: brcobranca remessa-sicredi-cnab240, agência 0165, beneficiary 06238:
// 07/200003-1. The posto is not in the file: 18 is one of the postos that give
// the file's digit 1 (07 gives 5, a digit the bank would refuse).
inline const CasoBoleto casosSicredi[] = {
    {{"Sicredi Cooperativa", "0165", "", "06238", "", "06238", "1", "18"}, 3, QDate(2007, 7, 14), QDate(2007, 7, 14), 500, QDate(2007, 7, 14),
     "07/200003-1", "07/200003-1", "74892356700000005001107200003101651806238108",
     "74891.10721  00003.101656  18062.381084  2  35670000000500", "SICREDI", "748-X"},
    {{"SICREDI", "0165", "", "06238", "", "06238", "1", "07"}, 3, QDate(2007, 7, 14), QDate(2007, 7, 14), 500, QDate(2007, 7, 14),
     "07/200003-5", "07/200003-5", "74899356700000005001107200003501650706238102",
     "74891.10721  00003.501657  07062.381020  9  35670000000500", "SICREDI", "748-X"},
};

}
