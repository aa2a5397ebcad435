// The duplicata layouts: the default duplicata with the values its printer
// sets and the payer block of the title; the invoice-and-duplicata page
// with its receipt number (one per printed document, never shared between
// workstations), the amount in capitalised words and the memo of the
// unified source titles.
#include "bankcollection/URel_DuplicataCAR.h"
#include "bankcollection/URel_DuplicataFatura355.h"
#include "FixturaCobranca.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <gtest/gtest.h>
#include <iostream>

using namespace fixturacobranca;

namespace {

// Names of the environment variables that carry the backend, the database location and the number
// of receipts to a child process. The parent test writes them and TomaRecibos reads them.
constexpr const char* kFilhoTipo = "PRADOMERIS_BC_FILHO_TIPO";
constexpr const char* kFilhoLocal = "PRADOMERIS_BC_FILHO_LOCAL";
constexpr const char* kFilhoQuantos = "PRADOMERIS_BC_FILHO_QUANTOS";

}

TEST(RelDuplicataCAR, UmaPaginaComOsValoresEOSacadoDoTitulo)
{
    const EmpresaCobranca e = Empresa();
    TFRel_DuplicataCAR r(e);
    const TituloReceber t = TituloPadrao();
    // The caller sets these captions itself, while DefinirTitulo further down supplies the payer
    // block from the title.
    r.Rotulo(QStringLiteral("QRLEmissao01")).caption = QStringLiteral("Emissão: 05/03/2024");
    r.Rotulo(QStringLiteral("QRLFatura01")).caption = t.DocVenda;
    r.Rotulo(QStringLiteral("QRLValor01")).caption = QStringLiteral("R$ 1.000,00");
    r.Rotulo(QStringLiteral("QRLDuplicata01")).caption = t.Documento;
    r.Rotulo(QStringLiteral("QRLVencimento01")).caption = QStringLiteral("15/04/2024");
    // The amount is a text with a decimal comma, and a single decimal digit counts as tenths:
    // "1550,5" reads as fifty centavos, not five. It differs from the figure in QRLValor01 on
    // purpose of nothing but the test, as the two labels are independent.
    r.Rotulo(QStringLiteral("QRLExtenso01")).caption = ValorExtenso(QStringLiteral("1550,5"));
    r.Rotulo(QStringLiteral("QRLTaxa01")).caption = QStringLiteral("Apos o vencimento cobrar R$ 0,67 ao dia.");
    r.DefinirTitulo(t);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("dup.pdf"));
    ASSERT_TRUE(r.exportPdf(pdf));
    EXPECT_EQ(r.pageCount(), 1);
    const QString texto = TextoPdf(pdf);
    for (const QString& esperado :
         {QStringLiteral("Transportadora Exemplo Ltda"), QStringLiteral("Emissão: 05/03/2024"), QStringLiteral("5001"),
          QStringLiteral("R$ 1.000,00"), QStringLiteral("15/04/2024"),
          QStringLiteral("um mil, quinhentos e cinquenta reais e cinquenta centavos"),
          QStringLiteral("Apos o vencimento cobrar R$ 0,67 ao dia."), QStringLiteral("Nome do sacado: 00042"), t.Nome,
          t.Endereco, t.Bairro, t.Cidade, t.CGC, t.Inscricao, QStringLiteral("CGC: 98.765.432/0001-10"),
          QStringLiteral("que pagarei a Transportadora Exemplo Ltda, ou a sua ORDEM na praça"),
          QStringLiteral("Data: ___/___/___"), QStringLiteral("Ass. sacado")})
        EXPECT_TRUE(texto.contains(esperado.simplified())) << esperado.toStdString();
    // An exact count, so that losing one of the two places is noticed; a plain contains would
    // still pass with one left.
    EXPECT_EQ(texto.count(t.Cidade), 2);   // município and praça de pagamento
}

template <class B>
class RelFatura355 : public coreteste::BancoAplicacao<B> {
protected:
    // The base class receives the table declarations of both modules because the fixture inserts
    // receivable titles and sales invoices.
    RelFatura355() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas}) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the inserts below would run on a database that may not be open.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // The counter starts at 41 and holds the next number to give out, so the first document
        // printed gets 41 and leaves 42 here.
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")},
                                                      {"CGC", QStringLiteral("98.765.432/0001-10")},
                                                      {"NumeroRecibo", 41}});
        // The main address and the billing address are both filled, with different values, so a
        // label reading the wrong one of the two shows up in the captions.
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00042")}, {"Nome", QStringLiteral("Cliente Faturado S/A")},
                       {"Tipo", QStringLiteral("J")}, {"CGC", QStringLiteral("12.345.678/0001-90")},
                       {"Endereco", QStringLiteral("Rua Principal, 1")}, {"Bairro", QStringLiteral("Bairro Principal")},
                       {"Banco2", QStringLiteral("Rua da Cobrança, 10")}, {"RefPessoal1", QStringLiteral("Savassi")},
                       {"RefPessoal2", QStringLiteral("Belo Horizonte")}, {"AG2", QStringLiteral("MG")},
                       {"CC2", QStringLiteral("30140-000")}});
        // Inserts one title. The amount is given in centavos and stored as a decimal value, 150050
        // becoming 1500.50; extra adds the columns that make a title cancelled, settled or
        // unified.
        const auto titulo = [&](const char* chave, const char* doc, qint64 centavos, QDate venc, QVariantMap extra) {
            bancoteste::Valores v{{"Chave", QString::fromLatin1(chave)},
                                  {"Documento", QString::fromLatin1(doc)},
                                  {"Cliente", QStringLiteral("00042")},
                                  {"Emissao", QDate(2024, 4, 1)},
                                  {"Vencimento", venc},
                                  {"Valor", double(centavos) / 100}};
            for (auto it = extra.cbegin(); it != extra.cend(); ++it) v.insert(it.key(), it.value());
            this->inserir(QStringLiteral("CAReceber"), v);
        };
        // The document's titles: a cancelled and a settled one due earlier,
        // then the first open title, which carries the unification.
        titulo("000500", "500-0", 99900, QDate(2024, 4, 20), {{"Cancelado", QStringLiteral("T")}});
        // Due before the open titles, so a query that forgot to leave out settled titles would
        // pick this one first.
        titulo("000500", "500-9", 88800, QDate(2024, 4, 25), {{"Recebimento", QDate(2024, 4, 26)}});
        // The title the page is made for: its 1,500.50 is the amount printed and its unification
        // number 9 leads to the source titles.
        titulo("000500", "500-1", 150050, QDate(2024, 5, 10), {{"Unificado", 9}});
        titulo("000500", "500-2", 70000, QDate(2024, 6, 10), {{"Unificado", 9}});
        // The unified source titles and their invoices.
        titulo("000400", "CT-1", 100025, QDate(2024, 4, 30), {{"Origem", QStringLiteral("UA")}, {"Unificado", 9}});
        // Together with CT-1 this makes up the unified amount: 1,000.25 + 500.25 = 1,500.50, the
        // value of 500-1.
        titulo("000401", "CT-2", 50025, QDate(2024, 5, 2), {{"Origem", QStringLiteral("UA")}, {"Unificado", 9}});
        // Same origin but unification 8, so it must stay out of the memo of a document unified
        // under 9.
        titulo("000402", "CT-3", 10000, QDate(2024, 5, 2), {{"Origem", QStringLiteral("UA")}, {"Unificado", 8}});
        // Joined to its source title by Chave. Its date differs from the title's 01/04/2024, so
        // the memo line shows which of the two dates was used.
        this->inserir(QStringLiteral("NFVenda"), {{"Chave", QStringLiteral("000400")}, {"NF", QStringLiteral("1234")},
                                                  {"Emissao", QDateTime(QDate(2024, 4, 2), QTime(10, 0))}});
        this->inserir(QStringLiteral("NFVenda"), {{"Chave", QStringLiteral("000401")}, {"NF", QStringLiteral("5678")},
                                                  {"Emissao", QDateTime(QDate(2024, 4, 3), QTime(11, 0))}});
        // A document without unification.
        titulo("000600", "600-1", 12345, QDate(2024, 7, 1), {});
    }

    // Reads the counter straight from the table and not from a report object, so the tests see
    // what was really stored.
    qlonglong guardado() { return this->valor(QStringLiteral("SELECT NumeroRecibo FROM Cad_Empresa")).toLongLong(); }

    TextosCobranca textos() const
    {
        TextosCobranca t;
        // The two acceptance texts differ, which lets a test tell from the caption which one the
        // report's flag selected.
        t.AceiteFatura = AceiteFaturaPadrao();
        t.AceiteFatura362 = QStringLiteral("Recebemos ... que pagarei à Segunda Transportadora ...");
        return t;
    }
};

TYPED_TEST_SUITE(RelFatura355, bancoteste::Todos);

TYPED_TEST(RelFatura355, CadaDocumentoImpressoLevaUmNumeroDeRecibo)
{
    const EmpresaCobranca e = LerEmpresaCobranca(this->d);
    QTemporaryDir dir;
    TFRel_DuplicataFatura355 r(this->d, e, this->textos(), false);
    ASSERT_TRUE(r.Abrir(QStringLiteral("000500")));
    QString erro;
    ASSERT_TRUE(r.ExportarPdf(dir.filePath(QStringLiteral("a.pdf")), &erro)) << erro.toStdString();
    // The export itself took the number: the report keeps 41 and the stored counter moves on to
    // 42.
    EXPECT_EQ(r.NumeroRecibo(), 41);
    EXPECT_EQ(this->guardado(), 42);   // the counter holds the next number
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRRecibo")).caption, u"41"_qs);
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRRecibo01")).caption, u"41"_qs);
    // Preparing, exporting or previewing again takes no number.
    ASSERT_TRUE(r.Preparar(&erro));
    ASSERT_TRUE(r.ExportarPdf(dir.filePath(QStringLiteral("a2.pdf")), &erro));
    // The number belongs to the report object once taken, so repeating the work with the same
    // object prints 41 again and leaves the counter alone.
    EXPECT_EQ(this->guardado(), 42);

    // A second object for the same title counts as another printed document and gets a number of
    // its own.
    TFRel_DuplicataFatura355 outro(this->d, e, this->textos(), false);
    ASSERT_TRUE(outro.Abrir(QStringLiteral("000500")));
    ASSERT_TRUE(outro.ExportarPdf(dir.filePath(QStringLiteral("b.pdf")), &erro));
    EXPECT_EQ(outro.NumeroRecibo(), 42);
    EXPECT_EQ(this->guardado(), 43);
    EXPECT_EQ(outro.Rotulo(QStringLiteral("QRRecibo")).caption, u"42"_qs);
    EXPECT_EQ(outro.Rotulo(QStringLiteral("QRRecibo01")).caption, u"42"_qs);

    const QString texto = TextoPdf(dir.filePath(QStringLiteral("b.pdf")));
    EXPECT_EQ(outro.pageCount(), 2);
    // A lower bound, because "42" can also turn up inside longer digits such as the client code
    // 00042.
    EXPECT_GE(texto.count(QStringLiteral("42")), 2);
    // The spaces around 41 keep digits inside a longer number from being taken for the earlier
    // receipt.
    EXPECT_FALSE(texto.contains(QStringLiteral(" 41 ")));
}

TYPED_TEST(RelFatura355, FaturaComOsTitulosUnificadosEValorPorExtenso)
{
    const EmpresaCobranca e = LerEmpresaCobranca(this->d);
    TFRel_DuplicataFatura355 r(this->d, e, this->textos(), false);
    ASSERT_TRUE(r.Abrir(QStringLiteral("000500")));
    // Of the four titles under 000500 two remain, and the one due on 10/05/2024 comes before the
    // one due on 10/06/2024. The page takes its amount and due date from the first.
    ASSERT_EQ(r.QCAR.size(), 2);   // cancelled and settled titles left out
    EXPECT_EQ(r.QCAR.first().Documento, u"500-1"_qs);
    ASSERT_TRUE(r.Preparar());
    // Five lines for each source title: date, document, invoice, amount and a line with a single
    // space as separator. The space is part of the expected value, so an empty string there would
    // fail.
    EXPECT_EQ(r.Linhas(QStringLiteral("QRMemo1")),
              (QStringList{u"DATA     02/04/2024"_qs, u"DOC       CT-1"_qs, u"NF         1234"_qs,
                           u"VALOR R$ 1.000,25"_qs, u" "_qs, u"DATA     03/04/2024"_qs, u"DOC       CT-2"_qs,
                           u"NF         5678"_qs, u"VALOR R$ 500,25"_qs, u" "_qs}));
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRLTituloFaturas")).caption, u"Faturas"_qs);
    const QString extenso = ValorExtenso(QStringLiteral("1500,5"), TabelaExtenso::Capitalizadas);
    // The caption is compared with the same function that may produce it, so these two checks pin
    // the words themselves: capital initials and the spelling Cincoenta of this table.
    EXPECT_TRUE(extenso.startsWith(u"Um Mil"_qs)) << extenso.toStdString();
    EXPECT_TRUE(extenso.contains(u"Cincoenta Centavos"_qs)) << extenso.toStdString();
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRLExtenso01")).caption, extenso);
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRExtenso02")).caption, extenso);
    // The sentence keeps a gap where the daily charge would stand, and the comparison is exact
    // down to the number of spaces.
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRLTaxa01")).caption, u"Apos o vencimento cobrar            ao dia."_qs);
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRLabel36")).caption, AceiteFaturaPadrao());
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRLValor01")).caption, u"1.500,50"_qs);
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRLVencimento02")).caption, u"10/05/2024"_qs);
    // The payer block shows the billing address kept in the client's reused columns.
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRDBDEndereco")).caption, u"Rua da Cobrança, 10"_qs);
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRDBFBairro")).caption, u"Savassi"_qs);
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRDBDCidade")).caption, u"Belo Horizonte"_qs);
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRDBDUF")).caption, u"MG"_qs);
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRDBDCEP")).caption, u"30140-000"_qs);

    // The lambda keeps the temporary directory alive until the text has been read, then removes
    // it. It returns a value, so it uses EXPECT and not ASSERT.
    const QString texto = [&] {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("f.pdf"));
        EXPECT_TRUE(r.ExportarPdf(pdf));
        return TextoPdf(pdf);
    }();
    // The expected memo lines have single spaces although the captions hold several, because the
    // extracted text has its runs of spaces collapsed.
    for (const QString& t : {u"FATURA"_qs, u"DUPLICATA"_qs, u"DOC CT-2"_qs, u"VALOR R$ 500,25"_qs, extenso,
                             u"Recebemos o original da presente duplicata"_qs, u"Pirovena Transportes"_qs})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString();
}

TYPED_TEST(RelFatura355, SemUnificacaoOMemoFicaVazioENF362TrocaOsTextos)
{
    const EmpresaCobranca e = LerEmpresaCobranca(this->d);
    TFRel_DuplicataFatura355 r(this->d, e, this->textos(), true);
    ASSERT_TRUE(r.Abrir(QStringLiteral("000600")));
    ASSERT_TRUE(r.Preparar());
    // Title 600-1 carries no unification number, so there are no source titles to list and the
    // memo must be empty, without even a separator line.
    EXPECT_TRUE(r.QDuplicatas.isEmpty());
    EXPECT_TRUE(r.Linhas(QStringLiteral("QRMemo1")).isEmpty());
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRLTituloFaturas")).caption, u"NF / CTRC"_qs);
    // The last constructor argument used here, true, selects the second acceptance text in place
    // of the default one.
    EXPECT_EQ(r.Rotulo(QStringLiteral("QRLabel36")).caption, this->textos().AceiteFatura362);

    // The logos follow LogoComprovante: "Vazio" shows none, a file both.
    EXPECT_FALSE(r.Imagem(QStringLiteral("QRImage1")).visible);
    // The optional last argument is the logo setting. The word "Vazio" is treated as no logo and
    // not as a file name.
    TFRel_DuplicataFatura355 vazia(this->d, e, this->textos(), false, QStringLiteral("Vazio"));
    EXPECT_FALSE(vazia.Imagem(QStringLiteral("QRImagem")).visible);
    TFRel_DuplicataFatura355 comLogo(this->d, e, this->textos(), false, QStringLiteral("/logos/empresa.png"));
    // Looks at the visibility and the file name, not at whether a picture could be loaded from
    // that path.
    for (const QString& nome : {QStringLiteral("QRImage1"), QStringLiteral("QRImagem")}) {
        EXPECT_TRUE(comLogo.Imagem(nome).visible);
        EXPECT_EQ(comLogo.Imagem(nome).fileName, u"/logos/empresa.png"_qs);
    }

    // A document with no open title prints nothing and takes no number.
    TFRel_DuplicataFatura355 vazio(this->d, e, this->textos(), false);
    EXPECT_FALSE(vazio.Abrir(QStringLiteral("999999")));
    // The 42 comes from the Preparar call at the top of this test, which took 41. The report that
    // failed to open must not have moved the counter any further.
    EXPECT_EQ(this->guardado(), 42);
}

TYPED_TEST(RelFatura355, DuasEstacoesImprimindoNuncaDividemUmNumero)
{
    // Three processes with twenty receipts each take 60 numbers: 41 to 100, leaving the counter at
    // 101.
    constexpr int kProcessos = 3, kRecibos = 20;
    // Starting from the system environment also passes on the Firebird user and password
    // variables, which the child reads for itself.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFilhoTipo), TypeParam::tipo == db::Backend::Firebird ? "fb" : "sqlite");
    // The children open the same database as this test, so they really compete for one counter.
    env.insert(QString::fromLatin1(kFilhoLocal), this->d.params().location);
    env.insert(QString::fromLatin1(kFilhoQuantos), QString::number(kRecibos));
    // QProcess can be neither copied nor moved, hence the pointers. The loop starts the children
    // without waiting for one to finish, so that their work can overlap.
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < kProcessos; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // The child is this same test program, narrowed by the filter to the one test that takes
        // receipts.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RelFatura355Filho.TomaRecibos")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    // Keeping both a set and a count exposes repeats: if two children both got 57, total would
    // still be 60 while the set would hold 59.
    QSet<qlonglong> vistos;
    int total = 0;
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        // The child's exit code is not zero when its test fails, for instance when it cannot
        // connect, and its output is then shown as the message.
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString();
        EXPECT_FALSE(saida.contains(u"ERRO "_qs)) << saida.toStdString();
        for (const QString& l : saida.split(u'\n'))
            if (l.startsWith(u"RECIBO ")) {
                // Skips the seven characters of "RECIBO " and trims a possible carriage return.
                // The other lines gtest writes to the same output do not start with that word and
                // are ignored.
                vistos.insert(l.mid(7).trimmed().toLongLong());
                ++total;
            }
    }
    EXPECT_EQ(total, kProcessos * kRecibos);
    EXPECT_EQ(vistos.size(), kProcessos * kRecibos);
    // Checks that there are no gaps either: a number taken and lost would leave a hole between 41
    // and 100.
    for (qlonglong n = 41; n < 41 + kProcessos * kRecibos; ++n) EXPECT_TRUE(vistos.contains(n)) << n;
    EXPECT_EQ(this->guardado(), 41 + kProcessos * kRecibos);
}

// Run only as a child of the test above: each document takes its number
// as a print does.
TEST(RelFatura355Filho, TomaRecibos)
{
    const QString tipo = qEnvironmentVariable(kFilhoTipo);
    // In a normal run of the test program the variable is not set and the test skips itself, so it
    // takes no numbers unless a parent started it.
    if (tipo.isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::ConnectionParams p;
    // Must agree with the strings the parent writes: "fb" for Firebird, with other values read as
    // SQLite.
    p.backend = tipo == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = qEnvironmentVariable(kFilhoLocal);
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    db::Database d(QStringLiteral("EstacaoFilha"));
    d.configure(p);
    QString erro;
    ASSERT_TRUE(bancoteste::Conectar(d, &erro)) << erro.toStdString();
    const EmpresaCobranca e = LerEmpresaCobranca(d);
    const int quantos = qEnvironmentVariableIntValue(kFilhoQuantos);
    for (int i = 0; i < quantos; ++i) {
        // A new report for each receipt, because one object keeps the number it has taken and
        // would repeat it. The texts can stay empty since nothing is drawn.
        TFRel_DuplicataFatura355 r(d, e, TextosCobranca{}, false);
        // A failure is written as an ERRO line and the loop goes on, so the parent sees the
        // message. These lines are the protocol between the two tests: a change of wording here
        // must be made in the parent as well.
        if (r.TomarNumeroRecibo(&erro))
            std::cout << "RECIBO " << *r.NumeroRecibo() << std::endl;
        else
            std::cout << "ERRO " << erro.toStdString() << std::endl;
    }
    d.close();
}
