// Every test of a program that links the core finds the menu commands and
// the main window's creation steps as they were before it, and what it
// registers is gone after it. The program registers them once for its whole
// run; a test that sets a subsystem up (its windows, its start-up steps)
// would otherwise leave them to every test after it, which then opened real
// windows where it expected its own, or ran another test's start-up step.
// Linked into each such test program as an object of its own, so the
// listener is put in place before main() runs the tests.
#include "core/Comandos.h"
#include "core/JanelaPrincipal.h"

#include <gtest/gtest.h>

namespace {

class RegistrosPorTeste : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_comandos = comandos::Guardar();
        m_passos = principal::GuardarPassos();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        comandos::Restaurar(m_comandos);
        principal::RestaurarPassos(m_passos);
    }

private:
    std::shared_ptr<const comandos::Registro> m_comandos;
    std::shared_ptr<const principal::PassosRegistrados> m_passos;
};

const bool g_instalado = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RegistrosPorTeste);
    return true;
}();

}
