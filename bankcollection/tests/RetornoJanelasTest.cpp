// "Retorno da cobrança automática" from the receivables and contract windows
// as a clerk uses it: the button runs the installed return, two files in a
// row, and each time the settled titles leave the grid of open titles.
#include "bankcollection/Retorno.h"
#include "bankcollection/RetornoCobrancaBanco.h"
#include "bankcollection/TabelasCobranca.h"
#include "core/Configuracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/base/Cp1252.h"
#include "platform/base/GravacaoSegura.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/RetornoCobranca.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UContratos.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Fixed "today" shared by the return, the receivables window and the expected list name, so
// results don't depend on the day the tests run.
const QDate kHojeRetornoJanela(2026, 12, 14);

// One Itaú CNAB 400 file of agency 0730, account 03511-0 with settlement records.
QByteArray arquivoItauJanela(const QList<std::tuple<QString, QString, qint64>>& registros)
{
    // Positions are 1-based as in a bank layout: {109, "06"} overwrites indexes 108 and 109.
    // Replacing as many characters as are written keeps the line at 400, provided the field ends
    // within it. An empty text replaces nothing and leaves the field blank.
    const auto fixa = [](const QList<QPair<int, QString>>& campos) {
        QString l(400, u' ');
        for (const auto& [p, t] : campos) l.replace(p - 1, t.size(), t);
        return l;
    };
    // The agency starts at position 27 and the account digits at 33. They have to agree with the
    // Agencia and CC that SetUp stores for account 05.
    QStringList l{fixa({{1, u"02RETORNO01COBRANCA       0730000351100"_qs}, {77, u"341BANCO ITAU SA"_qs}})};
    for (const auto& [nn, doc, centavos] : registros) {
        // Amounts are whole centavos, zero-padded to 13 digits: 1000 becomes 0000000001000, which
        // is the 10 stored in Valor.
        const QString valor = QStringLiteral("%1").arg(centavos, 13, 10, QLatin1Char('0'));
        // The same amount goes at 153 and 254, so each record pays its title exactly. Dates are
        // ddmmyy, and 011226 is the Vencimento of 1 December 2026 that the tests insert.
        l << fixa({{1, u"1"_qs}, {38, doc}, {63, nn}, {109, u"06"_qs}, {147, u"011226"_qs}, {153, valor},
                   {254, valor}, {296, u"101226"_qs}});
    }
    l << fixa({{1, u"9201341"_qs}});
    return cp1252::encode(l.join(u"\r\n"_qs) + u"\r\n"_qs);
}

}

// Fixture that installs a real RetornoCobrancaBanco with its questions to the clerk replaced by
// fixed answers. A test opens its window, calls arquivo() to choose the next file and clicks the
// button. It is a template over the database type, hence the this-> before inherited members.
template <class B>
class RetornoJanelas : public coreteste::BancoAplicacao<B> {
protected:
    RetornoJanelas()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas,
                                        stock::DeclararTabelas, bankcollection::DeclararTabelas},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it must be
        // checked here before the database is used.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        config::DefinirPastaTrabalho(pasta.path());
        this->Entrar(QStringLiteral("ANA"));
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}});
        this->inserir("Operacoes", {{"Operacao", "05"}, {"Descricao", "Banco Itaú S.A."}, {"Agencia", "0730"},
                                    {"CC", "03511"}});
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}});
        // The folders are passed as callables that capture this, so the fixture has to outlive the
        // return. The finished list is looked for in saida, while pasta holds the input files.
        retorno = std::make_unique<RetornoCobrancaBanco>(
            this->d, [this] { return saida.path(); }, [this] { return pasta.path(); });
        retorno->hoje = [] { return kHojeRetornoJanela; };
        retorno->escolherConta = [](QWidget*) { return std::optional<QString>(u"05"_qs); };
        // proximoArquivo is read when the button asks for a file, not now, so each arquivo() call
        // changes what the next click processes.
        retorno->escolherArquivo = [this](QWidget*, const QString&) { return proximoArquivo; };
        // Only a raw pointer is handed over; the fixture keeps ownership.
        receivables::DefinirRetornoCobranca(retorno.get());
    }
    void TearDown() override
    {
        // Unregistered before the retorno member is destroyed, or the windows would be left with a
        // dangling pointer. GoogleTest runs TearDown even when SetUp stopped early.
        receivables::DefinirRetornoCobranca(nullptr);
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }

    // Writes the bytes under a new name each time (retorno1.ret, retorno2.ret) and makes that file
    // the next choice. The ASSERT leaves only this helper, not the calling test. The QFile
    // destructor flushes and closes the file before the click reads it.
    void arquivo(const QByteArray& bytes)
    {
        proximoArquivo = pasta.filePath(QStringLiteral("retorno%1.ret").arg(++n));
        QFile f(proximoArquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Loads every pending batch first, since a model that fetches lazily reports only the rows it
    // has so far.
    static QStringList coluna(QAbstractItemModel* m, int c)
    {
        while (m->canFetchMore({})) m->fetchMore({});
        QStringList r;
        for (int i = 0; i < m->rowCount(); ++i) r << m->index(i, c).data().toString();
        return r;
    }

    // Declared before retorno, so destroyed after it: the callables it holds never outlive the
    // folders they name.
    QTemporaryDir pasta, saida;
    QString proximoArquivo;
    int n = 0;
    std::unique_ptr<RetornoCobrancaBanco> retorno;
};

// Every test below runs once for each database type in the list.
TYPED_TEST_SUITE(RetornoJanelas, bancoteste::Todos);

TYPED_TEST(RetornoJanelas, ReceberDoisArquivosSeguidos)
{
    RespostasRoteirizadas respostas;
    // The three titles share Chave and Cliente and differ in Documento and NossoNumero. D1 gets
    // 00000001-0, while the file carries 00000001 without the final digit.
    for (const char* doc : {"D1", "D2", "D3"})
        this->inserir("CAReceber", {{"Chave", "000001"}, {"Cliente", "C1"}, {"Documento", doc},
                                    {"NossoNumero", QStringLiteral("0000000%1-0").arg(doc[1])},
                                    {"Emissao", QDate(2026, 11, 1)}, {"Vencimento", QDate(2026, 12, 1)},
                                    {"Valor", 10}, {"Portador", "05"}});
    TFCARBaixa w(this->d, nullptr, kHojeRetornoJanela);
    ASSERT_TRUE(janelateste::Abrir(w));
    QToolButton* b = w.Botao("SpeedButton2");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->toolTip(), u"Retorno da cobrança automática");
    EXPECT_EQ(this->coluna(w.DBGCAR()->model(), 2), (QStringList{u"D1"_qs, u"D2"_qs, u"D3"_qs}));

    // The document field is blank, so the title can only be found by its bank number.
    this->arquivo(arquivoItauJanela({{u"00000001"_qs, u""_qs, 1000}}));
    b->click();
    EXPECT_EQ(respostas.ultimo(), retorno::MensagemSucesso);
    EXPECT_EQ(this->coluna(w.DBGCAR()->model(), 2), (QStringList{u"D2"_qs, u"D3"_qs}));
    // The second file settles the next title; the first stays settled once.
    this->arquivo(arquivoItauJanela({{u"00000003"_qs, u""_qs, 1000}}));
    b->click();
    EXPECT_EQ(this->coluna(w.DBGCAR()->model(), 2), QStringList{u"D2"_qs});
    // One cash entry per settled title. A first file applied again would push this above 2.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa"), 2);
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
        w.grab().save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/57-TFCARBaixa-retorno.png"));
}

// A run stopped after storing its titles and before its list took its name
// leaves the list under its temporary name: the next run keeps it under a
// name of its own, tells the clerk where, and writes its own list. A list
// another workstation is still writing or placing (its writer holds it) is
// never touched, and nothing is said of it.
TYPED_TEST(RetornoJanelas, ListaDeUmRetornoInterrompidoEGuardadaENomeada)
{
    const struct {
        const char* nome;
        const char* sufixo;   // after the list's name
        bool viva;            // held by a run still going
    } casos[] = {
        {"deixada por uma versão anterior", ".parcial", false},
        {"deixada por uma execução parada", ".00000000deadbeef.parcial", false},
        {"de outra estação ainda gravando", ".00000000deadbeef.parcial", true},
    };
    const QString final = QDir(this->saida.path()).filePath(retorno::NomeLista(u"05"_qs, kHojeRetornoJanela));
    const QFileInfo fi(final);
    // For a list named X.txt the expected name is X_interrompida_1.txt; only the last suffix is
    // split off.
    const QString guardada = fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_interrompida_1.") + fi.suffix());
    const QByteArray conteudo("lista de outro retorno\r\n");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one fixture and send identical file contents, so files and rows are
        // cleared each time. A leftover kept list would break the check that a live writer
        // produces none, and old cash entries would break the count of 1.
        for (const QString& f : QDir(this->saida.path()).entryList(QDir::Files)) QFile::remove(this->saida.filePath(f));
        this->exec(QStringLiteral("DELETE FROM CAReceber"));
        this->exec(QStringLiteral("DELETE FROM Caixa"));
        this->exec(QStringLiteral("DELETE FROM RetornosProcessados"));
        this->inserir("CAReceber", {{"Chave", "000001"}, {"Cliente", "C1"}, {"Documento", "D1"}, {"NossoNumero", "00000001-0"},
                                    {"Emissao", QDate(2026, 11, 1)}, {"Vencimento", QDate(2026, 12, 1)}, {"Valor", 10},
                                    {"Portador", "05"}});
        const QString parcial = final + QString::fromLatin1(c.sufixo);
        // Declared outside the branch so that the other writer stays alive through the click and
        // can still publish afterwards.
        std::optional<arquivo::GravacaoSegura> outra;
        if (c.viva) {
            outra.emplace(final, parcial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // The content is complete but not yet under its final name; Publicar comes after the
            // click.
            ASSERT_TRUE(outra->Abrir() && outra->Escrever(conteudo) && outra->Concluir());
        } else {
            // The file is closed at the end of this block, so nothing holds it when the return
            // runs.
            QFile f(parcial);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
        }
        RespostasRoteirizadas respostas;
        TFCARBaixa w(this->d, nullptr, kHojeRetornoJanela);
        ASSERT_TRUE(janelateste::Abrir(w));
        this->arquivo(arquivoItauJanela({{u"00000001"_qs, u""_qs, 1000}}));
        w.Botao("SpeedButton2")->click();
        EXPECT_EQ(respostas.ultimo(), retorno::MensagemSucesso);
        EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa"), 1);
        EXPECT_TRUE(QFileInfo::exists(final));
        if (c.viva) {
            // Compares the whole list of messages, so an extra notice about the other station's
            // file would fail here.
            EXPECT_EQ(respostas.textos(), QStringList{retorno::MensagemSucesso});
            EXPECT_FALSE(QFileInfo::exists(guardada));
            // The other run puts its list in place as it would have.
            ASSERT_TRUE(outra->Publicar());
            QFile g(final);
            ASSERT_TRUE(g.open(QIODevice::ReadOnly));
            // Publishing replaces the list this run had just written under the same name.
            EXPECT_EQ(g.readAll(), conteudo);
        } else {
            EXPECT_TRUE(respostas.contem(QDir::toNativeSeparators(guardada))) << respostas.textos().join(u'|').toStdString();
            QFile g(guardada);
            ASSERT_TRUE(g.open(QIODevice::ReadOnly));
            EXPECT_EQ(g.readAll(), conteudo);
            // The interrupted list was moved, not copied.
            EXPECT_FALSE(QFileInfo::exists(parcial));
        }
    }
}

TYPED_TEST(RetornoJanelas, ContratosSaemDaGradeAoSeremBaixados)
{
    RespostasRoteirizadas respostas;
    for (const char* doc : {"1", "2"})
        this->inserir("Contratos", {{"Chave", "00001"}, {"Cliente", "C1"}, {"Documento", doc}, {"Valor", 10},
                                    {"Emissao", QDate(2026, 11, 1)}, {"Vencimento", QDate(2026, 12, 1)},
                                    {"Portador", "05"}});
    // The inserts leave Chave2 unset, so the key of the first contract is read back from the
    // database.
    const qint64 primeiro = this->contar("SELECT MIN(Chave2) FROM Contratos");
    auto* w = new TFContratos(this->d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    auto* b = qobject_cast<QToolButton*>(w->Controle(QStringLiteral("SpeedButton2")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->toolTip(), u"Retorno da cobrança automática");
    EXPECT_EQ(w->Modelo().linhasGravadas(), 2);
    // Here the contract is identified by Chave2 in the document field; these contracts were stored
    // without a NossoNumero.
    this->arquivo(arquivoItauJanela({{u"1"_qs, QString::number(primeiro), 1000}}));
    b->click();
    EXPECT_EQ(respostas.ultimo(), retorno::MensagemSucesso);
    EXPECT_EQ(w->Modelo().linhasGravadas(), 1);
    // Settling a contract also records one stock row under the product CONTRATO, and only for the
    // contract that was paid.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Estoque WHERE Produto = 'CONTRATO'"), 1);
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
        w->grab().save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/57-TFContratos-retorno.png"));
    w->close();
}
