// The 240-column remittances of Banco do Brasil and Caixa on every back-end:
// whole files against hand-written ones (receivables and contract copies,
// SIGCB and SICOB), the variants by agreement, notary, payer and fine, the
// values refused before anything is written, and other systems' files.
#include "platform/db/EscritaDeOutraVersao.h"
#include "bankcollection/TabelasCobranca.h"
#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/DigitosBancarios.h"
#include "bankcollection/tests/FixturaCobranca.h"
#include "core/Configuracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/DadosTeste.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace remessa;

namespace {

// Raw bytes, line ends included, since most callers compare them with a whole file.
QByteArray dado240(const char* nome) { return dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/remessa/") + QString::fromLatin1(nome)); }

// Splits a written file into lines that can be indexed from zero. Latin-1 keeps one character for
// each byte, so an accented letter does not shift the columns after it. The empty piece behind the
// final line end is dropped, which makes the last element the file trailer. A file that cannot be
// opened gives an empty list.
QStringList linhas240(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// Record types and segments of a file: "0 1 P Q R 5 9".
QString tipos240(const QStringList& l)
{
    QStringList t;
    // Column 8 holds the record type. Type 3 is a detail, and for it the segment letter at column
    // 14 is shown instead, so one string tells the order of the whole file.
    for (const QString& r : l) t << (r.mid(7, 1) == u"3" ? r.mid(13, 1) : r.mid(7, 1));
    return t.join(u' ');
}

}

// Holds two accounts, 03 for Banco do Brasil and 04 for Caixa, each with the same two titles.
// Tests change rows through exec and nossos, then go through executar for a full run, or through
// contratos for the contract writer alone. The state a run leaves is read from Numeracao, from the
// Cobranca stamps and from the saida folder.
template <class B>
class Remessa240 : public coreteste::BancoAplicacao<B> {
protected:
    Remessa240() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, bankcollection::DeclararTabelas}) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // Skips and fatal failures in the base only leave that function, so they must be tested
        // before any row is inserted.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(saida.isValid());
        ASSERT_TRUE(trabalho.isValid());
        // The work folder is a setting outside the fixture, so TearDown clears it again. It is
        // kept apart from saida, because the refusal tests expect no file at all there.
        config::DefinirPastaTrabalho(trabalho.path());
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")}, {"CGC", QStringLiteral("98.765.432/0001-10")},
                       {"PercentualMulta", 2.0}, {"MensDuplicata1", QStringLiteral("Nao receber apos 30 dias")},
                       {"MensDuplicata2", QStringLiteral("Juros de mora conforme contrato")}});
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QStringLiteral("03")}, {"Descricao", QStringLiteral("Banco do Brasil")},
                       {"Agencia", QStringLiteral("1234")}, {"DGAgencia", QStringLiteral("5")},
                       {"CC", QStringLiteral("12345")}, {"DGCC", QStringLiteral("6")}, {"Convenio", QStringLiteral("1234567")},
                       {"Carteira", QStringLiteral("17")}, {"Cartorio", QStringLiteral("T")}, {"DiasProtesto", 5}});
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QStringLiteral("04")}, {"Descricao", QStringLiteral("Caixa Econômica Federal")},
                       {"Agencia", QStringLiteral("1234")}, {"DGAgencia", QStringLiteral("5")},
                       {"CC", QStringLiteral("12345")}, {"DGCC", QStringLiteral("6")}, {"Convenio", QStringLiteral("123456")},
                       {"Carteira", QStringLiteral("14")}, {"Cartorio", QStringLiteral("T")}, {"DiasProtesto", 5}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", QStringLiteral("BO")}, {"Descricao", QStringLiteral("Boleto")}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00001")}, {"Nome", QStringLiteral("Açougue São João")},
                       {"CGC", QStringLiteral("12.345.678/0001-90")}, {"Taxa", 2.0}, {"EMail", QStringLiteral("compras@acougue.com.br")},
                       {"Banco2", QStringLiteral("Rua Ébano, 10")}, {"RefPessoal1", QStringLiteral("Centro")},
                       {"CC2", QStringLiteral("12245-000")}, {"RefPessoal2", QStringLiteral("São Paulo")}, {"AG2", QStringLiteral("sp")}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00002")}, {"Nome", QStringLiteral("Maria da Conceição")},
                       {"Tipo", QStringLiteral("F")}, {"CGC", QStringLiteral("123.456.789-09")}, {"Taxa", 1.0},
                       {"EMail", QStringLiteral("maria@exemplo.com.br")}, {"Banco2", QStringLiteral("Av. Brasil, 200")},
                       {"RefPessoal1", QStringLiteral("Jardim")}, {"CC2", QStringLiteral("13010-000")},
                       {"RefPessoal2", QStringLiteral("Campinas")}, {"AG2", QStringLiteral("SP")}});
        // Both accounts get titles with the same documents, so every later change to one account's
        // title must also filter by Portador, as nossos does.
        for (const char* conta : {"03", "04"}) {
            titulo(conta, "nf-12345678ab", "00001", 123456, QDate(2027, 1, 10));
            // Twenty-nine centavos is stored as 0.29, which has no exact binary form: multiplied
            // by 100 it falls just below 29. A conversion that cut instead of rounding would write
            // 28, and the byte comparison would show it.
            titulo(conta, "777", "00002", 29, QDate(2027, 1, 15));
        }
        nossos("03", "0000000045", "0000000123");
        // Account 04 starts with one title never numbered and one of seventeen digits, the
        // portfolio 14 and fifteen more, so a run covers both forms.
        nossos("04", {}, "14000000000000123");
    }

    void TearDown() override
    {
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }

    void titulo(const char* conta, const char* doc, const char* cliente, qint64 centavos, QDate venc)
    {
        this->inserir(QStringLiteral("CAReceber"),
                      {{"Chave", QStringLiteral("000100")}, {"Documento", QString::fromLatin1(doc)},
                       {"Cliente", QString::fromLatin1(cliente)}, {"Emissao", QDate(2026, 12, 1)}, {"Vencimento", venc},
                       {"Valor", double(centavos) / 100}, {"Valor2", double(centavos) / 100},
                       {"Portador", QString::fromLatin1(conta)}, {"Tipo", QStringLiteral("BO")}});
    }

    // The nosso números of the account's first (due 10 January) and second title.
    void nossos(const char* conta, const QString& primeiro, const QString& segundo)
    {
        const QString op = QString::fromLatin1(conta);
        // An empty argument is stored as NULL, the state of a title that never had a number, and
        // not as an empty string.
        const QVariant p = primeiro.isEmpty() ? QVariant() : QVariant(primeiro);
        const QVariant s = segundo.isEmpty() ? QVariant() : QVariant(segundo);
        this->exec(QStringLiteral("UPDATE CAReceber SET NossoNumero = ? WHERE Portador = ? AND Documento = 'nf-12345678ab'"), {p, op});
        this->exec(QStringLiteral("UPDATE CAReceber SET NossoNumero = ? WHERE Portador = ? AND Documento = '777'"), {s, op});
    }

    // Portfolio and variation are what the user chose for the run, separate from the account's own
    // Carteira. A test that changes the account's portfolio has to pass the same value here. Date
    // and time are fixed so that the output can be compared byte by byte.
    ResultadoRemessa executar(const char* conta, const char* layout, const char* carteira = "17", const char* variacao = "19")
    {
        ParametrosRemessa p;
        p.Operacao = QString::fromLatin1(conta);
        p.Carteira = QString::fromLatin1(carteira);
        p.Variacao = QString::fromLatin1(variacao);
        p.Layout = QString::fromLatin1(layout);
        p.DataLimite = QDate(2026, 12, 10);
        OpcoesRemessa o;
        o.hoje = QDate(2026, 12, 14);
        o.agora = QTime(9, 30, 15);
        o.pasta = saida.path();
        return ExecutarRemessaReceber(this->d, p, receivables::VisaoCobranca(), o);
    }

    // The contract copy: the writer alone on the account's titles, given
    // the contracts' keys 501 and 502.
    QByteArray contratos(const char* textoBanco, const char* conta, const char* layout)
    {
        ContextoRemessa c;
        c.janela = JanelaCobranca::Contratos;
        c.hoje = QDate(2026, 12, 14);
        c.agora = QTime(9, 30, 15);
        c.banco = &this->d;
        QString erro;
        // Dereferenced without a test: the account must be one of the two that SetUp inserts.
        c.conta = *LerContaCobranca(this->d.connection(), QString::fromLatin1(conta), &erro);
        c.parametros.Operacao = c.conta.Operacao;
        c.parametros.Convenio = c.conta.Convenio;
        c.parametros.Carteira = c.conta.Carteira;
        c.parametros.Variacao = QStringLiteral("19");
        c.parametros.Layout = QString::fromLatin1(layout);
        c.empresa = LerEmpresaCobranca(this->d);
        // The order by due date matters: the keys are given out in this order, 501 to the title
        // due on 10 January and 502 to the one due on the 15th, and the expected files contain
        // them.
        QList<TituloReceber> titulos = LerTitulosReceber(this->d, QStringLiteral("c.Portador = ? ORDER BY c.Vencimento"), {c.conta.Operacao});
        std::unique_ptr<EscritorRemessa> e = EscritorPara(ReconhecerBanco(QString::fromUtf8(textoBanco)), c.parametros.Layout, c.janela);
        EXPECT_TRUE(e);
        // The expectation above does not stop the function, and a fatal assertion cannot be used
        // where a value is returned. This return keeps a missing writer from being dereferenced.
        if (!e) return {};
        LinhasRemessa l;
        qint64 chave = 501;
        for (TituloReceber& t : titulos) t.Chave2 = chave++;
        // The writer takes its file number from the database, so the records are written inside a
        // transaction. EscreverRegistros returns its refusals as a list, and an empty one means
        // that every title was accepted.
        db::inTransaction(this->d, [&] { EXPECT_EQ(EscreverRegistros(c, *e, titulos, l), QStringList()); });
        EXPECT_EQ(ValidarArquivo(l, e->Regra(c)), QStringList());
        QByteArray bytes;
        // Each line gets its line end, the last one too, as in the files under the data folder.
        for (const QString& r : l) bytes += r.toLatin1() + "\r\n";
        return bytes;
    }

    // The column name goes into the SQL text because a column cannot be a bound parameter; callers
    // pass fixed names. A counter that was never used comes back as an empty string, which the
    // refusal tests check for.
    QString numeracao(const char* coluna)
    {
        return this->valor(QStringLiteral("SELECT %1 FROM Numeracao").arg(QString::fromLatin1(coluna))).toString().trimmed();
    }
    // Counts over both accounts, so 2 after a run of one account also shows that the other
    // account's two titles were left alone.
    qlonglong carimbados() { return this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Cobranca IS NOT NULL")); }

    QTemporaryDir saida, trabalho;
};

TYPED_TEST_SUITE(Remessa240, bancoteste::Todos);

TYPED_TEST(Remessa240, BancoDoBrasilByteAByteEVariantes)
{
    const ResultadoRemessa r = this->executar("03", "CNAB240");
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    // The name is made of Cob, the account 03 and the run's date as day, month and year.
    EXPECT_TRUE(r.arquivo.endsWith(u"/Cob0314122026.rem")) << r.arquivo.toStdString();
    QFile f(r.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray obtido = f.readAll();
    const QByteArray esperado = dado240("bb_cnab240.rem");
    EXPECT_EQ(obtido, esperado) << fixturacobranca::Diferenca(obtido, esperado);
    // The file holds payers' names and tax numbers, so other users of the machine may neither read
    // nor write it.
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
    EXPECT_EQ(this->numeracao("SequencialCNAB240"), u"000001");
    EXPECT_EQ(this->carimbados(), 2);

    // A 6-character agreement: the first title without nosso número, the
    // second with its five digits and the check digit; portfolio 7 as 07;
    // a company payer typed "J", notary "F", no fine.
    this->exec(QStringLiteral("UPDATE Operacoes SET Convenio = '123456', Cartorio = 'F', Carteira = '7', Carteira2 = '2' WHERE Operacao = '03'"));
    this->nossos("03", {}, QStringLiteral("00123"));
    this->exec(QStringLiteral("UPDATE Cad_Clientes SET Tipo = 'J' WHERE Cliente = '00001'"));
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET PercentualMulta = 0"));
    const ResultadoRemessa r2 = this->executar("03", "CNAB240", "7", "");
    ASSERT_TRUE(r2.ok) << r2.mensagem.toStdString();
    const QStringList l = linhas240(r2.arquivo);
    // These ten lines fix the indexes used below: 0 and 1 are the headers, 2 to 4 the first title,
    // 5 to 7 the second, 8 the batch trailer and 9 the file trailer. Segment R is written even
    // without a fine, unlike in the Caixa files.
    ASSERT_EQ(tipos240(l), u"0 1 P Q R P Q R 5 9");
    // The agreement fills nine digits as 000123456, and the portfolio 7 appears as 07 before the
    // final zeros and blanks.
    EXPECT_EQ(l[0].mid(32, 20), u"000123456001407000  ");
    EXPECT_EQ(l[0].mid(157, 6), u"000002");
    // The same file number as in the line above, 2 on the second run, but eight digits wide in the
    // batch header.
    EXPECT_EQ(l[1].mid(183, 8), u"00000002");
    // The unnumbered title sends the agreement and six zeros, in place of five digits and a check
    // digit. Eight blanks fill the field to twenty, and the 2 after it at column 58 is Carteira2.
    EXPECT_EQ(l[2].mid(37, 21), QStringLiteral("123456000000") + QString(8, u' ') + QStringLiteral("2"));
    // The check digit is worked out over agreement and number together, eleven digits, and not
    // over 00123 alone.
    EXPECT_EQ(l[5].mid(37, 20), QStringLiteral("12345600123") + Modulo11BB(QStringLiteral("12345600123")) + QString(8, u' '));
    EXPECT_EQ(l[2].mid(220, 9), u"300200009");
    // Type "J" gives 2 at column 18 of segment Q, and the second client's "F" gives 1.
    EXPECT_EQ(l[3].mid(17, 1), u"2");
    EXPECT_EQ(l[6].mid(17, 1), u"1");
    // With no fine the amount is fifteen zeros, but the code 1 and the first title's due date, 10
    // January 2027, are still written before it.
    EXPECT_EQ(l[4].mid(65, 24), QStringLiteral("110012027") + QString(15, u'0'));
    // Eight lines in the batch: its header, six segments and this trailer. The second count here
    // is the six segments; the Caixa trailer has the number of titles in that place.
    EXPECT_EQ(l[8].mid(17, 12), u"000008000006");
    EXPECT_EQ(l[9].mid(23, 6), u"000010");
    // The portfolio 17 without Carteira2 gives code 7; another portfolio 1.
    this->exec(QStringLiteral("UPDATE Operacoes SET Carteira2 = NULL WHERE Operacao = '03'"));
    const ResultadoRemessa r3 = this->executar("03", "CNAB240", "7", "");
    ASSERT_TRUE(r3.ok) << r3.mensagem.toStdString();
    EXPECT_EQ(linhas240(r3.arquivo)[2].mid(57, 1), u"1");
}

TYPED_TEST(Remessa240, BancoDoBrasilRecusaSemGravarNemAvancar)
{
    // Each case has a statement that spoils a row and one that puts it back, and the text the
    // message must contain. The short agreement is tried here against the ten-digit numbers from
    // SetUp; the three-digit number follows after the loop. Statements without a WHERE on the
    // account change account 04 as well, which this test never runs.
    const struct { const char* nome; const char* muda; const char* desfaz; const char* trecho; const char* carteira = "17"; } casos[] = {
        {"agência sem dígito", "UPDATE Operacoes SET DGAgencia = NULL", "UPDATE Operacoes SET DGAgencia = '5'", "Dígito da agência"},
        {"conta sem dígito", "UPDATE Operacoes SET DGCC = ''", "UPDATE Operacoes SET DGCC = '6'", "Dígito da conta"},
        {"tipo de cliente desconhecido", "UPDATE Cad_Clientes SET Tipo = 'X' WHERE Cliente = '00002'",
         "UPDATE Cad_Clientes SET Tipo = 'F' WHERE Cliente = '00002'", "Tipo do cliente \"X\""},
        {"convênio de 6 com nosso número de 3", "UPDATE Operacoes SET Convenio = '123456' WHERE Operacao = '03'",
         "UPDATE Operacoes SET Convenio = '1234567' WHERE Operacao = '03'", "Nosso número"},
        // Past what an amount holds: refused as soon as it is counted, with the figure.
        {"valor largo", "UPDATE CAReceber SET Valor = 12345678901234 WHERE Documento = '777'",
         "UPDATE CAReceber SET Valor = 0.29 WHERE Documento = '777'", "O valor 12.345.678.901.234,00 passa do limite"},
        {"CEP largo", "UPDATE Cad_Clientes SET CC2 = '1234567890' WHERE Cliente = '00002'",
         "UPDATE Cad_Clientes SET CC2 = '13010-000' WHERE Cliente = '00002'", "CEP do cliente"},
        {"carteira com letras", "UPDATE Operacoes SET Carteira = '1A'", "UPDATE Operacoes SET Carteira = '17'", "Carteira", "1A"},
    };
    for (const auto& caso : casos) {
        {
            // Rows as an older version stored them: the remittance is what must refuse them.
            db::sql::EscritaDeOutraVersao comoOutraVersao;
            // Only the spoiling statement runs while comoOutraVersao exists. The block ends before
            // the remittance, so the run and the undoing statement work under the normal rules.
            this->exec(QString::fromUtf8(caso.muda));
        }
        const ResultadoRemessa r = this->executar("03", "CNAB240", caso.carteira);
        EXPECT_FALSE(r.ok) << caso.nome;
        EXPECT_TRUE(r.mensagem.startsWith(MensagemErroCNAB240)) << caso.nome << ": " << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.contains(QString::fromUtf8(caso.trecho))) << caso.nome << ": " << r.mensagem.toStdString();
        // Nothing may remain of a refused run: no file, no stamped title and no counter. The
        // counter is still empty, not 000001, so the next good run gets the first number.
        EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList()) << caso.nome;
        EXPECT_EQ(this->carimbados(), 0) << caso.nome;
        EXPECT_TRUE(this->numeracao("SequencialCNAB240").isEmpty()) << caso.nome << ": " << this->numeracao("SequencialCNAB240").toStdString();
        // Puts the row back so that the next case fails for its own reason alone.
        this->exec(QString::fromUtf8(caso.desfaz));
    }
    // The 6-character agreement with a nosso número of three digits is the
    // title's; the message names it.
    this->exec(QStringLiteral("UPDATE Operacoes SET Convenio = '123456' WHERE Operacao = '03'"));
    // Three digits where this agreement needs five: 00123 was accepted in the test above, 123 is
    // not filled up with zeros. The other title has no number, which is allowed, so the message
    // must point to document 777.
    this->nossos("03", {}, QStringLiteral("123"));
    const ResultadoRemessa r = this->executar("03", "CNAB240");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.contains(u"documento 777")) << r.mensagem.toStdString();
}

TYPED_TEST(Remessa240, CaixaSigcbESicobByteAByte)
{
    // The dialog left on its first entry writes SIGCB.
    const ResultadoRemessa r = this->executar("04", "CBR454", "14", "");
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_TRUE(r.arquivo.endsWith(u"/Cob0414122026.rem")) << r.arquivo.toStdString();
    QFile f(r.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray obtido = f.readAll();
    const QByteArray esperado = dado240("caixa_sigcb_cnab240.rem");
    EXPECT_EQ(obtido, esperado) << fixturacobranca::Diferenca(obtido, esperado);
    // Caixa counts its files in a column of its own, so the Banco do Brasil counter stays empty.
    EXPECT_EQ(this->numeracao("SequencialCNAB240CEF"), u"000001");
    EXPECT_TRUE(this->numeracao("SequencialCNAB240").isEmpty());

    this->nossos("04", {}, QStringLiteral("8200000123"));
    const ResultadoRemessa s = this->executar("04", "SICOB", "14", "");
    ASSERT_TRUE(s.ok) << s.mensagem.toStdString();
    QFile g(s.arquivo);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    QByteArray sicob = g.readAll();
    // Only the file number differs from the hand-written file (run 2).
    QByteArray esperadoSicob = dado240("caixa_sicob_cnab240.rem");
    // SIGCB and SICOB share one counter, so this second run is number 2. The replacements keep the
    // width: 157 is column 158 of the first line. A line takes 242 bytes with its line end, so 242
    // + 183 is column 184 of the batch header.
    esperadoSicob.replace(157, 6, "000002");
    esperadoSicob.replace(242 + 183, 8, "00000002");
    EXPECT_EQ(sicob, esperadoSicob) << fixturacobranca::Diferenca(sicob, esperadoSicob);
}

TYPED_TEST(Remessa240, CaixaVariantesPorConvenioMultaEInstalacao)
{
    // The agreement's length chooses the versions: six digits give 050 and 030, seven or eight
    // give 107 and 067. With no fine there is no segment R.
    struct Caso {
        const char* nome;
        const char* convenio;
        double multa;
        const char* cnpjIni;
        const char* tipos;
        const char* versao;      // file header 164-166
        const char* lote;        // batch header 1-17
    };
    // The third case changes the batch version to 060 because the installation's CNPJ is the
    // company's own. The fourth sets a different CNPJ and stays at 067, so it is the match that
    // counts and not the mere presence of a setting.
    const Caso casos[] = {
        {"convênio de 6, multa 2", "123456", 2, "", "0 1 P Q R P Q R 5 9", "050", "10400011R0100030 "},
        {"convênio de 7, sem multa", "1234567", 0, "", "0 1 P Q P Q 5 9", "107", "10400011R0100067 "},
        {"instalação do lote 060", "1234567", 0, "98765432000110", "0 1 P Q P Q 5 9", "107", "10400011R0100060 "},
        {"convênio de 8", "12345678", 0, "11111111000111", "0 1 P Q P Q 5 9", "107", "10400011R0100067 "},
    };
    for (const Caso& k : casos) {
        this->exec(QStringLiteral("UPDATE Operacoes SET Convenio = ? WHERE Operacao = '04'"), {QString::fromLatin1(k.convenio)});
        this->exec(QStringLiteral("UPDATE Cad_Empresa SET PercentualMulta = ?"), {k.multa});
        // Made anew inside the loop, so the setting belongs to one case. Aplicar must come before
        // the run, which reads it.
        config::InstalacaoTemporaria ajustes;
        ajustes->CNPJLoteCaixa060 = QString::fromLatin1(k.cnpjIni);
        ajustes.Aplicar();
        const ResultadoRemessa r = this->executar("04", "SIGCB", "14", "");
        ASSERT_TRUE(r.ok) << k.nome << ": " << r.mensagem.toStdString();
        const QStringList l = linhas240(r.arquivo);
        EXPECT_EQ(tipos240(l), QString::fromLatin1(k.tipos)) << k.nome;
        EXPECT_EQ(l[0].mid(163, 3), QString::fromLatin1(k.versao)) << k.nome;
        EXPECT_EQ(l[1].left(17), QString::fromLatin1(k.lote)) << k.nome;
        const int n = int(l.size());
        // The batch leaves out the two file records: ten lines give 000008, and the eight lines of
        // a file without segment R give 000006. The 000002 after it is the number of titles and
        // does not change with the segments.
        EXPECT_EQ(l[n - 2].mid(17, 12), QStringLiteral("%1").arg(n - 2, 6, 10, QLatin1Char('0')) + QStringLiteral("000002")) << k.nome;
        EXPECT_EQ(l[n - 1].mid(23, 6), QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'))) << k.nome;
        if (QByteArray(k.convenio).size() == 7) {
            // Agency 1234 and its digit 5 read as 012345, followed by the seven-digit agreement
            // and seven zeros.
            EXPECT_EQ(l[0].mid(32, 40), QStringLiteral("0000000001234567    012345") + QStringLiteral("12345670000000")) << k.nome;
            // The agreement is followed by ten zeros, then comes the nosso número of the
            // unnumbered title: the portfolio 14 and fifteen zeros.
            EXPECT_EQ(l[2].mid(23, 34), QStringLiteral("12345670000000000") + QStringLiteral("14000000000000000")) << k.nome;
        }
    }
    // A fine of two and a half percent: 250 and its message.
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET PercentualMulta = 2.5"));
    const ResultadoRemessa r = this->executar("04", "SIGCB", "14", "");
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    // Runs with the eight-digit agreement left by the last case. The fine brings segment R back,
    // as the fifth line.
    const QString seg = linhas240(r.arquivo)[4];
    // The rate is written in hundredths without a separator, so 2.5 becomes 250, while the message
    // shows it with a decimal comma.
    EXPECT_EQ(seg.mid(74, 15), u"000000000000250");
    EXPECT_EQ(seg.mid(99, 40), QStringLiteral("MULTA DE 2,5% APOS O VENCIMENTO").leftJustified(40));
}

// Both layouts send the number the slip's bar code carries, digits only:
// without the check digit the slip keeps after it, with zeros in front. A
// number of the other layout's form does not fit and is refused.
TYPED_TEST(Remessa240, CaixaEnviaONumeroDoCodigoDeBarras)
{
    // What follows a dash is dropped, so 41-0 becomes 41. Without a dash, the last digit of eleven
    // goes only if it is the check digit of the rest: 90000000418 and 90000000413 both give
    // 9000000041. In 91234567891 it is not, so all eleven digits stay, which fit the seventeen of
    // SIGCB but not the ten of SICOB.
    const struct {
        const char* forma;
        const char* guardado;
        const char* sigcb;   // positions 41-57; nullptr: refused
        const char* sicob;   // positions 48-57; nullptr: refused
    } casos[] = {
        {"convênio curto, dígito último", "140000000000000413", "14000000000000041", nullptr},
        {"convênio curto, com traço", "14000000000000041-3", "14000000000000041", nullptr},
        {"dezessete dígitos", "14000000000000041", "14000000000000041", nullptr},
        {"convênio longo, dígito sobre nove (receber)", "90000000418", "00000009000000041", "9000000041"},
        {"convênio longo, dígito sobre dez (contratos)", "90000000413", "00000009000000041", "9000000041"},
        {"boleto do frete", "41-0", "00000000000000041", "0000000041"},
        {"dez dígitos", "0000000041", "00000000000000041", "0000000041"},
        {"onze dígitos sem o seu dígito", "91234567891", "00000091234567891", nullptr},
    };
    // The table depends on these two digits: 8 is worked out over the last nine digits and 3 over
    // all ten. If the function changed, the test stops here and not in a puzzling row below.
    ASSERT_EQ(Modulo11(u"000000041"_qs), u"8"_qs);
    ASSERT_EQ(Modulo11(u"9000000041"_qs), u"3"_qs);
    for (const auto& k : casos) {
        SCOPED_TRACE(k.forma);
        this->nossos("04", {}, QString::fromLatin1(k.guardado));
        for (const char* layout : {"SIGCB", "SICOB"}) {
            const char* esperado = QByteArray(layout) == "SIGCB" ? k.sigcb : k.sicob;
            const ResultadoRemessa r = this->executar("04", layout, "14", "");
            // Fatal on purpose: with the wrong outcome there is either no file to read or no
            // message to check.
            ASSERT_EQ(r.ok, esperado != nullptr) << layout << ": " << r.mensagem.toStdString();
            if (!esperado) {
                EXPECT_TRUE(r.mensagem.contains(u"o layout SICOB tem 10"_qs) || r.mensagem.contains(u"17 posições"_qs))
                    << r.mensagem.toStdString();
                // A refused run leaves no file and no stamp, so there is nothing to clean up
                // before the next layout.
                continue;
            }
            const QStringList l = linhas240(r.arquivo);
            // One field for each title, from its segment P at columns 41-57. In SICOB the ten
            // digits take the end of that stretch, after seven blanks.
            QStringList campos;
            for (const QString& linha : l)
                if (linha.mid(13, 1) == u"P")
                    campos << (QByteArray(layout) == "SIGCB" ? linha.mid(40, 17) : linha.mid(40, 17));
            ASSERT_EQ(campos.size(), 2) << layout;
            // The título without a number: the portfolio and zeros (SIGCB), zeros (SICOB).
            EXPECT_EQ(campos[0], QByteArray(layout) == "SIGCB" ? u"14000000000000000"_qs : u"       0000000000"_qs) << layout;
            EXPECT_EQ(campos[1], QByteArray(layout) == "SIGCB" ? QString::fromLatin1(esperado)
                                                               : u"       "_qs + QString::fromLatin1(esperado))
                << layout;
            QFile::remove(r.arquivo);
            // The next run starts from unsent titles, with the previous file removed as well, so
            // each layout is tried on the same state.
            this->exec(QStringLiteral("UPDATE CAReceber SET Cobranca = NULL"));
        }
    }
}

TYPED_TEST(Remessa240, CaixaRecusaSemGravarNemAvancar)
{
    // SICOB has ten digits for the nosso número: the seventeen of a SIGCB
    // slip (a short agreement's) are refused.
    this->nossos("04", {}, QStringLiteral("140000000000000413"));
    const ResultadoRemessa r = this->executar("04", "SICOB", "14", "");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.startsWith(MensagemErroCNAB240)) << r.mensagem.toStdString();
    // Eighteen digits are stored, but the message speaks of seventeen: the check digit is dropped
    // before the length is tested.
    EXPECT_TRUE(r.mensagem.contains(u"17 dígitos")) << r.mensagem.toStdString();
    // Both numbers are cleared so that the second refusal can come from the missing agency digit
    // and nothing else.
    this->nossos("04", {}, {});
    this->exec(QStringLiteral("UPDATE Operacoes SET DGAgencia = NULL WHERE Operacao = '04'"));
    const ResultadoRemessa s = this->executar("04", "SIGCB", "14", "");
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.mensagem.contains(u"Dígito da agência")) << s.mensagem.toStdString();
    // Checked once after both refusals, since neither may leave a file, a stamp or a first number
    // in the counter.
    EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(this->carimbados(), 0);
    EXPECT_TRUE(this->numeracao("SequencialCNAB240CEF").isEmpty());
}

// Here the bytes come from the contract writers through contratos, not from a full run, so no file
// is created and no title is stamped. The bank is recognised from the text passed in, which for
// Caixa has a small ô among capitals, and not from the account's description.
TYPED_TEST(Remessa240, CopiasDosContratos)
{
    this->nossos("03", {}, QStringLiteral("0000000123"));
    QByteArray obtido = this->contratos("BANCO DO BRASIL", "03", "CNAB240");
    QByteArray esperado = dado240("bb_cnab240_contratos.rem");
    EXPECT_EQ(obtido, esperado) << fixturacobranca::Diferenca(obtido, esperado);
    obtido = this->contratos("CAIXA ECONôMICA FEDERAL", "04", "SIGCB");
    esperado = dado240("caixa_sigcb_cnab240_contratos.rem");
    // Written as Latin-1 by the helper: the bank name's Ô is one byte there too.
    EXPECT_EQ(obtido, esperado) << fixturacobranca::Diferenca(obtido, esperado);
}

// Every 240-column file carries one batch at 18-23 of its trailer and counts
// its own lines at 24-29, the trailer included (the banks check that count
// against the file); the writer's own check refuses a trailer counting the
// batch only, as the Itaú file trailer once did.
TEST(Remessa240Conferencia, TrailerDeArquivoContaAsLinhasEmTodoEscritor)
{
    // The Itaú row has CNAB400 as the chosen layout and CNAB240 only on the account. EscritorPara
    // receives the first, and the second reaches the writer through the context given to Regra.
    // Both must therefore be set before the rule is asked for.
    const struct {
        const char* banco;
        const char* layout;
        const char* layoutConta;
        JanelaCobranca janela;
        const char* arquivo;
    } casos[] = {
        {"BANCO DO BRASIL", "CNAB240", "", JanelaCobranca::Receber, "bb_cnab240.rem"},
        {"BANCO DO BRASIL", "CNAB240", "", JanelaCobranca::Contratos, "bb_cnab240_contratos.rem"},
        {"CAIXA ECONOMICA FEDERAL", "SIGCB", "", JanelaCobranca::Receber, "caixa_sigcb_cnab240.rem"},
        {"CAIXA ECONOMICA FEDERAL", "SICOB", "", JanelaCobranca::Receber, "caixa_sicob_cnab240.rem"},
        {"CAIXA ECONôMICA FEDERAL", "SIGCB", "", JanelaCobranca::Contratos, "caixa_sigcb_cnab240_contratos.rem"},
        {"BANCO ITAú S.A.", "CNAB400", "CNAB240", JanelaCobranca::Receber, "itau_cnab240.rem"},
        {"SICOOB", "", "", JanelaCobranca::Receber, "sicoob_cnab240.rem"},
    };
    for (const auto& k : casos) {
        ContextoRemessa c;
        c.janela = k.janela;
        c.parametros.Layout = QString::fromLatin1(k.layout);
        c.conta.LayoutCobranca = QString::fromLatin1(k.layoutConta);
        std::unique_ptr<EscritorRemessa> e = EscritorPara(ReconhecerBanco(QString::fromUtf8(k.banco)), c.parametros.Layout, k.janela);
        ASSERT_TRUE(e) << k.arquivo;
        const RegraArquivo regra = e->Regra(c);
        QStringList l = QString::fromLatin1(dado240(k.arquivo)).split(QStringLiteral("\r\n"));
        // The file must end with a line end. Taking away the empty piece behind it makes the last
        // element the trailer and the size of the list the true number of lines.
        ASSERT_EQ(l.takeLast(), QString()) << k.arquivo;
        const QString trailer = l.last();
        // Columns 4-8: the batch number 9999, then the record type 9.
        EXPECT_EQ(trailer.mid(3, 5), u"99999") << k.arquivo;
        EXPECT_EQ(trailer.mid(17, 6), u"000001") << k.arquivo;
        EXPECT_EQ(trailer.mid(23, 6).toInt(), l.size()) << k.arquivo;
        EXPECT_EQ(ValidarArquivo(l, regra), QStringList()) << k.arquivo;
        QStringList lote = l;
        // Turns the count into that of the batch alone, leaving out the two file records: a file
        // of ten lines would say 000008. The rest of the copy is unchanged, so exactly one
        // complaint is expected.
        lote.last().replace(23, 6, QString::number(l.size() - 2).rightJustified(6, u'0'));
        EXPECT_EQ(ValidarArquivo(lote, regra).size(), 1) << k.arquivo;
    }
}

// Files of other systems for the same banks pass the check our files pass.
TEST(Remessa240Conferencia, ArquivosDeOutrosSistemasPassam)
{
    const struct { const char* banco; const char* layout; const char* arquivo; } casos[] = {
        {"BANCO DO BRASIL", "CNAB240", "RemessaBB240Valido.rem"},
        {"BANCO DO BRASIL", "CNAB240", "remessa-banco_brasil-cnab240.rem"},
        {"CAIXA ECONOMICA FEDERAL", "SIGCB", "RemessaCaixa240Valido.rem"},
        {"CAIXA ECONOMICA FEDERAL", "SIGCB", "remessa-caixa-cnab240.rem"},
    };
    for (const auto& caso : casos) {
        ContextoRemessa c;
        std::unique_ptr<EscritorRemessa> e = EscritorPara(ReconhecerBanco(QString::fromLatin1(caso.banco)), QString::fromLatin1(caso.layout), JanelaCobranca::Receber);
        ASSERT_TRUE(e) << caso.banco;
        // The last argument is true for files of other systems; our own files are checked without
        // it, here and in contratos.
        EXPECT_EQ(ValidarArquivo(dado240(caso.arquivo), e->Regra(c), true), QStringList()) << caso.arquivo;
    }
    // A wrong segment number, batch count or total is caught.
    QStringList l = QString::fromLatin1(dado240("bb_cnab240.rem")).split(QStringLiteral("\r\n"));
    l.removeLast();
    const RegraArquivo regra = Regra240(QStringLiteral("001"));
    // Each fault goes into its own copy of a file that passes, so one complaint means that this
    // fault, and nothing else, was found.
    QStringList numero = l;
    numero[3].replace(8, 5, QStringLiteral("00003"));
    EXPECT_EQ(ValidarArquivo(numero, regra).size(), 1);
    QStringList total = l;
    // The batch trailer carries the sum of the titles, 1234.56 + 0.29 or 123485 in centavos; here
    // it says one centavo.
    total[8].replace(29, 17, QStringLiteral("00000000000000001"));
    EXPECT_EQ(ValidarArquivo(total, regra).size(), 1);
    QStringList contagem = l;
    // The batch has eight lines, its header and trailer included, and the altered trailer claims
    // seven.
    contagem[8].replace(17, 6, QStringLiteral("000007"));
    EXPECT_EQ(ValidarArquivo(contagem, regra).size(), 1);
}
