// The suppliers tab's tax-number check and the client export file, on
// SQLite and Firebird.
#include "BancoCadastros.h"

#include "registrations/ExportacaoClientes.h"
#include "registrations/RegrasClientes.h"
#include "core/DigitosCPFCNPJ.h"
#include "platform/base/Cp1252.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>

using namespace registrations;

namespace {

template <class B>
class Fornecedores : public BancoCadastrosEm<B> {
protected:
    void SetUp() override
    {
        BancoCadastrosEm<B>::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so this one
        // has to stop by itself before it touches the database.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // A carrier stored without mask and a supplier with one.
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00001"}, {"RazaoSocial", "TRANSPORTADORA BETA"},
                                                           {"CGC", "11222333000181"}, {"Transportador", "T"}, {"Tipo", "J"}});
        // 123.456.789-09 has correct check digits and is stored with its mask, the opposite of the
        // carrier above, so duplicates must be found whichever way either side was written.
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00002"}, {"RazaoSocial", "PAPELARIA GAMA"},
                                                           {"CGC", "123.456.789-09"}, {"Transportador", "F"}, {"Tipo", "F"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00003"}, {"RazaoSocial", "ATACADO DELTA"},
                                                           {"CGC", ""}, {"Transportador", "F"}, {"Tipo", "J"}});
        // Opened only after the three inserts, with order and filter already set: the rows are
        // 00002 and 00003, in that order.
        t = std::make_unique<db::Table>(this->d, QStringLiteral("Cad_Fornecedores"));
        t->SetIndexFieldNames(QStringLiteral("Fornecedor"));
        t->SetFilter({{QStringLiteral("Transportador"), db::Op::Eq, QStringLiteral("F")}});
        t->Open();
    }
    // Code of the current row, by which the tests tell where the cursor was left.
    QString atual() { return t->FieldByName(QStringLiteral("Fornecedor")).AsString(); }
    std::unique_ptr<db::Table> t;
};
TYPED_TEST_SUITE(Fornecedores, bancoteste::Todos);

TYPED_TEST(Fornecedores, NovoComCNPJDeTransportadorDesaparece)
{
    db::Table& t = *this->t;
    // Gives the cursor a known place before Append, since the last expectation compares against
    // it.
    ASSERT_TRUE(t.Locate(QStringLiteral("Fornecedor"), QStringLiteral("00002")));
    t.Append();
    t.FieldByName(QStringLiteral("Fornecedor")).SetAsString(QStringLiteral("00009"));
    t.FieldByName(QStringLiteral("RazaoSocial")).SetAsString(QStringLiteral("NOVO"));
    // The carrier's digits typed with the mask.
    t.FieldByName(QStringLiteral("CGC")).SetAsString(QStringLiteral("11.222.333/0001-81"));
    // The typed number and the stored 11222333000181 differ as text and agree only in their
    // digits. The match is also a row that the filter of t hides.
    EXPECT_EQ(ConferirCGCFornecedor(t, this->d, true, QString()), SaidaCGC::Duplicado);
    EXPECT_EQ(this->respostas.ultimo(), u"Fornecedor já cadastrado");
    // Browse together with a count of zero shows that the appended record was dropped, not posted.
    EXPECT_EQ(t.state(), db::State::Browse);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Fornecedores WHERE Fornecedor = '00009'")), 0);
    // The carrier is not a row of the tab: the dataset stays where it was.
    EXPECT_EQ(this->atual(), u"00002");
}

TYPED_TEST(Fornecedores, EditadoComCNPJRepetidoNaoEApagado)
{
    db::Table& t = *this->t;
    ASSERT_TRUE(t.Locate(QStringLiteral("Fornecedor"), QStringLiteral("00003")));
    t.Edit();
    t.FieldByName(QStringLiteral("RazaoSocial")).SetAsString(QStringLiteral("ATACADO DELTA S/A"));
    t.FieldByName(QStringLiteral("CGC")).SetAsString(QStringLiteral("12345678909"));   // supplier 00002's, unmasked
    // Unlike the appended record above, a row that already exists must survive the refusal.
    EXPECT_EQ(ConferirCGCFornecedor(t, this->d, true, QString()), SaidaCGC::Duplicado);
    EXPECT_EQ(this->respostas.ultimo(), u"Fornecedor já cadastrado");
    // The row stays, its number goes back to empty, and the new name typed in the same edit is
    // still saved.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Fornecedores WHERE Fornecedor = '00003'")), 1);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT CGC FROM Cad_Fornecedores WHERE Fornecedor = '00003'")).toString(), u"");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT RazaoSocial FROM Cad_Fornecedores WHERE Fornecedor = '00003'")).toString(),
              u"ATACADO DELTA S/A");
    // Here the owner of the number is a visible row, so the cursor moves from 00003 to 00002.
    EXPECT_EQ(this->atual(), u"00002");
}

TYPED_TEST(Fornecedores, DigitosETamanho)
{
    db::Table& t = *this->t;
    ASSERT_TRUE(t.Locate(QStringLiteral("Fornecedor"), QStringLiteral("00003")));
    struct Caso {
        const char* cgc;
        SaidaCGC saida;
    };
    // For 11.222.333/0001 the weighted sums are 102 and 120, with remainders 3 and 10 by 11, so
    // the digits are 8 and 1 and an ending of 82 fails. An empty number is accepted, and
    // 98.765.432/0001-98 is valid and belongs to no supplier inserted here.
    const Caso casos[] = {{"11.222.333/0001-82", SaidaCGC::Invalido},   // wrong check digit
                          {"1122233300018", SaidaCGC::Invalido},        // 13 digits
                          {"", SaidaCGC::Aceito},
                          {"98.765.432/0001-98", SaidaCGC::Aceito}};
    for (const Caso& c : casos) {
        // Drops the previous case's message, so the one read below can only come from this case.
        this->respostas.limpar();
        t.Edit();
        t.FieldByName(QStringLiteral("CGC")).SetAsString(QString::fromLatin1(c.cgc));
        EXPECT_EQ(ConferirCGCFornecedor(t, this->d, true, QString()), c.saida) << c.cgc;
        EXPECT_EQ(this->respostas.ultimo(), c.saida == SaidaCGC::Invalido ? MensagemCPFCNPJInvalido : QString()) << c.cgc;
        // A refused number leaves the record in edit, with the typed value still there to be
        // corrected.
        if (c.saida == SaidaCGC::Invalido) { EXPECT_EQ(t.state(), db::State::Edit); }
        // Row 00003 goes back to its stored values, so each case starts from the same record.
        t.Cancel();
    }
    // Browsing: only the check digits; the carrier's number is not a duplicate.
    ASSERT_TRUE(t.Locate(QStringLiteral("Fornecedor"), QStringLiteral("00002")));
    EXPECT_EQ(ConferirCGCFornecedor(t, this->d, false, QString()), SaidaCGC::Aceito);
}

// ---- export

template <class B>
class Exportacao : public BancoCadastrosEm<B> {
protected:
    // Three clients go in: 00001 with most columns filled, 12345 with few, and 00003 without a
    // name. Between them they give the export both filled and blank fields to lay out.
    void SetUp() override
    {
        BancoCadastrosEm<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // The last text mixes an em dash, which code page 1252 has, with an omega, which it lacks,
        // so both outcomes of the conversion show up in one field.
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", "00001"}, {"CGC", "11.222.333/0001-81"}, {"Nome", "TRANSPORTES ALFA LTDA"},
                       {"Fantasia", "ALFA"}, {"Inscricao", "ISENTO"}, {"Endereco", "RUA DAS FLORES, 100"},
                       {"Bairro", "CENTRO"}, {"Cidade", "SÃO PAULO"}, {"UF", "SP"}, {"CEP", "01001-000"},
                       {"EMail", "alfa@exemplo.com.br"}, {"Nascimento", QDateTime(QDate(2020, 5, 1), QTime(0, 0))},
                       {"Fone", "(11) 3333-4444"}, {"Vendedor", "001"},
                       {"Aniversario", QDateTime(QDate(2021, 3, 15), QTime(0, 0))}, {"Banco2", "AV. COBRANÇA, 5"},
                       {"RefPessoal1", "JARDIM"}, {"RefPessoal2", "CAMPINAS"}, {"AG2", "SP"},
                       {"RefComercial1", "(19) 3232-1010"}, {"Bloqueio", "T"}, {"Limite", 1500.0},
                       {"Classificacao", "T1"}, {"Observacoes", "Ótimo pagador — desde 2010 Ω"}});
        // The name has exactly 50 characters, three of them accented. Dates and credit limit are
        // left out on purpose for the blank and zero cases read back below.
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", "12345"}, {"CGC", "123.456.789-09"},
                       {"Nome", "MARIA DA CONCEIÇÃO APARECIDA DOS SANTOS OLIVEIRA P"},
                       {"Inscricao", "123.456.789.110"}, {"Bloqueio", "F"}});
        // Has a tax number but no Nome. The export is expected to write 2 records, 00001 and
        // 12345, so this client must stay out.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00003"}, {"CGC", "98.765.432/0001-98"}});
    }
};
TYPED_TEST_SUITE(Exportacao, bancoteste::Todos);

QByteArray lerExp(const QString& caminho)
{
    // A file that can't be opened reads as empty, so callers can't tell a missing file from an
    // empty one by the result alone.
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TYPED_TEST(Exportacao, IgualAoArquivoEscritoAMao)
{
    QTemporaryDir saida;
    // A previous file is replaced whole.
    {
        QFile velho(QDir(saida.path()).filePath(NomeExportacaoClientes));
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        // If the old contents were only written over from the start, any x left beyond the new end
        // would break the byte comparison.
        velho.write(QByteArray(5000, 'x'));
    }
    EXPECT_EQ(EscreverExportacaoClientes(this->d, saida.path()), 2);
    const QString arquivo = QDir(saida.path()).filePath(NomeExportacaoClientes);
    const QByteArray obtido = lerExp(arquivo);
    const QByteArray esperado = lerExp(QStringLiteral(TEST_DATA_DIR "/expClientes.txt"));
    // Without this, a missing reference file and a missing export would both read as empty and
    // compare equal.
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(obtido, esperado);
    // Neither the group nor others may read the file, which carries the clients' personal data;
    // the mask leaves the owner's bits out of the comparison.
    EXPECT_EQ(QFileInfo(arquivo).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    EXPECT_EQ(QDir(saida.path()).entryList(QDir::Files), QStringList{NomeExportacaoClientes});

    // Read back field by field.
    const QList<QByteArray> linhas = obtido.split('\n');
    // Two records that each end in a line feed split into three pieces, the last one empty.
    ASSERT_EQ(linhas.size(), 3);
    // Takes columns counted from 1, as in a layout table: campo(0, 12, 14) reads bytes 11 to 24.
    // The cut is made on bytes before decoding, which is right because code page 1252 uses one
    // byte per character.
    const auto campo = [&](int linha, int pos, int largura) {
        return cp1252::decode(linhas[linha].mid(pos - 1, largura));
    };
    for (int i = 0; i < 2; ++i) {
        // The split removed the line feed but not the carriage return, hence the extra 1.
        EXPECT_EQ(linhas[i].size(), ComprimentoRegistroCliente + 1);
        EXPECT_TRUE(linhas[i].endsWith('\r'));
    }
    // The code is right-aligned: six blanks and five digits fill its 11 columns.
    EXPECT_EQ(campo(0, 1, 11), u"      00001");
    EXPECT_EQ(campo(1, 1, 11), u"      12345");
    // Only digits go out, left-aligned in 14 columns: a CNPJ fills them and an 11-digit CPF leaves
    // three blanks.
    EXPECT_EQ(campo(0, 12, 14), u"11222333000181");
    EXPECT_EQ(campo(1, 12, 14), u"12345678909   ");
    EXPECT_EQ(campo(1, 26, 60), QStringLiteral("MARIA DA CONCEIÇÃO APARECIDA DOS SANTOS OLIVEIRA P").leftJustified(60));
    EXPECT_EQ(campo(0, 116, 20), QString(20, u' '));   // "ISENTO"
    EXPECT_EQ(campo(1, 116, 20), u"123456789110        ");
    EXPECT_EQ(campo(0, 276, 40).trimmed(), u"SÃO PAULO");
    EXPECT_EQ(campo(0, 318, 10), u"01001000  ");
    // Dates are written as day, month and four-digit year, so 2020-05-01 gives 01052020. A missing
    // date gives eight blanks, not zeros.
    EXPECT_EQ(campo(0, 388, 8), u"01052020");
    EXPECT_EQ(campo(1, 388, 8), u"        ");
    EXPECT_EQ(campo(0, 528, 8), u"15032021");
    EXPECT_EQ(campo(0, 670, 50).trimmed(), u"AV. COBRANÇA, 5");
    // Bloqueio 'T' is written as 1 and 'F' as 0, followed by nine blanks.
    EXPECT_EQ(campo(0, 952, 10), u"1         ");
    EXPECT_EQ(campo(1, 952, 10), u"0         ");
    // Fourteen zero-filled digits, a comma and two decimals make the 17 columns. A client without
    // a limit gets zeros here, where a missing date got blanks.
    EXPECT_EQ(campo(0, 992, 17), u"00000000001500,00");
    EXPECT_EQ(campo(1, 992, 17), u"00000000000000,00");
    // The dash survives and the omega turns into a single question mark, so the columns after it
    // don't shift.
    EXPECT_EQ(campo(0, 1024, 150).trimmed(), u"Ótimo pagador — desde 2010 ?");
}

// A name longer than its 60 columns (the register keeps 50, another system
// may have written more) is cut; every record keeps its length.
TEST(RegistroClienteExportado, NomeLongoCortadoEComprimentoFixo)
{
    ClienteExportado c;
    c.Cliente = QStringLiteral("12345");
    c.Nome = QStringLiteral("%1").arg(QString(61, u'N'));
    c.Inscricao = QStringLiteral("1234567890123456789012345");
    const QString r = RegistroClienteExportado(c);
    EXPECT_EQ(r.size(), ComprimentoRegistroCliente);
    // mid counts from 0, so index 25 is column 26, where the name starts.
    EXPECT_EQ(r.mid(25, 60), QString(60, u'N'));
    // Column 86 is the first after the name; the 61st N must not spill into it.
    EXPECT_EQ(r.mid(85, 1), u" ");
    // The 25 digits are cut to the 20 columns that start at 116.
    EXPECT_EQ(r.mid(115, 20), u"12345678901234567890");
}

TYPED_TEST(Exportacao, PastaQueNaoSeGravaNaoDeixaArquivo)
{
    QTemporaryDir saida;
    const QString pasta = QDir(saida.path()).filePath(QStringLiteral("naoexiste"));
    // The target folder doesn't exist, so the export must report the failure by throwing instead
    // of returning a count.
    EXPECT_THROW(EscreverExportacaoClientes(this->d, pasta), std::runtime_error);
    EXPECT_FALSE(QFile::exists(QDir(pasta).filePath(NomeExportacaoClientes)));
}

// A disk that fills up while the file is written (the file size limit
// stands in for it): the message names the file, the earlier export stays
// whole under its name and no temporary file is left.
TYPED_TEST(Exportacao, DiscoCheioMantemOArquivoAnteriorInteiro)
{
    QTemporaryDir saida;
    const QString arquivo = QDir(saida.path()).filePath(NomeExportacaoClientes);
    {
        QFile velho(arquivo);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("exportação anterior\r\n");
    }
    // The limit applies to the whole process, so the old values are kept to be put back for the
    // tests that follow.
    struct rlimit anterior;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &anterior), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write that
    // passes the limit just fails, and the export sees an ordinary write error.
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit pequeno = anterior;
    // Only the soft limit goes down. An unprivileged process can't raise its hard limit again, so
    // lowering that too would make the restore fail.
    pequeno.rlim_cur = 1000;   // less than the two records
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &pequeno), 0);
    QString mensagem;
    // Caught by hand because the text is checked later, and because the limit must be restored
    // before any expectation runs and perhaps writes output of its own.
    try {
        EscreverExportacaoClientes(this->d, saida.path());
    } catch (const std::runtime_error& e) {
        mensagem = QString::fromStdString(e.what());
    }
    ::setrlimit(RLIMIT_FSIZE, &anterior);
    std::signal(SIGXFSZ, sinal);
    // Only the beginning is compared, which leaves room for further detail after the file name.
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Não foi possível gravar o arquivo %1").arg(QDir::toNativeSeparators(arquivo))))
        << mensagem.toStdString();
    EXPECT_EQ(lerExp(arquivo), QByteArray("exportação anterior\r\n"));
    EXPECT_EQ(QDir(saida.path()).entryList(QDir::Files), QStringList{NomeExportacaoClientes});
}

// The button: the folder chosen, the success message; cancelling writes nothing.
TEST_F(BancoCadastros, ExportarClientesPelaRotina)
{
    modulo();
    inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00001"}, {"Nome", "ALFA"}});
    QTemporaryDir saida;
    QString sugerida;
    // Stands in for the folder dialog; the empty path it returns is how a cancelled choice is
    // told.
    DefinirEscolhaPastaExportacao([&](const QString& s) {
        sugerida = s;
        return QString();
    });
    ModeloLayoutCliente();
    EXPECT_TRUE(respostas.textos().isEmpty());
    DefinirEscolhaPastaExportacao([&](const QString&) { return saida.path(); });
    ModeloLayoutCliente();
    EXPECT_EQ(respostas.ultimo(), u"Processo realizado com sucesso!!");
    EXPECT_TRUE(QFile::exists(QDir(saida.path()).filePath(NomeExportacaoClientes)));
    // The function set above refers to the local saida, so it must not stay installed after the
    // test ends.
    DefinirEscolhaPastaExportacao({});
}

}
