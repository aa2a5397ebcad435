// Sicredi's remittance and the 400-column family of Banco do Nordeste, HSBC,
// Bicbanco, Banco Daycoval and Banco Fibra on every back-end: whole files
// against hand-written ones, the Bicbanco counter, the variants of a field,
// the values refused before anything is written, and another system's file.
#include "bankcollection/TabelasCobranca.h"
#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/tests/FixturaCobranca.h"
#include "core/Configuracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/DadosTeste.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace remessa;

namespace {

// Returns the stored file as raw bytes, for comparison without decoding.
QByteArray dado400(const QString& nome) { return dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/remessa/") + nome); }

// Splits a written file into records, one character for each byte, so that mid() offsets are
// record columns minus one. The empty piece after the last CRLF is dropped to keep the size equal
// to the record count.
QStringList linhas400(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

}

// Sets up six accounts, 10 to 15, with two titles each, in one database. A test picks its bank by
// the account number it gives to executar().
template <class B>
class RemessaCincoBancos : public coreteste::BancoAplicacao<B> {
protected:
    RemessaCincoBancos() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, bankcollection::DeclararTabelas}) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(saida.isValid());
        ASSERT_TRUE(trabalho.isValid());
        // Sends the program's working folder to a temporary one, so that the check for an ini file
        // looks in a folder that starts out empty. This setting outlives the fixture object, which
        // is why TearDown() clears it.
        config::DefinirPastaTrabalho(trabalho.path());
        ajustes->SequencialBicbanco = QStringLiteral("41");
        ajustes->CodigoEmpresaDaycoval = QStringLiteral("ABCDEF123456");
        // The changes above take effect only once applied, so this must come before a run that
        // reads them.
        ajustes.Aplicar();
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")}, {"CGC", QStringLiteral("98.765.432/0001-10")},
                       {"PercentualMulta", 2.0}, {"MensDuplicata1", QStringLiteral("Nao receber apos 30 dias")},
                       {"MensDuplicata2", QStringLiteral("Juros de mora conforme contrato")},
                       {"MensDuplicata3", QStringLiteral("Duvidas: (11) 5555-0000")}});
        conta("10", "Sicredi", "", "", "12345", "");
        // A known value other than zero, so the refusal test can tell that the account's counter
        // stayed at 7.
        this->exec(QStringLiteral("UPDATE Operacoes SET SequencialCNAB = 7 WHERE Operacao = '10'"));
        conta("11", "Banco do Nordeste", "0123", "1234567890", "1234567", "8");
        this->exec(QStringLiteral("UPDATE Operacoes SET Carteira2 = '5' WHERE Operacao = '11'"));
        conta("12", "HSBC", "1234", "", "12345", "67");
        conta("13", "Bicbanco", "123", "", "123456", "7");
        // Kept behind the 41 of the settings, so that in the plain run the bank's counter decides
        // the number: 41 + 1 = 42 is greater than 40.
        this->exec(QStringLiteral("UPDATE Operacoes SET SequencialCNAB = 40 WHERE Operacao = '13'"));
        conta("14", "Banco Daycoval", "1234", "", "12345", "6");
        conta("15", "Banco Fibra S/A", "1234", "", "12345678", "");
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", QStringLiteral("BO")}, {"Descricao", QStringLiteral("Boleto")}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00001")}, {"Nome", QStringLiteral("Açougue e Mercearia São João Ltd ME")},
                       {"CGC", QStringLiteral("12.345.678/0001-90")}, {"Taxa", 2.0},
                       {"Banco2", QStringLiteral("Rua Ébano, 10")}, {"RefPessoal1", QStringLiteral("Centro")},
                       {"CC2", QStringLiteral("12245-000")}, {"RefPessoal2", QStringLiteral("São Paulo")}, {"AG2", QStringLiteral("sp")}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00002")}, {"Nome", QStringLiteral("Maria da Conceição")},
                       {"Tipo", QStringLiteral("F")}, {"CGC", QStringLiteral("123.456.789-09")}, {"Taxa", 1.0},
                       {"Banco2", QStringLiteral("Av. Brasil, 200")}, {"RefPessoal1", QStringLiteral("Jardim")},
                       {"CC2", QStringLiteral("13010-000")}, {"RefPessoal2", QStringLiteral("Campinas")}, {"AG2", QStringLiteral("SP")}});
        // NossoNumero of the first title of each account, in the form its bank accepts here. An
        // empty one becomes NULL, which makes the writer deal with a title that has no number.
        const struct { const char* conta; const char* nosso; } nossos[] = {
            {"10", ""}, {"11", "1234567-8"}, {"12", "12345678901"}, {"13", "1234567"}, {"14", "1234567890123"}, {"15", ""},
        };
        for (const auto& k : nossos) {
            titulo(k.conta, "nf-12345678ab", "00001", 123456, QDate(2027, 1, 10), QString::fromLatin1(k.nosso));
            // The second title has a number only on account 10. Accounts 10 to 14 thus have one
            // title with a number and one without, while both titles of account 15 go without.
            // Comparing with a QByteArray compares the text and not the pointers.
            titulo(k.conta, "777", "00002", 300000, QDate(2027, 1, 15), k.conta == QByteArray("10") ? QStringLiteral("26/200123-4") : QString());
        }
    }

    // Clears the working folder before the base class tears down, so that later tests do not point
    // at a temporary folder that no longer exists.
    void TearDown() override
    {
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }

    // The installation's settings of the test.
    config::InstalacaoTemporaria ajustes;

    // Creates an account with portfolio 1, notary flag T and 5 days to protest. The bank is
    // recognized from descricao, so that text has to be one the program knows; the refusal test
    // changes it to get an unavailable bank. Empty arguments are stored as empty strings and not
    // as NULL.
    void conta(const char* op, const char* descricao, const char* agencia, const char* convenio, const char* cc, const char* dgcc)
    {
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QString::fromLatin1(op)}, {"Descricao", QString::fromLatin1(descricao)},
                       {"Agencia", QString::fromLatin1(agencia)}, {"DGAgencia", QStringLiteral("0")}, {"CC", QString::fromLatin1(cc)},
                       {"DGCC", QString::fromLatin1(dgcc)}, {"Convenio", QString::fromLatin1(convenio)}, {"Carteira", QStringLiteral("1")},
                       {"Cartorio", QStringLiteral("T")}, {"DiasProtesto", 5}});
    }

    // Stores the amount, given in cents, as a decimal in both value columns. An empty nosso is
    // written as NULL, unlike the empty texts in conta(). The issue date of 1 December 2026 puts
    // the title inside the default limit of executar() and outside one of 30 November.
    void titulo(const char* conta, const char* doc, const char* cliente, qint64 centavos, QDate venc, const QString& nosso)
    {
        this->inserir(QStringLiteral("CAReceber"),
                      {{"Chave", QStringLiteral("000100")}, {"Documento", QString::fromLatin1(doc)},
                       {"Cliente", QString::fromLatin1(cliente)}, {"Emissao", QDate(2026, 12, 1)}, {"Vencimento", venc},
                       {"Valor", double(centavos) / 100}, {"Valor2", double(centavos) / 100}, {"Portador", QString::fromLatin1(conta)},
                       {"Tipo", QStringLiteral("BO")}, {"NossoNumero", nosso.isEmpty() ? QVariant() : QVariant(nosso)}});
    }

    // Runs one account as of a fixed 14 December 2026, since the date goes into file names and
    // contents. The layout is the same for all six banks; the account decides the writer. The
    // portfolio is a parameter of the run, apart from the account's own column, so a test can send
    // a bad one without touching the database.
    ResultadoRemessa executar(const char* conta, QDate limite = QDate(2026, 12, 10), const char* carteira = "1")
    {
        ParametrosRemessa p;
        p.Operacao = QString::fromLatin1(conta);
        p.Carteira = QString::fromLatin1(carteira);
        p.Layout = QStringLiteral("CBR454");
        p.DataLimite = limite;
        OpcoesRemessa o;
        o.hoje = QDate(2026, 12, 14);
        o.pasta = saida.path();
        return ExecutarRemessaReceber(this->d, p, receivables::VisaoCobranca(), o);
    }

    // Empty text means the counter was never stored, which the refusal test accepts along with 0.
    QString bicbanco() { return this->valor(QStringLiteral("SELECT SequencialBicbanco FROM Numeracao")).toString(); }
    // Counts a stamp of any date, so a refused run that stamped a title with another day would be
    // noticed too.
    qlonglong carimbados() { return this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Cobranca IS NOT NULL")); }

    // Two folders, because the refusal test requires saida to hold no files at all, and things
    // kept in the working folder must not disturb that.
    QTemporaryDir saida, trabalho;
};

TYPED_TEST_SUITE(RemessaCincoBancos, bancoteste::Todos);

TYPED_TEST(RemessaCincoBancos, ArquivosByteAByte)
{
    // The names follow from the account and the run date. Cob1114122026.txt is account 11 and
    // 14/12/2026, Hs121412.txt is account 12 with day 14 and month 12, and 12345D14.crm is the
    // account number 12345, D for December and day 14.
    const struct { const char* conta; const char* nome; const char* esperado; } casos[] = {
        {"10", "12345D14.crm", "sicredi_cnab400.rem"},
        {"11", "Cob1114122026.txt", "nordeste_cnab400.rem"},
        {"12", "Hs121412.txt", "hsbc_cnab400.rem"},
        {"13", "Cob1314122026.txt", "bicbanco_cnab400.rem"},
        {"14", "Cob1414122026.txt", "daycoval_cnab400.rem"},
        {"15", "Cob1514122026.txt", "fibra_cnab400.rem"},
    };
    for (const auto& k : casos) {
        const ResultadoRemessa r = this->executar(k.conta);
        ASSERT_TRUE(r.ok) << k.conta << ": " << r.mensagem.toStdString();
        EXPECT_EQ(QFileInfo(r.arquivo).fileName(), QString::fromLatin1(k.nome));
        QFile f(r.arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray obtido = f.readAll();
        const QByteArray esperado = dado400(QString::fromLatin1(k.esperado));
        // The comparison includes the line ends. On a difference the message shows where the files
        // part, which is easier to read than two whole files.
        EXPECT_EQ(obtido, esperado) << k.esperado << "\n" << fixturacobranca::Diferenca(obtido, esperado);
    }
    // Bicbanco: 41 from the ini file, plus 1; the ini key is not written.
    EXPECT_EQ(this->bicbanco(), u"42");
    EXPECT_EQ(config::Instalacao().SequencialBicbanco, u"41");
    // Taking the starting number from the settings must not create an ini file as a side effect.
    EXPECT_FALSE(QFileInfo::exists(config::CaminhoArquivoIni()));
    // Six accounts with two titles each.
    EXPECT_EQ(this->carimbados(), 12);

    // Runs without titles: header and a trailer numbered 2.
    for (const char* conta : {"10", "11", "15"}) {
        // The limit lies before the issue date of every title, so nothing is selected, yet the run
        // has to succeed.
        const ResultadoRemessa r = this->executar(conta, QDate(2026, 11, 30));
        ASSERT_TRUE(r.ok) << conta << ": " << r.mensagem.toStdString();
        const QStringList l = linhas400(r.arquivo);
        ASSERT_EQ(l.size(), 2) << conta;
        EXPECT_EQ(l[1].right(6), u"000002") << conta;
    }
}

// The header number is the greater of the account's counter and the bank's counter plus one. The
// second half of the test depends on the 42 left in the database by the first.
TYPED_TEST(RemessaCincoBancos, NumeroDoBicbancoPeloMaiorDosContadores)
{
    // The account's counter ahead of the bank's: the header takes it, the
    // bank's counter still becomes 42.
    this->exec(QStringLiteral("UPDATE Operacoes SET SequencialCNAB = 50 WHERE Operacao = '13'"));
    const ResultadoRemessa r = this->executar("13");
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    // max(50, 41 + 1) = 50. The 50 goes out as it is, without adding one.
    EXPECT_EQ(linhas400(r.arquivo)[0].mid(108, 7), u"0000050");
    EXPECT_EQ(this->bicbanco(), u"42");
    // The next run goes on from the database, whatever the ini file says.
    this->ajustes->SequencialBicbanco = QStringLiteral("7");
    this->ajustes.Aplicar();
    // Takes the account's counter out of the comparison. What remains is 42 + 1 = 43 from the
    // database; had the settings still counted, the 7 would have given 8.
    this->exec(QStringLiteral("UPDATE Operacoes SET SequencialCNAB = 0 WHERE Operacao = '13'"));
    const ResultadoRemessa s = this->executar("13");
    ASSERT_TRUE(s.ok) << s.mensagem.toStdString();
    EXPECT_EQ(linhas400(s.arquivo)[0].mid(108, 7), u"0000043");
    EXPECT_EQ(this->bicbanco(), u"43");
}

TYPED_TEST(RemessaCincoBancos, RecusasNaoGravamNemAvancam)
{
    // Each row has a statement that breaks one value, one that restores it and a piece of the
    // expected message. The last member defaults to portfolio 1, so only the first row names
    // another. The bad numbers are put on title 777 while the other title of the account stays
    // valid: one bad title has to refuse the whole run.
    const struct { const char* nome; const char* conta; const char* muda; const char* desfaz; const char* trecho; const char* carteira = "1"; } casos[] = {
        {"carteira de dois caracteres", "13", "", "", "Carteira da conta (1 caractere)", "12"},
        {"nosso número HSBC com separador", "12", "UPDATE CAReceber SET NossoNumero = '1234567890-1' WHERE Portador = '12' AND Documento = '777'",
         "UPDATE CAReceber SET NossoNumero = NULL WHERE Portador = '12' AND Documento = '777'", "Nosso número"},
        {"nosso número Daycoval largo", "14", "UPDATE CAReceber SET NossoNumero = '12345678901234' WHERE Portador = '14' AND Documento = '777'",
         "UPDATE CAReceber SET NossoNumero = NULL WHERE Portador = '14' AND Documento = '777'", "Nosso número"},
        {"agência de três caracteres", "11", "UPDATE Operacoes SET Agencia = '012' WHERE Operacao = '11'",
         "UPDATE Operacoes SET Agencia = '0123' WHERE Operacao = '11'", "Agência da conta"},
        {"empresa sem CNPJ", "13", "UPDATE Cad_Empresa SET CGC = 'isento'", "UPDATE Cad_Empresa SET CGC = '98.765.432/0001-10'", "CNPJ da empresa"},
        {"multa com três casas no Sicredi", "10", "UPDATE Cad_Empresa SET PercentualMulta = 2.125",
         "UPDATE Cad_Empresa SET PercentualMulta = 2", "duas casas decimais"},
        {"banco sem remessa", "10", "UPDATE Operacoes SET Descricao = 'Banco Qualquer' WHERE Operacao = '10'",
         "UPDATE Operacoes SET Descricao = 'Sicredi' WHERE Operacao = '10'", "Remessa não disponível para Banco Qualquer"},
        {"Daycoval sem código", "14", "", "", "CodigoEmpresaDaycoval"},
    };
    for (const auto& k : casos) {
        // Breaks a setting and not a table, so it can't be done by a statement. It is not restored
        // afterwards, which is why this row stands last.
        if (QByteArray(k.nome) == "Daycoval sem código") {
            this->ajustes->CodigoEmpresaDaycoval.clear();
            this->ajustes.Aplicar();
        }
        // Rows with an empty statement change nothing in the database.
        if (*k.muda) this->exec(QString::fromLatin1(k.muda));
        // The results below are checked with EXPECT, so a failure does not skip the restoring
        // statement at the end of the loop.
        const ResultadoRemessa r = this->executar(k.conta, QDate(2026, 12, 10), k.carteira);
        EXPECT_FALSE(r.ok) << k.nome;
        EXPECT_TRUE(r.mensagem.contains(QString::fromUtf8(k.trecho))) << k.nome << ": " << r.mensagem.toStdString();
        EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList()) << k.nome;
        EXPECT_EQ(this->carimbados(), 0) << k.nome;
        // Even the starting 41 of the settings must not have been copied into the database by a
        // refused run.
        EXPECT_TRUE(this->bicbanco().isEmpty() || this->bicbanco() == u"0") << k.nome << ": " << this->bicbanco().toStdString();
        // Checked after every row, although it concerns account 10 alone: the rows that run that
        // account must leave its counter at 7, and the others must not touch it.
        EXPECT_EQ(this->contar(QStringLiteral("SELECT SequencialCNAB FROM Operacoes WHERE Operacao = '10'")), 7) << k.nome;
        if (*k.desfaz) this->exec(QString::fromLatin1(k.desfaz));
    }
}

// Writes the contracts variant by calling the steps one by one, reading the account, company and
// titles and then writing the records in memory, instead of going through executar(). No file is
// produced, so the CRLFs are added here before comparing.
TYPED_TEST(RemessaCincoBancos, CopiaDosContratosDoNordeste)
{
    ContextoRemessa c;
    c.janela = JanelaCobranca::Contratos;
    c.hoje = QDate(2026, 12, 14);
    c.banco = &this->d;
    QString erro;
    c.conta = *LerContaCobranca(this->d.connection(), QStringLiteral("11"), &erro);
    c.empresa = LerEmpresaCobranca(this->d);
    // The order by due date fixes the sequence of the records, 10 January before 15 January, as
    // the stored file expects.
    QList<TituloReceber> titulos = LerTitulosReceber(this->d, QStringLiteral("c.Portador = ? ORDER BY c.Vencimento"), {QStringLiteral("11")});
    std::unique_ptr<EscritorRemessa> e = EscritorPara(ReconhecerBanco(QStringLiteral("BANCO DO NORDESTE")), QStringLiteral("CBR454"), c.janela);
    ASSERT_TRUE(e);
    // Not every bank has a writer for contracts. For HSBC with the same layout the result is null,
    // and the caller has to test for it.
    EXPECT_FALSE(EscritorPara(ReconhecerBanco(QStringLiteral("HSBC")), QStringLiteral("CBR454"), c.janela));
    LinhasRemessa l;
    qint64 chave = 501;
    // titulo() does not fill Chave2, so the titles get 501 and 502 by hand. Fixed values keep the
    // output equal to the stored file.
    for (TituloReceber& t : titulos) t.Chave2 = chave++;
    // EscreverRegistros returns its complaints as a list, empty on success, and appends the
    // records to l. An EXPECT is used because an ASSERT in here would leave only the lambda.
    db::inTransaction(this->d, [&] { EXPECT_EQ(EscreverRegistros(c, *e, titulos, l), QStringList()); });
    EXPECT_EQ(ValidarArquivo(l, e->Regra(c)), QStringList());
    QByteArray obtido;
    // The CRLF follows each record, the last one included.
    for (const QString& r : l) obtido += r.toLatin1() + "\r\n";
    const QByteArray esperado = dado400(QStringLiteral("nordeste_cnab400_contratos.rem"));
    EXPECT_EQ(obtido, esperado) << fixturacobranca::Diferenca(obtido, esperado);
}

// --- One detail: the fields that change with the company and the account --------

namespace {

// Writes a single detail record without a database. An error thrown by the record is turned into a
// text starting with ERRO, so it fails the callers' check for 400 characters and is printed there.
// If the writer adds no line, value(0) gives an empty string, which fails the same check.
QString detalheFamilia(const char* banco, ContextoRemessa c, const TituloReceber& t)
{
    LinhasRemessa l;
    try {
        EscritorPara(ReconhecerBanco(QString::fromLatin1(banco)), QStringLiteral("CBR454"), c.janela)->Detalhe(c, t, l);
    } catch (const RegistroFixo::Erro& e) {
        return QStringLiteral("ERRO ") + e.mensagem();
    }
    return l.value(0);
}

// A context with every field valid for Banco do Nordeste and Sicredi. The tests change one or two
// fields of a fresh copy for each row, so nothing carries over from one row to the next.
ContextoRemessa contextoFamilia()
{
    ContextoRemessa c;
    c.hoje = QDate(2026, 12, 14);
    c.conta.Agencia = QStringLiteral("1234");
    c.conta.CC = QStringLiteral("1234567");
    c.conta.DGCC = QStringLiteral("8");
    c.conta.Convenio = QStringLiteral("42");
    c.conta.Carteira = QStringLiteral("1");
    c.conta.Cartorio = QStringLiteral("T");
    c.conta.DiasProtesto = QStringLiteral("5");
    c.empresa.CGC = QStringLiteral("98.765.432/0001-10");
    c.parametros.Carteira = QStringLiteral("1");
    c.NumeroDetalhe = 1;
    return c;
}

}

TEST(RemessaCincoBancosDetalhe, CamposPorEmpresaEConta)
{
    const TituloReceber t = fixturacobranca::TituloPadrao();
    // posicao counts from 1, as bank layouts do, and the length of esperado sets how many
    // characters are compared. The fine for Banco do Nordeste is a whole number where a half goes
    // to the even neighbour: 2.5 gives 02 and 3.5 gives 04. At position 108 a filled Carteira2
    // wins; without it the code is 4 when the company issues the slip and 1 when the bank does.
    const struct {
        const char* caso;
        const char* banco;
        double multa;
        const char* carteira2;
        const char* boletoEmpresa;
        const char* cartorio;
        int posicao;
        const char* esperado;
    } casos[] = {
        {"Nordeste multa 2,5", "BANCO DO NORDESTE", 2.5, "", "", "T", 32, "02"},
        {"Nordeste multa 3,5", "BANCO DO NORDESTE", 3.5, "", "", "T", 32, "04"},
        {"Nordeste carteira 2", "BANCO DO NORDESTE", 2, "5", "T", "T", 108, "5"},
        {"Nordeste empresa emite", "BANCO DO NORDESTE", 2, "", "T", "T", 108, "4"},
        {"Nordeste banco emite", "BANCO DO NORDESTE", 2, "", "", "T", 108, "1"},
        {"HSBC sem protesto", "HSBC", 2, "", "", "F", 157, "6500"},
        {"HSBC sem protesto, final", "HSBC", 2, "", "", "F", 392, "009"},
        {"HSBC protesto em 5 dias", "HSBC", 2, "", "", "T", 157, "6575"},
        {"HSBC protesto em 5 dias, final", "HSBC", 2, "", "", "T", 392, "059"},
    };
    for (const auto& k : casos) {
        ContextoRemessa c = contextoFamilia();
        c.empresa.PercentualMulta = k.multa;
        c.conta.Carteira2 = QString::fromLatin1(k.carteira2);
        c.conta.BoletoEmpresa = QString::fromLatin1(k.boletoEmpresa);
        c.conta.Cartorio = QString::fromLatin1(k.cartorio);
        // HSBC gets the shorter account with a two-figure check digit, the same as account 12 of
        // the database tests. With flag F its days go out as 00 despite the 5 in the account, 009
        // at the end of the record; with flag T they are 05, giving 75 in the instruction and 059.
        if (QByteArray(k.banco) == "HSBC") {
            c.conta.CC = QStringLiteral("12345");
            c.conta.DGCC = QStringLiteral("67");
        }
        const QString r = detalheFamilia(k.banco, c, t);
        // Stops before the field is cut out, since a position means nothing in an error text or a
        // short record.
        ASSERT_EQ(r.size(), 400) << k.caso << ": " << r.toStdString();
        EXPECT_EQ(r.mid(k.posicao - 1, int(strlen(k.esperado))), QString::fromLatin1(k.esperado)) << k.caso;
    }
}

TEST(RemessaCincoBancosDetalhe, SicrediMultaCartorioEPagador)
{
    TituloReceber t = fixturacobranca::TituloPadrao();
    // The fine has two implied decimals, so 2 becomes 0200, and no fine is 0000. At 157, the first
    // two digits change from 00 to 06 with the notary flag, while the 05 days stay in both cases,
    // unlike HSBC. At 219, F gives 10 and J gives 20.
    const struct { const char* caso; double multa; const char* cartorio; const char* pessoa; int posicao; const char* esperado; } casos[] = {
        {"sem multa", 0, "T", "", 93, "0000"},
        {"multa 2", 2, "T", "", 93, "0200"},
        {"não protestar", 2, "F", "", 157, "0005"},
        {"protestar", 2, "T", "", 157, "0605"},
        {"pessoa", 2, "T", "F", 219, "10"},
        {"empresa", 2, "T", "J", 219, "20"},
    };
    for (const auto& k : casos) {
        ContextoRemessa c = contextoFamilia();
        c.empresa.PercentualMulta = k.multa;
        c.conta.Cartorio = QString::fromLatin1(k.cartorio);
        // The title is shared by all rows, so Pessoa is set in every pass, blank included, and no
        // value is left from the row before.
        t.Pessoa = QString::fromLatin1(k.pessoa);
        const QString r = detalheFamilia("SICREDI", c, t);
        ASSERT_EQ(r.size(), 400) << k.caso << ": " << r.toStdString();
        EXPECT_EQ(r.mid(k.posicao - 1, int(strlen(k.esperado))), QString::fromLatin1(k.esperado)) << k.caso;
    }
}

// Another system's Banco do Nordeste file passes the check ours passes.
TEST(RemessaCincoBancosConferencia, ArquivoDeOutroSistemaPassa)
{
    // The context stays blank: the rule is requested without an account or a company, so the check
    // does not depend on the data of the tests above.
    ContextoRemessa c;
    std::unique_ptr<EscritorRemessa> e = EscritorPara(ReconhecerBanco(QStringLiteral("BANCO DO NORDESTE")), {}, JanelaCobranca::Receber);
    ASSERT_TRUE(e);
    EXPECT_EQ(ValidarArquivo(dado400(QStringLiteral("remessa-banco-nordeste-cnab400.rem")), e->Regra(c), true), QStringList());
}
