/*
 * Holds the pointer to the current main window and the ordered list of its creation steps, both in
 * function-local statics that exist from first use. The list can be saved and restored as a whole.
 */
#include "core/JanelaPrincipal.h"

namespace principal {

namespace {
JanelaPrincipal*& atual()
{
    static JanelaPrincipal* j = nullptr;
    return j;
}
}

struct PassosRegistrados {
    struct Passo {
        QString nome;
        PassoCriacao passo;
    };
    std::vector<Passo> passos;
};

namespace {
using Passo = PassosRegistrados::Passo;
std::vector<Passo>& passos()
{
    static std::vector<Passo> v;
    return v;
}
}

JanelaPrincipal* Atual() { return atual(); }
void DefinirAtual(JanelaPrincipal* janela) { atual() = janela; }
QWidget* Pai() { return atual() ? atual()->Janela() : nullptr; }

void RegistrarPassoCriacao(PassoCriacao passo, const QString& nome)
{
    // An unnamed step is always appended, so registering it twice runs it twice.
    if (!nome.isEmpty())
        for (Passo& p : passos())
            if (p.nome == nome) {
                p.passo = std::move(passo);
                return;
            }
    passos().push_back({nome, std::move(passo)});
}

std::vector<PassoCriacao> PassosCriacao()
{
    std::vector<PassoCriacao> r;
    r.reserve(passos().size());
    for (const Passo& p : passos()) r.push_back(p.passo);
    return r;
}

std::shared_ptr<const PassosRegistrados> GuardarPassos()
{
    // A copy, so later registrations leave the saved list as it was.
    auto r = std::make_shared<PassosRegistrados>();
    r->passos = passos();
    return r;
}

void RestaurarPassos(const std::shared_ptr<const PassosRegistrados>& r)
{
    // Null stands for no saved steps and empties the list.
    if (r) passos() = r->passos;
    else passos().clear();
}

}
