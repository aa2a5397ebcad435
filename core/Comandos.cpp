/*
 * Keeps one table from command name to what the command runs, and looks the name up when the
 * command is given. An entry holds either a window factory or a routine, and beside it,
 * independently, a lookup. Registering a window or a routine clears the other but leaves the
 * lookup, so the two kinds of registration can come in either order.
 */
#include "core/Comandos.h"

#include "core/JanelasAbertas.h"
#include "platform/ui/Mensagens.h"

#include <QHash>
#include <QWidget>

namespace comandos {

struct Registro {
    struct Entrada {
        FabricaComOpcao criar;
        Rotina rotina;
        Consulta consulta;
    };
    QHash<QString, Entrada> entradas;
};

namespace {
QHash<QString, Registro::Entrada>& registro()
{
    // Built on first use, so code that registers during static initialization finds it ready.
    static QHash<QString, Registro::Entrada> r;
    return r;
}
}

std::shared_ptr<const Registro> Guardar()
{
    auto r = std::make_shared<Registro>();
    r->entradas = registro();
    return r;
}

// A null snapshot empties the registry.
void Restaurar(const std::shared_ptr<const Registro>& r)
{
    if (r) registro() = r->entradas;
    else registro().clear();
}

void RegistrarJanela(const QString& nome, Fabrica criar)
{
    FabricaComOpcao f;
    // An empty `criar` stays an empty function instead of being wrapped, so `JanelasRegistradas`
    // and `CriarJanela` still see that there is no window.
    if (criar) f = [criar = std::move(criar)](const QString&) { return criar(); };
    RegistrarJanelaComOpcao(nome, std::move(f));
}
void RegistrarJanelaComOpcao(const QString& nome, FabricaComOpcao criar)
{
    Registro::Entrada& e = registro()[nome];
    e.criar = std::move(criar);
    e.rotina = {};
}
void RegistrarRotina(const QString& nome, Rotina rotina)
{
    Registro::Entrada& e = registro()[nome];
    e.criar = {};
    e.rotina = std::move(rotina);
}

void RegistrarJanelaUnica(const QString& nome, Fabrica criar)
{
    // The check runs at every command, not at registration. `nome` is captured because it is also
    // the key under which the window is remembered.
    RegistrarJanela(nome, [nome, criar = std::move(criar)]() -> QWidget* {
        if (QWidget* aberta = janelas::Aberta(nome)) {
            aberta->setFocus();
            return nullptr;
        }
        QWidget* w = criar ? criar() : nullptr;
        // A factory that declined returns null, and nothing is remembered, so the next command
        // tries again.
        if (w) janelas::Lembrar(nome, w);
        return w;
    });
}

void RegistrarConsulta(const QString& nome, Consulta consulta) { registro()[nome].consulta = std::move(consulta); }

std::optional<ui::Escolha> Consultar(const QString& nome)
{
    auto it = registro().constFind(nome);
    if (it == registro().constEnd() || !it->consulta) {
        ui::ShowMessage(MensagemIndisponivel);
        return std::nullopt;
    }
    // A copy: the lookup may be registered again while it runs.
    const Consulta consulta = it->consulta;
    return consulta();
}
// True also for a name that has only a lookup, for which `CriarJanela` returns nullptr.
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
