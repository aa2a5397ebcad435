// Shared main() of the test programs: Qt needs its application object for
// widgets, fonts and printing; tests run with the program's own application
// object on the offscreen platform, with the language, locale and typing the
// program sets at start-up.
// A message box that no test expected must never wait for a click (a run
// would hang until its time limit): by default every box is answered with
// its first button and its text is printed, so the failure shows.
// Each test starts with no key held: QTest's key clicks leave the
// application's modifier state as their last event had it (a Ctrl+A leaves
// Ctrl held), and the next test's selections and clicks would read it.
// CTest runs a program one suite at a time and names, in
// PRADOMERIS_CODIGO_PULADOS, the code that reports a run whose tests were all
// skipped (a Firebird suite with no server configured): without it such a
// run would count as passed.
// A test writes only in folders of its own: the program runs in a temporary
// folder of its own (what the program writes beside it by default, the ini
// file's batch counters say, lands there and goes with it), so a run from
// the repository or the build folder leaves nothing behind, and two runs of
// one program never share a file.
#include "platform/testsupport/BancoTeste.h"
#include "platform/ui/Aplicacao.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
class TeclasSoltas : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier) return;
        // A key released with no modifier, as the keyboard would send it.
        QWidget alvo;
        QTest::keyRelease(&alvo, Qt::Key_Control, Qt::NoModifier);
    }
};

class RespostaPadrao : public ui::Responder {
public:
    ui::Resposta responder(const ui::Pergunta& p) override
    {
        std::fprintf(stderr, "[mensagem não esperada pelo teste] %s\n", p.texto.toUtf8().constData());
        ui::Resposta r;
        r.botao = p.botoes.isEmpty() ? ui::Botao::OK : p.botoes.first();
        r.texto = p.valorInicial;
        return r;
    }
};
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Read once and dropped: a test's own child process (the same program)
    // ends as its tests do.
    const int codigoPulados = qEnvironmentVariableIntValue("PRADOMERIS_CODIGO_PULADOS");
    qunsetenv("PRADOMERIS_CODIGO_PULADOS");
    ui::Aplicacao app(argc, argv);
    ui::PrepararInterface();
    RespostaPadrao padrao;
    ui::InstalarResponder(&padrao);
    ::testing::InitGoogleTest(&argc, argv);
    // A report asked for through the environment is this process's: a
    // test's child process writes none over it.
    qunsetenv("GTEST_OUTPUT");
    bancoteste::RegistrarFimDosBancos();
    QTemporaryDir pasta(QDir::temp().filePath(QStringLiteral("pradomeris-teste-XXXXXX")));
    if (!pasta.isValid() || !QDir::setCurrent(pasta.path())) {
        std::fprintf(stderr, "Pasta temporária dos testes: %s\n", qPrintable(pasta.errorString()));
        return 1;
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new TeclasSoltas);
    const int rc = RUN_ALL_TESTS();
    QDir::setCurrent(QDir::tempPath());
    const ::testing::UnitTest& u = *::testing::UnitTest::GetInstance();
    if (rc == 0 && codigoPulados != 0 && u.successful_test_count() == 0 && u.skipped_test_count() > 0)
        return codigoPulados;
    return rc;
}
