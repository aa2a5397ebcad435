// Bradesco remittance: the run on every back-end against hand-written files
// (file number from the settings counter or the account's), the detail's
// switches and payer, what is refused, and other systems' files.
#include "bankcollection/TabelasCobranca.h"
#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/tests/FixturaCobranca.h"
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/DadosTeste.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace remessa;

namespace {

// The name is appended to the remessa folder under TEST_DATA_DIR, and the raw bytes come back with
// their line ends, so a whole file can be compared with what a run wrote.
QByteArray dadoRemessaBradesco(const char* nome)
{
    return dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/remessa/") + QString::fromLatin1(nome));
}

// Each test starts from account 04 with two titles and two file counters, ECF.SeqArquivoBBV at 15
// and Operacoes.SequencialCNAB at 10. Tests change rows by SQL, call executar and then read the
// file, the counters and the Cobranca stamps. The base class depends on B, so its members must be
// reached through this-> or they are not found when the template is parsed.
template <class B>
class RemessaBradesco : public coreteste::BancoAplicacao<B> {
protected:
    RemessaBradesco() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, bankcollection::DeclararTabelas}) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only. Without this
        // test the inserts below would go on against a back-end that is not ready.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(saida.isValid());
        // The profile switches live outside the fixture object, so they are set to the same state
        // here and again in TearDown. Otherwise a switch marked by another test could change the
        // file.
        perfil::Iniciar(0);
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")},
                       {"CGC", QStringLiteral("98.765.432/0001-10")}, {"PercentualMulta", 2.0}});
        // An UPDATE, not an insert: it needs the ECF row to be there already, and seqArquivo reads
        // the same row.
        this->exec(QStringLiteral("UPDATE ECF SET SeqArquivoBBV = 15"));
        // A 20-digit company code keeps every digit.
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QStringLiteral("04")}, {"Descricao", QStringLiteral("Bradesco")},
                       {"Agencia", QStringLiteral("1234")}, {"CC", QStringLiteral("0012345")}, {"DGCC", QStringLiteral("6")},
                       {"Convenio", QStringLiteral("12345678901234567890")}, {"Carteira", QStringLiteral("009")},
                       {"Cartorio", QStringLiteral("T")}, {"DiasProtesto", 5}, {"SequencialCNAB", 10}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", QStringLiteral("BO")}, {"Descricao", QStringLiteral("Boleto")}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00001")}, {"Nome", QStringLiteral("Açougue São João")},
                       {"CGC", QStringLiteral("12.345.678/0001-90")}, {"Taxa", 2.0},
                       {"Banco2", QStringLiteral("Rua Ébano, 10")}, {"CC2", QStringLiteral("12245-000")}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00002")}, {"Nome", QStringLiteral("Maria da Conceição")},
                       {"Tipo", QStringLiteral("F")}, {"CGC", QStringLiteral("123.456.789-09")}, {"Taxa", 1.0},
                       {"Banco2", QStringLiteral("Av. Brasil, 200")}, {"CC2", QStringLiteral("13010-000")}});
        // Typed by hand (no freight document): the payer is the title's client.
        titulo("nf-12345678ab", "00001", 100000, QDate(2027, 1, 10), QStringLiteral("12345678901-P"));
        // No nosso número: titulo leaves the column out, so the run also meets a title that was
        // never numbered.
        titulo("777", "00002", 37500, QDate(2027, 1, 15), {});
    }

    void TearDown() override
    {
        perfil::Iniciar(0);
        coreteste::BancoAplicacao<B>::TearDown();
    }

    // The amount comes in centavos and is stored in reais, 37500 as 375.00, in both Valor and
    // Valor2. Both titles share the Chave 000100, so Documento is what tells them apart. Portador
    // 04 ties them to the account that executar asks for.
    void titulo(const char* doc, const char* cliente, qint64 centavos, QDate venc, const QString& nosso)
    {
        bancoteste::Valores v{{"Chave", QStringLiteral("000100")}, {"Documento", QString::fromLatin1(doc)},
                              {"Cliente", QString::fromLatin1(cliente)}, {"Emissao", QDate(2026, 12, 1)},
                              {"Vencimento", venc}, {"Valor", double(centavos) / 100}, {"Valor2", double(centavos) / 100},
                              {"Portador", QStringLiteral("04")}, {"Tipo", QStringLiteral("BO")}};
        if (!nosso.isEmpty()) v.insert(QStringLiteral("NossoNumero"), nosso);
        this->inserir(QStringLiteral("CAReceber"), v);
    }

    // Today and the limit date are fixed, as the output is compared byte by byte and the file name
    // carries the day. Both titles are issued on 1 December, before the limit of the 10th, and
    // fall due in January, after it.
    ResultadoRemessa executar()
    {
        ParametrosRemessa p;
        p.Operacao = QStringLiteral("04");
        p.Layout = QStringLiteral("CNAB400");
        p.DataLimite = QDate(2026, 12, 10);
        OpcoesRemessa o;
        o.hoje = QDate(2026, 12, 14);
        o.pasta = saida.path();
        return ExecutarRemessaReceber(this->d, p, receivables::VisaoCobranca(), o);
    }

    // A file that cannot be opened gives an empty array, so the comparison in the test fails with
    // a difference and no further check is needed here.
    QByteArray lido(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    qlonglong seqArquivo() { return this->contar(QStringLiteral("SELECT SeqArquivoBBV FROM ECF")); }
    qlonglong sequencialCNAB() { return this->contar(QStringLiteral("SELECT SequencialCNAB FROM Operacoes WHERE Operacao = '04'")); }

    // A new directory for each test, removed with the fixture object. The refusal test relies on
    // it starting empty.
    QTemporaryDir saida;
};

TYPED_TEST_SUITE(RemessaBradesco, bancoteste::Todos);

// The two counters are kept differently. SeqArquivoBBV holds the last number used, so 15 is raised
// to 16 and 16 goes into the file; SequencialCNAB holds the next one, so 20 goes into the file and
// 21 is stored. The account's counter moves by one in both cases (10 to 11, 20 to 21), while the
// settings counter moves only when it supplied the number.
TYPED_TEST(RemessaBradesco, NumeroDoArquivoPeloContadorQueEstiverAFrente)
{
    // Settings counter 15 ahead of the account's 10: it numbers the file
    // (16); behind the account's 20, the account's own number goes.
    const struct { qint64 cnab; const char* arquivo; qlonglong seqDepois, cnabDepois; } casos[] = {
        {10, "bradesco_cnab400_16.rem", 16, 11},
        {20, "bradesco_cnab400_20.rem", 15, 21},
    };
    for (const auto& k : casos) {
        // The first case leaves 16 and 11 behind and both titles stamped. Setting both counters
        // and clearing Cobranca makes the second case start from the same rows, whatever ran
        // before it.
        this->exec(QStringLiteral("UPDATE ECF SET SeqArquivoBBV = 15"));
        this->exec(QStringLiteral("UPDATE Operacoes SET SequencialCNAB = ? WHERE Operacao = '04'"), {k.cnab});
        this->exec(QStringLiteral("UPDATE CAReceber SET Cobranca = NULL"));
        const ResultadoRemessa r = this->executar();
        ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
        EXPECT_EQ(QFileInfo(r.arquivo).fileName(), u"C0414121.rem");
        const QByteArray obtido = this->lido(r.arquivo), esperado = dadoRemessaBradesco(k.arquivo);
        EXPECT_EQ(obtido, esperado) << k.arquivo << "\n" << fixturacobranca::Diferenca(obtido, esperado);
        EXPECT_EQ(this->seqArquivo(), k.seqDepois) << k.arquivo;
        EXPECT_EQ(this->sequencialCNAB(), k.cnabDepois) << k.arquivo;
        // Both cases expect the same file name, so the first file goes before the second run
        // writes its own.
        QFile::remove(r.arquivo);
    }
}

// The fine of 100 percent is refused while the details are being formed, after the run has begun.
// The test therefore checks everything a run leaves behind: both counters at their SetUp values,
// no title stamped and no file in the folder, not even a partial one.
TYPED_TEST(RemessaBradesco, RecusaNaoGravaNemAvancaContador)
{
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET PercentualMulta = 100"));
    const ResultadoRemessa r = this->executar();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.contains(u"multa")) << r.mensagem.toStdString();
    EXPECT_EQ(this->seqArquivo(), 15);
    EXPECT_EQ(this->sequencialCNAB(), 10);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Cobranca IS NOT NULL")), 0);
    EXPECT_TRUE(QDir(this->saida.path()).entryList(QDir::Files).isEmpty());
}

// Only the writer's Header is called, with a context filled by hand, so no title or file is
// involved. Each text raises its own counter, 41 to 42 and 15 to 16, so the order of the cases
// does not matter and both can be read after the loop.
TYPED_TEST(RemessaBradesco, CopiaDosContratosNumeraPeloContadorDeCadaTexto)
{
    // "BRADESCO(TELE)" advances ECF.SequencialBB, kept as plain digits;
    // "BRADESCO" advances SeqArquivoBBV; the account's counter plays no part.
    this->exec(QStringLiteral("UPDATE ECF SET SequencialBB = '41'"));
    const struct { const char* texto; const char* numero; } casos[] = {
        {"BRADESCO(TELE)", "0000042"},
        {"BRADESCO", "0000016"},
    };
    for (const auto& k : casos) {
        ContextoRemessa c;
        c.janela = JanelaCobranca::Contratos;
        c.hoje = QDate(2026, 12, 14);
        c.banco = &this->d;
        c.parametros.Convenio = QStringLiteral("4321");
        // A value that would be seen at once: if the header took the account's counter, the number
        // field would read 0000099.
        c.conta.SequencialCNAB = 99;
        LinhasRemessa l;
        // Header reads and advances the counter in the database through c.banco, so the pointer
        // must be set and the call runs inside a transaction.
        db::inTransaction(this->d, [&] { EscritorPara(ReconhecerBanco(QString::fromLatin1(k.texto)), QStringLiteral("CNAB400"), c.janela)->Header(c, l); });
        ASSERT_EQ(l.size(), 1) << k.texto;
        // Offsets in mid count from zero, so 26 is column 27. The agreement 4321 fills the twenty
        // columns from the right, with zeros in front.
        EXPECT_EQ(l[0].mid(26, 20), u"00000000000000004321") << k.texto;
        EXPECT_EQ(l[0].mid(110, 7), QString::fromLatin1(k.numero)) << k.texto;
    }
    EXPECT_EQ(this->valor(QStringLiteral("SELECT SequencialBB FROM ECF")).toString(), u"42");
    EXPECT_EQ(this->seqArquivo(), 16);
}

}

// --- The detail alone: switches, payer, contract copy --------------------------

namespace {

ContextoRemessa contextoBradesco(JanelaCobranca janela)
{
    ContextoRemessa c;
    c.janela = janela;
    c.hoje = QDate(2026, 12, 14);
    c.conta.Agencia = QStringLiteral("1234");
    c.conta.CC = QStringLiteral("0012345");
    c.conta.DGCC = QStringLiteral("6");
    c.conta.Carteira = QStringLiteral("009");
    c.conta.Cartorio = QStringLiteral("T");
    c.conta.DiasProtesto = QStringLiteral("5");
    c.empresa.CGC = QStringLiteral("98.765.432/0001-10");
    c.NumeroDetalhe = 1;
    return c;
}

// Runs the BRADESCO writer's Detalhe for one title with the given switches on. A refusal comes
// back as text starting with "ERRO ", so callers can check lines and refusals alike. The context
// is taken by value, leaving the caller's own unchanged between calls. Both ways out reset the
// switches, or they would reach the next test.
QString detalheBradesco(ContextoRemessa c, const TituloReceber& t, const QSet<int>& chaves = {})
{
    perfil::Iniciar(0);
    for (int n : chaves) perfil::Marcar(n);
    LinhasRemessa l;
    try {
        EscritorPara(ReconhecerBanco(QStringLiteral("BRADESCO")), QStringLiteral("CNAB400"), c.janela)->Detalhe(c, t, l);
    } catch (const RegistroFixo::Erro& e) {
        perfil::Iniciar(0);
        return QStringLiteral("ERRO ") + e.mensagem();
    }
    perfil::Iniciar(0);
    // With nothing written this gives an empty string, which the callers' length check reports,
    // where an index would run past the end.
    return l.value(0);
}

}

TEST(RemessaBradescoDetalhe, ChavesDoPerfilCartorioEPagador)
{
    TituloReceber t = fixturacobranca::TituloPadrao();
    t.NossoNumero = QStringLiteral("12345678901-P");
    const QString branco60(60, u' ');
    // Each row changes one thing against the first. Only "F" in Cartorio stops the protest; empty
    // counts as yes. Five days give 05 in the last two digits of 0605. Switch 69 clears that field
    // but leaves the message, while 14 clears the nosso número, the protest and the message
    // together. Under 7 the message becomes 02 followed by the fourteen digits of the company's
    // CNPJ.
    const struct {
        const char* caso;
        QSet<int> chaves;
        const char* cartorio;
        const char* boletoEmpresa;
        const char* nosso;      // 71-82
        const char* emissao;    // 93-94
        const char* protesto;   // 157-160
        QString mensagem;       // 335-394
    } casos[] = {
        {"nenhuma chave", {}, "T", "", "12345678901P", "1S", "0605", QStringLiteral("PROTESTAR APOS 05 DIAS DO VENCIMENTO").leftJustified(60)},
        {"cartório vazio protesta", {}, "", "", "12345678901P", "1S", "0605", QStringLiteral("PROTESTAR APOS 05 DIAS DO VENCIMENTO").leftJustified(60)},
        {"não protestar", {}, "F", "", "12345678901P", "1S", "0000", branco60},
        {"empresa emite", {}, "T", "T", "12345678901P", "2S", "0605", QStringLiteral("PROTESTAR APOS 05 DIAS DO VENCIMENTO").leftJustified(60)},
        {"NF07 sacador", {7}, "T", "", "12345678901P", "1S", "0605", QStringLiteral("0298765432000110").leftJustified(60)},
        {"NF14", {14}, "T", "", "000000000000", "1S", "0000", branco60},
        {"NF69", {69}, "T", "", "12345678901P", "2S", "0000", QStringLiteral("PROTESTAR APOS 05 DIAS DO VENCIMENTO").leftJustified(60)},
        {"NF461", {461}, "T", "", "12345678901P", "2S", "0605", QStringLiteral("PROTESTAR APOS 05 DIAS DO VENCIMENTO").leftJustified(60)},
    };
    for (const auto& k : casos) {
        ContextoRemessa c = contextoBradesco(JanelaCobranca::Receber);
        c.conta.Cartorio = QString::fromLatin1(k.cartorio);
        c.conta.BoletoEmpresa = QString::fromLatin1(k.boletoEmpresa);
        const QString r = detalheBradesco(c, t, k.chaves);
        // A refusal is much shorter than 400 characters, so this also stops on the "ERRO" text and
        // prints it.
        ASSERT_EQ(r.size(), 400) << k.caso << ": " << r.toStdString();
        EXPECT_EQ(r.mid(70, 12), QString::fromLatin1(k.nosso)) << k.caso;
        EXPECT_EQ(r.mid(92, 2), QString::fromLatin1(k.emissao)) << k.caso;
        EXPECT_EQ(r.mid(156, 4), QString::fromLatin1(k.protesto)) << k.caso;
        EXPECT_EQ(r.mid(334, 60), k.mensagem) << k.caso;
        EXPECT_EQ(r.mid(394, 6), u"000002") << k.caso;
    }

    // The freight document's second client is the payer when there is one.
    t.Nome2 = QStringLiteral("Distribuidora Beta SA");
    t.Pessoa2 = QStringLiteral("F");
    t.CGC2 = QStringLiteral("123.456.789-09");
    t.Endereco2 = QStringLiteral("Av. Paulista, 1000");
    t.CEP2 = QStringLiteral("01310-100");
    const QString r = detalheBradesco(contextoBradesco(JanelaCobranca::Receber), t);
    // Columns 219-334 as one block, up to where the message starts: 01 for a person, the CPF
    // filled with zeros to fourteen digits, name and address of forty each, twelve blanks and the
    // CEP, 116 in all.
    EXPECT_EQ(r.mid(218, 116), QStringLiteral("0100012345678909") + QStringLiteral("Distribuidora Beta SA").leftJustified(40) +
                                   QStringLiteral("Av. Paulista, 1000").leftJustified(40) + QString(12, u' ') + QStringLiteral("01310100"));
}

TEST(RemessaBradescoDetalhe, CopiaDosContratos)
{
    TituloReceber t = fixturacobranca::TituloPadrao();
    t.NossoNumero = QStringLiteral("12345678901-P");
    // Set only to show that it is ignored: the name checked at 235 below is still the title's own
    // client, unlike in the receivables detail.
    t.Nome2 = QStringLiteral("Nunca usado");
    ContextoRemessa c = contextoBradesco(JanelaCobranca::Contratos);
    c.empresa.PercentualMulta = 2;
    // NF14 does not clear the nosso número here; no fine; the key at 38 and 111.
    const QString r = detalheBradesco(c, t, {});
    ASSERT_EQ(r.size(), 400) << r.toStdString();
    EXPECT_EQ(r.left(20), QStringLiteral("1") + QString(19, u' '));
    EXPECT_EQ(r.mid(37, 33), QStringLiteral("7").leftJustified(25) + QStringLiteral("   00000"));
    EXPECT_EQ(r.mid(70, 12), u"12345678901P");
    EXPECT_EQ(r.mid(110, 10), u"7         ");
    EXPECT_EQ(r.mid(156, 4), u"0605");
    // The contract copy writes the days without a leading zero, "5 DIAS", where the receivables
    // message has "05 DIAS".
    EXPECT_EQ(r.mid(334, 60), QStringLiteral("PROTESTAR APOS 5 DIAS DO VENCIMENTO").leftJustified(60));
    EXPECT_TRUE(r.mid(234, 40).startsWith(u"Jose Acucar")) << r.mid(234, 40).toStdString();
    EXPECT_EQ(detalheBradesco(c, t, {14}).mid(70, 12), u"12345678901P");
    c.conta.Cartorio = QStringLiteral("F");
    const QString f = detalheBradesco(c, t, {});
    // Here Cartorio "F" comes with 2S at 93-94; in the receivables the same "F" leaves 1S.
    EXPECT_EQ(f.mid(92, 2), u"2S");
    EXPECT_EQ(f.mid(334, 60), QString(60, u' '));
    // Agency and account must hold a number in the contract copy.
    c.conta.Agencia.clear();
    EXPECT_TRUE(detalheBradesco(c, t, {}).startsWith(u"ERRO Agência")) << detalheBradesco(c, t, {}).toStdString();
}

// A value that does not fit its field must be refused, never cut: 100 days would need three digits
// where the field has two. Each case spoils a fresh context in one place, and the message must
// name that field. The CNPJ without digits is tried under switch 7, which puts it in the message
// field.
TEST(RemessaBradescoDetalhe, ValoresQueNaoCabemSaoRecusados)
{
    const TituloReceber t = fixturacobranca::TituloPadrao();
    const struct {
        const char* caso;
        std::function<void(ContextoRemessa&)> estragar;
        QSet<int> chaves;
        const char* apontado;
    } casos[] = {
        {"protesto de 100 dias", [](ContextoRemessa& c) { c.conta.DiasProtesto = QStringLiteral("100"); }, {}, "Dias de protesto"},
        {"multa de 100 %", [](ContextoRemessa& c) { c.empresa.PercentualMulta = 100; }, {}, "multa"},
        {"dígito da conta vazio", [](ContextoRemessa& c) { c.conta.DGCC.clear(); }, {}, "Dígito da conta"},
        {"CNPJ sem dígitos sob NF07", [](ContextoRemessa& c) { c.empresa.CGC = QStringLiteral("isento"); }, {7}, "CNPJ da empresa"},
    };
    for (const auto& k : casos) {
        ContextoRemessa c = contextoBradesco(JanelaCobranca::Receber);
        k.estragar(c);
        const QString r = detalheBradesco(c, t, k.chaves);
        EXPECT_TRUE(r.startsWith(u"ERRO") && r.contains(QString::fromUtf8(k.apontado))) << k.caso << ": " << r.toStdString();
    }
}

TEST(RemessaBradescoDetalhe, ArquivosDeOutrosSistemasPassamNaConferencia)
{
    ContextoRemessa c = contextoBradesco(JanelaCobranca::Receber);
    // The rule comes from the writer itself, so these files are held to the same structure as our
    // own. The last argument of ValidarArquivo is given as true just for files from other systems.
    // The first file is checked before "2" is added to the accepted details, so it passes under
    // the unwidened rule.
    RegraArquivo regra = EscritorPara(ReconhecerBanco(QStringLiteral("BRADESCO")), QStringLiteral("CNAB400"), c.janela)->Regra(c);
    EXPECT_EQ(ValidarArquivo(dadoRemessaBradesco("remessa-bradesco-cnab400.rem"), regra, true), QStringList());
    // The other one sends a message record ("2") after each detail.
    regra.detalhes << QStringLiteral("2");
    EXPECT_EQ(ValidarArquivo(dadoRemessaBradesco("RemessaBradesco400Valido.rem"), regra, true), QStringList());
}
