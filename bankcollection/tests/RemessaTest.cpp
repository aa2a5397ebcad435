// Remittance files: the field pictures, the check of a finished file (on
// our files and on other systems' files of the same layout), the file
// names, and the run on every back-end against hand-written files.
#include "bankcollection/TabelasCobranca.h"
#include "bankcollection/CobrancaAutomaticaBanco.h"
#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/tests/FixturaCobranca.h"
#include "core/testsupport/BancoAplicacao.h"
#include "core/Configuracao.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/UCARBaixa.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <iostream>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace remessa;

namespace {

// Names of the environment variables through which a parent test talks to its child process. The
// first holds the folder the child writes to, the second the step at which the child kills itself.
// The child tests skip themselves when the variable they look for is empty, so an ordinary run of
// the whole binary does not execute them.
constexpr const char* kFilhoRemessaPasta = "PRADOMERIS_REMESSA_FILHO_PASTA";
constexpr const char* kFilhoRemessaParada = "PRADOMERIS_REMESSA_FILHO_PARADA";

// TEST_DATA_DIR has to be a string literal from the build, because it is joined to the folder name
// at compile time. The bytes come back undecoded, so they can be compared with a generated file
// one by one.
QByteArray dadoRemessa(const char* nome)
{
    return dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/remessa/") + QString::fromLatin1(nome));
}

// Opens without text mode, so CR and LF stay in the data; the 251, 401 and 402 byte lengths
// checked further down depend on that. A file that cannot be opened gives an empty array, which
// then fails the caller's comparison instead of stopping here.
QByteArray lerArquivoRemessa(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The dialog's answer for the test account "02" (Banco do Brasil).
ParametrosRemessa parametrosRemessaTeste(const char* layout, const char* operacao = "02")
{
    ParametrosRemessa p;
    p.Operacao = QString::fromLatin1(operacao);
    p.Convenio = QStringLiteral("235418");
    // Three characters on purpose: the CBR641 record takes the second and third, so "017" becomes
    // "17" in the file.
    p.Carteira = QStringLiteral("017");
    p.Variacao = QStringLiteral("019");
    p.Layout = QString::fromLatin1(layout);
    // Four days before the run day the tests use (14/12/2026). Titles issued on 01/12 are inside
    // the cut-off, while N2 in the fixture, issued on 13/12, is outside.
    p.DataLimite = QDate(2026, 12, 10);
    return p;
}

// Positions in the rule are 1-based, as in the record pictures, while the QByteArray offsets in
// the tests are 0-based: {395, 6} is mid(394, 6), the last six bytes of a 400-byte record.
RegraArquivo regraCnab400Teste()
{
    RegraArquivo r;
    r.comprimento = 400;
    r.headers = {QStringLiteral("01REMESSA01COBRANCA")};
    r.detalhes = {QStringLiteral("7")};
    r.trailer = QStringLiteral("9");
    r.sequencia = {395, 6};
    // The count sits in the same field as the sequence: the trailer's own record number is the
    // number of records. A file of five records therefore ends with 000005.
    r.contagem = {395, 6};
    r.tipoContagem = ContagemTrailer::SequenciaPropria;
    return r;
}

}

// The daily interest is cents x monthly rate / 100 / 30. For 100000 cents at 2% that is 2000 / 30
// = 66.67, which gives 67.
TEST(RemessaCampos, JurosPorDiaArredondaUmaVezMetadeParaOPar)
{
    // The two exact halves are what tell the rounding rule apart. 12.5 goes down to 12 and 37.5
    // goes up to 38, so neither truncation nor rounding halves up would pass both rows. The row
    // with 150 cents (0.05 a day) shows that a small title gives zero and not a minimum of one
    // cent.
    const struct { qint64 centavos; double taxa; qint64 esperado; } casos[] = {
        {100000, 2, 67},    // 66,67 centavos
        {37500, 1, 12},     // 12,5 -> 12 (par)
        {112500, 1, 38},    // 37,5 -> 38 (par)
        {150, 1, 0},
        {100000, 0, 0},     // sem taxa
        {100000, 2.5, 83},  // 83,33
    };
    for (const auto& c : casos)
        EXPECT_EQ(JurosDiaCentavos(Currency::fromCents(c.centavos), c.taxa), c.esperado) << c.centavos << " " << c.taxa;
}

TEST(RemessaCampos, NumeroDeTextoComoGuardadoEDataRecusamOQueNaoCabe)
{
    // Runs one field operation on a fresh five-character record and turns either outcome into a
    // string: the record's text, or "ERRO " plus the message. Accepted and refused values can then
    // be checked with the same kind of comparison.
    auto registro = [](const std::function<void(RegistroRemessa&)>& f) -> QString {
        RegistroRemessa r(5, QStringLiteral("teste"));
        try {
            f(r);
            return r.Texto();
        } catch (const RegistroFixo::Erro& e) {
            return QStringLiteral("ERRO ") + e.mensagem();
        }
    };
    // Surrounding blanks are dropped and the number is filled with zeros on the left up to the
    // field's width.
    EXPECT_EQ(registro([](RegistroRemessa& r) { r.NumeroDeTexto(1, 5, QStringLiteral(" 0042 "), QStringLiteral("x")); }), u"00042");
    // Seven characters go into five positions because the surplus is leading zeros. What counts is
    // the significant digits: "123456" below has six and is refused rather than cut.
    EXPECT_EQ(registro([](RegistroRemessa& r) { r.NumeroDeTexto(1, 5, QStringLiteral("0000123"), QStringLiteral("x")); }), u"00123");
    // The last argument lets an empty text become zeros. Without it, as in the first pair of the
    // loop below, an empty text is an error.
    EXPECT_EQ(registro([](RegistroRemessa& r) { r.NumeroDeTexto(1, 5, QString(), QStringLiteral("x"), true); }), u"00000");
    // Three refusals: empty without permission, a letter among the digits even though empty would
    // be allowed, and one digit too many. The message has to start with the field's name, since
    // that is what tells the clerk which data to correct.
    for (const auto& [texto, vazioZero] : {std::pair{QString(), false}, std::pair{QStringLiteral("12X"), true},
                                          std::pair{QStringLiteral("123456"), false}})
        EXPECT_TRUE(registro([&](RegistroRemessa& r) { r.NumeroDeTexto(1, 5, texto, QStringLiteral("Campo"), vazioZero); })
                        .startsWith(u"ERRO Campo")) << texto.toStdString();
    // The value fills positions 1 and 2 exactly as stored, and three blanks from position 3
    // complete the five characters of the record.
    EXPECT_EQ(registro([](RegistroRemessa& r) { r.ComoGuardado(1, 2, QStringLiteral("17"), QStringLiteral("c")).Brancos(3, 3); }),
              u"17   ");
    // A value shorter than its field is refused and not padded: one character in a two-character
    // field would shift or invent data the bank reads literally.
    EXPECT_TRUE(registro([](RegistroRemessa& r) { r.ComoGuardado(1, 2, QStringLiteral("1"), QStringLiteral("c")); }).startsWith(u"ERRO"));
    // A null date raises an error that names the field, so a title without a due date cannot reach
    // the file as blanks or zeros.
    EXPECT_TRUE(registro([](RegistroRemessa& r) { r.DataObrigatoria(1, QDate(), QStringLiteral("ddMMy"), QStringLiteral("Vencimento")); })
                    .contains(u"Vencimento"));
    // Only the plain letters change; "ç" and "ã" keep their lower case. This is why bank names
    // elsewhere in these tests are spelled like "ITAú".
    EXPECT_EQ(Maiusculas(QStringLiteral("nf-12ab ção")), u"NF-12AB çãO");
    // The accents have to go first. In the opposite order "ç" and "ã" would pass through the
    // upper-casing untouched and come out of the accent step still in lower case.
    EXPECT_EQ(Maiusculas(SemAcento(QStringLiteral("Açougue São João"))), u"ACOUGUE SAO JOAO");
}

// The checker is first shown to accept good files and then given one damaged copy at a time, so a
// checker that accepts everything and one that refuses everything both fail here.
TEST(RemessaConferencia, ArquivosDeOutrosSistemasPassamEOsDefeitosSaoApontados)
{
    // Other systems' Banco do Brasil CNAB 400 files: one ends records with LF
    // only, the other carries a second record "5" per title.
    EXPECT_EQ(ValidarArquivo(dadoRemessa("remessa-banco-brasil-cnab400.rem"), regraCnab400Teste(), true), QStringList());
    // The same rule with record type "5" added to the detail types; the record length, sequence
    // and trailer checks stay as they were.
    RegraArquivo comSegundo = regraCnab400Teste();
    comSegundo.detalhes = {QStringLiteral("7"), QStringLiteral("5")};
    EXPECT_EQ(ValidarArquivo(dadoRemessa("RemessaBB400Valido.rem"), comSegundo, true), QStringList());
    EXPECT_EQ(ValidarArquivo(dadoRemessa("bb_cnab400.rem"), regraCnab400Teste()), QStringList());
    // Without CR the records of our own files are refused.
    EXPECT_FALSE(ValidarArquivo(dadoRemessa("remessa-banco-brasil-cnab400.rem"), regraCnab400Teste()).isEmpty());

    // Splitting at LF leaves the CR at the end of each line and an empty piece after the last LF.
    // That piece is removed here and juntar puts the final LF back, so an undamaged list would
    // join to the original bytes.
    const QByteArray bom = dadoRemessa("bb_cnab400.rem");
    QList<QByteArray> linhas = bom.split('\n');
    linhas.removeLast();
    auto juntar = [](const QList<QByteArray>& l) { return l.join('\n') + '\n'; };
    struct Caso { const char* nome; std::function<void(QList<QByteArray>&)> estragar; const char* apontado; };
    // The lines are header, three titles and trailer, indexes 0 to 4, while messages count records
    // from 1: damage to l[1] is reported as "Registro 2". Removing one byte there leaves 399, and
    // the replacements at offset 394 overwrite the record number, which in l[4] is also the count.
    const Caso casos[] = {
        {"registro curto", [](QList<QByteArray>& l) { l[1].remove(10, 1); }, "Registro 2: tem 399"},
        {"sequência repetida", [](QList<QByteArray>& l) { l[2].replace(394, 6, "000002"); }, "Registro 3: número de registro 2"},
        {"contagem errada", [](QList<QByteArray>& l) { l[4].replace(394, 6, "000007"); }, "Registro 5"},
        {"sem trailer", [](QList<QByteArray>& l) { l.removeLast(); }, "não é o registro final"},
        {"header fora do lugar", [](QList<QByteArray>& l) { l.swapItemsAt(0, 1); }, "Registro 1"},
    };
    for (const Caso& c : casos) {
        // A fresh copy for each case, so that one defect does not carry into the next.
        QList<QByteArray> l = linhas;
        c.estragar(l);
        // One defect can produce several messages, for example a wrong order of records. They are
        // joined and searched for the expected one, so additional messages do not fail the case.
        const QString problemas = ValidarArquivo(juntar(l), regraCnab400Teste()).join(u'|');
        EXPECT_TRUE(problemas.contains(QString::fromUtf8(c.apontado))) << c.nome << ": " << problemas.toStdString();
    }
}

// The name depends on the bank, the layout, the window and the day together, so the table varies
// them against each other.
TEST(RemessaArquivo, NomesPorBancoEJanela)
{
    ContextoRemessa c;
    c.conta.Operacao = QStringLiteral("0/7");   // only letters and digits reach the name
    // The punctuation disappears as it does in the operation: "12.345-6" appears as 123456 in the
    // Sicredi names, and "0/7" as 07 in the "Cob" and "Con" ones.
    c.conta.CC = QStringLiteral("12.345-6");
    // Sicredi's month takes one character: March is "3" and October is "O", so 15 October gives
    // 123456O15 and 5 March gives 123456305. The same bank in the contracts window falls back to
    // the name with the full date, and Inter does it the other way round, using its seven-digit
    // file sequence only for contracts.
    const struct { const char* banco; const char* layout; JanelaCobranca j; QDate hoje; qint64 seq; const char* nome; } casos[] = {
        {"SICREDI", "", JanelaCobranca::Receber, QDate(2026, 10, 15), 0, "123456O15.crm"},
        {"SICREDI", "", JanelaCobranca::Receber, QDate(2026, 3, 5), 0, "123456305.crm"},
        {"SICREDI", "", JanelaCobranca::Contratos, QDate(2026, 3, 5), 0, "Con0705032026.txt"},
        {"INTER", "", JanelaCobranca::Contratos, QDate(2026, 3, 5), 42, "CI400_001_0000042.rem"},
        {"INTER", "", JanelaCobranca::Receber, QDate(2026, 3, 5), 42, "Cob0705032026.txt"},
        {"BANCO DO BRASIL", "CNAB400", JanelaCobranca::Receber, QDate(2026, 12, 14), 0, "Cob0714122026.txt"},
        {"BANCO DO BRASIL", "CNAB240", JanelaCobranca::Contratos, QDate(2026, 12, 14), 0, "Con0714122026.rem"},
        {"CONCILIADORA", "", JanelaCobranca::Receber, QDate(2026, 12, 14), 0, "Cob0714122026.txt"},
        {"BRADESCO", "", JanelaCobranca::Contratos, QDate(2026, 12, 14), 0, "C14121.rem"},
        {"BANCO ITAú S.A.", "", JanelaCobranca::Receber, QDate(2026, 12, 14), 0, "Cb071412.txt"},
        {"UNIBANCO", "", JanelaCobranca::Receber, QDate(2026, 12, 14), 0, "Uni14121.rem"},
    };
    // One context serves the whole table. The loop sets the bank, layout, window, day and sequence
    // in each pass, so no value is left over from the row before; a new field in the table has to
    // be set here as well.
    for (const auto& k : casos) {
        c.bancoConta = ReconhecerBanco(QString::fromUtf8(k.banco));
        c.parametros.Layout = QString::fromLatin1(k.layout);
        c.janela = k.j;
        c.hoje = k.hoje;
        c.SequenciaArquivo = k.seq;
        EXPECT_EQ(NomeArquivoRemessa(c), QString::fromLatin1(k.nome)) << k.banco;
    }
    QTemporaryDir dir;
    QString erro;
    // A folder that does not exist gives an empty path and an explanation; the folder is not
    // created.
    EXPECT_TRUE(CaminhoNaPasta(dir.path() + QStringLiteral("/falta"), QStringLiteral("a.txt"), &erro).isEmpty());
    EXPECT_TRUE(erro.contains(u"não existe"));
    // A name that climbs out of the chosen folder is refused in the same way, with an empty path.
    EXPECT_TRUE(CaminhoNaPasta(dir.path(), QStringLiteral("../a.txt"), &erro).isEmpty());
    const QString caminho = CaminhoNaPasta(dir.path(), QStringLiteral("Cob01.txt"), &erro);
    // The previous file gets the first free suffix before the extension. With nothing else in the
    // folder that is "_1".
    EXPECT_EQ(NomeParaAnterior(caminho), dir.filePath(QStringLiteral("Cob01_1.txt")));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. With "_1" taken, the next free name is "_2", so an older copy is not
    // overwritten.
    QFile(dir.filePath(QStringLiteral("Cob01_1.txt"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(NomeParaAnterior(caminho), dir.filePath(QStringLiteral("Cob01_2.txt")));
}

// Whether an account has a writer is decided by bank, layout and window. The same pair can differ
// between windows: Banco do Brasil with SIGCB has none for receivables but has one for contracts.
TEST(RemessaArquivo, ContasSemEscritorSaoRecusadas)
{
    const struct { const char* banco; const char* layout; JanelaCobranca j; bool tem; } casos[] = {
        {"BANCO DO BRASIL", "CNAB400", JanelaCobranca::Receber, true},
        {"BANCO DO BRASIL", "SIGCB", JanelaCobranca::Receber, false},
        {"BANCO DO BRASIL", "SICOB", JanelaCobranca::Receber, false},
        {"BANCO DO BRASIL", "SIGCB", JanelaCobranca::Contratos, true},   // CBR641 records
        {"BANCO DO BRASIL", "CNAB240", JanelaCobranca::Contratos, true},
        {"BANCO DO BRASIL", "CNAB240", JanelaCobranca::Receber, true},
        {"CAIXA ECONOMICA FEDERAL", "CBR454", JanelaCobranca::Receber, true},
        {"CAIXA ECONOMICA FEDERAL", "SIGCB", JanelaCobranca::Contratos, true},   // every spelling of the bank
        {"CAIXA ECONôMICA FEDERAL", "SICOB", JanelaCobranca::Contratos, true},
        {"INTER", "CBR454", JanelaCobranca::Receber, false},
        {"CONCILIADORA", "CBR454", JanelaCobranca::Receber, true},
        {"CONCILIADORA", "CBR454", JanelaCobranca::Contratos, false},
        {"BANCO QUALQUER", "CBR454", JanelaCobranca::Receber, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EscritorPara(ReconhecerBanco(QString::fromUtf8(c.banco)), QString::fromLatin1(c.layout), c.j) != nullptr, c.tem)
            << c.banco << " " << c.layout;
    // The text uses the bank's description as the account holds it, not the upper-case form used
    // to recognise the bank.
    EXPECT_EQ(MensagemSemEscritor(QStringLiteral("Banco Inter"), QStringLiteral("CBR454")),
              u"Remessa não disponível para Banco Inter / CBR454");
}

// Calls the writers directly on a context filled by hand, with no database, to pin what the
// contracts window writes differently from the receivables window.
TEST(RemessaArquivo, CopiaDosContratosDoBancoDoBrasil)
{
    ContextoRemessa c;
    c.janela = JanelaCobranca::Contratos;
    c.hoje = QDate(2026, 12, 14);
    c.parametros = parametrosRemessaTeste("CBR454");
    c.conta.Agencia = QStringLiteral("2145");
    c.conta.DGAgencia = QStringLiteral("1");
    c.conta.CC = QStringLiteral("5451442");
    c.conta.DGCC = QStringLiteral("3");
    c.conta.Carteira = QStringLiteral("051");
    // Holds the last number used. Detalhe takes the next one, 42, and leaves it in the context,
    // which is how consecutive titles get consecutive numbers.
    c.SequenciaBB = 41;
    TituloReceber t = fixturacobranca::TituloPadrao();
    // A recognisable value that must not turn up: the first writer builds its number from the
    // sequence, and the second leaves zeros in the field.
    t.NossoNumero = QStringLiteral("999");
    LinhasRemessa l;
    // CBR454: today's date for the emission and the plain modulo 11 digit
    // (remainder 0 gives "0" where the bar-code rule gives "1").
    EscritorPara(ReconhecerBanco(QStringLiteral("BANCO DO BRASIL")), QStringLiteral("CBR454"), c.janela)->Detalhe(c, t, l);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].mid(166, 6), u"141226");
    // Agreement 235418, sequence 00042 and check digit 0. Weighted 2 to 9 from the right, the
    // digits 23541800042 add up to 143 = 13 x 11, so the remainder is 0. The CBR454 run further
    // down has the same number with digit 1.
    EXPECT_EQ(l[0].mid(181, 12), u"235418000420");
    EXPECT_EQ(c.SequenciaBB, 42);
    // Any other layout: CBR641 records without the nosso número, the
    // account's carteira, today's date and "0000".
    c.parametros.Layout = QStringLiteral("SIGCB");
    // No header is written in this test, so the number of the detail record is given by hand.
    c.NumeroDetalhe = 1;
    EscritorPara(ReconhecerBanco(QStringLiteral("BANCO DO BRASIL")), QStringLiteral("SIGCB"), c.janela)->Detalhe(c, t, l);
    // The writers append to the list they receive. The CBR454 record is still at index 0, and the
    // one examined below is l[1].
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[1].size(), 400);
    EXPECT_EQ(l[1].mid(62, 16), u"0000000000000000");
    EXPECT_EQ(l[1].mid(82, 3), u"AI ");
    // Second and third characters of the account's "051". The dialog's answer is "017", so "17"
    // here would mean the carteira came from the wrong place.
    EXPECT_EQ(l[1].mid(106, 2), u"51");
    EXPECT_EQ(l[1].mid(150, 10), u"1412260000");
}

// --- The run on every back-end ------------------------------------------------

template <class B>
class ExecucaoRemessa : public coreteste::BancoAplicacao<B> {
protected:
    // The tables of three modules are declared. The sales ones are needed by the test of the
    // receivables window, which fills Vendas in order to filter by carrier.
    ExecucaoRemessa() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, bankcollection::DeclararTabelas}) {}

    // Gives each test the same start: three titles that must be sent, six that must not,
    // SequencialBB at 41 and SequencialCNAB at 0. The expected bytes and numbers in the tests
    // follow from these values, so a change here changes them too.
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or fatal failure inside the base's SetUp only returns from that function. Without
        // this check the inserts would go on against a database that may not be there.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(saida.isValid());
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")}, {"Sigla", QStringLiteral("TEX")},
                       {"CGC", QStringLiteral("98.765.432/0001-10")}, {"Endereco", QStringLiteral("Rua das Acácias, 45")},
                       {"CEP", QStringLiteral("13010-000")}, {"Cidade", QStringLiteral("Campinas")},
                       {"MensDuplicata1", QStringLiteral("Não receber após o vencimento")}});
        // Changes the ECF row that already exists. 41 is the last number used, so the first
        // remittance takes 42.
        this->exec(QStringLiteral("UPDATE ECF SET SequencialBB = '41'"));
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QStringLiteral("02")}, {"Descricao", QStringLiteral("Banco do Brasil")},
                       {"Agencia", QStringLiteral("2145")}, {"DGAgencia", QStringLiteral("1")},
                       {"CC", QStringLiteral("5451442")}, {"DGCC", QStringLiteral("3")},
                       {"Convenio", QStringLiteral("235418")}, {"Carteira", QStringLiteral("017")},
                       {"Cartorio", QStringLiteral("T")}, {"DiasProtesto", 5}, {"SequencialCNAB", 0}});
        // The listing's first column, "C77", comes from this row and not from the agreement in the
        // dialog's answer, which is 235418.
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", QStringLiteral("05")}, {"Descricao", QStringLiteral("Conciliadora")},
                                                    {"Convenio", QStringLiteral("C77")}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", QStringLiteral("BO")}, {"Descricao", QStringLiteral("Boleto")}});
        // The monthly rates of the two customers, 2 and 1, together with the title values below,
        // repeat cases of the interest test: 1000.00 at 2% gives 67 cents a day, 375.00 at 1%
        // gives 12 and 1.50 gives 0.
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00001")}, {"Nome", QStringLiteral("Açougue São João")},
                       {"CGC", QStringLiteral("12.345.678/0001-90")}, {"Taxa", 2.0},
                       {"Banco2", QStringLiteral("Rua Ébano, 10")}, {"RefPessoal1", QStringLiteral("Centro")},
                       {"CC2", QStringLiteral("12245-000")}, {"RefPessoal2", QStringLiteral("São Paulo")},
                       {"AG2", QStringLiteral("sp")}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00002")}, {"Nome", QStringLiteral("Maria da Conceição")},
                       {"Tipo", QStringLiteral("F")}, {"CGC", QStringLiteral("123.456.789-09")}, {"Taxa", 1.0},
                       {"Banco2", QStringLiteral("Av. Brasil, 200")}, {"RefPessoal1", QStringLiteral("Jardim")},
                       {"CC2", QStringLiteral("13010-000")}, {"RefPessoal2", QStringLiteral("Campinas")},
                       {"AG2", QStringLiteral("SP")}});
        titulo("nf-12345678ab", "00001", 100000, QDate(2027, 1, 10), {});
        // The one title that already has its own nosso número. The other two show what the layouts
        // write when it is empty.
        titulo("777", "00002", 37500, QDate(2027, 1, 15), {{"NossoNumero", QStringLiteral("12345")}});
        titulo("778", "00002", 150, QDate(2027, 1, 20), {});
        // Never sent: no value, issued after the cut-off, another bearer,
        // sent on an earlier day, settled, cancelled.
        titulo("N1", "00001", 0, QDate(2027, 1, 1), {});
        titulo("N2", "00001", 5000, QDate(2027, 1, 1), {{"Emissao", QDate(2026, 12, 13)}});
        titulo("N3", "00001", 5000, QDate(2027, 1, 1), {{"Portador", QStringLiteral("03")}});
        // Stamped one day before the run. A title stamped on the run's own day is still sent,
        // which the repeated runs rely on, so the date here must stay different from 14/12/2026.
        titulo("N4", "00001", 5000, QDate(2027, 1, 1), {{"Cobranca", QDate(2026, 12, 13)}});
        titulo("N5", "00001", 5000, QDate(2027, 1, 1), {{"Recebimento", QDate(2026, 12, 10)}});
        titulo("N6", "00001", 5000, QDate(2027, 1, 1), {{"Cancelado", QStringLiteral("T")}});
    }

    // Inserts an open title of account "02" that would be sent as it stands; extra then changes or
    // adds the columns that matter to the test.
    void titulo(const char* doc, const char* cliente, qint64 centavos, QDate venc, QVariantMap extra)
    {
        bancoteste::Valores v{{"Chave", QStringLiteral("000100")}, {"Documento", QString::fromLatin1(doc)},
                              {"Cliente", QString::fromLatin1(cliente)}, {"Emissao", QDate(2026, 12, 1)},
                              {"Vencimento", venc}, {"Valor", double(centavos) / 100}, {"Valor2", double(centavos) / 100},
                              {"Portador", QStringLiteral("02")}, {"Tipo", QStringLiteral("BO")}};
        // QVariantMap::insert replaces the value of a key that exists, so an entry in extra wins
        // over the default above.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("CAReceber"), v);
    }

    ParametrosRemessa parametros(const char* layout, const char* operacao = "02") { return parametrosRemessaTeste(layout, operacao); }

    // Fixes the day, because it goes into the file name, the header and the stamp, and sends the
    // output to the test's own folder. The optional etapa function is called with the name of each
    // step and lets a test break the run at a chosen point.
    ResultadoRemessa executar(const ParametrosRemessa& p, std::function<void(const QString&)> etapa = {})
    {
        OpcoesRemessa o;
        o.hoje = QDate(2026, 12, 14);
        o.pasta = saida.path();
        o.etapa = std::move(etapa);
        return ExecutarRemessaReceber(this->d, p, receivables::VisaoCobranca(), o);
    }

    // Counts by the run's date, so N4, stamped on 13/12, is not included.
    qlonglong carimbados() { return this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Cobranca = ?"), {QDate(2026, 12, 14)}); }
    QString sequencialBB() { return this->valor(QStringLiteral("SELECT SequencialBB FROM ECF")).toString(); }
    qlonglong sequencialCNAB() { return this->contar(QStringLiteral("SELECT SequencialCNAB FROM Operacoes WHERE Operacao = '02'")); }

    // Removed with its content when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir saida;
};

// Each test below runs once per back-end in the list. The fixture's base depends on the type
// parameter, which is why its members are reached through this->.
TYPED_TEST_SUITE(ExecucaoRemessa, bancoteste::Todos);

// The main end-to-end case: the bytes of the file, its name and rights, the stamps and both
// counters after one run, then the same again for a second run on the same day.
TYPED_TEST(ExecucaoRemessa, Cnab400ByteAByteCarimbaEAvancaOsContadores)
{
    const ResultadoRemessa r = this->executar(this->parametros("CNAB400"));
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(r.mensagem, u"Processo realizado com sucesso.");
    // "Cob", the operation 02 and the day as 14122026.
    EXPECT_EQ(QFileInfo(r.arquivo).fileName(), u"Cob0214122026.txt");
    const QByteArray obtido = lerArquivoRemessa(r.arquivo);
    const QByteArray esperado = dadoRemessa("bb_cnab400.rem");
    EXPECT_EQ(obtido, esperado) << fixturacobranca::Diferenca(obtido, esperado);
    // Other users of the machine get neither read nor write permission on the file, which holds
    // customers' names and documents.
    EXPECT_EQ(QFileInfo(r.arquivo).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
    // Three of the nine titles in the fixture; the other six must stay without today's stamp.
    EXPECT_EQ(this->carimbados(), 3);
    EXPECT_EQ(this->sequencialBB(), u"42");
    // A run moves both counters by one: SequencialBB from 41 to 42 and the account's
    // SequencialCNAB from 0 to 1.
    EXPECT_EQ(this->sequencialCNAB(), 1);

    // A second run of the day sends the same titles again; the first file
    // is kept under "_1".
    const ResultadoRemessa r2 = this->executar(this->parametros("CNAB400"));
    ASSERT_TRUE(r2.ok) << r2.mensagem.toStdString();
    EXPECT_EQ(r2.carimbados.size(), 3);
    EXPECT_EQ(QFileInfo(r2.anterior).fileName(), u"Cob0214122026_1.txt");
    // The earlier file is renamed with its bytes unchanged. The new one carries the next number,
    // 43, so the two files of the day can be told apart by content as well as by name.
    EXPECT_EQ(lerArquivoRemessa(r2.anterior), esperado);
    EXPECT_EQ(this->sequencialBB(), u"43");
}

// In this layout the sequence numbers titles, not files, so a run with three titles moves it by
// three.
TYPED_TEST(ExecucaoRemessa, Cbr454NumeraOsTitulosDaSequenciaDeArquivoEmArquivo)
{
    QStringList nossos;
    for (int run = 0; run < 2; ++run) {
        const ResultadoRemessa r = this->executar(this->parametros("CBR454"));
        ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
        const QList<QByteArray> linhas = lerArquivoRemessa(r.arquivo).split('\n');
        // Fatal on purpose: the checks below index the lines directly.
        ASSERT_EQ(linhas.size(), 7);   // two headers, three titles, trailer, and the empty rest
        for (int i = 0; i < 6; ++i) EXPECT_EQ(linhas[i].size(), 251) << i;   // 250 + CR
        // "99" followed by a count of fifteen digits. The count takes in the headers and the
        // trailer: 2 + 3 + 1 = 6.
        EXPECT_EQ(linhas[5].mid(0, 17), "99000000000000006");
        // The header shows the last number used before its own titles. The first run starts at 41
        // and uses 42 to 44, so the second header shows 44.
        EXPECT_EQ(linhas[0].mid(174, 7), run == 0 ? "0000041" : "0000044");
        for (int i = 2; i < 5; ++i) nossos << QString::fromLatin1(linhas[i].mid(181, 12));
    }
    // Agreement, sequence in five digits and the bar-code check digit.
    EXPECT_EQ(nossos, QStringList({u"235418000421"_qs, u"235418000439"_qs, u"235418000447"_qs, u"235418000455"_qs,
                                   u"235418000463"_qs, u"235418000471"_qs}));
    // 41 plus two runs of three titles.
    EXPECT_EQ(this->sequencialBB(), u"47");
}

// Two runs of the day give two consecutive file numbers, for every bank
// whose header carries one: each header takes the next number and the run
// keeps it. (CBR454 numbers its file from the titles' sequence and is seen
// above.)
TYPED_TEST(ExecucaoRemessa, DuasRemessasSeguidasTemNumerosDeArquivoConsecutivos)
{
    struct Caso {
        const char* descricao;
        const char* layout;
        // Used for both the account and the dialog's answer below. Bicbanco is the one row here
        // that takes a single character.
        const char* carteira = "017";   // the account's, as the bank's layout holds it
    } casos[] = {
        {"Banco do Brasil", "CBR641"},
        {"Banco do Brasil", "CNAB400"},
        {"Banco do Brasil", "CNAB240"},
        {"Bradesco", ""},
        {"Bradesco(Tele)", ""},
        {"Caixa Econômica Federal", ""},
        {"Sicoob", ""},
        {"Sicredi", ""},
        {"Bicbanco", "", "1"},
        {"Banco Safra S. A.", ""},
        {"BBV Banco", ""},
    };
    // A document every layout holds.
    this->exec(QStringLiteral("UPDATE CAReceber SET Documento = 'nf-123' WHERE Documento = 'nf-12345678ab'"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.descricao) + " " + c.layout);
        // The bank is recognised by the account's description. Renaming account 02 sends the same
        // titles through another bank's writer without building a new set of data for each bank.
        this->exec(QStringLiteral("UPDATE Operacoes SET Descricao = ?, Carteira = ? WHERE Operacao = '02'"),
                   {QString::fromUtf8(c.descricao), QString::fromLatin1(c.carteira)});
        QList<QByteArray> arquivos;
        for (int run = 0; run < 2; ++run) {
            ParametrosRemessa p = this->parametros(c.layout);
            p.Carteira = QString::fromLatin1(c.carteira);
            const ResultadoRemessa r = this->executar(p);
            // Not fatal: a refused run still adds an entry to arquivos, empty in that case, so the
            // two indexes used after the loop exist and the remaining banks are still checked.
            EXPECT_TRUE(r.ok) << r.mensagem.toStdString();
            arquivos << lerArquivoRemessa(r.arquivo);
        }
        const auto [primeiro, segundo] = fixturacobranca::NumerosDoArquivo(arquivos[0], arquivos[1]);
        // Checked before the subtraction, because an empty text converts to 0 and would only give
        // a confusing difference. The first header is printed to show where the number was looked
        // for.
        EXPECT_FALSE(primeiro.isEmpty()) << arquivos[0].left(arquivos[0].indexOf('\n')).toStdString();
        EXPECT_EQ(segundo.toLongLong(), primeiro.toLongLong() + 1) << primeiro.toStdString() << " " << segundo.toStdString();
    }
}

// Bad data must be found before anything is kept. Three refusals are tried, and after each one the
// folder, the stamps and the counters have to be as SetUp left them.
TYPED_TEST(ExecucaoRemessa, ValoresQueNaoCabemSaoListadosENadaEGravado)
{
    // The file list is taken without a name filter, so a temporary file left behind fails the
    // check just as a finished one would.
    auto nadaGravado = [this](const char* caso) {
        EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList()) << caso;
        EXPECT_EQ(this->carimbados(), 0) << caso;
        EXPECT_EQ(this->sequencialBB(), u"41") << caso;
        EXPECT_EQ(this->sequencialCNAB(), 0) << caso;
    };
    // Every title's problem is listed, each under its title.
    this->exec(QStringLiteral("UPDATE CAReceber SET Vencimento = NULL WHERE Documento = '777'"));
    // The account's protest days go into each title's record, so this one value produces a problem
    // for every title, while the missing due date above concerns 777 alone.
    this->exec(QStringLiteral("UPDATE Operacoes SET DiasProtesto = 150 WHERE Operacao = '02'"));
    const ResultadoRemessa r = this->executar(this->parametros("CNAB400"));
    EXPECT_FALSE(r.ok);
    QStringList linhas = r.mensagem.split(u'\n');
    // One opening line and three titles. Title 777 has both problems and still takes a single
    // line.
    ASSERT_EQ(linhas.size(), 4) << r.mensagem.toStdString();
    EXPECT_EQ(linhas.takeFirst(), u"Remessa não gerada. Corrija os dados:");
    // One line per title, in the order of the list (a title without a due
    // date sorts apart on each back-end).
    for (const char* esperado : {"(documento nf-12345678ab): Dias de protesto \"150\" não cabe",
                                 "(documento 777): Vencimento está vazio", "(documento 778): Dias de protesto"})
        EXPECT_EQ(linhas.filter(QString::fromUtf8(esperado)).size(), 1) << esperado << "\n" << r.mensagem.toStdString();
    nadaGravado("títulos");

    // An account field the layout needs.
    this->exec(QStringLiteral("UPDATE Operacoes SET DGAgencia = '', DiasProtesto = 5 WHERE Operacao = '02'"));
    // The protest days were put back to 5, so the message has to come from the agency digit.
    // Problems of the account are shown under "Conta 02" instead of under a document.
    const ResultadoRemessa s = this->executar(this->parametros("CNAB400"));
    EXPECT_TRUE(s.mensagem.contains(u"Conta 02: Dígito da agência está vazio")) << s.mensagem.toStdString();
    nadaGravado("conta");

    // Layouts without a writer are refused before anything is opened.
    const ResultadoRemessa u = this->executar(this->parametros("SIGCB"));
    EXPECT_EQ(u.mensagem, u"Remessa não disponível para Banco do Brasil / SIGCB");
    nadaGravado("sem escritor");
}

// The step function throws at three points of the run. The exception must come back as a refused
// result with its text in the message, and the file, stamps and counters must be undone together.
TYPED_TEST(ExecucaoRemessa, FalhaNoMeioNaoDeixaArquivoCarimboNemContador)
{
    // The three passes share one database and folder. Each relies on the one before having left no
    // trace, so a leak at one step also shows up in the passes after it.
    for (const char* etapa : {"arquivo", "carimbo", "confirmar"}) {
        const ResultadoRemessa r = this->executar(this->parametros("CNAB400"), [&](const QString& e) {
            if (e == QLatin1String(etapa)) throw std::runtime_error("falha simulada");
        });
        EXPECT_FALSE(r.ok) << etapa;
        EXPECT_TRUE(r.mensagem.contains(u"falha simulada")) << etapa;
        EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList()) << etapa;
        EXPECT_EQ(this->carimbados(), 0) << etapa;
        EXPECT_EQ(this->sequencialBB(), u"41") << etapa;
        EXPECT_EQ(this->sequencialCNAB(), 0) << etapa;
    }
}

// No title belongs to account 02 after the update, yet the run succeeds: the file has a header and
// a trailer, and it uses up a number like any other file.
TYPED_TEST(ExecucaoRemessa, SelecaoVaziaEscreveHeaderETrailer)
{
    this->exec(QStringLiteral("UPDATE CAReceber SET Portador = '09'"));
    const ResultadoRemessa r = this->executar(this->parametros("CBR641"));
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    const QList<QByteArray> linhas = lerArquivoRemessa(r.arquivo).split('\n');
    // Two records and the empty piece after the last LF. The trailer is the second record, so its
    // number is 000002.
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[1].mid(394, 6), "000002");
    EXPECT_EQ(this->sequencialBB(), u"42");
    EXPECT_EQ(this->sequencialCNAB(), 1);
}

// The dialog's layout chooses the writer, while the layout stored in the account changes how the
// records are numbered.
TYPED_TEST(ExecucaoRemessa, Cbr641CarteiraEContagemComRegistrosExtras)
{
    // The account's own layout CNAB240 counts one more record per title.
    this->exec(QStringLiteral("UPDATE Operacoes SET LayoutCobranca = 'CNAB240' WHERE Operacao = '02'"));
    const ResultadoRemessa r = this->executar(this->parametros("CBR641"));
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    const QList<QByteArray> linhas = lerArquivoRemessa(r.arquivo).split('\n');
    ASSERT_EQ(linhas.size(), 6);
    EXPECT_EQ(linhas[1].mid(82, 3), "AI ");
    EXPECT_EQ(linhas[1].mid(106, 2), "17");
    // Twelve blanks for the title without a number. The contracts copy of this record has zeros in
    // the same place, so the two must not be merged without keeping that difference.
    EXPECT_EQ(linhas[1].mid(62, 12), "            ");   // no nosso número
    // A stored number is written from the left and filled with blanks, not padded with zeros.
    EXPECT_EQ(linhas[2].mid(62, 12), "12345       ");
    QList<QByteArray> numeros;
    for (int i = 0; i < 5; ++i) numeros << linhas[i].mid(394, 6);
    // The header is 1 and the first title 2. Each title then advances the count by two, giving 4
    // and 6 for the next titles and 8 for the trailer, although the file has five physical
    // records.
    EXPECT_EQ(numeros, QList<QByteArray>({"000001", "000002", "000004", "000006", "000008"}));

    // A carteira of two characters has no second and third character: refused.
    ParametrosRemessa p = this->parametros("CBR641");
    p.Carteira = QStringLiteral("51");
    const ResultadoRemessa s = this->executar(p);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.mensagem.contains(u"Carteira (2º e 3º caracteres)")) << s.mensagem.toStdString();
}

// This bank gets a text with fields separated by semicolons instead of fixed-width records, and
// one line per title with no header or trailer.
TYPED_TEST(ExecucaoRemessa, ListagemDaConciliadora)
{
    this->exec(QStringLiteral("UPDATE CAReceber SET Portador = '05' WHERE Documento IN ('777', '778')"));
    const ResultadoRemessa r = this->executar(this->parametros("CBR454", "05"));
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(QFileInfo(r.arquivo).fileName(), u"Cob0514122026.txt");
    // Chave2 differs from one database to another, so it is read back and put into the expected
    // text instead of being written as a constant.
    const qint64 k1 = this->contar(QStringLiteral("SELECT Chave2 FROM CAReceber WHERE Documento = '777'"));
    const qint64 k2 = this->contar(QStringLiteral("SELECT Chave2 FROM CAReceber WHERE Documento = '778'"));
    // Amounts have a decimal comma and dates are day/month/year. The fourth field is the nosso
    // número: 12345 for title 777 and empty for 778, with the separator kept so the later columns
    // do not move.
    const QByteArray esperado = QStringLiteral("C77;3;Boleto;12345;%1;01/12/2026;15/01/2027;375,00;375,00;375,00;3;1;1;;;1;;;;;;;;\r\n"
                                               "C77;3;Boleto;;%2;01/12/2026;20/01/2027;1,50;1,50;1,50;3;1;1;;;1;;;;;;;;\r\n")
                                    .arg(k1)
                                    .arg(k2)
                                    .toLatin1();
    EXPECT_EQ(lerArquivoRemessa(r.arquivo), esperado);
    // Only the two titles moved to account 05. The third stays on 02 and must not be stamped by
    // this run.
    EXPECT_EQ(this->carimbados(), 2);
}

// Real processes are used, so the protection tested is the database's and not a lock inside one
// program. Each process makes four runs on each of three accounts, which gives eight file numbers
// per counter.
TYPED_TEST(ExecucaoRemessa, DuasEstacoesAoMesmoTempoNuncaDividemUmNumero)
{
    // kExecucoes has to match the loop count written in the child test, which does not see this
    // constant.
    constexpr int kProcessos = 2, kExecucoes = 4;
    // Bicbanco numbers its files from its own counter, in the same run.
    this->inserir(QStringLiteral("Operacoes"),
                  {{"Operacao", QStringLiteral("06")}, {"Descricao", QStringLiteral("Bicbanco")}, {"Agencia", QStringLiteral("123")},
                   {"CC", QStringLiteral("123456")}, {"DGCC", QStringLiteral("7")}, {"SequencialCNAB", 0}});
    // So does Safra, from Numeracao.
    this->inserir(QStringLiteral("Operacoes"),
                  {{"Operacao", QStringLiteral("07")}, {"Descricao", QStringLiteral("Banco Safra S. A.")}, {"Agencia", QStringLiteral("1234")},
                   {"DGAgencia", QStringLiteral("5")}, {"CC", QStringLiteral("12345678")}, {"DGCC", QStringLiteral("9")}});
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < kProcessos; ++i) {
        QProcessEnvironment env = coreteste::AmbienteFilho(TypeParam::tipo, this->d.params().location);
        // Each child has its own folder. Both produce the same file names on the same day, and in
        // a shared folder one would rename the file the other is about to read.
        const QString pasta = this->saida.filePath(QString::number(i));
        QDir().mkpath(pasta);
        env.insert(QString::fromLatin1(kFilhoRemessaPasta), pasta);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // The child is this same test program, limited by the filter to the one test that plays
        // the workstation.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ExecucaoRemessaFilho.GeraArquivos")});
        // Both are started before either is waited for; waiting inside this loop would make them
        // run one after the other and the numbers would never be contested.
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    // A set drops repeated values. If two files shared a number, the set would be smaller than the
    // eight files printed, which is what the size checks below detect.
    QSet<QString> numeros, bicbanco, safra;
    int total = 0;
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString();
        // The child's output also contains the test framework's own lines, so the results are
        // picked out by their prefix. The argument of mid is the length of that prefix, including
        // the blank.
        for (const QString& l : saida.split(u'\n'))
            if (l.startsWith(u"ARQUIVO ")) {
                numeros.insert(l.mid(8).trimmed());
                ++total;
            } else if (l.startsWith(u"BICBANCO ")) {
                bicbanco.insert(l.mid(9).trimmed());
            } else if (l.startsWith(u"SAFRA ")) {
                safra.insert(l.mid(6).trimmed());
            }
    }
    EXPECT_EQ(total, kProcessos * kExecucoes);
    EXPECT_EQ(numeros.size(), kProcessos * kExecucoes);
    // 41 + 8 = 49. Eight different numbers and a counter that moved by exactly eight mean that
    // refused attempts did not use any up.
    EXPECT_EQ(this->sequencialBB(), QString::number(41 + kProcessos * kExecucoes));
    EXPECT_EQ(this->sequencialCNAB(), kProcessos * kExecucoes);
    EXPECT_EQ(bicbanco.size(), kProcessos * kExecucoes);
    // The counter in Numeracao must show the same eight runs, with no number lost to an attempt
    // that was refused.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT SequencialBicbanco FROM Numeracao")).toLongLong(), kProcessos * kExecucoes);
    EXPECT_EQ(safra.size(), kProcessos * kExecucoes);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT SequencialSafra FROM Numeracao")).toLongLong(), kProcessos * kExecucoes);
}

// Run only as a child of the test above: four runs of one workstation; a
// run refused because the other workstation held the counters is tried again.
TEST(ExecucaoRemessaFilho, GeraArquivos)
{
    if (qEnvironmentVariable(kFilhoRemessaPasta).isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::Database d(QStringLiteral("EstacaoRemessa"));
    QString erro;
    ASSERT_TRUE(coreteste::AbrirBancoFilho(d, &erro)) << erro.toStdString();
    const ParametrosRemessa par = parametrosRemessaTeste("CNAB400");
    OpcoesRemessa o;
    o.hoje = QDate(2026, 12, 14);
    o.pasta = qEnvironmentVariable(kFilhoRemessaPasta);
    // Four passes, the same number as kExecucoes in the parent test; change both together.
    for (int i = 0; i < 4; ++i) {
        ResultadoRemessa r;
        // Up to fifty attempts with a pause of 50 ms after a refusal, so the other workstation can
        // finish. The loop starts because a new result is not ok, and it stops at the first
        // success, so one pass yields one file.
        for (int tentativa = 0; tentativa < 50 && !r.ok; ++tentativa) {
            r = ExecutarRemessaReceber(d, par, receivables::VisaoCobranca(), o);
            if (!r.ok) QThread::msleep(50);
        }
        ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
        // Seven digits at offset 100 of the header: the file number. The flush of std::endl sends
        // the line out at once, and the prefix is what the parent searches for.
        std::cout << "ARQUIVO " << lerArquivoRemessa(r.arquivo).mid(100, 7).toStdString() << std::endl;
        ParametrosRemessa bic = parametrosRemessaTeste("CBR454", "06");
        // Bicbanco's layout holds a carteira of one character, so the usual "017" is replaced.
        bic.Carteira = QStringLiteral("1");
        ResultadoRemessa b;
        for (int tentativa = 0; tentativa < 50 && !b.ok; ++tentativa) {
            b = ExecutarRemessaReceber(d, bic, receivables::VisaoCobranca(), o);
            if (!b.ok) QThread::msleep(50);
        }
        ASSERT_TRUE(b.ok) << b.mensagem.toStdString();
        // Here the file number is at offset 108, and for Safra below it is three digits at offset
        // 391. Eight runs stay far below the point where three digits would start again.
        std::cout << "BICBANCO " << lerArquivoRemessa(b.arquivo).mid(108, 7).toStdString() << std::endl;
        ResultadoRemessa s;
        for (int tentativa = 0; tentativa < 50 && !s.ok; ++tentativa) {
            s = ExecutarRemessaReceber(d, parametrosRemessaTeste("CNAB400", "07"), receivables::VisaoCobranca(), o);
            if (!s.ok) QThread::msleep(50);
        }
        ASSERT_TRUE(s.ok) << s.mensagem.toStdString();
        std::cout << "SAFRA " << lerArquivoRemessa(s.arquivo).mid(391, 3).toStdString() << std::endl;
    }
    d.close();
}

// A workstation killed at each step of the run: after writing the file
// under its temporary name, while stamping, just before the commit, after
// the commit and after the rename. The name never shows a short file, and
// the next run (which names what it found) leaves the folder with exactly
// one whole file per number taken: no number twice, none skipped, no
// temporary file left, the titles stamped.
TYPED_TEST(ExecucaoRemessa, EstacaoMortaEmCadaEtapaNaoRepeteNemPulaNumero)
{
    // The steps in the order the run reaches them. The commit is the dividing line: before it the
    // next run deletes the temporary file and the number is free again; after it the number is
    // taken and the next run puts the file in place. After "colocado" nothing is left to report,
    // hence the null warning.
    const struct {
        const char* etapa;
        bool confirmada;       // the killed run had committed
        const char* aviso;     // what the next run tells the clerk
    } casos[] = {
        {"gravado", false, "foi apagado"},     {"carimbo", false, "foi apagado"},
        {"confirmar", false, "foi apagado"},   {"confirmado", true, "O arquivo foi colocado agora"},
        {"colocado", true, nullptr},
    };
    const QDir pasta(this->saida.path());
    // A whole file is made of 402-byte records (400 plus CR LF) and its last record starts with
    // '9'. Five records are 2010 bytes, so the trailer begins at 1608. The test for empty comes
    // first because 0 is also a multiple of 402 and the index would then be negative.
    const auto inteiro = [](const QByteArray& b) {
        return !b.isEmpty() && b.size() % 402 == 0 && b.endsWith("\r\n") && b.at(b.size() - 402) == '9';
    };
    // The last number used, carried through all the cases. The database and folder are not reset
    // between them, so the files add up.
    qlonglong numeros = 41;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.etapa);
        QProcessEnvironment env = coreteste::AmbienteFilho(TypeParam::tipo, this->d.params().location);
        env.insert(QString::fromLatin1(kFilhoRemessaPasta), this->saida.path());
        env.insert(QString::fromLatin1(kFilhoRemessaParada), QString::fromLatin1(c.etapa));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ExecucaoRemessaFilho.MorreNaEtapa")});
        ASSERT_TRUE(p.waitForFinished(120000));
        // A crash exit proves that the child was killed at the step. If the step were not reached,
        // the child would end normally with a failed test, and its output is printed here.
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << p.readAllStandardOutput().toStdString();
        // A killed run uses a number only if it had committed; otherwise the counter must still
        // show the old value.
        if (c.confirmada) ++numeros;
        EXPECT_EQ(this->sequencialBB(), QString::number(numeros));
        // Under a final name only whole files.
        for (const QString& n : pasta.entryList(QDir::Files))
            if (!n.endsWith(u".remessa-temporaria")) { EXPECT_TRUE(inteiro(lerArquivoRemessa(pasta.filePath(n)))) << n.toStdString(); }

        // An ordinary run from this process. It first deals with what the dead one left behind and
        // then makes its own file with the next number.
        const ResultadoRemessa r = this->executar(this->parametros("CNAB400"));
        ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
        ++numeros;
        if (c.aviso) EXPECT_TRUE(r.mensagem.contains(QString::fromUtf8(c.aviso))) << r.mensagem.toStdString();
        else EXPECT_EQ(r.mensagem, u"Processo realizado com sucesso.");
        EXPECT_EQ(this->sequencialBB(), QString::number(numeros));
        // Three titles in both situations: either the killed run had stamped them and they are
        // sent again on the same day, or this run stamps them for the first time.
        EXPECT_EQ(this->carimbados(), 3);
        // RemessasPendentes must be empty once the next run has finished, whichever step the child
        // died at.
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM RemessasPendentes")), 0);
        QList<qlonglong> vistos;
        for (const QString& n : pasta.entryList(QDir::Files)) {
            EXPECT_FALSE(n.endsWith(u".remessa-temporaria")) << n.toStdString();
            const QByteArray b = lerArquivoRemessa(pasta.filePath(n));
            EXPECT_TRUE(inteiro(b)) << n.toStdString();
            // The number is read from the header inside the file. The names differ only by the
            // suffix given to earlier files of the day and say nothing about the number.
            vistos << b.mid(100, 7).toLongLong();
        }
        // The folder lists by name, which is not the order of the numbers.
        std::sort(vistos.begin(), vistos.end());
        QList<qlonglong> esperados;
        // Comparing with the full series finds a repeated number as well as a gap. The first three
        // cases add one file each and the last two add two each, so the series ends at 48 with
        // seven files.
        for (qlonglong n = 42; n <= numeros; ++n) esperados << n;
        EXPECT_EQ(vistos, esperados);
    }
}

// Run only as a child of the test above: one run, killed at the step named.
TEST(ExecucaoRemessaFilho, MorreNaEtapa)
{
    const QString parada = qEnvironmentVariable(kFilhoRemessaParada);
    if (parada.isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::Database d(QStringLiteral("EstacaoMorta"));
    QString erro;
    ASSERT_TRUE(coreteste::AbrirBancoFilho(d, &erro)) << erro.toStdString();
    OpcoesRemessa o;
    o.hoje = QDate(2026, 12, 14);
    o.pasta = qEnvironmentVariable(kFilhoRemessaPasta);
    o.etapa = [&](const QString& e) {
        // SIGKILL cannot be caught: no destructor, rollback or cleanup of this process runs, which
        // is what a workstation losing power looks like to the database and the folder.
        if (e == parada) ::raise(SIGKILL);
    };
    const ResultadoRemessa r = ExecutarRemessaReceber(d, parametrosRemessaTeste("CNAB400"), receivables::VisaoCobranca(), o);
    // Reached only if the run returned, that is, if no step had the requested name. The parent
    // then sees a normal exit instead of a crash.
    FAIL() << "a etapa " << parada.toStdString() << " não foi alcançada: " << r.mensagem.toStdString();
}

// "Cobrança automática" from the receivables window sends the titles the
// clerk's filters list, not every open title of the account.
TYPED_TEST(ExecucaoRemessa, JanelaDeReceberEnviaSoOsTitulosDosSeusFiltros)
{
    // Moves one title to another sale, so that the two carriers below separate 778 from the other
    // two titles.
    this->exec(QStringLiteral("UPDATE CAReceber SET Chave = '000200' WHERE Documento = '778'"));
    this->inserir(QStringLiteral("Vendas"), {{"Chave", QStringLiteral("000100")}, {"Transportador", QStringLiteral("T1")}});
    this->inserir(QStringLiteral("Vendas"), {{"Chave", QStringLiteral("000200")}, {"Transportador", QStringLiteral("T2")}});
    QTemporaryDir trabalho;
    // A process-wide setting, pointed at a temporary folder for this test and put back at the end.
    config::DefinirPastaTrabalho(trabalho.path());
    CobrancaAutomaticaBanco cobranca(this->d, [this] { return this->saida.path(); });
    // The day and the dialog are replaceable functions. The day is fixed to match the window's
    // date, and the dialog is answered with ready parameters so that the click does not wait for a
    // user.
    cobranca.hoje = [] { return QDate(2026, 12, 14); };
    const ParametrosRemessa p = this->parametros("CNAB400");
    cobranca.dialogo = [&](receivables::JanelaCobranca, QWidget*) { return std::optional(p); };
    // The receivables module keeps a pointer to this local object. It has to be cleared before the
    // test returns, so nothing between here and the clearing may leave the function early, which
    // rules out ASSERT macros.
    receivables::DefinirCobrancaAutomatica(&cobranca);

    struct Caso {
        const char* nome;
        std::function<void(receivables::ConsultaCAR&)> filtro;
        QStringList enviados;
    };
    // The expected documents are in the order of the query's ORDER BY, digits before letters. The
    // period from 12 to 31 January leaves out the title due on the 10th. In the last case the
    // second box asks for customer 00001, which alone would give one title, yet three are sent.
    const QList<Caso> casos = {
        {"sem filtro", [](receivables::ConsultaCAR&) {}, {"777", "778", "nf-12345678ab"}},
        {"transportador", [](receivables::ConsultaCAR& c) { c.FiltrarTransportador(QStringLiteral("T1")); },
         {"777", "nf-12345678ab"}},
        {"vencimento", [](receivables::ConsultaCAR& c) { c.FiltrarPeriodo(false, QDate(2027, 1, 12), QDate(2027, 1, 31)); },
         {"777", "778"}},
        // The run turns the list to its open titles, and a change of view
        // releases the second box, as "Alterar modos" does.
        {"segunda caixa",
         [](receivables::ConsultaCAR& c) { c.FiltrarSegundo(receivables::ConsultaCAR::FiltroSegundo::Cliente, QStringLiteral("00001")); },
         {"777", "778", "nf-12345678ab"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Removes the stamps of the case before. The titles sent are recognised by today's stamp,
        // so old stamps would be counted as sent by this case.
        this->exec(QStringLiteral("UPDATE CAReceber SET Cobranca = NULL WHERE Cobranca = ?"), {QDate(2026, 12, 14)});
        // Has to exist before the click: it answers the message boxes and keeps the last text,
        // which is checked below.
        RespostasRoteirizadas respostas;
        TFCARBaixa w(this->d, nullptr, QDate(2026, 12, 14));
        // The filter is set on the window's query directly, and Reabrir then loads the list with
        // it, so the click starts from a list that is already filtered.
        caso.filtro(w.Consulta());
        w.Reabrir();
        // click() runs the whole remittance before it returns, so the message and the stamps can
        // be checked straight away.
        w.Botao(QStringLiteral("SBCobrancaAut"))->click();
        EXPECT_EQ(respostas.ultimo(), u"Processo realizado com sucesso.");
        QStringList enviados;
        db::sql::Statement st = db::sql::exec(this->d,
                                              QStringLiteral("SELECT Documento FROM CAReceber WHERE Cobranca = ? ORDER BY Documento"),
                                              {QDate(2026, 12, 14)});
        while (st->next()) enviados << st->value(0).toString().trimmed();
        EXPECT_EQ(enviados, caso.enviados);
        // The list is back on the open titles, its filters kept.
        EXPECT_EQ(w.Visao(), receivables::VisaoCAR::Aberto);
        EXPECT_EQ(w.windowTitle(), u"CAR - títulos em aberto");
    }
    // Clears the pointer while cobranca still exists; a later test that opened the window would
    // otherwise call a destroyed object.
    receivables::DefinirCobrancaAutomatica(nullptr);
    config::DefinirPastaTrabalho({});
}
