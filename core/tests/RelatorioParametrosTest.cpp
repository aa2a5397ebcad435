// The report-run frame: the company row of the header, the period and the
// restrictions in the title band, and the parameter window's run (the right,
// "Todos", the profile switch that keeps it open, an error that keeps it).
#include "core/testsupport/BancoAplicacao.h"

#include "core/Perfil.h"
#include "core/RelatorioParametros.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>

using namespace bancoteste;
using namespace coreteste;

namespace {

class EmpresaRelatorio : public NosBancos<SQLite> {};

// The first call finds no company row and must give empty text instead of failing. The second call
// uses the same connection after the insert and must see the new row, so an empty answer may not
// be kept between calls.
TEST_F(EmpresaRelatorio, LinhaDaEmpresaOuTextosVazios)
{
    EXPECT_EQ(core::DadosEmpresaRelatorio(d).RazaoSocial, QString());
    db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, Endereco, Bairro, Cidade, UF, CGC, Inscricao, "
                                    "Email) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("Transportes Andorinha Ltda"), QStringLiteral("Rua das Flores, 10"),
                   QStringLiteral("Centro"), QStringLiteral("Cuiabá"), QStringLiteral("MT"),
                   QStringLiteral("12.345.678/0001-90"), QStringLiteral("13.123.456-7"),
                   QStringLiteral("contato@andorinha.com.br")});
    const report::DadosEmpresa e = core::DadosEmpresaRelatorio(d);
    EXPECT_EQ(e.RazaoSocial, QStringLiteral("Transportes Andorinha Ltda"));
    EXPECT_EQ(e.Cidade, QStringLiteral("Cuiabá"));
    EXPECT_EQ(e.Email, QStringLiteral("contato@andorinha.com.br"));
}

// A window with one register list and one list of report types; each run
// counts itself and can be told to fail as a database would.
class JanelaTeste : public core::JanelaRelatorio {
public:
    JanelaTeste()
    {
        CBCliente = Lista(QStringLiteral("Cliente"), {QStringLiteral("Ana"), QStringLiteral("Bia")});
        CBTipo = Lista(QStringLiteral("Tipo"), {QStringLiteral("Analítico"), QStringLiteral("Sintético")}, {});
        // Replaces the preview with a counter, so a run can be followed to its end without a
        // preview window.
        mostrar = [this](report::Report&) { ++previas; };
    }
    QComboBox* CBCliente;
    QComboBox* CBTipo;
    // A run that fails raises the first counter but not the second, which tells a run that started
    // from one that reached its report.
    int execucoes = 0, previas = 0;
    QDate fimExecutado;   // the period's end the last run read
    bool falhar = false;
    QStringList condicoes;
    QVariantList valores;

protected:
    // The order matters to the tests: the run is counted and the period's end read before the
    // failure is thrown, so both can be checked after a failed run. The two lists are emptied on
    // each run that gets past that point, since Restringir adds to what they already hold.
    void Rodar() override
    {
        ++execucoes;
        fimExecutado = Fim();
        // Thrown out of Rodar on purpose; the code that called it has to turn it into a message,
        // as the test clicks the button and catches nothing itself.
        if (falhar) throw db::Error(QStringLiteral("no such table: Vendas"));
        condicoes.clear();
        valores.clear();
        Restringir(CBCliente, QStringLiteral("Cad_Clientes.Nome"), condicoes, valores);
        report::Report r;
        Mostrar(r);
    }
};

// Profile and rights are set through free functions and outlive a window, so the fixture resets
// the profile before and after each test and drops the rights source afterwards. Otherwise profile
// 62, marked in one test, would keep windows open in the next. The member respostas gathers the
// messages and questions raised meanwhile.
class JanelaRelatorio : public ::testing::Test {
protected:
    void SetUp() override { perfil::Iniciar(0); }
    void TearDown() override
    {
        perfil::Iniciar(0);
        direitos::DefinirFonte({});
    }
    RespostasRoteirizadas respostas;
};

TEST_F(JanelaRelatorio, AbreComOPeriodoDeHojeEAsListasNoTodos)
{
    JanelaTeste j;
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Parâmetros"));
    EXPECT_EQ(j.DTPInicio->date(), QDate::currentDate());
    EXPECT_EQ(j.DTPFinal->date(), QDate::currentDate());
    EXPECT_EQ(j.BitBtn1->text(), QStringLiteral("Executar"));
    EXPECT_EQ(j.CBCliente->currentText(), QStringLiteral("Todos"));
    EXPECT_FALSE(j.CBCliente->isEditable());
    EXPECT_EQ(j.CBTipo->currentText(), QStringLiteral("Analítico"));
    EXPECT_EQ(j.Escolha(j.CBCliente), QString());
    EXPECT_EQ(j.Escolha(j.CBTipo), QStringLiteral("Analítico"));
    EXPECT_TRUE(j.Restricoes().isEmpty());
}

TEST_F(JanelaRelatorio, TodosNaoRestringeEUmaEscolhaEntraComoValor)
{
    JanelaTeste j;
    j.show();
    j.BitBtn1->click();
    EXPECT_TRUE(j.condicoes.isEmpty());
    EXPECT_TRUE(j.valores.isEmpty());

    // A second window is needed because the first one closes after its run while profile 62 is
    // off.
    JanelaTeste k;
    k.show();
    k.CBCliente->setCurrentIndex(2);
    k.BitBtn1->click();
    // The name goes in as a bound value beside a "?" and never into the SQL text, so conditions
    // and values must stay in the same order.
    EXPECT_EQ(k.condicoes, QStringList{QStringLiteral("Cad_Clientes.Nome = ?")});
    EXPECT_EQ(k.valores, QVariantList{QStringLiteral("Bia")});
    ASSERT_EQ(k.Restricoes().size(), 1);
    EXPECT_EQ(k.Restricoes()[0].legenda, QStringLiteral("Cliente:"));
    EXPECT_EQ(k.Restricoes()[0].valor, QStringLiteral("Bia"));
}

TEST_F(JanelaRelatorio, FechaAposExecutarSalvoComOPerfil62)
{
    {
        // Runs before the profile is marked, in a scope of its own, so this window is gone when
        // the profile changes.
        JanelaTeste j;
        j.show();
        j.BitBtn1->click();
        EXPECT_EQ(j.previas, 1);
        EXPECT_FALSE(j.isVisible());
        EXPECT_EQ(j.result(), QDialog::Accepted);
    }
    perfil::Marcar(62);
    ASSERT_TRUE(perfil::Ativo(62));
    JanelaTeste j;
    j.show();
    j.CBCliente->setCurrentIndex(1);
    j.BitBtn1->click();
    // The second click needs no new show(), and the client chosen before the first run is still
    // there after both.
    j.BitBtn1->click();
    EXPECT_EQ(j.previas, 2);
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(j.CBCliente->currentText(), QStringLiteral("Ana"));

    JanelaTeste semperfil;
    // The profile is still active here, so it is this window's own flag that lets it close after
    // the run.
    semperfil.FicaAbertaComNF62 = false;
    semperfil.show();
    semperfil.BitBtn1->click();
    EXPECT_FALSE(semperfil.isVisible());
}

TEST_F(JanelaRelatorio, ErroDoBancoFicaAbertaESemDireitoNaoRoda)
{
    JanelaTeste j;
    j.show();
    j.falhar = true;
    j.BitBtn1->click();
    // Exactly one message of the error kind is expected, and the window stays open so that the
    // clerk can try again without filling it in anew.
    ASSERT_EQ(respostas.perguntas().size(), 1);
    EXPECT_EQ(respostas.perguntas()[0].tipo, ui::Pergunta::Tipo::Erro);
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(j.previas, 0);

    // Cleared so that the last message read below can only come from the second window.
    respostas.limpar();
    // Answers "F" whatever right it is asked about, which the window takes as a refusal. The run
    // count of 0 shows that the right is checked before Rodar is entered, not after.
    direitos::DefinirFonte([](const QString&) { return QStringLiteral("F"); });
    JanelaTeste k;
    k.DireitoExigido = Direito::Faturamento;
    k.show();
    k.BitBtn1->click();
    EXPECT_EQ(k.execucoes, 0);
    EXPECT_EQ(respostas.ultimo(), direitos::MensagemSemPermissao);
    EXPECT_TRUE(k.isVisible());
}

// The clerk types the period as digits, after Home, and Enter walks on.
TEST_F(JanelaRelatorio, PeriodoDigitadoDepoisDeHome)
{
    JanelaTeste j;
    ASSERT_TRUE(janelateste::Abrir(j));
    // A widget has the keyboard focus only in the active window, so the hasFocus() checks below
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    j.DTPInicio->setFocus(Qt::TabFocusReason);
    QTest::keyClick(j.DTPInicio, Qt::Key_Home);
    QTest::keyClicks(j.DTPInicio, QStringLiteral("01032027"));
    QTest::keyClick(j.DTPInicio, Qt::Key_Return);
    ASSERT_TRUE(j.DTPFinal->hasFocus());
    QTest::keyClick(j.DTPFinal, Qt::Key_Home);
    QTest::keyClicks(j.DTPFinal, QStringLiteral("31032027"));
    QTest::keyClick(j.DTPFinal, Qt::Key_Return);
    EXPECT_EQ(j.Inicio(), QDate(2027, 3, 1));
    EXPECT_EQ(j.Fim(), QDate(2027, 3, 31));
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();

    // A day that does not exist is refused: the period stays, the typing too.
    j.DTPFinal->setFocus(Qt::TabFocusReason);
    QTest::keyClick(j.DTPFinal, Qt::Key_Home);
    // Six digits are a whole date too: the year 27 is read as 2027, as the message shows. April
    // has 30 days, so day 31 is refused and Fim() still gives the 31 March accepted before.
    QTest::keyClicks(j.DTPFinal, QStringLiteral("310427"));
    QTest::keyClick(j.DTPFinal, Qt::Key_Return);
    EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("\"31/04/2027\" não é uma data válida.")});
    EXPECT_EQ(j.Fim(), QDate(2027, 3, 31));
    EXPECT_TRUE(j.DTPFinal->hasFocus());
    j.close();
}

// Tab (and Shift+Tab) into a date: the digits typed are a whole date, from
// the day on. "Executar" clicked runs with what is typed, or, on a date that
// does not exist, says so and does not run.
TEST_F(JanelaRelatorio, PeriodoDigitadoDepoisDeTabEExecutarComOQueFoiDigitado)
{
    JanelaTeste j;
    j.FicaAbertaComNF62 = false;
    ASSERT_TRUE(janelateste::Abrir(j));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    // Tab through a date without typing leaves it (not on to its month).
    j.DTPInicio->setFocus(Qt::TabFocusReason);
    QTest::keyClick(j.DTPInicio, Qt::Key_Tab);
    ASSERT_TRUE(j.DTPFinal->hasFocus());
    QTest::keyClick(j.DTPFinal, Qt::Key_Backtab);
    ASSERT_TRUE(j.DTPInicio->hasFocus());
    QTest::keyClicks(j.DTPInicio, QStringLiteral("01032027"));
    QTest::keyClick(j.DTPInicio, Qt::Key_Tab);
    ASSERT_TRUE(j.DTPFinal->hasFocus());
    QTest::keyClicks(j.DTPFinal, QStringLiteral("310327"));
    QTest::keyClick(j.DTPFinal, Qt::Key_Tab);
    EXPECT_EQ(j.Inicio(), QDate(2027, 3, 1));
    EXPECT_EQ(j.Fim(), QDate(2027, 3, 31));
    // Back with Shift+Tab from the next control.
    QWidget* depois = QApplication::focusWidget();
    // Makes sure that Tab really left the final date; whichever control comes next is good enough
    // for the way back.
    ASSERT_NE(depois, j.DTPFinal);
    QTest::keyClick(depois, Qt::Key_Backtab);
    ASSERT_TRUE(j.DTPFinal->hasFocus());
    // Differs from the date already there in day and month, so the new value shows that typing
    // after Shift+Tab also begins at the day.
    QTest::keyClicks(j.DTPFinal, QStringLiteral("15042027"));
    QTest::keyClick(j.DTPFinal, Qt::Key_Tab);
    EXPECT_EQ(j.Fim(), QDate(2027, 4, 15));
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();

    // A date that does not exist, then "Executar" clicked: the message, no run.
    j.DTPFinal->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(j.DTPFinal, QStringLiteral("31042027"));
    // The click goes through the window at the button's coordinates, as a user's would, and so can
    // take the focus from the date that is still being typed. Calling click() on the button would
    // leave the focus where it is.
    QTest::mouseClick(j.windowHandle(), Qt::LeftButton, {}, j.BitBtn1->mapTo(&j, j.BitBtn1->rect().center()));
    // Runs the event loop for a moment, so that whatever the click queued is done before the
    // checks. The whole list is then compared: leaving the date and clicking the button must give
    // one message between them, not two.
    QTest::qWait(20);
    EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("\"31/04/2027\" não é uma data válida.")});
    EXPECT_EQ(j.execucoes, 0);
    EXPECT_TRUE(j.DTPFinal->hasFocus());
    // Corrected and clicked: the run has the date typed.
    QTest::keyClick(j.DTPFinal, Qt::Key_Home);
    QTest::keyClicks(j.DTPFinal, QStringLiteral("30042027"));
    QTest::mouseClick(j.windowHandle(), Qt::LeftButton, {}, j.BitBtn1->mapTo(&j, j.BitBtn1->rect().center()));
    // One run in total: the refused click added none, and the end date was read inside Rodar, so
    // the typed text had been taken over before the run began.
    EXPECT_EQ(j.execucoes, 1);
    EXPECT_EQ(j.fimExecutado, QDate(2027, 4, 30));
}

TEST(TituloPeriodo, PeriodoNoTituloEAFaixaCresceComAsRestricoes)
{
    const QDate ini(2024, 3, 1), fim(2024, 3, 31);
    // Builds a new report for each call, because TituloPeriodo enlarges the band of the report it
    // is given and a shared one would carry over the height of the previous call.
    const auto altura = [&](const QList<core::Restricao>& res) {
        report::Report r;
        report::cabecalhoEmpresa(r, {}, QStringLiteral("Vendas por CFOP"));
        core::TituloPeriodo(r, ini, fim, res);
        return r.titleBand().height;
    };
    report::Report r;
    report::cabecalhoEmpresa(r, {}, QStringLiteral("Vendas por CFOP"));
    core::TituloPeriodo(r, ini, fim, {{QStringLiteral("Cliente:"), QStringLiteral("Ana")}});
    // The text lines are read from the prepared report, so this comes first. In a line the cells
    // are joined by ";", which is why the label and the value appear as "Cliente:;Ana".
    r.prepare();
    const QString texto = r.textLines().join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("01/03/2024 - 31/03/2024"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Cliente:;Ana"))) << texto.toStdString();

    const double umaLinha = altura({});
    EXPECT_DOUBLE_EQ(altura({{QStringLiteral("UF:"), QString()}}), umaLinha);   // not chosen: not shown
    // The factor 25.4 / 96 turns pixels at 96 to the inch into millimetres: 70 pixels are about
    // 18.52 mm with one restriction, and the 85 expected for four are about 22.49 mm.
    EXPECT_NEAR(altura({{QStringLiteral("Cliente:"), QStringLiteral("Ana")}}), 70 * 25.4 / 96, 0.01);
    QList<core::Restricao> quatro;
    for (const char* l : {"Cliente:", "Vendedor:", "Grupo:", "Status:"}) quatro.append({QString::fromLatin1(l), QStringLiteral("X")});
    EXPECT_NEAR(altura(quatro), 85 * 25.4 / 96, 0.01);
}

}
