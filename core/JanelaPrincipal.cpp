#include "core/JanelaPrincipal.h"

namespace principal {

namespace {
JanelaPrincipal*& atual()
{
    static JanelaPrincipal* j = nullptr;
    return j;
}
std::vector<PassoCriacao>& passos()
{
    static std::vector<PassoCriacao> v;
    return v;
}
}

JanelaPrincipal* Atual() { return atual(); }
void DefinirAtual(JanelaPrincipal* janela) { atual() = janela; }
QWidget* Pai() { return atual() ? atual()->Janela() : nullptr; }

void RegistrarPassoCriacao(PassoCriacao passo) { passos().push_back(std::move(passo)); }
const std::vector<PassoCriacao>& PassosCriacao() { return passos(); }

}
