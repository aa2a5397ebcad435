#include "core/Comandos.h"

#include <QHash>

namespace comandos {

namespace {
struct Entrada {
    FabricaComOpcao criar;
    Rotina rotina;
};
QHash<QString, Entrada>& registro()
{
    static QHash<QString, Entrada> r;
    return r;
}
}

void RegistrarJanela(const QString& nome, Fabrica criar)
{
    FabricaComOpcao f;
    if (criar) f = [criar = std::move(criar)](const QString&) { return criar(); };
    registro()[nome] = {std::move(f), {}};
}
void RegistrarJanelaComOpcao(const QString& nome, FabricaComOpcao criar) { registro()[nome] = {std::move(criar), {}}; }
void RegistrarRotina(const QString& nome, Rotina rotina) { registro()[nome] = {{}, std::move(rotina)}; }
bool Registrado(const QString& nome) { return registro().contains(nome); }
void Remover(const QString& nome) { registro().remove(nome); }

QStringList JanelasRegistradas()
{
    QStringList r;
    for (auto it = registro().cbegin(); it != registro().cend(); ++it)
        if (it->criar) r << it.key();
    r.sort();
    return r;
}

QWidget* CriarJanela(const QString& nome) { return CriarJanela(nome, QString()); }

QWidget* CriarJanela(const QString& nome, const QString& opcao)
{
    auto it = registro().constFind(nome);
    if (it == registro().constEnd()) return nullptr;
    if (it->rotina) {
        it->rotina();
        return nullptr;
    }
    return it->criar ? it->criar(opcao) : nullptr;
}

}
