// Santander and Banco Real remittances: the run on every back-end against
// hand-written files, the contract window's differences, the field rules
// that vary with the account and the values refused before anything is
// written.
#include "bankcollection/TabelasCobranca.h"
#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/tests/FixturaCobranca.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/testsupport/DadosTeste.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace remessa;

namespace {

// The expected files are read as raw bytes, so a change of encoding or of line ends shows up as a
// difference.
QByteArray dadoSantReal(const char* nome)
{
    return dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/remessa/") + QString::fromLatin1(nome));
}

// Gives an empty array when the file cannot be opened, and the comparison with the expected bytes
// then fails.
QByteArray lerSantReal(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The account from which the Santander expectations are worked out. Branch 3069, agreement 1234567
// padded to 01234567 and account 01300123 already fill 20 places, so the digit 4 no longer fits
// there and appears in the tail 34 at position 384. Carteira2 has one character, the length at
// which it is used as it is.
ContaCobranca contaSantanderTeste()
{
    ContaCobranca k;
    k.Operacao = QStringLiteral("06");
    k.Descricao = QStringLiteral("Santander");
    k.Agencia = QStringLiteral("3069");
    k.Convenio = QStringLiteral("1234567");
    k.CC = QStringLiteral("01300123");
    k.DGCC = QStringLiteral("4");
    k.Carteira2 = QStringLiteral("5");
    k.Cartorio = QStringLiteral("T");
    k.DiasProtesto = QStringLiteral("5");
    return k;
}

// The agreement has punctuation and the days of protest are left empty. Cartorio is F, so the case
// that sets T shows the other instruction.
ContaCobranca contaRealTeste()
{
    ContaCobranca k;
    k.Operacao = QStringLiteral("07");
    k.Descricao = QStringLiteral("Banco Real");
    k.Agencia = QStringLiteral("0801");
    k.CC = QStringLiteral("5432109");
    k.DGCC = QStringLiteral("8");
    k.Convenio = QStringLiteral("12.345-6");
    k.Carteira = QStringLiteral("20");
    k.Cartorio = QStringLiteral("F");
    return k;
}

// The writer's records for `titulos`, numbered and totalled as the run
// does it.
LinhasRemessa escreverSantReal(ContextoRemessa& c, const QList<TituloReceber>& titulos)
{
    // Goes through the same functions as the run but without a database or files. The context is
    // passed by reference, so the numbering done while writing remains in the caller's copy.
    std::unique_ptr<EscritorRemessa> e = EscritorPara(c.bancoConta, c.parametros.Layout, c.janela);
    // No writer for this bank, layout and window is a mistake in the test itself, so it is thrown
    // as a general error and not as a refused value.
    if (!e) throw std::runtime_error("sem escritor");
    LinhasRemessa l;
    const QStringList recusas = EscreverRegistros(c, *e, titulos, l);
    // Turns the list of refusals into the exception that a single record would throw, so a refused
    // title cannot pass for a short file.
    if (!recusas.isEmpty()) throw RegistroFixo::Erro(recusas.join(u'\n'));
    // Checks the finished file against the writer's own rule, so the field tests below also fail
    // when the file as a whole is malformed.
    const QStringList problemas = ValidarArquivo(l, e->Regra(c));
    if (!problemas.isEmpty()) throw std::runtime_error(problemas.join(u'\n').toStdString());
    return l;
}

// The bank is recognised from the account's description, so the text set in the account decides
// which writer the test gets.
ContextoRemessa contextoSantReal(const ContaCobranca& k, JanelaCobranca j)
{
    ContextoRemessa c;
    c.janela = j;
    c.hoje = QDate(2026, 12, 14);
    c.conta = k;
    c.bancoConta = ReconhecerBanco(k.Descricao);
    c.parametros.Operacao = k.Operacao;
    c.parametros.Carteira = k.Carteira;
    c.parametros.Layout = QStringLiteral("CNAB400");
    c.empresa = fixturacobranca::Empresa();
    // Has to come after the company is copied, which would otherwise overwrite it.
    c.empresa.PercentualMulta = 2;
    return c;
}

// Takes the standard title and replaces what the amounts and the payer's fields depend on. The
// value is in cents: 100000 is 1000.00. `chave2` is the number that the contract window writes as
// the title's key.
TituloReceber tituloSantReal(qint64 chave2, qint64 centavos, double taxa, const QString& pessoa, const QString& cgc)
{
    TituloReceber t = fixturacobranca::TituloPadrao();
    t.Chave2 = chave2;
    t.Valor = Currency::fromCents(centavos);
    t.Taxa = taxa;
    t.Pessoa = pessoa;
    t.CGC = cgc;
    return t;
}

// Gives the message of a refused value, or an empty text when nothing was refused, so a check on
// its content fails in that case too. Other exceptions pass through and fail the test.
QString mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RegistroFixo::Erro& e) {
        return e.mensagem();
    }
    return {};
}

}

// --- Fields that vary with the account, the company and the title -------------

TEST(RemessaSantander, CamposDaContaDaEmpresaEDoTitulo)
{
    // `posicao` counts from 1 within the title's first record, and an empty `ajuste` means the
    // unchanged account and title.
    struct Caso {
        const char* nome;
        std::function<void(ContextoRemessa&, TituloReceber&)> ajuste;
        int posicao;
        const char* esperado;
    };
    // Interest per day on 1000.00 at 2 % a month is 1000.00 * 0.02 / 30 = 0.666...: the
    // receivables window rounds it to 67 cents, the contract window cuts it to 66. The nosso
    // número 000000000001-9 loses dash and leading zeros and is padded to 00000019. Carteira2
    // counts only with exactly one character; empty or 52 gives 1. A fine of 2 % is 4 followed by
    // 0200, and with no fine the five places are zeros.
    const Caso casos[] = {
        {"multa 2%", {}, 78, "40200"},
        {"multa 0", [](ContextoRemessa& c, TituloReceber&) { c.empresa.PercentualMulta = 0; }, 78, "00000"},
        {"multa no dia seguinte ao fim do ano", [](ContextoRemessa&, TituloReceber& t) { t.Vencimento = QDate(2027, 12, 31); }, 102, "010128"},
        {"carteira 2 de um caractere", {}, 108, "5"},
        {"carteira 2 vazia", [](ContextoRemessa& c, TituloReceber&) { c.conta.Carteira2.clear(); }, 108, "1"},
        {"carteira 2 de dois caracteres", [](ContextoRemessa& c, TituloReceber&) { c.conta.Carteira2 = QStringLiteral("52"); }, 108, "1"},
        {"cartório T", {}, 159, "06"},
        {"cartório T: dias", {}, 392, "05 "},
        {"cartório F", [](ContextoRemessa& c, TituloReceber&) { c.conta.Cartorio = QStringLiteral("F"); }, 159, "07"},
        {"cartório F: sem dias", [](ContextoRemessa& c, TituloReceber&) { c.conta.Cartorio = QStringLiteral("F"); }, 392, "00 "},
        {"sem nosso número", [](ContextoRemessa&, TituloReceber& t) { t.NossoNumero.clear(); }, 63, "00000000"},
        {"nosso número guardado com dígito", [](ContextoRemessa&, TituloReceber& t) { t.NossoNumero = QStringLiteral("000000000001-9"); }, 63, "00000019"},
        {"juros de 1000,00 a 2%", {}, 161, "0000000000067"},
        {"juros na cópia dos contratos", [](ContextoRemessa& c, TituloReceber&) { c.janela = JanelaCobranca::Contratos; }, 161, "0000000000066"},
        {"contrato: chave do contrato", [](ContextoRemessa& c, TituloReceber&) { c.janela = JanelaCobranca::Contratos; }, 38, "41                       "},
        {"conta cortada em 20", {}, 18, "30690123456701300123"},
        {"cauda da conta", {}, 384, "34"},
    };
    for (const Caso& caso : casos) {
        // Built anew for each case, so no adjustment carries over to the next.
        ContextoRemessa c = contextoSantReal(contaSantanderTeste(), JanelaCobranca::Receber);
        TituloReceber t = tituloSantReal(41, 100000, 2, QStringLiteral("J"), QStringLiteral("12.345.678/0001-90"));
        // Calling an empty std::function would throw, and several cases have no adjustment.
        if (caso.ajuste) caso.ajuste(c, t);
        const LinhasRemessa l = escreverSantReal(c, {t});
        // Header, two records for the one title and trailer.
        ASSERT_EQ(l.size(), 4) << caso.nome;
        const QString esperado = QString::fromUtf8(caso.esperado);
        EXPECT_EQ(l[1].mid(caso.posicao - 1, esperado.size()), esperado) << caso.nome;
    }
}

TEST(RemessaBancoReal, CamposDaContaEDoTitulo)
{
    // Same scheme as for Santander: position from 1 in the title's record, and no `ajuste` for the
    // plain account and title.
    struct Caso {
        const char* nome;
        std::function<void(ContextoRemessa&, TituloReceber&)> ajuste;
        int posicao;
        const char* esperado;
    };
    // A tariff of 3.50 writes 0001 and then 350 in 13 places; without one the 17 places are zeros.
    // Interest of 67 cents is the same sum as for Santander, in 12 places from 162. In the
    // contract window the nosso número, the tariff and the agreement are left out even when the
    // title and the account have them, and the instruction is 05 although this account's Cartorio
    // is F, which gives 99 in the receivables window.
    const Caso casos[] = {
        {"cartório F", {}, 157, "99  0"},
        {"outro cartório", [](ContextoRemessa& c, TituloReceber&) { c.conta.Cartorio = QStringLiteral("T"); }, 157, "05  0"},
        {"tarifa do boleto 3,5", [](ContextoRemessa&, TituloReceber& t) { t.TaxaBoleto = 3.5; }, 72, "00010000000000350"},
        {"sem tarifa", {}, 72, "00000000000000000"},
        {"pessoa física: CPF espalhado", [](ContextoRemessa&, TituloReceber& t) {
             t.Pessoa = QStringLiteral("F");
             t.CGC = QStringLiteral("123.456.789-09");
         }, 219, "0112345678900009"},
        {"empresa: CNPJ", {}, 219, "0212345678000190"},
        {"sem nosso número", [](ContextoRemessa&, TituloReceber& t) { t.NossoNumero.clear(); }, 63, "000000000"},
        {"juros em 12", {}, 162, "000000000067"},
        {"contrato: sem nosso número, tarifa nem convênio", [](ContextoRemessa& c, TituloReceber& t) {
             c.janela = JanelaCobranca::Contratos;
             t.TaxaBoleto = 3.5;
             t.NossoNumero = QStringLiteral("12");
         }, 63, "00000000000000000000000000       000000000 00501"},
        {"contrato: data de hoje e 05  0", [](ContextoRemessa& c, TituloReceber&) { c.janela = JanelaCobranca::Contratos; }, 151, "14122605  0"},
    };
    for (const Caso& caso : casos) {
        ContextoRemessa c = contextoSantReal(contaRealTeste(), JanelaCobranca::Receber);
        TituloReceber t = tituloSantReal(41, 100000, 2, QStringLiteral("J"), QStringLiteral("12.345.678/0001-90"));
        if (caso.ajuste) caso.ajuste(c, t);
        const LinhasRemessa l = escreverSantReal(c, {t});
        // Header, one record for the title and trailer: Banco Real has a single record where
        // Santander has two.
        ASSERT_EQ(l.size(), 3) << caso.nome;
        const QString esperado = QString::fromUtf8(caso.esperado);
        EXPECT_EQ(l[1].mid(caso.posicao - 1, esperado.size()), esperado) << caso.nome;
    }
}

// Checks the numbering over several titles in both windows, where a mistake in stepping by two
// records would show.
TEST(RemessaSantander, TresTitulosNumeradosNasDuasJanelas)
{
    for (JanelaCobranca j : {JanelaCobranca::Receber, JanelaCobranca::Contratos}) {
        ContextoRemessa c = contextoSantReal(contaSantanderTeste(), j);
        QList<TituloReceber> ts;
        for (int i = 0; i < 3; ++i) ts << tituloSantReal(10 + i, 1000 + i, 0, QStringLiteral("J"), QStringLiteral("1"));
        const LinhasRemessa l = escreverSantReal(c, ts);
        // 1 + 3 * 2 + 1 records.
        ASSERT_EQ(l.size(), 8);
        // The last six places number the records from 000001 without a gap, second records and
        // trailer included.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(l[i].right(6), QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        // The trailer counts records, not titles: 8, although there are 3 titles.
        EXPECT_EQ(l[7].mid(1, 6), u"000008");
        // 1000 + 1001 + 1002 cents. A title counted twice, once for each of its records, would
        // give 6006.
        EXPECT_EQ(l[7].mid(7, 13), u"0000000003003");
        // The record right after the first title's main one is its second, of type 2, so the pair
        // stays together.
        EXPECT_EQ(l[2].left(1), u"2");
    }
}

// The trailer of the contract window carries a total: 150 + 29 = 179 cents.
TEST(RemessaBancoReal, TrailerDosContratosSomaOsValores)
{
    ContextoRemessa c = contextoSantReal(contaRealTeste(), JanelaCobranca::Contratos);
    const LinhasRemessa l = escreverSantReal(c, {tituloSantReal(1, 150, 0, QStringLiteral("J"), QStringLiteral("1")),
                                                 tituloSantReal(2, 29, 0, QStringLiteral("J"), QStringLiteral("1"))});
    ASSERT_EQ(l.size(), 4);
    // Type 9, then 000004 for the four records, then the total in 13 places.
    EXPECT_EQ(l[3].left(20), u"90000040000000000179");
}

// A value that is too long, too short or not a number must be refused and not cut, since a cut
// number would point to another title or account.
TEST(RemessaSantanderReal, ValoresQueNaoCabemSaoRecusados)
{
    struct Caso {
        const char* nome;
        ContaCobranca conta;
        std::function<void(ContextoRemessa&, TituloReceber&)> ajuste;
        const char* trecho;
    };
    // The limits are passed in both directions: 000123456789-0 leaves 10 digits for Santander's 8,
    // 12345678 has 8 for Banco Real's 7, and 120 days have 3 for 2 places, while branch 801 and
    // account 54321 are too short. 12-3 shows that Banco Real, unlike Santander, does not drop the
    // dash.
    const Caso casos[] = {
        {"nosso número Santander acima de 8 dígitos", contaSantanderTeste(),
         [](ContextoRemessa&, TituloReceber& t) { t.NossoNumero = QStringLiteral("000123456789-0"); }, "Nosso número"},
        {"CNPJ da empresa sem dígitos (Santander)", contaSantanderTeste(),
         [](ContextoRemessa& c, TituloReceber&) { c.empresa.CGC = QStringLiteral("isento"); }, "CNPJ da empresa"},
        {"CNPJ da empresa sem dígitos (Real)", contaRealTeste(),
         [](ContextoRemessa& c, TituloReceber&) { c.empresa.CGC.clear(); }, "CNPJ da empresa"},
        {"nosso número do Real que não é inteiro", contaRealTeste(),
         [](ContextoRemessa&, TituloReceber& t) { t.NossoNumero = QStringLiteral("12-3"); }, "não é um número"},
        {"nosso número do Real acima de 7 dígitos", contaRealTeste(),
         [](ContextoRemessa&, TituloReceber& t) { t.NossoNumero = QStringLiteral("12345678"); }, "não cabe"},
        {"agência do Real com 3 caracteres", contaRealTeste(),
         [](ContextoRemessa& c, TituloReceber&) { c.conta.Agencia = QStringLiteral("801"); }, "Agência da conta"},
        {"conta do Real curta", contaRealTeste(),
         [](ContextoRemessa& c, TituloReceber&) { c.conta.CC = QStringLiteral("54321"); }, "ao menos 7"},
        {"dias de protesto que não cabem", contaSantanderTeste(),
         [](ContextoRemessa& c, TituloReceber&) { c.conta.DiasProtesto = QStringLiteral("120"); }, "Dias de protesto"},
    };
    for (const Caso& caso : casos) {
        ContextoRemessa c = contextoSantReal(caso.conta, JanelaCobranca::Receber);
        TituloReceber t = tituloSantReal(41, 100000, 2, QStringLiteral("J"), QStringLiteral("12.345.678/0001-90"));
        caso.ajuste(c, t);
        // An empty layout is enough for these two banks to find their writer.
        std::unique_ptr<EscritorRemessa> e = EscritorPara(c.bancoConta, {}, c.janela);
        ASSERT_TRUE(e) << caso.nome;
        LinhasRemessa l;
        // Detalhe is called directly here, so the number that writing the whole file would assign
        // has to be set first.
        c.NumeroDetalhe = 1;
        // Only the title's record is written. The company's CNPJ is therefore expected to be
        // refused here and not just in the header.
        const QString m = mensagemDe([&] { e->Detalhe(c, t, l); });
        EXPECT_TRUE(m.contains(QString::fromUtf8(caso.trecho))) << caso.nome << ": " << m.toStdString();
    }
}

// --- The run on every back-end ------------------------------------------------

template <class B>
class RemessaSantanderRealBanco : public coreteste::BancoAplicacao<B> {
protected:
    // The titles, the clients and the accounts come from different modules, so their tables are
    // declared together before the inserts of SetUp.
    RemessaSantanderRealBanco() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, bankcollection::DeclararTabelas}) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip in the base class does not leave this function, and the inserts would run without
        // a database.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(saida.isValid());
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")}, {"CGC", QStringLiteral("98.765.432/0001-10")},
                       {"PercentualMulta", 2.0}, {"MensDuplicata1", QStringLiteral("Não receber após o vencimento")}});
        // Same values as contaSantanderTeste, so a difference in the file can be traced with the
        // single-record tests. A change to one should be made to the other.
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QStringLiteral("06")}, {"Descricao", QStringLiteral("Santander")},
                       {"Agencia", QStringLiteral("3069")}, {"CC", QStringLiteral("01300123")}, {"DGCC", QStringLiteral("4")},
                       {"Convenio", QStringLiteral("1234567")}, {"Carteira2", QStringLiteral("5")},
                       {"Cartorio", QStringLiteral("T")}, {"DiasProtesto", 5}});
        // Same values as contaRealTeste. The days of protest are not given, as they are not there
        // either.
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QStringLiteral("07")}, {"Descricao", QStringLiteral("Banco Real")},
                       {"Agencia", QStringLiteral("0801")}, {"CC", QStringLiteral("5432109")}, {"DGCC", QStringLiteral("8")},
                       {"Convenio", QStringLiteral("12.345-6")}, {"Carteira", QStringLiteral("20")},
                       {"Cartorio", QStringLiteral("F")}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", QStringLiteral("BO")}, {"Descricao", QStringLiteral("Boleto")}});
        // Client 00001 has no type and a CNPJ, client 00002 is a person with a CPF, so both forms
        // of the payer's number appear in the files. The accents and the small sp reach the writer
        // as they are stored.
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
        // The same two documents go to both accounts. Santander has a third title, of 1.50 and due
        // on 31/12/2027, for a very small interest and a fine date in the next year. The nosso
        // número of Banco Real has to be a plain integer, so 777 has 12345 there and
        // 000000000001-9 at Santander.
        titulo("06", "nf-12345678ab", "00001", 100000, QDate(2027, 1, 10), {});
        titulo("06", "777", "00002", 37500, QDate(2027, 1, 15), {{"NossoNumero", QStringLiteral("000000000001-9")}});
        titulo("06", "778", "00002", 150, QDate(2027, 12, 31), {});
        titulo("07", "nf-12345678ab", "00001", 100000, QDate(2027, 1, 10), {{"TaxaBoleto", 3.5}});
        titulo("07", "777", "00002", 37500, QDate(2027, 1, 15), {{"NossoNumero", QStringLiteral("12345")}});
    }

    // `extra` holds the columns that only some titles have, such as the tariff or the nosso
    // número. Those not passed are left out of the insert.
    void titulo(const char* portador, const char* doc, const char* cliente, qint64 centavos, QDate venc, QVariantMap extra)
    {
        bancoteste::Valores v{{"Chave", QStringLiteral("000100")}, {"Documento", QString::fromLatin1(doc)},
                              {"Cliente", QString::fromLatin1(cliente)}, {"Emissao", QDate(2026, 12, 1)},
                              {"Vencimento", venc}, {"Valor", double(centavos) / 100}, {"Valor2", double(centavos) / 100},
                              {"Portador", QString::fromLatin1(portador)}, {"Tipo", QStringLiteral("BO")}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("CAReceber"), v);
    }

    ResultadoRemessa executar(const char* operacao, const char* carteira)
    {
        ParametrosRemessa p;
        p.Operacao = QString::fromLatin1(operacao);
        p.Carteira = QString::fromLatin1(carteira);
        p.Layout = QStringLiteral("CNAB400");
        // The titles were issued on 01/12/2026, before this limit, and fall due in 2027, after it.
        // They are still expected in the file, so the limit is not held against the due date.
        p.DataLimite = QDate(2026, 12, 10);
        OpcoesRemessa o;
        // Fixed, because today's date is written in the records and is also the stamp that
        // carimbados() looks for.
        o.hoje = QDate(2026, 12, 14);
        o.pasta = saida.path();
        return ExecutarRemessaReceber(this->d, p, receivables::VisaoCobranca(), o);
    }

    // Counts by the exact date and by account: a title stamped with another day, or one of the
    // other bank, does not count.
    qlonglong carimbados(const char* portador)
    {
        return this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Cobranca = ? AND Portador = ?"),
                            {QDate(2026, 12, 14), QString::fromLatin1(portador)});
    }

    QTemporaryDir saida;
};

TYPED_TEST_SUITE(RemessaSantanderRealBanco, bancoteste::Todos);

TYPED_TEST(RemessaSantanderRealBanco, ArquivosByteAByte)
{
    // `titulos` is the number of titles seeded for the account. Carteira 20 is the one registered
    // for Banco Real; Santander's account has none and gets an empty text.
    const struct { const char* operacao; const char* carteira; const char* esperado; qlonglong titulos; } casos[] = {
        {"06", "", "santander_cnab400.rem", 3},
        {"07", "20", "real_cnab400.rem", 2},
    };
    for (const auto& caso : casos) {
        const ResultadoRemessa r = this->executar(caso.operacao, caso.carteira);
        // A refused run has no file to read, so the test ends here with the run's message.
        ASSERT_TRUE(r.ok) << caso.esperado << ": " << r.mensagem.toStdString();
        const QByteArray obtido = lerSantReal(r.arquivo);
        const QByteArray esperado = dadoSantReal(caso.esperado);
        EXPECT_EQ(obtido, esperado) << caso.esperado << "\n" << fixturacobranca::Diferenca(obtido, esperado);
        // Checked after each run, so a run that stamped nothing, or missed one of its titles, is
        // noticed for the right bank.
        EXPECT_EQ(this->carimbados(caso.operacao), caso.titulos);
    }
}

// One bad title among two refuses the whole run: the other title is good and still must not be
// sent or stamped.
TYPED_TEST(RemessaSantanderRealBanco, RecusaNaoGravaNemCarimba)
{
    // 1-2 is not an integer, which Banco Real's record needs. Account and document are both in the
    // condition, because Santander has a document 777 too.
    this->exec(QStringLiteral("UPDATE CAReceber SET NossoNumero = '1-2' WHERE Portador = '07' AND Documento = '777'"));
    const ResultadoRemessa r = this->executar("07", "20");
    ASSERT_FALSE(r.ok);
    // The message has to lead the user to the title as well as to the field.
    EXPECT_TRUE(r.mensagem.contains(u"documento 777")) << r.mensagem.toStdString();
    EXPECT_TRUE(r.mensagem.contains(u"Nosso número")) << r.mensagem.toStdString();
    EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList());
    // Neither the bad title nor the good one is stamped.
    EXPECT_EQ(this->carimbados("07"), 0);
}
