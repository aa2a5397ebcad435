// Shared main() of the test programs: Qt needs its application object for
// widgets, fonts and printing; tests run with the offscreen platform.
// A message box that no test expected must never wait for a click (a run
// would hang until its time limit): by default every box is answered with
// its first button and its text is printed, so the failure shows.
#include "platform/testsupport/BancoTeste.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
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
    bancoteste::RegistrarFimDosBancos();
    return RUN_ALL_TESTS();
}
