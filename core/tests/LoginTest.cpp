// Login: first user, case rules, hashed passwords, rights read afresh.
#include "core/tests/Instalacao.h"
#include "core/BancoDados.h"
#include "core/UConf_Senha.h"
#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/ECF.h"
#include "core/JanelasAbertas.h"
#include "core/Login.h"
#include "core/MenuPrincipal.h"
#include "core/UMenuPrincipal.h"
#include "core/UPrimeiroUsuario.h"
#include "core/USenha.h"
#include "platform/db/Query.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class Login : public InstalacaoTeste {
protected:
    void SetUp() override
    {
        InstalacaoTeste::SetUp();
        iniPadrao();
        login::DeclararTabelas();
        core::RegistrarInicio();
        criarPrincipal();
        w = principal.get();
        janelas::Lembrar(QStringLiteral("TFSenha"), new TFSenha(w));
    }
    void TearDown() override
    {
        direitos::DefinirFonte({});
        InstalacaoTeste::TearDown();
    }
    db::Database& banco() { return bd::Bancos().Database1; }
    void sql(const QString& texto, const QVariantMap& p = {})
    {
        db::Query q(banco(), texto);
        for (auto it = p.begin(); it != p.end(); ++it) q.ParamByName(it.key(), it.value());
        q.ExecSQL();
    }
    QString senhaArmazenada(const QString& nome)
    {
        db::Query q(banco(), QStringLiteral("SELECT Senha FROM Splash WHERE Nome = :N"));
        q.ParamByName(QStringLiteral("N"), nome);
        q.Open();
        return q.FieldByName(QStringLiteral("Senha")).AsString();
    }
    // Types into the login window once it is shown, then presses OK.
    void digitarAoAbrir(QStringList tentativas)
    {
        QTimer::singleShot(0, [this, tentativas] {
            TFSenha* senha = janelaSenha();
            for (const QString& t : tentativas) {
                const QStringList p = t.split(u'|');
                senha->ENome()->setText(p[0]);
                senha->ESenha()->setText(p[1]);
                senha->BBOKClick();
            }
            if (senha->isVisible()) senha->reject();
        });
    }

    static TFSenha* janelaSenha() { return janelas::Aberta<TFSenha>(QStringLiteral("TFSenha")); }

    // A child window with half a document typed, that keeps its edit.
    struct JanelaComEdicao {
        JanelaTeimosa* janela;
        QLineEdit* caixa;
        QMdiSubWindow* sub;
    };
    JanelaComEdicao abrirJanelaComEdicao()
    {
        auto* teimosa = new JanelaTeimosa;
        auto* caixa = new QLineEdit(teimosa);
        QMdiSubWindow* sub = w->mdiArea()->addSubWindow(teimosa);
        sub->show();
        caixa->setText(QStringLiteral("meio digitado"));
        return {teimosa, caixa, sub};
    }

    TFMenuPrincipal* w = nullptr;
};

TEST(Senha, HashIgnoresCaseAndNeverHoldsTheText)
{
    const QString h = login::HashSenha(QStringLiteral("Segredo1"));
    EXPECT_TRUE(login::EhHash(h));
    EXPECT_FALSE(h.contains(u"SEGREDO1"));
    EXPECT_NE(h, login::HashSenha(QStringLiteral("Segredo1")));   // salted
    EXPECT_TRUE(login::ConfereSenha(h, QStringLiteral("segredo1")));
    EXPECT_TRUE(login::ConfereSenha(h, QStringLiteral("SEGREDO1")));
    EXPECT_FALSE(login::ConfereSenha(h, QStringLiteral("segredo2")));
    EXPECT_TRUE(login::ConfereSenha(QStringLiteral("abc"), QStringLiteral("ABC")));   // an old plain value
}

TEST_F(Login, NameMatchesWithoutCaseAndPlainPasswordIsRehashed)
{
    sql(QStringLiteral("INSERT INTO Splash (Nome, Senha, Vendas) VALUES ('Maria', 'abc', 'T')"));
    EXPECT_FALSE(login::Validar(banco(), QStringLiteral("MARIA"), QStringLiteral("abd")));
    EXPECT_FALSE(login::Validar(banco(), QStringLiteral("JOAO"), QStringLiteral("abc")));
    EXPECT_EQ(senhaArmazenada(QStringLiteral("Maria")), u"abc");   // a refused try changes nothing
    auto u = login::Validar(banco(), QStringLiteral("MARIA"), QStringLiteral("ABC"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->nome, u"Maria");
    EXPECT_TRUE(login::EhHash(senhaArmazenada(QStringLiteral("Maria"))));
    EXPECT_TRUE(login::Validar(banco(), QStringLiteral("maria"), QStringLiteral("abc")));
}

// Letters beyond a to z are raised too: a name stored in small letters with
// accents is found by what the login window types.
TEST_F(Login, NameWithAccentsMatchesWithoutCase)
{
    sql(QStringLiteral("INSERT INTO Splash (Nome, Senha) VALUES (:N, 'abc')"), {{QStringLiteral("N"), QStringLiteral("joão")}});
    sql(QStringLiteral("INSERT INTO Splash (Nome, Senha) VALUES (:N, 'xyz')"), {{QStringLiteral("N"), QStringLiteral("JOSÉ")}});
    struct Caso { const char* nome; const char* senha; const char* achado; } casos[] = {
        {"JOÃO", "ABC", "joão"}, {"JOãO", "abc", "joão"}, {"joão", "ABC", "joão"},
        {"josé", "XYZ", "JOSÉ"}, {"JOAO", "ABC", nullptr}, {"JOÃO", "xyz", nullptr},
    };
    for (const Caso& c : casos) {
        auto u = login::Validar(banco(), QString::fromUtf8(c.nome), QString::fromUtf8(c.senha));
        ASSERT_EQ(bool(u), c.achado != nullptr) << c.nome;
        if (u) { EXPECT_EQ(u->nome, QString::fromUtf8(c.achado)) << c.nome; }
    }
}

TEST_F(Login, FirstStartCreatesAnAdministratorWithEveryRight)
{
    EXPECT_TRUE(login::NenhumUsuario(banco()));
    login::CriarAdministrador(banco(), QStringLiteral("ana"), QStringLiteral("x1"));
    EXPECT_FALSE(login::NenhumUsuario(banco()));
    auto u = login::Validar(banco(), QStringLiteral("ANA"), QStringLiteral("X1"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->nome, u"ANA");   // stored as the login types it
    for (Direito d : direitos::Todos())
        EXPECT_EQ(login::Campo(banco(), u->chave, direitos::Coluna(d)), u"T") << direitos::Coluna(d).toStdString();
    EXPECT_TRUE(login::Campo(banco(), u->chave, QStringLiteral("Senha; DROP TABLE Splash")).isEmpty());
}

TEST(PrimeiroUsuario, PasswordsMustMatch)
{
    RespostasRoteirizadas r;
    TFPrimeiroUsuario d;
    d.ENome()->setText(QStringLiteral("ADMIN"));
    d.ESenha()->setText(QStringLiteral("a"));
    d.EConfirmacao()->setText(QStringLiteral("b"));
    EXPECT_FALSE(d.Conferir());
    EXPECT_EQ(r.ultimo(), u"As senhas digitadas não conferem.");
    d.EConfirmacao()->setText(QStringLiteral("a"));
    EXPECT_TRUE(d.Conferir());
}

TEST_F(Login, WrongTriesShowTheMessageThenTheUserIsLoggedIn)
{
    sql(QStringLiteral("INSERT INTO Splash (Nome, Senha, Vendas, Administrador) VALUES ('Ana', :S, 'T', 'F')"),
        {{QStringLiteral("S"), login::HashSenha(QStringLiteral("pw"))}});
    RespostasRoteirizadas r;
    digitarAoAbrir({QStringLiteral("ANA|errada"), QStringLiteral("BETO|pw"), QStringLiteral("ANA|PW")});
    ASSERT_TRUE(ExecutarLogin(*w));
    EXPECT_EQ(r.textos(), (QStringList{login::MensagemInvalido, login::MensagemInvalido}));
    EXPECT_EQ(janelaSenha()->windowTitle(), u"Validação - Standard");
    EXPECT_EQ(UsuarioLogado(), u"ANA");
    EXPECT_EQ(w->Painel(1), u"Ana");
    EXPECT_TRUE(direitos::Tem(Direito::Vendas));
    EXPECT_FALSE(direitos::Tem(Direito::Administrar));
    EXPECT_FALSE(menu::Acao(*w, QStringLiteral("Limpartabelas1"))->isEnabled());
    // A right changed in the editor applies at the next check.
    sql(QStringLiteral("UPDATE Splash SET Vendas = 'F' WHERE Nome = 'Ana'"));
    EXPECT_FALSE(direitos::Tem(Direito::Vendas));
}

TEST_F(Login, TheUsersOtherColumnsAreReadFromTheirOwnRow)
{
    EXPECT_TRUE(direitos::Dado(DadoUsuario::FormulaProducao).isEmpty());   // nobody logged in
    // Only the logged-in user's row is read, by its key.
    sql(QStringLiteral("INSERT INTO Splash (Nome, Senha, FormulaProducao, Supergrupo, VendedorCRM, Setor) "
                       "VALUES ('Rui', :S, '2', '03', '07', 'ADM')"),
        {{QStringLiteral("S"), login::HashSenha(QStringLiteral("pw"))}});
    sql(QStringLiteral("INSERT INTO Splash (Nome, Senha, FormulaProducao, Supergrupo) VALUES ('Zeca', :S, '1', '09')"),
        {{QStringLiteral("S"), login::HashSenha(QStringLiteral("outra"))}});
    RespostasRoteirizadas r;
    digitarAoAbrir({QStringLiteral("RUI|PW")});
    ASSERT_TRUE(ExecutarLogin(*w));
    EXPECT_EQ(direitos::Dado(DadoUsuario::FormulaProducao), u"2");
    EXPECT_EQ(direitos::Dado(DadoUsuario::Supergrupo), u"03");
    EXPECT_EQ(direitos::Dado(DadoUsuario::VendedorCRM), u"07");
    EXPECT_EQ(direitos::Dado(DadoUsuario::Setor), u"ADM");
    EXPECT_TRUE(direitos::Dado(DadoUsuario::EMail).isEmpty());
    sql(QStringLiteral("UPDATE Splash SET Supergrupo = '05' WHERE Nome = 'Rui'"));
    EXPECT_EQ(direitos::Dado(DadoUsuario::Supergrupo), u"05");
}

TEST_F(Login, GivingUpTheLoginEndsTheProgram)
{
    login::CriarAdministrador(banco(), QStringLiteral("ADMIN"), QStringLiteral("x"));
    QTimer::singleShot(0, [] { janelaSenha()->reject(); });
    EXPECT_FALSE(ExecutarLogin(*w));
}

// Typed as a clerk types, keys to the login window once it is shown: the
// name, Tab, the wrong password and Enter (the message), then the right
// password and Enter. The refused password is gone: the new one is not
// added to it, and the clerk is let in.
TEST_F(Login, AfterAWrongPasswordTheNextOneIsTypedAfresh)
{
    sql(QStringLiteral("INSERT INTO Splash (Nome, Senha, Vendas) VALUES ('ANA', :S, 'T')"),
        {{QStringLiteral("S"), login::HashSenha(QStringLiteral("pw"))}});
    RespostasRoteirizadas r;
    QString depoisDaRecusa;
    bool focoNaSenha = false;
    QTimer::singleShot(0, [&] {
        TFSenha* senha = janelaSenha();
        if (!QTest::qWaitForWindowActive(senha)) ADD_FAILURE() << "janela de login não ativa";
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ana"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("errada"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        depoisDaRecusa = senha->ESenha()->text();
        focoNaSenha = senha->ESenha()->hasFocus();
        if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
            QTest::qWait(300);
            (QGuiApplication::platformName() == u"xcb" ? senha->screen()->grabWindow(0) : senha->grab())
                .save(QDir(pasta).filePath(QStringLiteral("login-depois-da-senha-errada.png")));
        }
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pw"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (senha->isVisible()) senha->reject();
    });
    ASSERT_TRUE(ExecutarLogin(*w)) << r.textos().join(u'|').toStdString();
    EXPECT_EQ(r.textos(), QStringList{login::MensagemInvalido});
    EXPECT_TRUE(depoisDaRecusa.isEmpty()) << depoisDaRecusa.toStdString();
    EXPECT_TRUE(focoNaSenha);
    EXPECT_EQ(UsuarioLogado(), u"ANA");
}

// "Logar com outro usuário" leaves the open windows as they are, what was
// typed in them too (one that would not close as well), and the next user,
// typed into the login window, is the one the run records from then on.
TEST_F(Login, AnotherUserFindsTheOpenWindowsAsTheyWere)
{
    sql(QStringLiteral("INSERT INTO Splash (Nome, Senha) VALUES ('ANA', :S)"), {{QStringLiteral("S"), login::HashSenha(QStringLiteral("pw"))}});
    sql(QStringLiteral("INSERT INTO Splash (Nome, Senha) VALUES ('BETO', :S)"), {{QStringLiteral("S"), login::HashSenha(QStringLiteral("xy"))}});
    RespostasRoteirizadas r;
    digitarAoAbrir({QStringLiteral("ANA|pw")});
    ASSERT_TRUE(ExecutarLogin(*w));
    const JanelaComEdicao aberta = abrirJanelaComEdicao();
    JanelaTeimosa* teimosa = aberta.janela;
    QLineEdit* caixa = aberta.caixa;
    QMdiSubWindow* sub = aberta.sub;
    TFMenuPrincipal::DefinirLogin([](TFMenuPrincipal& m) { return ExecutarLogin(m); });
    digitarAoAbrir({QStringLiteral("BETO|xy")});
    EXPECT_TRUE(w->LogarComOutroUsuario());
    EXPECT_EQ(UsuarioLogado(), u"BETO");
    EXPECT_EQ(w->Painel(1), u"BETO");
    ASSERT_EQ(w->mdiArea()->subWindowList(), QList<QMdiSubWindow*>{sub});
    EXPECT_EQ(sub->widget(), teimosa);
    EXPECT_EQ(caixa->text(), u"meio digitado");
    EXPECT_TRUE(r.textos().isEmpty()) << r.ultimo().toStdString();
    TFMenuPrincipal::DefinirLogin({});   // shown below: its first activation logs nobody in again
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
        w->resize(1000, 600);
        w->show();
        QTest::qWait(400);
        (QGuiApplication::platformName() == u"xcb" ? w->screen()->grabWindow(0) : w->grab())
            .save(QDir(pasta).filePath(QStringLiteral("login-outro-usuario-janelas-abertas.png")));
    }
    teimosa->fechar = true;
}

// Giving up the login of another user ends the program through the windows'
// own close: one that keeps an edit refuses, its typing stays, and the login
// is asked again (nobody goes on under the user who left); once every window
// closes, the program ends.
TEST_F(Login, GivingUpAnotherUsersLoginClosesTheWindowsAsThemselves)
{
    sql(QStringLiteral("INSERT INTO Splash (Nome, Senha) VALUES ('ANA', :S)"), {{QStringLiteral("S"), login::HashSenha(QStringLiteral("pw"))}});
    RespostasRoteirizadas r;
    digitarAoAbrir({QStringLiteral("ANA|pw")});
    ASSERT_TRUE(ExecutarLogin(*w));
    const JanelaComEdicao aberta = abrirJanelaComEdicao();
    JanelaTeimosa* teimosa = aberta.janela;
    QLineEdit* caixa = aberta.caixa;
    QMdiSubWindow* sub = aberta.sub;
    TFMenuPrincipal::DefinirLogin([](TFMenuPrincipal& m) { return ExecutarLogin(m); });
    // Answers each showing of the login window: first gives it up, then
    // (asked again) logs the same clerk in.
    int pedidos = 0;
    std::function<void()> aoAbrir = [&] {
        QTimer::singleShot(10, [&] {
            TFSenha* senha = janelaSenha();
            if (!senha || !senha->isVisible()) return aoAbrir();
            if (++pedidos == 1) {
                senha->reject();
                aoAbrir();
                return;
            }
            senha->ENome()->setText(QStringLiteral("ANA"));
            senha->ESenha()->setText(QStringLiteral("pw"));
            senha->BBOKClick();
        });
    };
    aoAbrir();
    EXPECT_TRUE(w->LogarComOutroUsuario());
    EXPECT_EQ(pedidos, 2);
    ASSERT_EQ(w->mdiArea()->subWindowList(), QList<QMdiSubWindow*>{sub});
    EXPECT_EQ(caixa->text(), u"meio digitado");

    // The window lets go of its edit: giving up the login now closes it and ends the program.
    teimosa->fechar = true;
    QTimer::singleShot(0, [] { janelaSenha()->reject(); });
    EXPECT_FALSE(w->LogarComOutroUsuario());
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
    TFMenuPrincipal::DefinirLogin({});
}

TEST(ConfSenha, RetypedPasswordMustMatchExactly)
{
    TFConf_Senha c;
    EXPECT_EQ(c.windowTitle(), u"Confirma senha");
    struct Caso { const char* digitada; const char* redigitada; bool diverge; } casos[] = {
        {"Segredo", "Segredo", false}, {"Segredo", "segredo", true}, {"Segredo", "", true},
    };
    for (const Caso& k : casos) {
        QTimer::singleShot(0, &c, [&c, &k] {
            c.ESenha()->setText(QString::fromUtf8(k.redigitada));
            c.BBOKClick();
        });
        c.Confirmar(QString::fromUtf8(k.digitada));
        EXPECT_EQ(c.Resultado(), std::optional(k.diverge)) << k.redigitada;
    }
}

}  // namespace
