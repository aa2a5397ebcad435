// Start-up input: the ini file, the path file, the back-end rules and the
// named databases, and the main window's frame.
#include "core/tests/Instalacao.h"
#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/UMenuPrincipal.h"
#include "platform/base/Cp1252.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Pasta = InstalacaoTeste;

}

TEST_F(Pasta, IniMissingGivesEveryDefault)
{
    config::ResultadoLeitura r = config::LerConfiguracaoInicial();
    ASSERT_TRUE(r.ok()) << r.erros.join(u'\n').toStdString();
    const auto& v = r.valores;
    EXPECT_EQ(v.TipoBancoDados, u"Standard");
    EXPECT_EQ(v.Caminho, u"C:\\Sistemas\\Dados");
    EXPECT_EQ(v.Caminho2, v.Caminho);
    EXPECT_EQ(v.Caminho3, v.Caminho);
    EXPECT_EQ(v.NomeAlias, u"Confeccao2");
    EXPECT_EQ(v.NomeAlias2, u"Confeccao3");
    EXPECT_EQ(v.UltimoEstoque, QDate(1980, 1, 1));
    EXPECT_EQ(v.ImpressoraDOS, u"Lpt1");
    EXPECT_EQ(v.Embalagem, u"Sim");
    EXPECT_EQ(v.TipoCheque, 1);
    EXPECT_EQ(v.CopiasCheque, 1);
    // No path file: empty folders and a warning naming the file.
    EXPECT_TRUE(v.CaminhoRemessa.isEmpty());
    ASSERT_EQ(r.avisos.size(), 1);
    EXPECT_TRUE(r.avisos[0].contains(u"Caminho.cfg"));
}

TEST_F(Pasta, IniKeysAreCaseInsensitiveAndCaminho2FollowsCaminho)
{
    escrever(QStringLiteral("Brivanta.ini"), "[bdados]\r\ncaminho=/srv/dados\r\nTIPOCHEQUE=3\r\n");
    auto r = config::LerConfiguracaoInicial();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.valores.Caminho, u"/srv/dados");
    EXPECT_EQ(r.valores.Caminho2, u"/srv/dados");
    EXPECT_EQ(r.valores.Caminho3, u"/srv/dados");
    EXPECT_EQ(r.valores.TipoCheque, 3);
}

TEST_F(Pasta, BadValuesAreAllReportedNamingKeyAndFile)
{
    escrever(QStringLiteral("Brivanta.ini"),
             "[BDados]\r\nTipo=Paradox\r\nUltimoEstoque=31/02/2024\r\nTipoCheque=um\r\nCopiasCheque=2\r\n");
    auto r = config::LerConfiguracaoInicial();
    ASSERT_EQ(r.erros.size(), 3) << r.erros.join(u'\n').toStdString();
    EXPECT_TRUE(r.erros[0].contains(u"Tipo") && r.erros[0].contains(u"Brivanta.ini"));
    EXPECT_TRUE(r.erros[1].contains(u"UltimoEstoque"));
    EXPECT_TRUE(r.erros[2].contains(u"TipoCheque"));
}

TEST_F(Pasta, IniInWindows1252IsReadAndWrittenBackInItsEncoding)
{
    QByteArray ini = cp1252::encode(QStringLiteral("; comentário\r\n[Quorel]\r\nEmbalagem=Não\r\n[BDados]\r\nUltimoEstoque=15/01/2024\r\n"));
    escrever(QStringLiteral("Brivanta.ini"), ini);
    auto r = config::LerConfiguracaoInicial();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.valores.Embalagem, u"Não");
    IniFile arq = config::ArquivoIni();
    config::AtualizarUltimoEstoque(arq, r.valores.UltimoEstoque, QDate(2024, 3, 10));
    QFile f(arq.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray depois = f.readAll();
    EXPECT_FALSE(cp1252::isValidUtf8(depois));   // still Windows-1252
    EXPECT_TRUE(depois.contains(cp1252::encode(QStringLiteral("comentário"))));
    EXPECT_TRUE(depois.contains("UltimoEstoque = 29/02/2024") || depois.contains("UltimoEstoque=29/02/2024"));
    EXPECT_EQ(arq.ReadString(QStringLiteral("Quorel"), QStringLiteral("Embalagem"), {}), u"Não");
}

TEST_F(Pasta, UltimoEstoqueUpkeep)
{
    struct Caso { QDate lido; QDate hoje; QDate esperado; bool escreve; } casos[] = {
        {QDate(1980, 1, 1), QDate(2024, 3, 10), QDate(2024, 2, 29), true},
        {QDate(2024, 2, 29), QDate(2024, 3, 10), QDate(2024, 2, 29), false},
        {QDate(2024, 3, 5), QDate(2024, 3, 10), QDate(2024, 3, 5), false},
        {QDate(2023, 12, 30), QDate(2024, 1, 1), QDate(2023, 12, 31), true},
    };
    for (const Caso& c : casos) {
        QFile::remove(caminho(QStringLiteral("Brivanta.ini")));
        IniFile ini = config::ArquivoIni();
        EXPECT_EQ(config::AtualizarUltimoEstoque(ini, c.lido, c.hoje), c.esperado);
        EXPECT_EQ(ini.exists(), c.escreve);
        if (c.escreve)
            EXPECT_EQ(ini.ReadString(QStringLiteral("BDados"), QStringLiteral("UltimoEstoque"), {}),
                      c.esperado.toString(QStringLiteral("dd/MM/yyyy")));
    }
}

TEST_F(Pasta, PathFileLinesThreeAndFour)
{
    struct Caso { QByteArray conteudo; QString remessa, retorno; bool aviso; } casos[] = {
        {"l1\r\nl2\r\nC:\\Remessa\\\r\nC:\\Retorno\r\n", QStringLiteral("C:\\Remessa\\"), QStringLiteral("C:\\Retorno"), false},
        {"l1\nl2\n/rem\n/ret\nl5\n", QStringLiteral("/rem"), QStringLiteral("/ret"), false},
        {"l1\r\nl2\r\n\r\n\r\n", QString(), QString(), false},
        {"l1\r\nl2\r\n/rem\r\n", QStringLiteral("/rem"), QString(), true},
        {"", QString(), QString(), true},
    };
    for (const Caso& c : casos) {
        escrever(QStringLiteral("dados/Caminho.cfg"), c.conteudo);
        config::Caminhos r = config::LerArquivoCaminhos(caminho(QStringLiteral("dados/Caminho.cfg")));
        EXPECT_EQ(r.remessa, c.remessa) << c.conteudo.toStdString();
        EXPECT_EQ(r.retorno, c.retorno) << c.conteudo.toStdString();
        EXPECT_EQ(!r.aviso.isEmpty(), c.aviso) << c.conteudo.toStdString();
    }
}

TEST(RegrasBanco, LiteralsAndTableNamesPerBackEnd)
{
    const QDate d(2024, 3, 25);
    EXPECT_EQ(bd::LiteralData(d, bd::TipoBanco::Standard), u"'03/25/2024'");
    EXPECT_EQ(bd::LiteralData(d, bd::TipoBanco::MSSQL), u"'25/03/2024'");
    EXPECT_EQ(bd::LiteralData(d, bd::TipoBanco::Interbase), u"'2024-03-25'");
    EXPECT_EQ(bd::LiteralDataHora(QDateTime(d, QTime(14, 5)), bd::TipoBanco::Standard), u"'03/25/2024 14:05'");
    EXPECT_EQ(bd::NomeTabela(QStringLiteral("Orcamento"), bd::TipoBanco::MSSQL), u"dbo.Orcamento");
    EXPECT_EQ(bd::NomeTabela(QStringLiteral("Orcamento"), bd::TipoBanco::Standard), u"Orcamento");
    EXPECT_EQ(bd::NomeTabelaOutroBanco(QStringLiteral("Filial"), QStringLiteral("Estoque"), bd::TipoBanco::MSSQL),
              u":Filial:dbo.Estoque");
    EXPECT_EQ(bd::AposPost(bd::TipoBanco::Standard), bd::PassoAposPost::DescarregarBuffers);
    EXPECT_EQ(bd::AposPost(bd::TipoBanco::MSSQL), bd::PassoAposPost::Atualizar);
    EXPECT_FALSE(bd::TipoDe(QStringLiteral("standard")).has_value());   // exact, case included
}

TEST_F(Pasta, WindowsPathThatDoesNotExistGivesClearMessage)
{
    config::ConfiguracaoInicial cfg = config::LerConfiguracaoInicial().valores;   // Caminho C:\Sistemas\Dados
    QString erro = bd::ConectarBancos(cfg, bd::Bancos());
    EXPECT_TRUE(erro.contains(u"C:\\Sistemas\\Dados")) << erro.toStdString();
    EXPECT_TRUE(erro.contains(u"não existe"));
    EXPECT_FALSE(bd::Bancos().Database1.isOpen());
}

TEST_F(Pasta, ServerBackEndWithoutPasswordSettingIsRefused)
{
    escrever(QStringLiteral("Brivanta.ini"), "[BDados]\r\nTipo=Interbase\r\nCaminho=127.0.0.1:/x.fdb\r\n");
    auto r = config::LerConfiguracaoInicial();
    ASSERT_TRUE(r.ok());
    QString erro = bd::ConectarBancos(r.valores, bd::Bancos());
    EXPECT_TRUE(erro.contains(u"SenhaInterbase")) << erro.toStdString();
}

// A Firebird database file that is not on the server: the message says how
// to create it.
TEST_F(Pasta, MissingFirebirdDatabaseNamesTheStepThatCreatesIt)
{
    const QByteArray host = qgetenv("PRADOMERIS_FB_HOST"), pastaFb = qgetenv("PRADOMERIS_FB_DIR");
    if (host.isEmpty() || pastaFb.isEmpty()) GTEST_SKIP() << "Firebird não configurado (PRADOMERIS_FB_*)";
    const QByteArray caminho = host + ":" + pastaFb + "/nao-existe-" + QByteArray::number(QCoreApplication::applicationPid()) + ".fdb";
    escrever(QStringLiteral("Brivanta.ini"), "[BDados]\r\nTipo=Interbase\r\nCaminho=" + caminho + "\r\nUsuarioInterbase="
                                                 + qgetenv("PRADOMERIS_FB_USER") + "\r\nSenhaInterbase="
                                                 + qgetenv("PRADOMERIS_FB_PASSWORD") + "\r\n");
    auto r = config::LerConfiguracaoInicial();
    ASSERT_TRUE(r.ok()) << r.erros.join(u'\n').toStdString();
    const QString erro = bd::ConectarBancos(r.valores, bd::Bancos());
    EXPECT_TRUE(erro.contains(QStringLiteral("scripts/criar-banco-firebird.sh ") + QString::fromUtf8(caminho))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(u"não existe")) << erro.toStdString();
    EXPECT_FALSE(erro.contains(qgetenv("PRADOMERIS_FB_PASSWORD")));
}

TEST_F(Pasta, Database1AndDatabase4ReachTheSameTables)
{
    iniPadrao();
    auto r = config::LerConfiguracaoInicial();
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(bd::ConectarBancos(r.valores, bd::Bancos()), QString());
    EXPECT_FALSE(bd::Bancos().Database2);   // aliases left at their defaults
    EXPECT_FALSE(bd::Bancos().Database3);
    QSqlQuery q1(bd::Bancos().Database1.connection());
    ASSERT_TRUE(q1.exec(QStringLiteral("CREATE TABLE T (A INTEGER)")));
    ASSERT_TRUE(q1.exec(QStringLiteral("INSERT INTO T VALUES (7)")));
    QSqlQuery q4(bd::Bancos().Database4.connection());
    ASSERT_TRUE(q4.exec(QStringLiteral("SELECT A FROM T")));
    ASSERT_TRUE(q4.next());
    EXPECT_EQ(q4.value(0).toInt(), 7);
}

// ------------------------------------------------------------ main window

class JanelaPrincipal : public Pasta {
protected:
    void SetUp() override
    {
        Pasta::SetUp();
        iniPadrao();
        logins = 0;
        TFMenuPrincipal::DefinirLogin([this](TFMenuPrincipal&) { ++logins; return aceitarLogin; });
        criarPrincipal();
        w = principal.get();
    }
    void TearDown() override
    {
        TFMenuPrincipal::DefinirLogin({});
        Pasta::TearDown();
    }
    TFMenuPrincipal* w = nullptr;
    int logins = 0;
    bool aceitarLogin = true;
};

TEST_F(JanelaPrincipal, FrameAsTheUsersKnowIt)
{
    EXPECT_EQ(w->windowTitle(), u"PRADOMERIS - Sistema Integrado  para Transportadoras v 2023.06.06");
    const char* botoes[] = {"TBCadastro", "TBTabelaPrecos", "TBVendas2", "TBCARBaixa", "TBContratos", "TBDespesasPagar", "TBCaixa"};
    for (const char* b : botoes) {
        QToolButton* tb = w->Botao(QString::fromLatin1(b));
        ASSERT_TRUE(tb) << b;
        EXPECT_EQ(tb->size(), QSize(143, 35)) << b;
    }
    EXPECT_EQ(w->Botao(QStringLiteral("TBVendas2"))->text(), u"Conhecimento");
    EXPECT_EQ(w->Botao(QStringLiteral("TBVendas2"))->toolTip(), u"Vendas");
    EXPECT_EQ(w->Botao(QStringLiteral("TBCaixa"))->toolTip(), u"Lançamento de caixa");
    EXPECT_EQ(w->Botao(QStringLiteral("TBTabelaPrecos"))->text().trimmed(), u"Tabela de preços");
    const int larguras[] = {270, 170, 230, 120};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->statusBar()->findChild<QLabel*>(QStringLiteral("Painel%1").arg(i))->width(), larguras[i]);
    EXPECT_TRUE(w->PBMenuPrincipal()->isHidden());
    ASSERT_TRUE(w->AcaoSair());
    EXPECT_EQ(w->AcaoSair()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
    EXPECT_EQ(CaminhoRemessa, u"/rem");
    EXPECT_EQ(CaminhoRetorno, u"/ret");
}

TEST_F(JanelaPrincipal, LoginRunsOnceAndStartsTheClock)
{
    EXPECT_FALSE(w->Timer1()->isActive());
    EXPECT_TRUE(w->Painel(3).isEmpty());
    w->PrimeiraAtivacaoLogin();
    w->PrimeiraAtivacaoLogin();   // switching back to the program
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(w->Timer1()->isActive());
    EXPECT_EQ(w->Timer1()->interval(), 1000);
    w->Timer1Timer();
    EXPECT_TRUE(QDateTime::fromString(w->Painel(3), QStringLiteral("dd/MM/yyyy hh:mm:ss")).isValid()) << w->Painel(3).toStdString();
}

TEST_F(JanelaPrincipal, ClosingAsksAndNoKeepsRunning)
{
    RespostasRoteirizadas r;
    r.responder(ui::Botao::Nao);
    QCloseEvent e;
    QApplication::sendEvent(w, &e);
    EXPECT_FALSE(e.isAccepted());
    EXPECT_EQ(r.ultimo(), u"Encerrar aplicação ?");
    r.limpar();
    w->Sair1Click();   // "Sair" ends without the question
    EXPECT_TRUE(r.textos().isEmpty());
}

// "Sair" skips only the main window's question: a child window that keeps
// its edit refuses to close, and so does the program.
TEST_F(JanelaPrincipal, ExitKeepsRunningWhileAChildRefusesToClose)
{
    RespostasRoteirizadas r;
    w->show();
    auto* j = new JanelaTeimosa;
    w->mdiArea()->addSubWindow(j)->show();
    w->Sair1Click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);
    // Closing the main window directly asks, then also keeps the child's edit.
    r.responder(ui::Botao::Sim);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Encerrar aplicação ?")});
    r.limpar();
    j->fechar = true;
    w->Sair1Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(r.textos().isEmpty());
}


TEST(AreaMDI, TilesAreOneMoreThanFitInEachDirection)
{
    EXPECT_EQ(AreaMDI::Ladrilhos(QSize(100, 50), QSize(260, 130)), QSize(1, 1));
    EXPECT_EQ(AreaMDI::Ladrilhos(QSize(1024, 700), QSize(260, 130)), QSize(4, 6));
    EXPECT_EQ(AreaMDI::Ladrilhos(QSize(520, 260), QSize(260, 130)), QSize(3, 3));
}
