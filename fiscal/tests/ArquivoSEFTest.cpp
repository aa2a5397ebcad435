// The SEF file of a month compared byte for byte with a file written by hand
// from the record tables, read back by positions, an empty period, and
// values that do not fit refusing the file and leaving the previous one.
#include "platform/db/EscritaDeOutraVersao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "core/Configuracao.h"
#include "fiscal/ArquivoSEF.h"
#include "fiscal/UPar_SEF.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/testsupport/DadosTeste.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QDir>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fiscal;

namespace {

// Fixture that gives each test its own seeded database and empty folder. Of the five documents
// inserted, A00001 and A00002 belong in the March 2026 file; the other three are each left out for
// a different reason, so a filter that stops working shows up in the comparison with the reference
// file.
template <class B>
class ArquivoSEFBanco : public coreteste::BancoAplicacao<B> {
protected:
    ArquivoSEFBanco() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip in the base SetUp returns from that function alone, so it is tested again here
        // before the inserts run.
        if (::testing::Test::IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"CGC", "12.345.678/0001-95"}, {"Inscricao", "110.042.490.114"},
                       {"RazaoSocial", "TRANSPORTES ÂNCORA LTDA"}, {"Cidade", "SÃO PAULO"}, {"UF", "SP"},
                       {"Fax", "(11) 3333-4444"}, {"Endereco", "RUA DAS FLORES"}, {"Numero", 123},
                       {"Bairro", "CENTRO"}, {"CEP", "01001-000"}, {"Contato", "JOSÉ DA SILVA"},
                       {"Fone", "(11)3333-5555"}, {"CPFContato", "12345678909"},
                       {"EMailContato", "jose@ancora.com.br"}, {"NomeContador", "MARIA CONTÁBIL"},
                       {"CPFContador", "98765432100"}, {"CRCContador", "SP123456"}, {"FoneContador", "1144445555"},
                       {"EMailContador", "maria@contab.com.br"}});
        // A client without a number gets empty text here, not NULL.
        const auto cliente = [this](const char* codigo, const char* nome, const char* cgc, const char* ie,
                                    const char* uf) {
            this->inserir(QStringLiteral("Cad_Clientes"),
                          {{"Cliente", codigo}, {"Nome", nome}, {"CGC", cgc}, {"Inscricao", ie}, {"UF", uf}});
        };
        // The clients cover a 14-digit number, an 11-digit one, none at all, and a mixed-case
        // "IsEnTo". 00004 and 00005 appear solely in documents that do not count, so their numbers
        // must not reach the file.
        cliente("00001", "CLIENTE AÇÚCAR LTDA", "11.222.333/0001-81", "123.456.789.110", "SP");
        cliente("00002", "CONSUMIDOR FÍSICO", "123.456.789-09", "IsEnTo", "MG");
        cliente("00003", "SEM DOCUMENTO", "", "", "RJ");
        cliente("00004", "SÓ NO CANCELADO", "44.444.444/0001-44", "", "PR");
        cliente("00005", "SÓ FORA DOS LIVROS", "55.555.555/0001-55", "", "SC");
        // Documents store the key ("01"), while the file carries the code without its point
        // ("5353").
        this->inserir(QStringLiteral("CFOP"), {{"Chave", "01"}, {"CFOP", "5.353"}, {"Natureza", "Frete"}});
        this->inserir(QStringLiteral("CFOP"), {{"Chave", "02"}, {"CFOP", "6.353"}, {"Natureza", "Frete"}});
        // A 7-character number, ICMS 12 % over 170.00 of charges.
        documento("A00001", "0012345", QDate(2026, 3, 2), "01", 12,
                  {{"Cliente", "00001"}, {"FretePeso", 100.0}, {"FreteValor", 50.5}, {"SecCat", 10}, {"Despacho", 5},
                   {"Pedagio", 4.5}, {"Outros", 0}});
        // No ICMS; the first client again as sender, a client without CGC.
        documento("A00002", "1002", QDate(2026, 3, 3), "02", 0,
                  {{"Cliente", "00002"}, {"Remetente", "00001"}, {"Cosignatario", "00003"}, {"FretePeso", 80.0}});
        // Cancelled, and outside the fiscal books: neither counts.
        documento("A00003", "1003", QDate(2026, 3, 4), "01", 12,
                  {{"Cliente", "00004"}, {"FretePeso", 10.0}, {"Cancelado", QDateTime(QDate(2026, 3, 5), QTime())}});
        documento("A00004", "1004", QDate(2026, 3, 4), "01", 12, {{"Cliente", "00005"}, {"FretePeso", 10.0}}, "F");
        // Another month.
        documento("A00005", "1005", QDate(2026, 4, 1), "01", 12, {{"Cliente", "00005"}, {"FretePeso", 10.0}});
    }

    // `v` is taken by value because the common columns are added to it before the insert. `er` is
    // "T" for a document in the fiscal books; "F" keeps it out of them.
    void documento(const char* chave, const char* numero, const QDate& emissao, const char* cfop, double icms,
                   bancoteste::Valores v, const char* er = "T")
    {
        v.insert(QStringLiteral("Chave"), chave);
        v.insert(QStringLiteral("Documento"), numero);
        v.insert(QStringLiteral("Emissao"), QDateTime(emissao, QTime(0, 0)));
        v.insert(QStringLiteral("CFOP"), cfop);
        v.insert(QStringLiteral("ICMS"), icms);
        v.insert(QStringLiteral("ER"), er);
        this->inserir(QStringLiteral("Vendas"), v);
    }

    QTemporaryDir pasta;
};

// Each test below runs once per database type in the list.
TYPED_TEST_SUITE(ArquivoSEFBanco, bancoteste::Todos);

TYPED_TEST(ArquivoSEFBanco, ArquivoDoMesIgualAoEscritoAMao)
{
    ArquivoSEF sef(this->d);
    const QString caminho = sef.Gravar(QDate(2026, 3, 1), QDate(2026, 3, 31), this->pasta.path());
    // The name takes month and year from the period: March 2026 gives "032026".
    EXPECT_EQ(QFileInfo(caminho).fileName(), QStringLiteral("SEF032026.txt"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray dados = f.readAll();
    // This comparison covers the whole file; the position checks below help to tell which field
    // moved when it fails.
    EXPECT_EQ(dados, dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/SEF032026.txt")));

    // Read back by positions.
    const QList<QByteArray> linhas = dados.split('\n');
    // Fatal on a mismatch, because the checks below index up to linhas[8]. An empty period already
    // gives six lines; the documents and their clients add four.
    ASSERT_EQ(linhas.size(), 11);   // ten lines and the empty rest after the last CR LF
    // Splitting on LF leaves the CR at the end of each line; it is cut so that the size is that of
    // the record alone.
    const QByteArray r70 = linhas[2].chopped(1);
    EXPECT_EQ(r70.size(), 155);
    EXPECT_EQ(r70.mid(2, 14), "11222333000181");
    EXPECT_EQ(r70.mid(45, 6), "001234");     // the first six characters of "0012345"
    EXPECT_EQ(r70.mid(51, 4), "5353");
    // Amounts are in cents, filled with zeros on the left: 100 + 50.50 + 10 + 5 + 4.50 + 0 =
    // 170.00, written as 17000 in 13 positions.
    EXPECT_EQ(r70.mid(55, 13), "0000000017000");
    // 12 % of 170.00 is 20.40, so 2040 in 14 positions.
    EXPECT_EQ(r70.mid(82, 14), "00000000002040");
    // The rate keeps two decimals in four positions: 12 becomes 1200.
    EXPECT_EQ(r70.mid(146, 4), "1200");
    const QByteArray semICMS = linhas[3].chopped(1);
    // Without ICMS both 14-position fields from 68 to 95 are zeros, the tax at 82 among them.
    EXPECT_EQ(semICMS.mid(68, 28), QByteArray(28, '0'));
    EXPECT_EQ(linhas[1].mid(86, 28), QByteArray("JOS\xc9 DA SILVA").leftJustified(28, ' '));   // accent kept, 1252
    // Stored as "IsEnTo": the file has it in capitals, padded to 14.
    EXPECT_EQ(linhas[8].mid(29, 14), "ISENTO        ");
    EXPECT_FALSE(dados.contains("1003"));
    EXPECT_FALSE(dados.contains("44444444000144"));
    EXPECT_FALSE(dados.contains("55555555000155"));
}

TYPED_TEST(ArquivoSEFBanco, PeriodoSemDocumentos)
{
    // Linhas returns the records as text without line ends, so no file is needed here.
    const QStringList linhas = ArquivoSEF(this->d).Linhas(QDate(2026, 2, 1), QDate(2026, 2, 28));
    ASSERT_EQ(linhas.size(), 6);
    QStringList tipos;
    for (const QString& l : linhas) tipos << l.left(2);
    // The header, company, 88 and closing 90 records stay in a month without documents; no 70
    // appears.
    EXPECT_EQ(tipos, (QStringList{"10", "11", "88", "88", "88", "90"}));
    // The header holds the first and last day of the period as yyyyMMdd, just before its final
    // four digits.
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("20260201202602282311")));
}

TYPED_TEST(ArquivoSEFBanco, EmpresaSemFaxNemFoneDaZeros)
{
    // Two ways of having no number: NULL, and text without a single digit.
    db::sql::exec(this->d, QStringLiteral("UPDATE Cad_Empresa SET Fax = NULL, Fone = 'não tem'"));
    const QStringList linhas = ArquivoSEF(this->d).Linhas(QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The sum adds the widths of the fields before the fax, which puts it at position 95.
    EXPECT_EQ(linhas[0].mid(2 + 14 + 12 + 35 + 30 + 2, 10), QStringLiteral("0000000000"));
    // The phone follows the 28-character contact name: 86 + 28 = 114.
    EXPECT_EQ(linhas[1].mid(114, 12), QStringLiteral("000000000000"));
}

TYPED_TEST(ArquivoSEFBanco, ValorQueNaoCabeRecusaEMantemOArquivoAnterior)
{
    const QString caminho = QDir(this->pasta.path()).filePath(QStringLiteral("SEF032026.txt"));
    {
        // The inner block closes the file, which flushes it, before Gravar works on the same path.
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior\r\n");
    }
    struct Caso {
        const char* nome;
        const char* sql;
        const char* mensagem;
    };
    // Each case breaks one value: 15 digits where 14 fit; 80 - 500 = -420 for the total; 100 % as
    // 10000 in four positions; a six-digit street number. For a document the message gives its
    // full number, "0012345", although the record holds six characters of it.
    const Caso casos[] = {
        {"CNPJ com 15 dígitos", "UPDATE Cad_Clientes SET CGC = '123456789012345' WHERE Cliente = '00001'",
         "Arquivo SEF não gerado: o valor do campo CNPJ do cliente do registro 70 (documento 0012345) não cabe no layout."},
        {"frete negativo", "UPDATE Vendas SET Outros = -500 WHERE Chave = 'A00002'",
         "Arquivo SEF não gerado: o valor do campo Valor total do registro 70 (documento 1002) não cabe no layout."},
        {"alíquota de 100 %", "UPDATE Vendas SET ICMS = 100 WHERE Chave = 'A00001'",
         "Arquivo SEF não gerado: o valor do campo Alíquota do ICMS do registro 70 (documento 0012345) não cabe no layout."},
        {"número da empresa", "UPDATE Cad_Empresa SET Numero = 123456",
         "Arquivo SEF não gerado: o valor do campo Numero do registro 11 não cabe no layout."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case changes rows inside its own transaction, so the next one starts from the
        // seeded values.
        db::Transaction t(this->d);
        {
            // Rows as an older version stored them: the file is what must refuse them.
            db::sql::EscritaDeOutraVersao comoOutraVersao;
            db::sql::exec(this->d, QString::fromUtf8(c.sql));
        }
        // A failure recorded here does not leave the test, so the rollback below still runs.
        // Exceptions other than ErroSEF are not caught and fail the test.
        try {
            ArquivoSEF(this->d).Gravar(QDate(2026, 3, 1), QDate(2026, 3, 31), this->pasta.path());
            ADD_FAILURE() << "gerou o arquivo";
        } catch (const ErroSEF& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
        // Undone before the fatal checks, which would return from the test.
        t.rollback();
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "anterior\r\n");
    }
    // With the values back the file takes the old one's place.
    ArquivoSEF(this->d).Gravar(QDate(2026, 3, 1), QDate(2026, 3, 31), this->pasta.path());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/SEF032026.txt")));
    // Exactly one file: the refused attempts and the replacement leave no partial or temporary
    // file listed beside it.
    EXPECT_EQ(QDir(this->pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("SEF032026.txt")});
}

TYPED_TEST(ArquivoSEFBanco, JanelaGravaNaPastaDeTrabalhoEFecha)
{
    // The window takes no folder as argument; it writes to this program-wide setting, which is
    // cleared again at the end.
    config::DefinirPastaTrabalho(this->pasta.path());
    // Declared before the window so that the messages its button shows are recorded and can be
    // read with ultimo().
    RespostasRoteirizadas respostas;
    {
        TFPar_SEF janela(this->d);
        ASSERT_TRUE(janelateste::Abrir(janela));
        EXPECT_EQ(janela.windowTitle(), QStringLiteral("Parâmetros"));
        EXPECT_EQ(janela.DTPInicio->date(), QDate::currentDate());
        // Saves a picture when the variable names a folder; it checks nothing.
        if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
            janela.grab().save(QDir(qEnvironmentVariable("PRADOMERIS_CAPTURA")).filePath(QStringLiteral("43-sef.png")));
        janela.DTPInicio->setDate(QDate(2026, 3, 1));
        janela.DTPFinal->setDate(QDate(2026, 3, 31));
        // A refusal: the message, no file, the window stays with the period.
        {
            db::sql::EscritaDeOutraVersao comoOutraVersao;
            // No transaction here, so the change stays until the UPDATE further down undoes it.
            db::sql::exec(this->d, QStringLiteral("UPDATE Vendas SET Outros = -500 WHERE Chave = 'A00002'"));
        }
        janela.BitBtn1->click();
        EXPECT_TRUE(respostas.ultimo().startsWith(QStringLiteral("Arquivo SEF não gerado"))) << respostas.ultimo().toStdString();
        EXPECT_TRUE(janela.isVisible());
        // The folder starts empty in this test, so a refusal must not create the file either.
        EXPECT_FALSE(QFile::exists(QDir(this->pasta.path()).filePath(QStringLiteral("SEF032026.txt"))));
        // A00002 was inserted without Outros, so NULL restores the seeded row and the reference
        // file applies again.
        db::sql::exec(this->d, QStringLiteral("UPDATE Vendas SET Outros = NULL WHERE Chave = 'A00002'"));
        janela.BitBtn1->click();
        EXPECT_EQ(respostas.ultimo(), QStringLiteral("Processo realizado com sucesso."));
        // Success closes the window, whereas the refusal above left it open for another try.
        EXPECT_FALSE(janela.isVisible());
    }
    config::DefinirPastaTrabalho({});
    QFile f(QDir(this->pasta.path()).filePath(QStringLiteral("SEF032026.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/SEF032026.txt")));
}

}
