// Remittances of Safra, Banco Rural, BBV, Bandeirantes and Unibanco from the
// receivables window and of Banco Inter from the contract window, on every
// back-end: whole files against hand-written ones, the Safra and BBV
// counters, the values refused before anything is written, and the fields
// that change with the company and the account.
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

// `nome` is relative to the remessa folder of the test data. The bytes come back raw, so line ends
// and Latin-1 letters take part in the comparison.
QByteArray dadoSeisBancos(const QString& nome) { return dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/remessa/") + nome); }

// A file that cannot be opened comes back as an empty array, so the caller fails on a readable
// difference and not on an exception.
QByteArray lerSeisBancos(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Record `n` (from 1) of a file, positions `pos` (from 1) and on.
QString campoSeisBancos(const QByteArray& arquivo, int n, int pos, int largura)
{
    // Both counts start at 1, as in a bank's layout: record 2, position 157 is list item 1, offset
    // 156. Latin-1 keeps one character per byte, so positions count bytes. value() gives an empty
    // array for a record that does not exist, and the caller's comparison then fails without an
    // index error. A carriage return before the line feed stays at the end of the record and moves
    // no position.
    return QString::fromLatin1(arquivo.split('\n').value(n - 1)).mid(pos - 1, largura);
}

}

// Seeds one company, six accounts, three clients and twelve titles in the back-end `B`, and gives
// the tests the run itself plus short reads of what a run changes: the Safra counter, the BBV
// counter, the stamped titles and the files in the output folder. Account 25 (Inter) has no
// titles, because it is used for a refusal and for the contract window.
template <class B>
class RemessaSeisBancos : public coreteste::BancoAplicacao<B> {
protected:
    // The seeds and the run touch tables of three modules, so the three declarations have to be
    // there before SetUp inserts anything.
    RemessaSeisBancos() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, bankcollection::DeclararTabelas}) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function. Without this test
        // the inserts below would go on with no database ready.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(saida.isValid());
        ASSERT_TRUE(trabalho.isValid());
        // The work folder is a fresh temporary one, so no ini file of the machine can supply a
        // Safra number, and a test can prove that a run did not create one.
        config::DefinirPastaTrabalho(trabalho.path());
        // The fine of 2 % matters to the Safra records: a test that needs none sets it to 0 after
        // this.
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")}, {"CGC", QStringLiteral("98.765.432/0001-10")},
                       {"PercentualMulta", 2.0}, {"MensDuplicata1", QStringLiteral("Nao receber apos 30 dias")},
                       {"MensDuplicata2", QStringLiteral("Juros de mora conforme contrato")},
                       {"MensDuplicata3", QStringLiteral("Duvidas: (11) 5555-0000")}});
        // An UPDATE, so it counts on ECF already having its row. Starting at 6 makes the first BBV
        // file number 7, which cannot be mistaken for a counter that started from nothing.
        this->exec(QStringLiteral("UPDATE ECF SET SeqArquivoBBV = 6"));
        // Lengths are chosen to fit the banks' rules and the refusal tests shorten or lengthen
        // them: Rural joins 123456789 and 0 into the ten characters it needs, Bandeirantes has an
        // account of eight digits and Unibanco one of six. Rural is also the one account whose
        // Cartorio is not T.
        conta("20", "Banco Safra S. A.", "1234", "5", "12345678", "9", "", "1", "T");
        conta("21", "Banco Rural S. A.", "0456", "0", "123456789", "0", "12-345", "3", "F");
        conta("22", "BBV Banco", "1234", "5", "0012345678", "9", "", "1", "T");
        conta("23", "Banco Bandeirantes S/A", "1234", "0", "56789012", "3", "", "1", "T");
        conta("24", "Unibanco", "1234", "0", "567890", "1", "", "1", "T");
        conta("25", "Inter", "0001", "0", "123456789", "0", "", "1", "T");
        // The clients cover the variants the records depend on: no type with a CNPJ, type F with a
        // CPF, type J with a fractional rate, accented names and a state in small letters.
        cliente("00001", "Açougue e Mercearia São João Ltd ME", "", "12.345.678/0001-90", 3, "Rua Ébano, 10", "Centro", "12245-000",
                "São Paulo", "sp");
        cliente("00002", "Maria da Conceição", "F", "123.456.789-09", 0, "Av. Brasil, 200", "Jardim", "13010-000", "Campinas", "SP");
        cliente("00003", "Empresa Três", "J", "11.222.333/0001-81", 2.5, "RUA A, 10", "Vila Nova Esperanca", "01001-000", "SÃO PAULO", "SP");
        // Account 20 gets four titles and the other four banks two each. S1 falls due on
        // 28/02/2025, so the day after is in another month. The nosso número is given with a check
        // digit, with nine plain digits or not at all.
        titulo("20", "S1", "00001", 30000, QDate(2025, 2, 28), QStringLiteral("1234567-8"));
        titulo("20", "S2", "00002", 30000, QDate(2025, 3, 10), {});
        titulo("20", "s3-abc", "00003", 123456, QDate(2025, 3, 15), QStringLiteral("123456789"));
        titulo("20", "S4", "00001", 9999, QDate(2025, 3, 20), {});
        titulo("21", "R1", "00002", 50000, QDate(2025, 4, 1), {});
        titulo("21", "R2", "00003", 100000, QDate(2025, 4, 5), QStringLiteral("000112345678"));
        titulo("22", "B1", "00001", 10010, QDate(2025, 5, 1), {});
        titulo("22", "B2", "00002", 5005, QDate(2025, 5, 2), {});
        // Twelve characters, two more than the ten that the Bandeirantes record keeps of a
        // document at position 111.
        titulo("23", "doc-12345678", "00002", 30000, QDate(2025, 6, 1), {});
        titulo("23", "b2", "00001", 12345, QDate(2025, 6, 2), {});
        titulo("24", "doc-12345678", "00001", 30000, QDate(2025, 7, 1), {});
        titulo("24", "u2", "00002", 7550, QDate(2025, 7, 2), {});
    }

    void TearDown() override
    {
        // The work folder is a global setting. It is cleared while `trabalho` still exists,
        // otherwise later tests would inherit the path of a folder that is gone.
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }

    // The installation's settings of the test.
    config::InstalacaoTemporaria ajustes;

    // The texts are read as Latin-1, so the arguments must be plain ASCII: an accented letter in a
    // UTF-8 literal would become two characters. The days of protest are 5 for the accounts made
    // here.
    void conta(const char* op, const char* descricao, const char* agencia, const char* dgAgencia, const char* cc, const char* dgcc,
               const char* convenio, const char* carteira, const char* cartorio)
    {
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QString::fromLatin1(op)}, {"Descricao", QString::fromLatin1(descricao)},
                       {"Agencia", QString::fromLatin1(agencia)}, {"DGAgencia", QString::fromLatin1(dgAgencia)},
                       {"CC", QString::fromLatin1(cc)}, {"DGCC", QString::fromLatin1(dgcc)}, {"Convenio", QString::fromLatin1(convenio)},
                       {"Carteira", QString::fromLatin1(carteira)}, {"Cartorio", QString::fromLatin1(cartorio)}, {"DiasProtesto", 5}});
    }

    // The address lives in columns with unrelated names: street in Banco2, district in
    // RefPessoal1, postal code in CC2, city in RefPessoal2 and state in AG2. Name, street and city
    // are read as UTF-8 and may have accents; the district is read as Latin-1 and must stay ASCII.
    void cliente(const char* codigo, const char* nome, const char* tipo, const char* cgc, double taxa, const char* rua,
                 const char* bairro, const char* cep, const char* cidade, const char* uf)
    {
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QString::fromLatin1(codigo)}, {"Nome", QString::fromUtf8(nome)}, {"Tipo", QString::fromLatin1(tipo)},
                       {"CGC", QString::fromLatin1(cgc)}, {"Taxa", taxa}, {"Banco2", QString::fromUtf8(rua)},
                       {"RefPessoal1", QString::fromLatin1(bairro)}, {"CC2", QString::fromLatin1(cep)},
                       {"RefPessoal2", QString::fromUtf8(cidade)}, {"AG2", QString::fromLatin1(uf)}});
    }

    // Takes the amount in cents and stores it in reais, 123456 becoming 1234.56, in both value
    // columns. An empty `nosso` is stored as NULL. Cobranca is not set, which is why carimbados()
    // starts at 0.
    void titulo(const char* conta, const char* doc, const char* cliente, qint64 centavos, QDate venc, const QString& nosso)
    {
        this->inserir(QStringLiteral("CAReceber"),
                      {{"Chave", QStringLiteral("000100")}, {"Documento", QString::fromLatin1(doc)},
                       {"Cliente", QString::fromLatin1(cliente)}, {"Emissao", QDate(2026, 12, 1)}, {"Vencimento", venc},
                       {"Valor", double(centavos) / 100}, {"Valor2", double(centavos) / 100}, {"Portador", QString::fromLatin1(conta)},
                       {"Tipo", QStringLiteral("BO")}, {"NossoNumero", nosso.isEmpty() ? QVariant() : QVariant(nosso)}});
    }

    // Runs the receivables window's remittance with a fixed today, 14/12/2026, because that date
    // goes into the file names and records. The last three arguments stand for what the user types
    // in the dialog; of the five banks here only the BBV run fills them in.
    ResultadoRemessa executar(const char* conta, const char* convenio = "", const char* carteira = "", const char* variacao = "")
    {
        ParametrosRemessa p;
        p.Operacao = QString::fromLatin1(conta);
        p.Convenio = QString::fromLatin1(convenio);
        p.Carteira = QString::fromLatin1(carteira);
        p.Variacao = QString::fromLatin1(variacao);
        p.Layout = QStringLiteral("CNAB400");
        p.DataLimite = QDate(2026, 12, 10);
        OpcoesRemessa o;
        o.hoje = QDate(2026, 12, 14);
        o.pasta = saida.path();
        return ExecutarRemessaReceber(this->d, p, receivables::VisaoCobranca(), o);
    }
    // Agreement, carteira and variation have 6, 2 and 4 characters, 12 together. A variation one
    // shorter is refused.
    ResultadoRemessa executarBBV() { return executar("22", "123456", "12", "3456"); }

    // Read as text: a counter that is still NULL gives an empty string, which the refusal test
    // tells apart from a number.
    QString safra() { return this->valor(QStringLiteral("SELECT SequencialSafra FROM Numeracao")).toString(); }
    qlonglong seqBBV() { return this->contar(QStringLiteral("SELECT SeqArquivoBBV FROM ECF")); }
    // Counts stamped titles over the accounts together, so a test that runs several banks must add
    // up their titles.
    qlonglong carimbados() { return this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Cobranca IS NOT NULL")); }
    QStringList arquivos() { return QDir(saida.path()).entryList(QDir::Files); }

    QTemporaryDir saida, trabalho;
};

TYPED_TEST_SUITE(RemessaSeisBancos, bancoteste::Todos);

TYPED_TEST(RemessaSeisBancos, ArquivosByteAByte)
{
    // The names carry the account and the date, or part of them: Cob + 20 + 14122026 for Safra, C
    // + 21 + 1412 + 1 for Rural, while Unibanco's has no account number.
    const struct { const char* conta; const char* nome; const char* esperado; } casos[] = {
        {"20", "Cob2014122026.txt", "safra_cnab400.rem"},
        {"21", "C2114121.rem", "rural_cnab400.rem"},
        {"22", "Cob2214122026.txt", "bbv_cnab400.rem"},
        {"23", "Cob2314122026.txt", "bandeirantes_cnab400.rem"},
        {"24", "Uni14121.rem", "unibanco_cnab400.rem"},
    };
    // The five runs share one database and one output folder. That works because a run takes only
    // the titles of its own account, and the counts below add up the effects.
    for (const auto& k : casos) {
        const ResultadoRemessa r = QByteArray(k.conta) == "22" ? this->executarBBV() : this->executar(k.conta);
        // Stops here on a refusal, since r.arquivo would then name no file to compare and the
        // message tells more than a difference would.
        ASSERT_TRUE(r.ok) << k.conta << ": " << r.mensagem.toStdString();
        EXPECT_EQ(QFileInfo(r.arquivo).fileName(), QString::fromLatin1(k.nome));
        const QByteArray obtido = lerSeisBancos(r.arquivo);
        const QByteArray esperado = dadoSeisBancos(QString::fromLatin1(k.esperado));
        EXPECT_EQ(obtido, esperado) << k.esperado << "\n" << fixturacobranca::Diferenca(obtido, esperado);
    }
    // Safra: no counter anywhere yet, so the file is 1; the ini file is not
    // written. BBV: 6 + 1.
    EXPECT_EQ(this->safra(), u"1");
    EXPECT_FALSE(QFileInfo::exists(QDir(this->trabalho.path()).filePath(config::NomeArquivoIni)));
    EXPECT_EQ(this->seqBBV(), 7);
    // 4 titles of Safra and 2 each of Rural, BBV, Bandeirantes and Unibanco.
    EXPECT_EQ(this->carimbados(), 12);
}

// Two runs on the same day and the same titles: the second must take the next number, and
// switching the fine off must change the records.
TYPED_TEST(RemessaSeisBancos, SafraNumeraOsArquivosSeguintesSemMulta)
{
    ASSERT_TRUE(this->executar("20").ok);
    // The titles sent today go again; the company has stopped charging a fine.
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET PercentualMulta = 0"));
    const ResultadoRemessa r = this->executar("20");
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    const QByteArray a = lerSeisBancos(r.arquivo);
    // Header, four titles and trailer make six records, and the file number stands at 392 in each
    // of them.
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(campoSeisBancos(a, n, 392, 3), u"002") << n;
    EXPECT_EQ(campoSeisBancos(a, 2, 157, 2), u"01");
    // With a fine of 2 % and a title due on 28/02/2025 these 13 places read 0103250200000: the day
    // after the due date, then the rate. Without a fine the date goes too, so they are zeros.
    EXPECT_EQ(campoSeisBancos(a, 2, 206, 13), QString(13, u'0'));
    EXPECT_EQ(this->safra(), u"2");
}

// Shows where the Safra number comes from: the ini value counts only while the database has none.
TYPED_TEST(RemessaSeisBancos, SafraContinuaDoNumeroDoArquivoIni)
{
    // Changing the setting is not enough; Aplicar puts it in force for the run. The database has
    // no number yet, so the file is 41 + 1.
    this->ajustes->SequencialSafra = QStringLiteral("41");
    this->ajustes.Aplicar();
    const ResultadoRemessa r = this->executar("20");
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(campoSeisBancos(lerSeisBancos(r.arquivo), 1, 392, 3), u"042");
    EXPECT_EQ(this->safra(), u"42");
    // The next file goes on from the database, whatever the ini file says.
    this->ajustes->SequencialSafra = QStringLiteral("7");
    this->ajustes.Aplicar();
    // The database now holds 42, so the ini value of 7 is passed over and the file is 43. This
    // time the number is read from record 6, the trailer.
    const ResultadoRemessa s = this->executar("20");
    ASSERT_TRUE(s.ok) << s.mensagem.toStdString();
    EXPECT_EQ(campoSeisBancos(lerSeisBancos(s.arquivo), 6, 392, 3), u"043");
    // The run leaves the setting as it was: the counter moves in the database alone.
    EXPECT_EQ(config::Instalacao().SequencialSafra, u"7");
    EXPECT_FALSE(QFileInfo::exists(config::CaminhoArquivoIni()));   // never written
}

// A refused run must leave no trace: no file, no stamped title and no used-up number. A number
// lost here would leave a gap in the sequence sent to the bank.
TYPED_TEST(RemessaSeisBancos, RecusasNaoGravamNemAvancam)
{
    // `muda` brings in one bad value and `desfaz` puts the seed back; the cases share the
    // database, so a wrong undo would make later cases fail for another reason. Examples: the
    // Safra document S2-123456789 has 12 characters against 10; its nosso número 123456789-0 has
    // 10 digits against 9; the Rural account 12345 plus 0 has 6 characters against 10; a counter
    // at 999 would give file 1000, which does not fit three places.
    const struct { const char* nome; const char* conta; const char* muda; const char* desfaz; const char* trecho; } casos[] = {
        {"nosso número do Rural impresso no boleto", "21", "UPDATE CAReceber SET NossoNumero = '1234567-8' WHERE Documento = 'R2'",
         "UPDATE CAReceber SET NossoNumero = '000112345678' WHERE Documento = 'R2'", "Nosso número (5º ao 12º caractere"},
        {"conta do Rural curta", "21", "UPDATE Operacoes SET CC = '12345' WHERE Operacao = '21'",
         "UPDATE Operacoes SET CC = '123456789' WHERE Operacao = '21'", "Conta e dígito (10 primeiros caracteres)"},
        {"documento do Safra longo", "20", "UPDATE CAReceber SET Documento = 'S2-123456789' WHERE Documento = 'S2'",
         "UPDATE CAReceber SET Documento = 'S2' WHERE Documento = 'S2-123456789'", "mais de 10 caracteres"},
        {"nosso número do Safra longo", "20", "UPDATE CAReceber SET NossoNumero = '123456789-0' WHERE Documento = 'S2'",
         "UPDATE CAReceber SET NossoNumero = NULL WHERE Documento = 'S2'", "mais de 9 caracteres"},
        {"agência do Safra com letra", "20", "UPDATE Operacoes SET Agencia = '12A4' WHERE Operacao = '20'",
         "UPDATE Operacoes SET Agencia = '1234' WHERE Operacao = '20'", "Agência e dígito"},
        {"conta do Safra vazia", "20", "UPDATE Operacoes SET CC = '', DGCC = '' WHERE Operacao = '20'",
         "UPDATE Operacoes SET CC = '12345678', DGCC = '9' WHERE Operacao = '20'", "Conta e dígito"},
        {"multa de 100 % no Safra", "20", "UPDATE Cad_Empresa SET PercentualMulta = 100", "UPDATE Cad_Empresa SET PercentualMulta = 2",
         "Percentual de multa"},
        {"Safra no arquivo 1000", "20", "UPDATE Numeracao SET SequencialSafra = 999", "UPDATE Numeracao SET SequencialSafra = NULL",
         "passou de 999"},
        {"BBV no arquivo 1000", "22", "UPDATE ECF SET SeqArquivoBBV = 999", "UPDATE ECF SET SeqArquivoBBV = 6", "passou de 999"},
        {"conta dos Bandeirantes curta", "23", "UPDATE Operacoes SET CC = '5678901' WHERE Operacao = '23'",
         "UPDATE Operacoes SET CC = '56789012' WHERE Operacao = '23'", "Agência, conta e dígito"},
        {"conta do Unibanco longa", "24", "UPDATE Operacoes SET CC = '5678901' WHERE Operacao = '24'",
         "UPDATE Operacoes SET CC = '567890' WHERE Operacao = '24'", "Agência, conta e dígito"},
        {"Unibanco sem CNPJ da empresa", "24", "UPDATE Cad_Empresa SET CGC = ''", "UPDATE Cad_Empresa SET CGC = '98.765.432/0001-10'",
         "CNPJ da empresa"},
        {"Inter na janela de receber", "25", "", "", "Remessa não disponível para Inter / CNAB400"},
    };
    for (const auto& k : casos) {
        // The Inter case is refused by the window alone and has no SQL, so empty texts are not
        // sent to the database.
        if (*k.muda) this->exec(QString::fromLatin1(k.muda));
        const ResultadoRemessa r = QByteArray(k.conta) == "22" ? this->executarBBV() : this->executar(k.conta);
        // These checks do not stop the test on failure, so the undo at the end of the loop still
        // runs and the next case starts from the seed.
        EXPECT_FALSE(r.ok) << k.nome;
        EXPECT_TRUE(r.mensagem.contains(QString::fromUtf8(k.trecho))) << k.nome << ": " << r.mensagem.toStdString();
        EXPECT_EQ(this->arquivos(), QStringList()) << k.nome;
        EXPECT_EQ(this->carimbados(), 0) << k.nome;
        // Empty or 0 is a counter not yet used and 999 the value set by the overflow case. A 1 or
        // a 1000 would mean the refused run had advanced it.
        EXPECT_TRUE(this->safra().isEmpty() || this->safra() == u"0" || this->safra() == u"999") << k.nome << ": " << this->safra().toStdString();
        EXPECT_TRUE(this->seqBBV() == 6 || this->seqBBV() == 999) << k.nome;
        if (*k.desfaz) this->exec(QString::fromLatin1(k.desfaz));
    }
    // BBV's agreement, carteira and variation of the dialog one character short.
    const ResultadoRemessa r = this->executar("22", "123456", "12", "345");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.contains(u"Convênio, carteira e variação")) << r.mensagem.toStdString();
    EXPECT_EQ(this->seqBBV(), 6);
}

// Builds the Inter contract file from the writer's own steps, without the run, so the test has to
// prepare the context, the titles and the transaction itself.
TYPED_TEST(RemessaSeisBancos, InterNaJanelaDeContratos)
{
    // The other five banks have no contract records: such a run is refused.
    for (const char* banco : {"BANCO SAFRA S. A.", "BANCO RURAL S. A.", "BBV BANCO", "BANCO BANDEIRANTES S/A", "UNIBANCO"})
        EXPECT_FALSE(EscritorPara(ReconhecerBanco(QString::fromLatin1(banco)), QStringLiteral("CNAB400"), JanelaCobranca::Contratos)) << banco;
    // The Inter contract file takes its number from the same ECF column as BBV: 41 here has to
    // become 42.
    this->exec(QStringLiteral("UPDATE ECF SET SeqArquivoBBV = 41"));
    ContextoRemessa c;
    c.janela = JanelaCobranca::Contratos;
    c.hoje = QDate(2026, 12, 14);
    // The context needs the database because the file number is read and advanced while the
    // records are written.
    c.banco = &this->d;
    c.bancoConta = Banco::Inter;
    QString erro;
    // The result is dereferenced at once, which relies on SetUp having created account 25.
    c.conta = *LerContaCobranca(this->d.connection(), QStringLiteral("25"), &erro);
    c.empresa = LerEmpresaCobranca(this->d);
    // Contract titles with the clients' lookups, as the contract window reads them.
    QList<TituloReceber> titulos =
        LerTitulosReceber(this->d, QStringLiteral("c.Portador = ? ORDER BY c.Vencimento"), {QStringLiteral("24")});
    // Two Unibanco titles, in order of due date, belong to clients 00001 and 00002; Rural's R2
    // adds client 00003. The three records then have three different payers.
    titulos << LerTitulosReceber(this->d, QStringLiteral("c.Portador = ? AND c.Documento = ?"), {QStringLiteral("21"), QStringLiteral("R2")});
    ASSERT_EQ(titulos.size(), 3);
    const struct { qint64 chave; const char* doc; qint64 centavos; QDate venc; } contratos[] = {
        {501, "c-1", 30000, QDate(2025, 12, 31)}, {502, "c-2", 15000, QDate(2026, 1, 10)}, {503, "c-3", 123456, QDate(2026, 2, 15)},
    };
    // Only key, document, value and due date are replaced. The client's data stays as it came from
    // the database, which is what the lookups are there to test.
    for (int i = 0; i < 3; ++i) {
        titulos[i].Chave2 = contratos[i].chave;
        titulos[i].Documento = QString::fromLatin1(contratos[i].doc);
        titulos[i].Valor = Currency::fromCents(contratos[i].centavos);
        titulos[i].Vencimento = contratos[i].venc;
    }
    titulos[1].Endereco = QStringLiteral("RUA A, 10");
    titulos[1].Cidade = QStringLiteral("SÃO PAULO");
    std::unique_ptr<EscritorRemessa> e = EscritorPara(c.bancoConta, QStringLiteral("CNAB400"), c.janela);
    ASSERT_TRUE(e);
    LinhasRemessa l;
    // The counter is advanced inside this call, so it runs in a transaction; the empty list says
    // that no title was refused.
    db::inTransaction(this->d, [&] { EXPECT_EQ(EscreverRegistros(c, *e, titulos, l), QStringList()); });
    // Asked for after the records, when the number has been drawn; 42 is padded to seven digits.
    EXPECT_EQ(NomeArquivoRemessa(c), u"CI400_001_0000042.rem");
    EXPECT_EQ(this->seqBBV(), 42);
    EXPECT_EQ(ValidarArquivo(l, e->Regra(c)), QStringList());
    QByteArray obtido;
    // Joins the records as Latin-1 with CR LF after each one, the last included, so the expected
    // file must end in a line break too.
    for (const QString& r : l) obtido += r.toLatin1() + "\r\n";
    const QByteArray esperado = dadoSeisBancos(QStringLiteral("inter_cnab400_contratos.rem"));
    EXPECT_EQ(obtido, esperado) << fixturacobranca::Diferenca(obtido, esperado);
}

// --- One record: the fields that change with the company and the account ---------

namespace {

// A context with no database behind it: the numbers that a run would draw are set by hand. Account
// and digit make 10 digits, as Rural and Inter need; a case for a bank with another length must
// set its own.
ContextoRemessa contextoSeisBancos(JanelaCobranca janela)
{
    ContextoRemessa c;
    c.janela = janela;
    c.hoje = QDate(2026, 12, 14);
    c.conta.Agencia = QStringLiteral("1234");
    c.conta.DGAgencia = QStringLiteral("5");
    c.conta.CC = QStringLiteral("123456789");
    c.conta.DGCC = QStringLiteral("0");
    c.conta.Carteira = QStringLiteral("3");
    c.conta.Cartorio = QStringLiteral("T");
    c.conta.DiasProtesto = QStringLiteral("5");
    c.empresa.CGC = QStringLiteral("98.765.432/0001-10");
    c.NumeroDetalhe = 1;
    c.SequenciaBanco = 3;
    c.SequenciaArquivo = 9;
    return c;
}

// Writes a single record and returns it, or "ERRO " and the message when the writer refuses a
// value, so that one string serves both outcomes. The context is a copy, so nothing the writer
// changes in it reaches the caller.
QString registroSeisBancos(const char* banco, ContextoRemessa c, const TituloReceber& t, bool header = false)
{
    LinhasRemessa l;
    try {
        std::unique_ptr<EscritorRemessa> e = EscritorPara(ReconhecerBanco(QString::fromLatin1(banco)), QStringLiteral("CNAB400"), c.janela);
        if (header) e->Header(c, l);
        else e->Detalhe(c, t, l);
    } catch (const RegistroFixo::Erro& e) {
        return QStringLiteral("ERRO ") + e.mensagem();
    }
    // If the writer added no record this is an empty text, which fails the length check of the
    // caller.
    return l.value(0);
}

}

TEST(RemessaSeisBancosRegistro, CamposPorEmpresaContaECliente)
{
    const TituloReceber base = fixturacobranca::TituloPadrao();
    const JanelaCobranca R = JanelaCobranca::Receber, C = JanelaCobranca::Contratos;
    // `posicao` counts from 1; 0 marks a case that must be refused, and `esperado` is then the
    // start of the message.
    struct Caso {
        const char* caso;
        const char* banco;
        JanelaCobranca janela;
        std::function<void(ContextoRemessa&, TituloReceber&)> muda;
        int posicao;
        const char* esperado;
    };
    // Some values are picked for their arithmetic. 0.29 times 100 is slightly under 29 in a
    // double, so cutting would give 28; the record must say 29. Account 987654321 with digit 0 is
    // 9876543210, too big for a 32-bit integer. A CPF is spread over 14 places as 123456789, 000
    // and 09 after the type 01. A due date of 31/12/2025 gives 010126, the day after in the next
    // year.
    const QList<Caso> casos = {
        {"Safra, protesto com outro valor", "BANCO SAFRA S. A.", R, [](ContextoRemessa& c, TituloReceber&) { c.conta.Cartorio = QStringLiteral("F"); },
         159, "00"},
        {"Safra, multa 2 em 28/02", "BANCO SAFRA S. A.", R,
         [](ContextoRemessa& c, TituloReceber& t) { c.empresa.PercentualMulta = 2; t.Vencimento = QDate(2025, 2, 28); }, 206,
         "0103250200000"},
        {"Safra, nosso número de sete dígitos e dígito", "BANCO SAFRA S. A.", R,
         [](ContextoRemessa&, TituloReceber& t) { t.NossoNumero = QStringLiteral("1234567-8"); }, 63, "12345678 "},
        {"Rural, protesto com outro valor", "BANCO RURAL S. A.", R, [](ContextoRemessa&, TituloReceber&) {}, 32, "10"},
        {"Rural, taxa 2,5", "BANCO RURAL S. A.", R, [](ContextoRemessa&, TituloReceber& t) { t.Taxa = 2.5; }, 161, "0000000000250"},
        {"Rural, CPF espalhado", "BANCO RURAL S. A.", R,
         [](ContextoRemessa&, TituloReceber& t) { t.Pessoa = QStringLiteral("F"); t.CGC = QStringLiteral("123.456.789-09"); }, 83,
         "0112345678900009"},
        {"Inter, multa 0,29", "INTER", C, [](ContextoRemessa& c, TituloReceber&) { c.empresa.PercentualMulta = 0.29; }, 66,
         "200000000000000029"},
        {"Inter, sem multa", "INTER", C, [](ContextoRemessa& c, TituloReceber&) { c.empresa.PercentualMulta = 0; }, 66,
         "000000000000000000160424"},
        {"Inter, multa de 100 %", "INTER", C, [](ContextoRemessa& c, TituloReceber&) { c.empresa.PercentualMulta = 100; }, 0,
         "ERRO Percentual de multa"},
        {"Inter, conta acima de 2147483647", "INTER", C, [](ContextoRemessa& c, TituloReceber&) { c.conta.CC = QStringLiteral("987654321"); },
         28, "9876543210"},
        {"Inter, conta com letra", "INTER", C, [](ContextoRemessa& c, TituloReceber&) { c.conta.CC = QStringLiteral("12345-X"); }, 0,
         "ERRO Conta e dígito \"12345-X0\" não é um número"},
        {"Inter, vencimento no fim do ano", "INTER", C, [](ContextoRemessa&, TituloReceber& t) { t.Vencimento = QDate(2025, 12, 31); }, 178,
         "010126"},
        {"Bandeirantes, documento de 12", "BANCO BANDEIRANTES S/A", R,
         [](ContextoRemessa& c, TituloReceber& t) {
             c.conta.CC = QStringLiteral("56789012");
             c.conta.DGCC = QStringLiteral("3");
             t.Documento = QStringLiteral("doc-12345678");
         },
         111, "doc-123456"},
        {"BBV, documento de 12", "BBV BANCO", R,
         [](ContextoRemessa& c, TituloReceber& t) {
             c.parametros.Convenio = QStringLiteral("123456789012");
             t.Documento = QStringLiteral("doc-12345678");
         },
         111, "doc-123456"},
    };
    for (const Caso& k : casos) {
        ContextoRemessa c = contextoSeisBancos(k.janela);
        TituloReceber t = base;
        if (QByteArray(k.banco) == "BANCO RURAL S. A.") c.conta.CC = QStringLiteral("123456789");
        // Set before `muda`, so that a case can still replace it.
        if (QByteArray(k.banco) == "BANCO SAFRA S. A.") c.empresa.PercentualMulta = 2;
        k.muda(c, t);
        const QString r = registroSeisBancos(k.banco, c, t);
        if (k.posicao == 0) {
            EXPECT_TRUE(r.startsWith(QString::fromUtf8(k.esperado))) << k.caso << ": " << r.toStdString();
            continue;
        }
        // Checked before the field is cut out: in a record of another length, or an error text,
        // the positions mean nothing.
        ASSERT_EQ(r.size(), 400) << k.caso << ": " << r.toStdString();
        // strlen counts bytes, which equals characters only because the expected fields are ASCII.
        // The messages above have accents and are read as UTF-8.
        EXPECT_EQ(r.mid(k.posicao - 1, int(strlen(k.esperado))), QString::fromLatin1(k.esperado)) << k.caso;
    }
    // The Inter file number that outgrows its seven places.
    ContextoRemessa c = contextoSeisBancos(C);
    // Eight digits, the first number that does not fit. The last argument asks for the header,
    // where the refusal is expected.
    c.SequenciaArquivo = 10000000;
    EXPECT_TRUE(registroSeisBancos("INTER", c, base, true).startsWith(u"ERRO O número do arquivo (10000000) passou de 9999999"));
}
