// Shared main() of the test programs: Qt needs its application object for
// widgets, fonts and printing; tests run with the offscreen platform.
// A message box that no test expected must never wait for a click (a run
// would hang until its time limit): by default every box is answered with
// its first button and its text is printed, so the failure shows.
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
// CTest runs each program as shards (GTEST_TOTAL_SHARDS/GTEST_SHARD_INDEX).
// Once gtest has picked this shard's tests, the variables go, so a test that
// starts its own program as a helper process gets all the tests it names.
class SemShardsNosFilhos : public ::testing::Environment {
public:
    void SetUp() override
    {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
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
    QApplication app(argc, argv);
    RespostaPadrao padrao;
    ui::InstalarResponder(&padrao);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new SemShardsNosFilhos);
    return RUN_ALL_TESTS();
}
