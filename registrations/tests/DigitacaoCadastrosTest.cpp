// The client and bank-account forms typed as a clerk types them: the tax
// number clicked into anywhere, Tab from field to field in the order they
// are read, the city found by its name without its accent, a bank account's
// description kept as typed.
#include "BancoCadastros.h"

#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/Municipios.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/testsupport/Varredura.h"
#include "platform/ui/ControlesDados.h"
#include "registrations/Regras.h"
#include "registrations/UCadastros.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace registrations;
using ui::DBNavigator;

namespace {

// The registers' window on its data module, as the program opens it; closed
// with the edit of the dataset named `emEdicao` given up.
struct JanelaCadastros {
    // Both database arguments of the data module get the same database. The window's constructor
    // is handed no module, so the global DataModule1 is set first, and the rules are installed and
    // DataModule1Create run before the window is built.
    void abrir(db::Database& d)
    {
        dm = std::make_unique<TDataModule1>(d, d, bd::TipoBanco::Standard);
        DataModule1 = dm.get();
        InstalarRegras(*dm);
        dm->DataModule1Create();
        w = std::make_unique<TFCadastros>();
        w->resize(1350, 680);
        // A failed ASSERT leaves only this function, not its caller. It has to be the last step of
        // SetUp: GoogleTest then skips the test body but still runs TearDown.
        ASSERT_TRUE(janelateste::Abrir(*w));
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // Runs even when abrir never did, since GoogleTest calls TearDown after a skipped or failed
    // SetUp. The order matters: the open edit first, then the window, then the global pointer,
    // then the module that the window was built on.
    void fechar(const QString& emEdicao)
    {
        // With no module the dataset is null and nothing is cancelled. A test that stopped
        // halfway, or left its insert open on purpose, arrives here in Insert or Edit state.
        if (db::Dataset* ds = dm ? dm->Dataset(emEdicao) : nullptr; w && ds && ds->Active() && ds->state() != db::State::Browse)
            ds->Cancel();
        w.reset();
        DataModule1 = nullptr;
        dm.reset();
        // The rights source and the working folder are global to the process, so both are put back
        // to empty or the next test would inherit them.
        direitos::DefinirFonte({});
        config::DefinirPastaTrabalho({});
    }
    // Declared before the window, so that if fechar is not reached the members are destroyed in
    // reverse order and the window still goes before its module.
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<TFCadastros> w;
};

// The database comes from one base and the window from the other; SetUp and TearDown join them,
// the database being first up and last down.
class DigitacaoCadastros : public BancoCadastros, public JanelaCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        config::DefinirPastaTrabalho(pasta.path());
        // The answer is the same whatever right is asked for, so no test here depends on a
        // particular user's rights.
        direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
        perfil::Iniciar(0);
        // Settings, cities and rows are all in place before abrir, so the window opens on them
        // instead of having to be refreshed.
        ajustes->CentroCustosCadastro = QStringLiteral("Não");
        ajustes.Aplicar();
        core::PreencherMunicipios(d);
        exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CGC) VALUES ('TRANSPORTES', '11222333000181')"));
        exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Tipo, CGC, UF, CCorrente, Bloqueio) "
                            "VALUES ('00001', 'ALFA LTDA', 'J', '11.222.333/0001-81', 'SP', 'F', 'F')"));
        abrir(d);
    }
    void TearDown() override
    {
        fechar(QStringLiteral("TClientes"));
        BancoCadastros::TearDown();
    }
    // Opens an insert through the navigator and fills the fields on the dataset, not by typing.
    // CGC, Bairro, city and CEP are left for the test. Inscricao, Fone, Endereco and EMail are
    // needed too, or the post in gravar would not go through. The dataset must not be in the
    // middle of another edit when this is called.
    void novoCliente(const QString& tipo)
    {
        w->PageControl1->setCurrentIndex(TFCadastros::Clientes);
        w->aba(TFCadastros::Clientes).movimento->Clicar(DBNavigator::Incluir);
        ASSERT_EQ(dm->TClientes.state(), db::State::Insert);
        dm->TClientes.FieldByName(QStringLiteral("Nome")).SetAsString(QStringLiteral("BETA TRANSPORTES"));
        dm->TClientes.FieldByName(QStringLiteral("Tipo")).SetAsString(tipo);
        dm->TClientes.FieldByName(QStringLiteral("UF")).SetAsString(QStringLiteral("SP"));
        // What the register requires besides what each test types.
        dm->TClientes.FieldByName(QStringLiteral("Inscricao")).SetAsString(QStringLiteral("ISENTO"));
        dm->TClientes.FieldByName(QStringLiteral("Fone")).SetAsString(QStringLiteral("(11) 3333-4444"));
        dm->TClientes.FieldByName(QStringLiteral("Endereco")).SetAsString(QStringLiteral("RUA DAS FLORES, 10"));
        dm->TClientes.FieldByName(QStringLiteral("EMail")).SetAsString(QStringLiteral("beta@transportes.com.br"));
        // The values went into the dataset behind the boxes' back, so the tab's source is
        // refreshed before the test types.
        w->aba(TFCadastros::Clientes).fonte->Atualizar();
    }
    // A post that is refused leaves the dataset out of Browse; the messages collected by respostas
    // are then printed, as they say why. The ASSERT ends only this helper, so a test goes on after
    // it.
    void gravar()
    {
        w->aba(TFCadastros::Clientes).gravacao->Clicar(DBNavigator::Gravar);
        ASSERT_EQ(dm->TClientes.state(), db::State::Browse) << respostas.textos().join(u'|').toStdString();
    }
    QWidget* foco() const { return QApplication::focusWidget(); }
    // The key goes to whichever widget has the focus, so one must have it. Where the focus lands
    // is for the caller to check with foco().
    void tab() { QTest::keyClick(foco(), Qt::Key_Tab); }

    config::InstalacaoTemporaria ajustes;
    RespostasRoteirizadas respostas;
};

// The click lands at a share of the box's width, well past the first digit's place. Only digits
// are typed: 12345678000195 must read 12.345.678/0001-95, the punctuation coming from the box,
// with no digit lost to the place clicked.
TEST_F(DigitacaoCadastros, TheTaxNumberClickedIntoAnywhereTakesEveryDigit)
{
    const struct {
        const char* tipo;
        double onde;   // of the box's width
        const char* digitado;
        const char* gravado;
    } casos[] = {
        {"J", 0.6, "12345678000195", "12.345.678/0001-95"},
        {"J", 0.95, "98765432000198", "98.765.432/0001-98"},
        {"F", 0.5, "12345678909", "123.456.789-09"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.digitado);
        novoCliente(QString::fromLatin1(c.tipo));
        auto* cgc = w->Controle<QLineEdit>(QStringLiteral("DBECGC"));
        ASSERT_TRUE(cgc);
        QTest::mouseClick(cgc, Qt::LeftButton, {}, QPoint(int(cgc->width() * c.onde), cgc->height() / 2));
        ASSERT_EQ(foco(), cgc);
        QTest::keyClicks(cgc, QString::fromLatin1(c.digitado));
        EXPECT_EQ(cgc->displayText(), QString::fromLatin1(c.gravado));
        // Checked with the focus still in the box: the field follows the typing and does not wait
        // for Tab or the post.
        EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("CGC")).AsString(), QString::fromLatin1(c.gravado));
        // Besides proving the number is accepted, the post brings the dataset back to Browse,
        // ready for the next pass to insert.
        gravar();
    }
}

TEST_F(DigitacaoCadastros, TabGoesFromBairroToCidadeToCepAndWhatIsTypedIsStored)
{
    novoCliente(QStringLiteral("J"));
    // The tax number is not under test here; it is set on the field only so that the post is
    // accepted.
    dm->TClientes.FieldByName(QStringLiteral("CGC")).SetAsString(QStringLiteral("12.345.678/0001-95"));
    auto* bairro = w->Controle<QLineEdit>(QStringLiteral("DBEBairro"));
    auto* cidade = w->Controle<QComboBox>(QStringLiteral("DBLCCidadeIBGE"));
    auto* cep = w->Controle<QLineEdit>(QStringLiteral("DBECEP"));
    ASSERT_TRUE(bairro && cidade && cep);
    // The only focus set by hand. From here on Tab alone moves it, so each ASSERT on foco() guards
    // the typing that follows from landing in another box.
    bairro->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(bairro, QStringLiteral("Centro"));
    tab();
    ASSERT_EQ(foco(), cidade);
    // The city found by its name, typed without its accent.
    QTest::keyClicks(cidade, QStringLiteral("Sao Paulo"));
    EXPECT_EQ(cidade->currentText(), QStringLiteral("São Paulo"));
    tab();
    ASSERT_EQ(foco(), cep);
    QTest::keyClicks(cep, QStringLiteral("01310100"));
    gravar();
    // Compared in capitals, so the test holds whether the register keeps "Centro" or turns it into
    // "CENTRO".
    EXPECT_EQ(valor(QStringLiteral("SELECT Bairro FROM Cad_Clientes WHERE Nome = 'BETA TRANSPORTES'")).toString().toUpper(),
              QStringLiteral("CENTRO"));
    // The row keeps the IBGE code of the city and not its name: "Sao Paulo" typed becomes 3550308.
    EXPECT_EQ(valor(QStringLiteral("SELECT IBGECidade FROM Cad_Clientes WHERE Nome = 'BETA TRANSPORTES'")).toString(),
              QStringLiteral("3550308"));
    // The CEP is stored as its eight digits, without a hyphen.
    EXPECT_EQ(valor(QStringLiteral("SELECT CEP FROM Cad_Clientes WHERE Nome = 'BETA TRANSPORTES'")).toString(),
              QStringLiteral("01310100"));
    // The whole page reads in order under Tab.
    EXPECT_TRUE(varredura::OrdemTab(w.get()).isEmpty()) << varredura::Listar(varredura::OrdemTab(w.get())).toStdString();
}

// Three spellings must give one name and one code. Nothing is posted: the same insert serves all
// the passes and TearDown gives it up.
TEST_F(DigitacaoCadastros, TheCityListFindsTheNameTypedWithOrWithoutAccents)
{
    novoCliente(QStringLiteral("J"));
    auto* cidade = w->Controle<QComboBox>(QStringLiteral("DBLCCidadeIBGE"));
    ASSERT_TRUE(cidade);
    for (const char* digitado : {"São Paulo", "sao paulo", "SAO PAULO"}) {
        SCOPED_TRACE(digitado);
        // The focus goes out to Bairro and back, so that each spelling starts on a city box just
        // entered.
        w->Controle<QLineEdit>(QStringLiteral("DBEBairro"))->setFocus(Qt::TabFocusReason);
        cidade->setFocus(Qt::TabFocusReason);
        // Qt takes keys that come closer together than this interval as one search. Without the
        // pause the second spelling could be added to the first and find nothing.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);   // a new search
        janelateste::digitar(cidade, QString::fromUtf8(digitado));
        EXPECT_EQ(cidade->currentText(), QStringLiteral("São Paulo"));
        EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("IBGECidade")).AsString(), QStringLiteral("3550308"));
    }
}

// The client's city typed as a clerk types it with the state SP, left by
// Tab, Enter or a click on the CEP: a city of another state ("Curitiba":
// "Cu" is Cubatão) leaves the list empty with the message and the clerk in
// it, so the city typed next is the list's (never the CEP's), and ✓ never
// saves Cubatão for it; the start of a name saves its city with the code.
TEST_F(DigitacaoCadastros, ACityTypedIsTheStatesCityOrNoneWithTheMessage)
{
    const struct {
        const char* digitado;
        const char* saida;
        const char* codigo;   // null: none, with the message (then Campinas typed)
    } casos[] = {
        {"Curitiba", "Tab", nullptr},   {"Curitiba", "Enter", nullptr}, {"Curitiba", "clique", nullptr},
        {"cubat", "Tab", "3513504"},    {"cubat", "clique", "3513504"},
    };
    auto* cidade = w->Controle<QComboBox>(QStringLiteral("DBLCCidadeIBGE"));
    auto* cep = w->Controle<QLineEdit>(QStringLiteral("DBECEP"));
    ASSERT_TRUE(cidade && cep);
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.digitado) + " " + c.saida);
        respostas.limpar();
        novoCliente(QStringLiteral("J"));
        const QString nome = QStringLiteral("CLIENTE %1").arg(++n);
        // One number for each case, taken by n - 1 because n was already raised for the name. A
        // case added to casos needs a number added here, or the index runs past the end.
        static const char* const cnpjs[] = {"22.333.444/0001-81", "22.333.444/0002-62", "22.333.444/0003-43",
                                            "22.333.444/0004-24", "22.333.444/0005-05"};
        dm->TClientes.FieldByName(QStringLiteral("Nome")).SetAsString(nome);
        dm->TClientes.FieldByName(QStringLiteral("CGC")).SetAsString(QLatin1String(cnpjs[n - 1]));
        // Starting from a chosen city makes the result plain: a list found empty later was emptied
        // by the refusal, and a city left as it was would still read Santos.
        dm->TClientes.FieldByName(QStringLiteral("IBGECidade")).SetAsString(QStringLiteral("3548500"));   // Santos
        w->aba(TFCadastros::Clientes).fonte->Atualizar();
        w->Controle<QLineEdit>(QStringLiteral("DBEBairro"))->setFocus(Qt::TabFocusReason);
        cidade->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(cidade->currentText(), QStringLiteral("Santos"));
        // Cleared again, so that messages raised while the client was being prepared are not
        // counted against the city.
        respostas.limpar();
        // The keys go to the window and not to the box, as real ones do, so Qt delivers them to
        // whatever has the focus. If the focus had slipped to the CEP, the text would show up
        // there.
        for (QChar ch : QString::fromLatin1(c.digitado)) QTest::keyClick(w->windowHandle(), ch.toLatin1());
        const QString saida = QString::fromLatin1(c.saida);
        // The click is given in the window's coordinates, hence mapTo from the middle of the CEP.
        // A refused city uses this twice: once for the name refused and once for Campinas.
        const auto sair = [&] {
            if (saida == u"Tab") QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
            else if (saida == u"Enter") QTest::keyClick(w->windowHandle(), Qt::Key_Return);
            else QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, cep->mapTo(w.get(), cep->rect().center()));
        };
        sair();
        if (c.codigo) {
            EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
            EXPECT_EQ(cidade->currentText(), QStringLiteral("Cubatão"));
        } else {
            // The whole list is compared, so a second message for the same exit fails as well.
            EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("\"Curitiba\" não é um valor da lista.")});
            EXPECT_EQ(cidade->currentText(), QString());
            // The clerk is still in the city: the name typed again is its.
            EXPECT_EQ(foco(), cidade);
            // A picture is saved only when the variable names a folder. Under xcb the whole screen
            // is grabbed, which takes in separate windows such as pop-ups; elsewhere only the
            // window itself is drawn.
            if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty() && saida == u"clique") {
                QTest::qWait(300);
                (QGuiApplication::platformName() == u"xcb" ? w->screen()->grabWindow(0) : w->grab())
                    .save(QDir(pasta).filePath(QStringLiteral("cliente-cidade-fora-da-lista.png")));
            }
            respostas.limpar();
            // No click or focus change comes before these keys: they reach the list only because
            // the refusal kept the clerk in it.
            for (QChar ch : QStringLiteral("Campinas")) QTest::keyClick(w->windowHandle(), ch.toLatin1());
            sair();
            EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
            EXPECT_EQ(cidade->currentText(), QStringLiteral("Campinas"));
        }
        // With a city of the list accepted, the exit must now really leave the box.
        EXPECT_NE(foco(), cidade);
        if (saida == u"clique") {
            EXPECT_EQ(foco(), cep);
            QTest::keyClicks(foco(), QStringLiteral("11010000"));
        }
        respostas.limpar();
        w->aba(TFCadastros::Clientes).gravacao->Clicar(DBNavigator::Gravar);
        ASSERT_EQ(dm->TClientes.state(), db::State::Browse) << respostas.textos().join(u'|').toStdString();
        // Looked up by the name of this pass, as the rows of earlier passes stay in the table.
        const QVariant codigo = valor(QStringLiteral("SELECT IBGECidade FROM Cad_Clientes WHERE Nome = ?"), {nome});
        // In the refused cases the code expected is 3509502, that of Campinas typed after the
        // message.
        EXPECT_EQ(codigo.toString().trimmed(), QString::fromLatin1(c.codigo ? c.codigo : "3509502")) << respostas.textos().join(u'|').toStdString();
        // Cubatão's code must be in the row when "cubat" was typed (1) and absent when "Curitiba"
        // was (0), although both begin with "cu".
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Clientes WHERE IBGECidade = '3513504' AND Nome = ?"), {nome}),
                  c.codigo ? 1 : 0);
    }
}

TEST_F(DigitacaoCadastros, ABankAccountDescriptionIsStoredAsTyped)
{
    w->PageControl1->setCurrentIndex(TFCadastros::Operacoes);
    QApplication::processEvents();
    TFCadastros::Aba& a = w->aba(TFCadastros::Operacoes);
    auto* descricao = w->Controle<QComboBox>(QStringLiteral("DBCBDescricaoOperacao"));
    ASSERT_TRUE(descricao);
    // Capitals and small letters are mixed on purpose: a description changed to capitals, or
    // replaced by a suggestion, would differ from the text typed.
    for (const char* digitado : {"Caixa", "Banco Itau", "Bradesco"}) {
        SCOPED_TRACE(digitado);
        a.movimento->Clicar(DBNavigator::Incluir);
        ASSERT_EQ(dm->TOperacoes.state(), db::State::Insert);
        descricao->setFocus(Qt::TabFocusReason);
        janelateste::digitar(descricao, QString::fromUtf8(digitado));
        // Tab leaves the box before the post, so here the text is handed over by the change of
        // focus. Posting with the suggestions still open is tried in OperacoesDigitadas.
        tab();
        a.gravacao->Clicar(DBNavigator::Gravar);
        ASSERT_EQ(dm->TOperacoes.state(), db::State::Browse) << respostas.textos().join(u'|').toStdString();
        EXPECT_EQ(dm->TOperacoes.FieldByName(QStringLiteral("Descricao")).AsString(), QString::fromUtf8(digitado));
    }
    // Checked after all three inserts: had a later pass written over the first row, "Caixa" would
    // be gone.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Operacoes WHERE Descricao = 'Caixa'")), 1);
}


// Two bank accounts typed one after the other, each closed with one click on
// the post button while the description's suggestions are still open: two
// rows, each with its own description and account (on every back-end).
template <class B>
class OperacoesDigitadas : public BancoCadastrosEm<B>, public JanelaCadastros {
protected:
    void SetUp() override
    {
        BancoCadastrosEm<B>::SetUp();
        // A skip inside the base's SetUp returns only from that function, so it is asked for here
        // before the database is used. TearDown runs all the same, and fechar copes with there
        // being no window.
        if (this->IsSkipped()) return;
        config::DefinirPastaTrabalho(this->pasta.path());
        direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
        perfil::Iniciar(0);
        this->exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CGC) VALUES ('TRANSPORTES', '11222333000181')"));
        this->abrir(this->d);
    }
    void TearDown() override
    {
        this->fechar(QStringLiteral("TOperacoes"));
        BancoCadastrosEm<B>::TearDown();
    }
    // The click is sent to the window at the widget's centre, so it meets an open pop-up as a
    // clerk's click would. A click handed straight to the widget would pass it by. JanelaCadastros
    // does not depend on B, so w needs no this->.
    void clicar(QWidget* c) { QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, c->mapTo(w.get(), c->rect().center())); }
    // Checks that the click itself gave the box the focus before anything is typed. A failed
    // ASSERT returns only from here, so the caller carries on.
    void digitar(const char* nome, const QString& texto)
    {
        QWidget* c = w->Controle<QWidget>(QString::fromLatin1(nome));
        ASSERT_TRUE(c) << nome;
        clicar(c);
        ASSERT_EQ(QApplication::focusWidget(), c) << nome;
        janelateste::digitar(c, texto);
    }
};
TYPED_TEST_SUITE(OperacoesDigitadas, bancoteste::Todos);

TYPED_TEST(OperacoesDigitadas, TwoAccountsTypedInARowAreTwoRows)
{
    auto& t = *this;
    t.w->PageControl1->setCurrentIndex(TFCadastros::Operacoes);
    QApplication::processEvents();
    TFCadastros::Aba& a = t.w->aba(TFCadastros::Operacoes);
    auto* descricao = t.w->template Controle<QComboBox>(QStringLiteral("DBCBDescricaoOperacao"));
    ASSERT_TRUE(descricao);
    const struct {
        const char* descricao;
        const char* agencia;
        // An empty agency means that neither the agency nor the account box is touched, which is
        // not the same as typing an empty text.
        const char* conta;
    } contas[] = {{"CAIXA", "", ""}, {"BANCO ITAU", "0123", "45678"}};
    for (const auto& c : contas) {
        SCOPED_TRACE(c.descricao);
        t.clicar(a.movimento->BotaoDe(DBNavigator::Incluir));
        ASSERT_EQ(t.dm->TOperacoes.state(), db::State::Insert);
        QTest::qWait(20);   // the new row's first field takes the focus
        // Agency and account come before the description, so that the suggestions are still open
        // when the post is clicked.
        if (*c.agencia) {
            t.digitar("DBEAgencia", QString::fromLatin1(c.agencia));
            t.digitar("DBECC", QString::fromLatin1(c.conta));
        }
        t.digitar("DBCBDescricaoOperacao", QString::fromLatin1(c.descricao));
        // The suggestions are open over the form; the post is clicked once.
        ASSERT_TRUE(descricao->completer() && descricao->completer()->popup()->isVisible());
        // A single click has to do for both closing the suggestions and posting. If the pop-up
        // swallowed it, the dataset would still be in Insert on the next line.
        t.clicar(a.gravacao->BotaoDe(DBNavigator::Gravar));
        ASSERT_EQ(t.dm->TOperacoes.state(), db::State::Browse) << t.respostas.textos().join(u'|').toStdString();
        // The offscreen platform leaves the closed pop-up as the active
        // window (a window manager gives the activation back).
        t.w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(t.w.get()));
    }
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM Operacoes")), 2);
    // The agency never typed is stored as NULL. This also shows that the first row did not receive
    // the 0123 of the second.
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM Operacoes WHERE Descricao = 'CAIXA' AND Agencia IS NULL")), 1);
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM Operacoes WHERE Descricao = 'BANCO ITAU' AND Agencia = '0123' "
                                      "AND CC = '45678'")),
              1);
}


// The description typed with its suggestions open, then the agency clicked
// and typed: the click takes the focus to the agency, so the digits are
// the agency's, never added to the description; Enter out of the open
// suggestions goes on likewise.
TYPED_TEST(OperacoesDigitadas, TheClickOutOfTheSuggestionsTypesIntoTheFieldClicked)
{
    auto& t = *this;
    t.w->PageControl1->setCurrentIndex(TFCadastros::Operacoes);
    QApplication::processEvents();
    TFCadastros::Aba& a = t.w->aba(TFCadastros::Operacoes);
    auto* descricao = t.w->template Controle<QComboBox>(QStringLiteral("DBCBDescricaoOperacao"));
    auto* agencia = t.w->template Controle<QLineEdit>(QStringLiteral("DBEAgencia"));
    ASSERT_TRUE(descricao && agencia);
    // Types into the window without naming a box, so the text lands wherever the focus is, which
    // is what this test is about.
    const auto teclar = [&t](const QString& texto) {
        for (QChar c : texto) QTest::keyClick(t.w->windowHandle(), c.toLatin1());
    };
    // Both ways out end in the same description and agency, which is why two equal rows are
    // expected at the end.
    for (const char* saida : {"clique", "Enter"}) {
        SCOPED_TRACE(saida);
        t.clicar(a.movimento->BotaoDe(DBNavigator::Incluir));
        ASSERT_EQ(t.dm->TOperacoes.state(), db::State::Insert);
        // The insert moves the focus a moment later; the pause lets that happen before the
        // description is clicked, or the focus could be taken from it.
        QTest::qWait(20);
        t.clicar(descricao);
        teclar(QStringLiteral("BANCO ITAU"));
        ASSERT_TRUE(descricao->completer() && descricao->completer()->popup()->isVisible());
        if (QLatin1String(saida) == QLatin1String("clique")) {
            if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
                QTest::qWait(300);
                (QGuiApplication::platformName() == u"xcb" ? t.w->screen()->grabWindow(0) : t.w->grab())
                    .save(QDir(pasta).filePath(QStringLiteral("operacoes-sugestoes-abertas.png")));
            }
            t.clicar(agencia);
            EXPECT_EQ(QApplication::focusWidget(), agencia);
        } else {
            QTest::keyClick(t.w->windowHandle(), Qt::Key_Return);
            // Where Enter leads is left open; it must only leave the description. The agency is
            // then clicked so that both passes type into the same box.
            EXPECT_NE(QApplication::focusWidget(), descricao);
            t.clicar(agencia);
        }
        EXPECT_FALSE(descricao->completer()->popup()->isVisible());
        teclar(QStringLiteral("1234"));
        // Had the focus stayed behind, the digits would be at the end of this text, "BANCO
        // ITAU1234", and the agency would be empty.
        EXPECT_EQ(descricao->currentText(), QStringLiteral("BANCO ITAU"));
        t.clicar(a.gravacao->BotaoDe(DBNavigator::Gravar));
        ASSERT_EQ(t.dm->TOperacoes.state(), db::State::Browse) << t.respostas.textos().join(u'|').toStdString();
        t.w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(t.w.get()));
    }
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM Operacoes WHERE Descricao = 'BANCO ITAU' AND Agencia = '1234'")), 2);
    // Together with the count above, this shows that no row was stored besides the two expected.
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM Operacoes")), 2);
}

}

namespace {

// Enter has to lead where Tab does. The address is then followed all the way: box, field and
// stored row.
TEST_F(DigitacaoCadastros, TabOrEnterFromUfGoesToTheAddressAndItIsKept)
{
    auto* uf = w->Controle<QComboBox>(QStringLiteral("DBEUF"));
    auto* endereco = w->Controle<QLineEdit>(QStringLiteral("DBEEndereco"));
    ASSERT_TRUE(uf && endereco);
    const struct {
        Qt::Key tecla;
        const char* digitado;
    } casos[] = {{Qt::Key_Tab, "RUA DO PORTO, 5"}, {Qt::Key_Return, "AV. BRASIL, 1200"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        novoCliente(QStringLiteral("J"));
        dm->TClientes.FieldByName(QStringLiteral("CGC")).SetAsString(QStringLiteral("12.345.678/0001-95"));
        // novoCliente has already filled in an address; it is cleared so that what the field holds
        // afterwards can come only from the typing.
        dm->TClientes.FieldByName(QStringLiteral("Endereco")).Clear();
        w->aba(TFCadastros::Clientes).fonte->Atualizar();
        uf->setFocus(Qt::TabFocusReason);
        QTest::keyClick(uf, c.tecla);
        ASSERT_EQ(foco(), endereco) << varredura::Nome(foco()).toStdString();
        QTest::keyClicks(foco(), QString::fromUtf8(c.digitado));
        if (c.tecla == Qt::Key_Return) janelateste::Foto(*w, QStringLiteral("cadastros-uf-enter-endereco"));
        // Leaves the box before the field is read, so a value lost on the way out would be noticed
        // too.
        tab();
        EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("Endereco")).AsString(), QString::fromUtf8(c.digitado));
        gravar();
        // The two passes share name and tax number, so the row is looked up by its address, which
        // differs between them.
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Clientes WHERE Endereco = ?"), {QString::fromUtf8(c.digitado)}), 1);
    }
    // On the other page Tab from UF goes to that page's first field, never to the page's tab.
    novoCliente(QStringLiteral("J"));
    // From UF the next box in order now lies on another page. The client is not posted; TearDown
    // gives the insert up.
    w->PageControl2->setCurrentIndex(1);
    QApplication::processEvents();
    uf->setFocus(Qt::TabFocusReason);
    tab();
    ASSERT_TRUE(foco());
    EXPECT_FALSE(qobject_cast<QTabBar*>(foco())) << varredura::Nome(foco()).toStdString();
    // The tab bar belongs to the tab widget and not to the page, so being inside the current page
    // is the stricter of the two checks.
    EXPECT_TRUE(w->PageControl2->currentWidget()->isAncestorOf(foco())) << varredura::Nome(foco()).toStdString();
    // The order is checked again because a different page is showing from the one checked in the
    // Bairro test.
    EXPECT_TRUE(varredura::OrdemTab(w.get()).isEmpty()) << varredura::Listar(varredura::OrdemTab(w.get())).toStdString();
}

}
