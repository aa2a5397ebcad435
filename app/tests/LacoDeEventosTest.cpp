// The program under its running event loop, as a clerk meets it:
// - an error that a key handler, a button's click or a timer lets out (a
//   conversion, a rule) is shown in Portuguese and written to the log, what
//   its action wrote is rolled back, and the program and every window go
//   on: the clerk keeps typing where he was;
// - a child window's own shortcut wins inside it over the main window's of
//   the same keys ("Contratos": Ctrl+L releases a title's scheduling, it
//   does not log another user in), and the main window's works outside it.
#include "AplicacaoTeste.h"
#include "core/BancoDados.h"
#include "finance/UDespesasPagar.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

template <class B>
class LacoDeEventos : public aplicacaoteste::Aplicacao<B> {
protected:
    db::Database& banco() { return bd::Bancos().Database1; }
    qlonglong contar(const QString& sql, const QVariantList& v = {})
    {
        db::sql::Statement q = db::sql::exec(banco(), sql, v);
        return q->next() ? q->value(0).toLongLong() : -1;
    }
    // An action of the clerk's that writes its audit row, then fails.
    void gravarEFalhar(const std::function<void()>& falha)
    {
        db::inTransaction(banco(), [&] {
            db::sql::exec(banco(), QStringLiteral("INSERT INTO LogSeguranca (Data, Origem, Operacao, Usuario) VALUES (?, ?, ?, ?)"),
                          {QDateTime(QDate(2026, 3, 2), QTime(10, 0)), QStringLiteral("Teste"), QStringLiteral("Inserindo"),
                           QStringLiteral("SUPERVISOR")});
            falha();
        });
    }
};

// What the log received while a test ran.
QStringList* g_logLaco = nullptr;
void guardarLogLaco(QtMsgType tipo, const QMessageLogContext&, const QString& texto)
{
    if (g_logLaco && tipo == QtCriticalMsg) *g_logLaco << texto;
}

// A key handler that runs the clerk's action on F9.
class TeclaQueFalha : public QObject {
public:
    std::function<void()> acao;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F9) {
            acao();
            return true;
        }
        return false;
    }
};

TYPED_TEST_SUITE(LacoDeEventos, bancoteste::Todos);

TYPED_TEST(LacoDeEventos, AnErrorLetOutByAKeyAClickOrATimerIsShownAndTheProgramGoesOn)
{
    auto& t = *this;
    RespostasRoteirizadas respostas;
    QStringList log;
    g_logLaco = &log;
    const QtMessageHandler anterior = qInstallMessageHandler(guardarLogLaco);

    // A window of the program with a box and a button, each running an action.
    auto* janela = new QWidget;
    janela->setWindowTitle(QStringLiteral("Lançamentos"));
    auto* caixa = new QLineEdit(janela);
    auto* botao = new QPushButton(QStringLiteral("Gravar"), janela);
    auto* l = new QVBoxLayout(janela);
    l->addWidget(caixa);
    l->addWidget(botao);
    QMdiSubWindow* sub = ui::AbrirNaAreaMDI(t.principal->mdiArea(), janela);
    sub->resize(400, 160);
    TeclaQueFalha tecla;
    tecla.acao = [&] { t.gravarEFalhar([] { throw std::overflow_error("valor fora do limite do cálculo exato"); }); };
    caixa->installEventFilter(&tecla);
    QObject::connect(botao, &QPushButton::clicked, janela, [&] {
        t.gravarEFalhar([] { throw db::Error(QStringLiteral("O cliente não existe mais."), QStringLiteral("detalhe do driver")); });
    });
    caixa->setFocus();
    QTest::keyClicks(caixa, QStringLiteral("12"));

    // The loop runs what the clerk does, as the program's loop does: a key,
    // a click, a timer, then the clerk types on.
    QEventLoop laco;
    bool chegouAoFim = false;
    QCoreApplication::postEvent(caixa, new QKeyEvent(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier));
    const QPointF centro = QRectF(botao->rect()).center();
    QCoreApplication::postEvent(botao, new QMouseEvent(QEvent::MouseButtonPress, centro, botao->mapToGlobal(centro),
                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(botao, new QMouseEvent(QEvent::MouseButtonRelease, centro, botao->mapToGlobal(centro),
                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QTimer::singleShot(10, janela, [] { throw std::domain_error("divisão por zero"); });
    QTimer::singleShot(40, janela, [&] {
        QTest::keyClicks(caixa, QStringLiteral("34"));
        chegouAoFim = true;
        laco.quit();
    });
    QTimer::singleShot(5000, &laco, &QEventLoop::quit);
    laco.exec();
    qInstallMessageHandler(anterior);
    g_logLaco = nullptr;

    EXPECT_TRUE(chegouAoFim);
    EXPECT_EQ(respostas.textos(),
              (QStringList{QStringLiteral("Um valor passou do limite que o sistema calcula e a operação não foi concluída."),
                           QStringLiteral("O cliente não existe mais."),
                           QStringLiteral("O cálculo pedia uma divisão por zero e a operação não foi concluída.")}));
    // The log keeps each with its details, as the clerk never reads them.
    ASSERT_EQ(log.size(), 3) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("valor fora do limite do cálculo exato"))) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains(QStringLiteral("detalhe do driver"))) << log[1].toStdString();
    EXPECT_TRUE(log[2].contains(QStringLiteral("divisão por zero"))) << log[2].toStdString();
    // Nothing of the failed actions was written.
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Origem = 'Teste'")), 0);
    EXPECT_FALSE(db::Transaction::active(t.banco()));
    // The program and the window go on with what the clerk typed.
    EXPECT_TRUE(t.principal->isVisible());
    EXPECT_EQ(t.principal->mdiArea()->subWindowList(), QList<QMdiSubWindow*>{sub});
    EXPECT_EQ(caixa->text(), QStringLiteral("1234"));
    t.fotografar(t.principal.get(), QStringLiteral("erro-no-laco"));
    // And the next action that does not fail is written whole.
    tecla.acao = [&] { t.gravarEFalhar([] {}); };
    QTest::keyClick(caixa, Qt::Key_F9);
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Origem = 'Teste'")), 1);
}

// Ctrl+L and Ctrl+E are the main window's (another user's login, "Vendas /
// estoque") and also commands of the contracts and forecasts windows. Typed
// in those windows they run the window's own; typed outside them, the main
// window's.
TYPED_TEST(LacoDeEventos, AChildWindowsOwnShortcutWinsInsideIt)
{
    auto& t = *this;
    RespostasRoteirizadas respostas;
    bancoteste::Inserir(t.banco(), QStringLiteral("Contratos"),
                        {{"Chave", "00001"}, {"Documento", "AG"}, {"Valor", 10}, {"Cliente", "C2"}, {"Servico", "S1"},
                         {"Vencimento", QDate(2026, 3, 31)}, {"Emissao", QDate(2026, 3, 2)}, {"Acompanhamento", "F"}});
    int logins = 0;
    TFMenuPrincipal::DefinirLogin([&logins](TFMenuPrincipal&) { ++logins; return true; });
    const auto agendar = [&] {
        db::sql::Statement q = db::sql::exec(t.banco(), QStringLiteral("SELECT Agendar FROM Contratos WHERE Documento = 'AG'"));
        return q->next() ? q->value(0).toString() : QStringLiteral("(nenhum)");
    };
    const auto abrir = [&](const char* botao) -> QWidget* {
        QTest::mouseClick(t.principal->Botao(QString::fromLatin1(botao)), Qt::LeftButton);
        QMdiSubWindow* sub = t.principal->mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    };

    QWidget* contratos = abrir("TBContratos");
    ASSERT_TRUE(contratos);
    auto* grade = contratos->findChild<ui::GradeEdicao*>(QStringLiteral("DBGContratos"));
    ASSERT_TRUE(grade);
    grade->setFocus();
    grade->setCurrentIndex(grade->model()->index(0, 0));
    QTest::keyClick(grade, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(agendar(), u"T");
    EXPECT_EQ(logins, 0);
    t.fotografar(t.principal.get(), QStringLiteral("contratos-ctrl-l"));
    QTest::keyClick(grade, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(agendar(), u"F");
    EXPECT_EQ(logins, 0);

    // The forecasts' Ctrl+E marks the row being typed ER; "Vendas / estoque" does not open.
    TFDespesasPagar* previsoes = qobject_cast<TFDespesasPagar*>(abrir("TBDespesasPagar"));
    ASSERT_TRUE(previsoes);
    const int janelas = int(t.principal->mdiArea()->subWindowList().size());
    QTest::mouseClick(previsoes->findChild<QToolButton*>(QStringLiteral("BIncluir")), Qt::LeftButton);
    ASSERT_EQ(previsoes->QDespesas.state(), db::State::Insert);
    previsoes->DBGDespesas->setFocus();
    const QString erAntes = previsoes->QDespesas.FieldByName(QStringLiteral("ER")).AsString();
    QTest::keyClick(previsoes->DBGDespesas, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(previsoes->QDespesas.FieldByName(QStringLiteral("ER")).AsString(), erAntes == u"T" ? u"F" : u"T");
    EXPECT_EQ(t.principal->mdiArea()->subWindowList().size(), janelas);
    QTest::mouseClick(previsoes->findChild<QToolButton*>(QStringLiteral("BCancelar")), Qt::LeftButton);

    // Outside the children the main window's Ctrl+L logs another user in.
    t.fecharFilhas();
    QTest::keyClick(t.principal.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(logins, 1);
    TFMenuPrincipal::DefinirLogin([](TFMenuPrincipal&) { return true; });
}

}  // namespace
