// Start-up input: the ini file, the path file, the back-end rules and the
// named databases, and the main window's frame.
#include "core/tests/Instalacao.h"
#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/AjustesInstalacao.h"
#include "core/Configuracao.h"
#include "core/JanelaPrincipal.h"
#include "core/UMenuPrincipal.h"
#include "platform/base/Cp1252.h"
#include "platform/ini/IniFile.h"
#include "platform/testsupport/QStringTeste.h"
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
#include <QProcess>
#include <QTemporaryFile>
#include <csignal>
#include <sys/resource.h>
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
    // The second and third paths fall back to the first one when the ini does not set them.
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
    // Exactly one warning: a missing ini is not reported at this stage, only the missing path file
    // is.
    ASSERT_EQ(r.avisos.size(), 1);
    EXPECT_TRUE(r.avisos[0].contains(u"Caminho.cfg"));
}

TEST_F(Pasta, IniKeysAreCaseInsensitiveAndCaminho2FollowsCaminho)
{
    // Section and keys are written in a different case from the other tests. Caminho2 and Caminho3
    // are left out, so they must follow the value read here and not the built-in default path.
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
    // Reading goes on after a bad value and gathers the errors in the order Tipo, UltimoEstoque,
    // TipoCheque. 31/02/2024 has the right shape but is no real day, "um" is not a number, and the
    // valid CopiasCheque adds nothing.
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
    IniFile arq(config::CaminhoArquivoIni());
    // With today at 10/03/2024, the date 15/01/2024 lies before the end of the previous month, so
    // it is moved to 29/02/2024 and written. That write is what puts the encoding of the other
    // lines to the test.
    config::AtualizarUltimoEstoque(r.valores.UltimoEstoque, QDate(2024, 3, 10));
    QFile f(arq.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray depois = f.readAll();
    // In Windows-1252 the á of the comment is a single byte above 0x7F followed by a plain letter,
    // which UTF-8 does not allow. Had the write converted the file, this check would find valid
    // UTF-8.
    EXPECT_FALSE(cp1252::isValidUtf8(depois));   // still Windows-1252
    EXPECT_TRUE(depois.contains(cp1252::encode(QStringLiteral("comentário"))));
    EXPECT_TRUE(depois.contains("UltimoEstoque = 29/02/2024") || depois.contains("UltimoEstoque=29/02/2024"));
    EXPECT_EQ(arq.ReadString(QStringLiteral("Quorel"), QStringLiteral("Embalagem"), {}), u"Não");
}

TEST_F(Pasta, UltimoEstoqueUpkeep)
{
    // The rule behind the table: a date earlier than the last day of the previous month is moved
    // to that day and saved; one on or after it is kept and nothing is written. Seen from
    // 01/01/2024, the date 30/12/2023 becomes 31/12/2023, so the step back also crosses the year.
    struct Caso { QDate lido; QDate hoje; QDate esperado; bool escreve; } casos[] = {
        {QDate(1980, 1, 1), QDate(2024, 3, 10), QDate(2024, 2, 29), true},
        {QDate(2024, 2, 29), QDate(2024, 3, 10), QDate(2024, 2, 29), false},
        {QDate(2024, 3, 5), QDate(2024, 3, 10), QDate(2024, 3, 5), false},
        {QDate(2023, 12, 30), QDate(2024, 1, 1), QDate(2023, 12, 31), true},
    };
    for (const Caso& c : casos) {
        // Each case starts without an ini, so the mere existence of the file afterwards tells
        // whether AtualizarUltimoEstoque wrote anything.
        QFile::remove(caminho(QStringLiteral("Brivanta.ini")));
        IniFile ini(config::CaminhoArquivoIni());
        EXPECT_EQ(config::AtualizarUltimoEstoque(c.lido, c.hoje), c.esperado);
        EXPECT_EQ(ini.exists(), c.escreve);
        if (c.escreve) {
            EXPECT_EQ(ini.ReadString(QStringLiteral("BDados"), QStringLiteral("UltimoEstoque"), {}),
                      c.esperado.toString(QStringLiteral("dd/MM/yyyy")));
        }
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
        // Any mix of line ends, each line UTF-8 or Windows-1252, trailing blanks dropped.
        {"l1\r\r\nl2\r\r\nC:\\Remessa \r\r\nC:\\Retorno\t\r\r\n", QStringLiteral("C:\\Remessa"), QStringLiteral("C:\\Retorno"), false},
        {"l1\rl2\r/rem\r/ret\r", QStringLiteral("/rem"), QStringLiteral("/ret"), false},
        {"l1\nl2\r\n/rem\xE7\xE3o\r/ret\xC3\xA7\xC3\xA3o  \n", QStringLiteral("/remção"), QStringLiteral("/retção"), false},
        {"l1\r\nl2\r\n\r\n/ret\r\n", QString(), QStringLiteral("/ret"), false},
        // Not text: refused, naming the file.
        {QByteArray("\xFF\xFEl\0\x31\0", 6), QString(), QString(), true},
        {QByteArray("a\0b\r\nc\r\nd\r\ne\r\n", 13), QString(), QString(), true},
    };
    for (const Caso& c : casos) {
        escrever(QStringLiteral("dados/Caminho.cfg"), c.conteudo);
        config::Caminhos r = config::LerArquivoCaminhos(caminho(QStringLiteral("dados/Caminho.cfg")));
        EXPECT_EQ(r.remessa, c.remessa) << c.conteudo.toStdString();
        EXPECT_EQ(r.retorno, c.retorno) << c.conteudo.toStdString();
        EXPECT_EQ(!r.aviso.isEmpty(), c.aviso) << c.conteudo.toStdString();
        if (c.aviso) { EXPECT_TRUE(r.aviso.contains(u"Caminho.cfg")) << r.aviso.toStdString(); }
        // A NUL byte is what marks a content as not being text in these cases, and then the
        // warning must give that reason and not complain of missing lines.
        if (c.conteudo.contains('\0')) { EXPECT_TRUE(r.aviso.contains(u"não é um arquivo de texto")) << r.aviso.toStdString(); }
    }
}

TEST(RegrasBanco, LiteralsAndTableNamesPerBackEnd)
{
    // Day 25 cannot be a month, so a literal with day and month exchanged cannot pass unnoticed.
    const QDate d(2024, 3, 25);
    EXPECT_EQ(bd::LiteralData(d, bd::TipoBanco::Standard), u"'03/25/2024'");
    EXPECT_EQ(bd::LiteralData(d, bd::TipoBanco::MSSQL), u"'25/03/2024'");
    EXPECT_EQ(bd::LiteralData(d, bd::TipoBanco::Interbase), u"'2024-03-25'");
    EXPECT_EQ(bd::LiteralDataHora(QDateTime(d, QTime(14, 5)), bd::TipoBanco::Standard), u"'03/25/2024 14:05'");
    EXPECT_EQ(bd::NomeTabela(QStringLiteral("Orcamento"), bd::TipoBanco::MSSQL), u"dbo.Orcamento");
    EXPECT_EQ(bd::NomeTabela(QStringLiteral("Orcamento"), bd::TipoBanco::Standard), u"Orcamento");
    // The form for another database puts the alias between colons and keeps the "dbo." owner in
    // front of the table.
    EXPECT_EQ(bd::NomeTabelaOutroBanco(QStringLiteral("Filial"), QStringLiteral("Estoque"), bd::TipoBanco::MSSQL),
              u":Filial:dbo.Estoque");
    // What follows a post differs by back end: Standard flushes its buffers, MSSQL reads the data
    // again.
    EXPECT_EQ(bd::AposPost(bd::TipoBanco::Standard), bd::PassoAposPost::DescarregarBuffers);
    EXPECT_EQ(bd::AposPost(bd::TipoBanco::MSSQL), bd::PassoAposPost::Atualizar);
    EXPECT_FALSE(bd::TipoDe(QStringLiteral("standard")).has_value());   // exact, case included
}

// The driver's words tell the cause apart; only damage tells to restore a
// backup, and every message names the database.
TEST(RegrasBanco, FailureCausesAreToldApartAndOnlyDamageAsksForABackup)
{
    using bd::CausaFalha;
    // Several texts share words, so the cause must come from the telling part. Two begin with "I/O
    // error during" and yet mean a full disk and a refused access; "no permission for read-write
    // access" counts as read-only, not as lacking permission. The Portuguese text shows that the
    // program's own lock message is recognised like the driver's.
    const struct { const char* texto; CausaFalha causa; } casos[] = {
        {"database or disk is full Unable to commit transaction", CausaFalha::SemEspaco},
        {"I/O error during \"write\" operation for file \"/d/x.fdb\" - Error while trying to write to file - No space left on device",
         CausaFalha::SemEspaco},
        {"database is locked Unable to fetch row", CausaFalha::Bloqueado},
        {"lock time-out on wait transaction - object /d/x.fdb is in use", CausaFalha::Bloqueado},
        {"Registro em uso por outra estação. Tente novamente.", CausaFalha::Bloqueado},
        {"file is not a database Unable to fetch row", CausaFalha::Danificado},
        {"database disk image is malformed", CausaFalha::Danificado},
        {"file /d/x.fdb is not a valid database", CausaFalha::Danificado},
        {"attempt to write a readonly database", CausaFalha::SomenteLeitura},
        {"no permission for read-write access to database /d/x.fdb", CausaFalha::SomenteLeitura},
        {"I/O error during \"open\" operation for file \"/d/x.fdb\" - Error while trying to open file - Permission denied",
         CausaFalha::SemPermissao},
        {"Your user name and password are not defined. Ask your database administrator", CausaFalha::Outra},
    };
    for (const auto& c : casos) {
        const QString texto = QString::fromUtf8(c.texto);
        // On a server only its words count; the file system here says nothing of its disk.
        EXPECT_EQ(bd::CausaDaFalha(u"srv:/d/x.fdb"_qs, texto, true), c.causa) << c.texto;
        const QString m = bd::MensagemFalha(c.causa, u"srv:/d/x.fdb"_qs, texto, true);
        // The driver's text stays in the message whole, so support can still see the original
        // words beside the explanation.
        EXPECT_TRUE(m.contains(u"srv:/d/x.fdb") && m.contains(texto)) << m.toStdString();
        EXPECT_EQ(m.contains(u"cópia de segurança"), c.causa == CausaFalha::Danificado) << m.toStdString();
        // The reassurance that nothing is damaged appears only for a cause that was recognised.
        // For Outra the message says neither that the data is damaged nor that it is not.
        EXPECT_EQ(m.contains(u"não é dano"), c.causa != CausaFalha::Danificado && c.causa != CausaFalha::Outra) << m.toStdString();
    }
}

TEST_F(Pasta, WindowsPathThatDoesNotExistGivesClearMessage)
{
    // There is no ini in the folder, so this is the configuration made of defaults only.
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
    // Reading accepts the file without a password; it is ConectarBancos that refuses, and its
    // message names both the key to set and the file it belongs in.
    ASSERT_TRUE(r.ok());
    QString erro = bd::ConectarBancos(r.valores, bd::Bancos());
    EXPECT_TRUE(erro.contains(u"SenhaInterbase") && erro.contains(u"segredos.ini")) << erro.toStdString();
}

// The server's password is kept in the user's own secrets file, beside the
// e-mail password; an older installation's key in Brivanta.ini is still read,
// and the user is told when others can read it there.
TEST_F(Pasta, ServerPasswordLivesInTheUsersSecretsFile)
{
    // These are modes 0600 and 0644: private to the owner, or readable by everyone on the
    // computer.
    const QFileDevice::Permissions dono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions todos = dono | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Each case varies what the two files hold and who may read them. A shared ini is fine as long
    // as it holds no password, which is why the first case expects no warning; the fourth and
    // fifth both take the old key from the ini, and only the one readable by others warns.
    struct Caso {
        QByteArray ini;
        QFileDevice::Permissions permIni;
        QByteArray segredos;   // empty: no secrets file
        QFileDevice::Permissions permSegredos;
        QString senha;
        const char16_t* erro;    // nullptr: read
        const char16_t* aviso;   // nullptr: none
    } casos[] = {
        {"Tipo=Interbase\r\n", todos, "[BDados]\r\nSenhaInterbase=Nova#1\r\n", dono, u"Nova#1"_qs, nullptr, nullptr},
        {"Tipo=MSSQL\r\nUsuarioMSSQL=sa\r\n", todos, "[bdados]\r\nsenhamssql=Nova#2\r\n", dono, u"Nova#2"_qs, nullptr, nullptr},
        // Both: the user's own file wins.
        {"Tipo=Interbase\r\nSenhaInterbase=Velha#3\r\n", dono, "[BDados]\r\nSenhaInterbase=Nova#3\r\n", dono, u"Nova#3"_qs, nullptr, nullptr},
        // An older installation: still read; a shared file gets a warning.
        {"Tipo=Interbase\r\nSenhaInterbase=Velha#4\r\n", dono, "[EMail]\r\nSenha=x\r\n", dono, u"Velha#4"_qs, nullptr, nullptr},
        {"Tipo=Interbase\r\nSenhaInterbase=Velha#5\r\n", todos, {}, dono, u"Velha#5"_qs, nullptr, u"outros usuários do computador podem ler"},
        // A secrets file others can read is not used.
        {"Tipo=Interbase\r\n", todos, "[BDados]\r\nSenhaInterbase=Nova#6\r\n", todos, QString(), u"chmod 600", nullptr},
    };
    for (const Caso& c : casos) {
        // The secrets file of the previous case must go first, because a case with empty content
        // writes none and would otherwise read the old password.
        QFile::remove(caminho(u"usuario/segredos.ini"_qs));
        // The case's keys are appended directly under [BDados], so they belong to that section.
        escrever(u"Brivanta.ini"_qs, "[BDados]\r\nCaminho=srv:/dados.fdb\r\n" + c.ini);
        QFile::setPermissions(caminho(u"Brivanta.ini"_qs), c.permIni);
        if (!c.segredos.isEmpty()) {
            escrever(u"usuario/segredos.ini"_qs, c.segredos);
            QFile::setPermissions(caminho(u"usuario/segredos.ini"_qs), c.permSegredos);
        }
        const auto r = config::LerConfiguracaoInicial();
        const std::string quadro = (c.ini + " | " + c.segredos).toStdString();
        // A secrets file that others can read leaves the password empty, even though the key is
        // there.
        EXPECT_EQ(r.valores.SenhaServidor, c.senha) << quadro;
        ASSERT_EQ(r.erros.size(), c.erro ? 1 : 0) << quadro << r.erros.join(u'\n').toStdString();
        if (c.erro) {
            EXPECT_TRUE(r.erros[0].contains(QString::fromUtf16(c.erro)) && r.erros[0].contains(u"segredos.ini")) << r.erros[0].toStdString();
            // The message explains the problem without quoting the password it found; the warnings
            // below are held to the same rule.
            EXPECT_FALSE(r.erros[0].contains(u"Nova#")) << r.erros[0].toStdString();
        }
        // Only warnings about the password are counted, as the list may also hold others, such as
        // the one for a missing path file.
        const QStringList avisos = r.avisos.filter(u"senha"_qs);
        ASSERT_EQ(avisos.size(), c.aviso ? 1 : 0) << quadro << r.avisos.join(u'\n').toStdString();
        if (c.aviso) {
            EXPECT_TRUE(avisos[0].contains(QString::fromUtf16(c.aviso)) && avisos[0].contains(u"segredos.ini")) << avisos[0].toStdString();
            EXPECT_FALSE(avisos[0].contains(u"Velha#")) << avisos[0].toStdString();
        }
    }
}

// A Firebird database file that is not on the server: the message says how
// to create it.
TEST_F(Pasta, MissingFirebirdDatabaseNamesTheStepThatCreatesIt)
{
    const QByteArray host = qgetenv("PRADOMERIS_FB_HOST"), pastaFb = qgetenv("PRADOMERIS_FB_DIR");
    // This test needs a real Firebird server, described by environment variables, and is skipped
    // where none is set up.
    if (host.isEmpty() || pastaFb.isEmpty()) GTEST_SKIP() << "Firebird não configurado (PRADOMERIS_FB_*)";
    // The process number keeps the name apart from that of another run on the same server. The
    // test depends on this database not existing.
    const QByteArray caminho = host + ":" + pastaFb + "/nao-existe-" + QByteArray::number(QCoreApplication::applicationPid()) + ".fdb";
    escrever(QStringLiteral("Brivanta.ini"), "[BDados]\r\nTipo=Interbase\r\nCaminho=" + caminho + "\r\nUsuarioInterbase="
                                                 + qgetenv("PRADOMERIS_FB_USER") + "\r\nSenhaInterbase="
                                                 + qgetenv("PRADOMERIS_FB_PASSWORD") + "\r\n");
    auto r = config::LerConfiguracaoInicial();
    ASSERT_TRUE(r.ok()) << r.erros.join(u'\n').toStdString();
    const QString erro = bd::ConectarBancos(r.valores, bd::Bancos());
    // The message must carry the whole command with the database path filled in, ready to be
    // copied.
    EXPECT_TRUE(erro.contains(QStringLiteral("scripts/criar-banco-firebird.sh ") + QString::fromUtf8(caminho))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(u"não existe")) << erro.toStdString();
    // The password was in the ini that led to this error, so it could slip into the text; it must
    // not.
    EXPECT_FALSE(erro.contains(qgetenv("PRADOMERIS_FB_PASSWORD")));
}

TEST_F(Pasta, Database1AndDatabase4ReachTheSameTables)
{
    iniPadrao();
    auto r = config::LerConfiguracaoInicial();
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(bd::ConectarBancos(r.valores, bd::Bancos()), QString());
    // Databases 2 and 3 exist only when the ini gives them an alias of its own, so code that uses
    // them must test for null first.
    EXPECT_FALSE(bd::Bancos().Database2);   // aliases left at their defaults
    EXPECT_FALSE(bd::Bancos().Database3);
    QSqlQuery q1(bd::Bancos().Database1.connection());
    ASSERT_TRUE(q1.exec(QStringLiteral("CREATE TABLE T (A INTEGER)")));
    ASSERT_TRUE(q1.exec(QStringLiteral("INSERT INTO T VALUES (7)")));
    QSqlQuery q4(bd::Bancos().Database4.connection());
    // The row was inserted through Database1. Finding it through Database4 proves that both names
    // lead to the same data, and that the insert is visible outside the first query.
    ASSERT_TRUE(q4.exec(QStringLiteral("SELECT A FROM T")));
    ASSERT_TRUE(q4.next());
    EXPECT_EQ(q4.value(0).toInt(), 7);
}

// ------------------------------------------------------------ main window

class JanelaPrincipal : public Pasta {
protected:
    // The order matters: the base class prepares the folder, iniPadrao writes the settings the
    // window reads, and the login hook is in place before the window is created.
    void SetUp() override
    {
        Pasta::SetUp();
        iniPadrao();
        logins = 0;
        // The hook replaces the real login. It counts its calls and answers with aceitarLogin,
        // which a test may change beforehand.
        TFMenuPrincipal::DefinirLogin([this](TFMenuPrincipal&) { ++logins; return aceitarLogin; });
        criarPrincipal();
        // The window still belongs to principal; w is only a shorter way to reach it and is not to
        // be deleted.
        w = principal.get();
    }
    void TearDown() override
    {
        // The hook captured this fixture, so it is cleared before the fixture goes away; a later
        // login would otherwise call into a destroyed object.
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
        // A missing button stops the test here, before the next line uses the pointer.
        ASSERT_TRUE(tb) << b;
        EXPECT_EQ(tb->size(), QSize(143, 35)) << b;
    }
    // The caption and the hint of this button differ on purpose in the check: users see
    // "Conhecimento", while the hint still says "Vendas".
    EXPECT_EQ(w->Botao(QStringLiteral("TBVendas2"))->text(), u"Conhecimento");
    EXPECT_EQ(w->Botao(QStringLiteral("TBVendas2"))->toolTip(), u"Vendas");
    EXPECT_EQ(w->Botao(QStringLiteral("TBCaixa"))->toolTip(), u"Lançamento de caixa");
    // Only the words count here; blanks around the caption are allowed.
    EXPECT_EQ(w->Botao(QStringLiteral("TBTabelaPrecos"))->text().trimmed(), u"Tabela de preços");
    const int larguras[] = {270, 170, 230, 120};
    // The labels are found by object name, Painel0 to Painel3, so renaming one makes the lookup
    // return null.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->statusBar()->findChild<QLabel*>(QStringLiteral("Painel%1").arg(i))->width(), larguras[i]);
    EXPECT_TRUE(w->PBMenuPrincipal()->isHidden());
    ASSERT_TRUE(w->AcaoSair());
    EXPECT_EQ(w->AcaoSair()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
    EXPECT_EQ(config::Instalacao().CaminhoRemessa, u"/rem");
    EXPECT_EQ(config::Instalacao().CaminhoRetorno, u"/ret");
}

TEST_F(JanelaPrincipal, LoginRunsOnceAndStartsTheClock)
{
    // Before the login the clock is stopped and its panel is empty.
    EXPECT_FALSE(w->Timer1()->isActive());
    EXPECT_TRUE(w->Painel(3).isEmpty());
    w->PrimeiraAtivacaoLogin();
    w->PrimeiraAtivacaoLogin();   // switching back to the program
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(w->Timer1()->isActive());
    EXPECT_EQ(w->Timer1()->interval(), 1000);
    // The tick is called directly, so the test does not have to wait a second for the timer.
    w->Timer1Timer();
    // The panel is parsed back with the same pattern, which checks the format without depending on
    // the current time.
    EXPECT_TRUE(QDateTime::fromString(w->Painel(3), QStringLiteral("dd/MM/yyyy hh:mm:ss")).isValid()) << w->Painel(3).toStdString();
}

// Steps registered by the parts that know only the core interface and by
// those that want the window itself form one list, run in the order
// registered on the window being created, which is then the current main
// window until it is destroyed. A step registered again under its name
// stays one step. The steps are gone after the test (every test starts with
// the registrations it found).
TEST_F(Pasta, StartUpStepsOfBothKindsRunInOrderOnTheNewWindow)
{
    QStringList lista;
    // Before "::" only namespaces and types are looked up, so principal:: is the namespace here,
    // while principal.reset() and principal-> further down use the fixture's member of the same
    // name.
    principal::RegistrarPassoCriacao(
        [&lista](principal::JanelaPrincipal& j) {
            // The step notes whether the window it receives is already the current one, so the
            // list checks both the order and the moment Atual is set.
            lista << (principal::Atual() == &j ? QStringLiteral("núcleo") : QStringLiteral("outra"));
            return QString();
        },
        QStringLiteral("teste-nucleo"));
    TFMenuPrincipal::RegistrarPassoCriacao([&lista](TFMenuPrincipal& w) {
        lista << (principal::Atual() == &w ? QStringLiteral("janela") : QStringLiteral("outra"));
        return QString();
    });
    // This step is registered without a name and must simply take its place at the end of the
    // list.
    principal::RegistrarPassoCriacao([&lista](principal::JanelaPrincipal& j) {
        lista << (j.Janela() == principal::Pai() ? QStringLiteral("pai") : QStringLiteral("outro"));
        return QString();
    });
    // Again under its name: replaced where it stands, not added.
    principal::RegistrarPassoCriacao(
        [&lista](principal::JanelaPrincipal& j) {
            lista << (principal::Atual() == &j ? QStringLiteral("núcleo") : QStringLiteral("outra"));
            return QString();
        },
        QStringLiteral("teste-nucleo"));
    iniPadrao();
    criarPrincipal();
    // Four registrations give three entries. The repeated one keeps the first place, so a step may
    // be replaced without moving it behind the steps that follow.
    EXPECT_EQ(lista, (QStringList{QStringLiteral("núcleo"), QStringLiteral("janela"), QStringLiteral("pai")}));
    ASSERT_TRUE(principal);
    EXPECT_EQ(principal::Atual(), static_cast<principal::JanelaPrincipal*>(principal.get()));
    EXPECT_EQ(principal::Pai(), principal.get());
    EXPECT_EQ(principal::Atual()->Progresso(), principal->PBMenuPrincipal());
    // Destroying the window must also clear the current one; otherwise Atual and Pai would hand
    // out a dangling pointer.
    principal.reset();
    EXPECT_EQ(principal::Atual(), nullptr);
    EXPECT_EQ(principal::Pai(), nullptr);
}

TEST_F(JanelaPrincipal, ClosingAsksAndNoKeepsRunning)
{
    RespostasRoteirizadas r;
    // The answer is set before the event, because the question is asked and answered while the
    // event is being handled.
    r.responder(ui::Botao::Nao);
    QCloseEvent e;
    // The event is sent directly instead of calling close(), so that the test can see whether the
    // window accepted it.
    QApplication::sendEvent(w, &e);
    EXPECT_FALSE(e.isAccepted());
    EXPECT_EQ(r.ultimo(), u"Encerrar aplicação ?");
    // Clearing the record makes the check after Sair1Click cover only what that call asked.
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
    // The MDI area takes over the child window, so the test does not delete it.
    w->mdiArea()->addSubWindow(j)->show();
    w->Sair1Click();
    // Not even a partial exit is allowed: the main window stays visible and the child is still in
    // the area.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);
    // Closing the main window directly asks, then also keeps the child's edit.
    r.responder(ui::Botao::Sim);
    // The user answers yes, and the close still fails because of the child. The single recorded
    // text shows that the question was put once.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Encerrar aplicação ?")});
    r.limpar();
    // From here on the child agrees to close, and the same call that failed above now ends the
    // program without a question.
    j->fechar = true;
    w->Sair1Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(r.textos().isEmpty());
}


TEST(AreaMDI, TilesAreOneMoreThanFitInEachDirection)
{
    // The count is the whole division plus one in each direction, so the tiles also cover a
    // partial strip at the edge. For 1024 by 700 with tiles of 260 by 130 that is 3+1 and 5+1. An
    // exact fit still gets the extra tile: 520/260 is 2, giving 3.
    EXPECT_EQ(AreaMDI::Ladrilhos(QSize(100, 50), QSize(260, 130)), QSize(1, 1));
    EXPECT_EQ(AreaMDI::Ladrilhos(QSize(1024, 700), QSize(260, 130)), QSize(4, 6));
    EXPECT_EQ(AreaMDI::Ladrilhos(QSize(520, 260), QSize(260, 130)), QSize(3, 3));
}

// ------------------------------------------------- damaged or odd input

TEST_F(Pasta, IniThatIsNotTextIsReportedNamingTheFile)
{
    const QByteArray casos[] = {
        QByteArray("[BDados]\r\nCaminho=/x\r\n\0\0", 24),                                       // NUL bytes
        QByteArray("\xFF\xFE[\0B\0D\0a\0d\0o\0s\0]\0", 20),                                   // UTF-16
        QByteArray("\x13\x88\xf0\x02\x91\x7f\x05\x06 random", 16),                          // binary
    };
    for (const QByteArray& c : casos) {
        escrever(QStringLiteral("Brivanta.ini"), c);
        auto r = config::LerConfiguracaoInicial();
        // Refusing the file gives a single error; no further messages about individual keys pile
        // up behind it.
        ASSERT_EQ(r.erros.size(), 1);
        EXPECT_TRUE(r.erros[0].contains(u"não é um arquivo de texto")) << r.erros[0].toStdString() << c.toHex().toStdString();
        EXPECT_TRUE(r.erros[0].contains(u"Brivanta.ini"));
    }
    // Over 1 MB: refused at once, without reading it all.
    escrever(QStringLiteral("Brivanta.ini"), "[BDados]\r\nCaminho=" + QByteArray(IniFile::MaxBytes, 'a') + "\r\n");
    // The value alone is MaxBytes long, so the section line and the key push the file over the
    // limit.
    auto r = config::LerConfiguracaoInicial();
    ASSERT_EQ(r.erros.size(), 1);
    EXPECT_TRUE(r.erros[0].contains(u"1 MB") && r.erros[0].contains(u"Brivanta.ini")) << r.erros[0].toStdString();
    IniFile ini(config::CaminhoArquivoIni());
    // A file that is refused for reading is refused for writing too.
    EXPECT_FALSE(ini.WriteString(QStringLiteral("BDados"), QStringLiteral("X"), QStringLiteral("1")));
}

TEST_F(Pasta, EmptyOrMissingSettingsSaySo)
{
    // A key that is present but empty is an error, unlike a missing key, which takes its default.
    escrever(QStringLiteral("Brivanta.ini"), "[BDados]\r\nCaminho=\r\n");
    auto r = config::LerConfiguracaoInicial();
    ASSERT_EQ(r.erros.size(), 1);
    EXPECT_TRUE(r.erros[0].contains(u"Caminho") && r.erros[0].contains(u"está vazia")) << r.erros[0].toStdString();

    // No ini at all: the defaults hold, and when they fail the message says the file is missing.
    QFile::remove(caminho(QStringLiteral("Brivanta.ini")));
    QString erro;
    // On failure Criar returns null and leaves the reason in erro, so principal ends up empty.
    principal.reset(TFMenuPrincipal::Criar(&erro));
    EXPECT_FALSE(principal);
    EXPECT_TRUE(erro.contains(u"Brivanta.ini") && erro.contains(u"não foi encontrado")) << erro.toStdString();
}

TEST_F(Pasta, IniLinesKeepTheirEncodingCommentsAndEnds)
{
    // A UTF-8 file with one Windows-1252 comment: each line is decoded on its
    // own, and a write gives every other line back byte for byte.
    const QByteArray antes = "; configura\xE7\xE3o antiga\r\n[BDados]\r\nCaminho=/srv/dad\xC3\xB3s\r\n"
                             "; coment\xC3\xA1rio do meio\r\nUltimoEstoque=01/01/2020\n[Quorel]\r\nEmbalagem=N\xC3\xA3o\r\n"
                             "; coment\xE1rio final";
    escrever(QStringLiteral("Brivanta.ini"), antes);
    IniFile ini(config::CaminhoArquivoIni());
    EXPECT_EQ(ini.ReadString(QStringLiteral("BDados"), QStringLiteral("Caminho"), {}), QStringLiteral("/srv/dadós"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Quorel"), QStringLiteral("Embalagem"), {}), QStringLiteral("Não"));
    // The three writes cover three places: an existing key is changed where it stands and keeps
    // its lone LF, a new key goes to the end of its section, and a new section goes to the end of
    // the file.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("BDados"), QStringLiteral("UltimoEstoque"), QStringLiteral("29/02/2024")));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("BDados"), QStringLiteral("Novo"), QStringLiteral("ção")));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Vendas"), QStringLiteral("Tipo"), QStringLiteral("2")));
    QFile f(ini.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // New text is written in Windows-1252, as the bytes of Novo show, even beside UTF-8 lines. The
    // last comment had no line end and gains CR LF, since the new section would otherwise run on
    // from it.
    EXPECT_EQ(f.readAll(), QByteArray("; configura\xE7\xE3o antiga\r\n[BDados]\r\nCaminho=/srv/dad\xC3\xB3s\r\n"
                                      "; coment\xC3\xA1rio do meio\r\nUltimoEstoque=29/02/2024\n"
                                      "Novo=\xE7\xE3o\r\n[Quorel]\r\nEmbalagem=N\xC3\xA3o\r\n"
                                      "; coment\xE1rio final\r\n[Vendas]\r\nTipo=2\r\n"));
}

TEST_F(Pasta, FailedIniWriteKeepsTheOldFileWhole)
{
    // A full disk: the process may not write more than a few bytes, so the
    // new file cannot be completed.
    const QByteArray antes = "[BDados]\r\nCaminho=/srv/dados\r\nUltimoEstoque=01/01/1980\r\n";
    escrever(QStringLiteral("Brivanta.ini"), antes);
    struct rlimit anterior;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &anterior), 0);
    // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error that the code can handle.
    void (*sinal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit pequeno = anterior;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The ini has 56
    // bytes, so 16 cannot hold a rewritten copy.
    pequeno.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &pequeno), 0);
    IniFile ini(config::CaminhoArquivoIni());
    QString erro;
    const QDate depois = config::AtualizarUltimoEstoque(QDate(1980, 1, 1), QDate(2024, 3, 10), &erro);
    // Limit and signal are restored before the first check, because the limit would also apply to
    // a file the test results are written to.
    setrlimit(RLIMIT_FSIZE, &anterior);
    std::signal(SIGXFSZ, sinal);
    // The date returned is the old one: a value that could not be saved is not used for this
    // session either.
    EXPECT_EQ(depois, QDate(1980, 1, 1));
    EXPECT_TRUE(erro.contains(u"Brivanta.ini") && erro.contains(u"mantido")) << erro.toStdString();
    QFile f(ini.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("Brivanta.ini")});   // no leftover
}

TEST_F(Pasta, DamagedDatabaseFileIsNamedWithWhatToDo)
{
    iniPadrao();
    // The first content lacks the SQLite signature altogether; the second has the correct 16
    // signature bytes, including the final NUL, followed by a header that makes no sense. Both
    // must lead to the same advice.
    struct Caso { QByteArray conteudo; } casos[] = {
        {"isto não é um banco de dados, é um texto qualquer com mais de cem bytes para o cabeçalho ........................."},
        {QByteArray("SQLite format 3\0", 16) + QByteArray(200, '\x7f')},
    };
    for (const Caso& c : casos) {
        escrever(QStringLiteral("dados/Pradomeris.sqlite"), c.conteudo);
        auto r = config::LerConfiguracaoInicial();
        // Reading the configuration does not look into the database, so the damage only comes to
        // light on connecting.
        ASSERT_TRUE(r.ok());
        const QString erro = bd::ConectarBancos(r.valores, bd::Bancos());
        EXPECT_TRUE(erro.contains(u"Pradomeris.sqlite") && erro.contains(u"cópia de segurança")) << erro.toStdString();
        // The connections are closed before the next case overwrites the file.
        bd::FecharBancos(bd::Bancos());
    }
}

TEST_F(Pasta, ReadOnlyDataFolderIsFoundAtStartUp)
{
    iniPadrao();
    const QString pasta = caminho(QStringLiteral("dados"));
    // Tries to create a real file instead of looking at permission bits, since those do not stop
    // root. The temporary file disappears when the function returns.
    const auto gravavel = [&] {
        QTemporaryFile teste(QDir(pasta).filePath(QStringLiteral("XXXXXX")));
        return teste.open();
    };
    // Without write permission; for a user who writes anyway (root), an
    // immutable folder.
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    bool imutavel = false;
    // The folder is probed again after chattr, because the flag may have no effect on some file
    // systems even when the command reports success.
    if (gravavel()) imutavel = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), pasta}) == 0 && !gravavel();
    const bool simulada = !gravavel();
    QString erro;
    if (simulada) {
        auto r = config::LerConfiguracaoInicial();
        erro = bd::ConectarBancos(r.valores, bd::Bancos());
    }
    // The folder is put back in order before any skip or check can leave the test, or the
    // temporary folder could not be removed. The immutable flag goes first, as permissions cannot
    // be changed while it is set.
    if (imutavel) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), pasta});
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!simulada) GTEST_SKIP() << "não há como tornar a pasta somente leitura aqui";
    EXPECT_TRUE(erro.contains(u"somente para leitura") && erro.contains(u"dados")) << erro.toStdString();
    // The failed start must not leave a new, empty database behind.
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("dados/Pradomeris.sqlite"))));
}

// SQLite opens a file it may not write for reading only, without a word; the
// start-up says so, naming the file, instead of failing at the first post.
TEST_F(Pasta, ReadOnlyDatabaseFileIsFoundAtStartUp)
{
    iniPadrao();
    auto r = config::LerConfiguracaoInicial();
    // A first connection creates the database, and the table gives the file real content, so that
    // the second one opens an existing file.
    ASSERT_EQ(bd::ConectarBancos(r.valores, bd::Bancos()), QString());
    db::sql::execDirect(bd::Bancos().Database1, QStringLiteral("CREATE TABLE T (A INTEGER)"));
    // The file is closed before it loses its write permission; a handle opened earlier would keep
    // the right to write.
    bd::FecharBancos(bd::Bancos());
    const QString arquivo = caminho(QStringLiteral("dados/Pradomeris.sqlite"));
    // A new QFileInfo is made on each call, so the answer is not a cached one from before the
    // permissions changed.
    const auto gravavel = [&] { return QFileInfo(arquivo).isWritable(); };
    QFile::setPermissions(arquivo, QFileDevice::ReadOwner);
    bool imutavel = false;
    // For root the file still counts as writable after the permission change, so the immutable
    // flag is tried, as with the folder above.
    if (gravavel()) imutavel = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), arquivo}) == 0 && !gravavel();
    const bool simulado = !gravavel();
    QString erro;
    // Only the file is locked here; its folder stays writable, so a check that probes the folder
    // alone would miss this case.
    if (simulado) erro = bd::ConectarBancos(r.valores, bd::Bancos());
    bd::FecharBancos(bd::Bancos());
    // The flag and the permissions are undone before the skip and the checks, so that the
    // temporary folder can be cleaned up whatever the outcome.
    if (imutavel) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), arquivo});
    QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!simulado) GTEST_SKIP() << "não há como tornar o arquivo somente leitura aqui";
    EXPECT_TRUE(erro.contains(u"somente para leitura") && erro.contains(arquivo)) << erro.toStdString();
    // A read-only file is healthy, so the message must not send the user to a backup.
    EXPECT_FALSE(erro.contains(u"cópia de segurança")) << erro.toStdString();
    EXPECT_FALSE(bd::Bancos().Database1.isOpen());
}
