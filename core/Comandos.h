#pragma once
// Registry of what menu and toolbar commands open. Each subsystem registers
// the windows and routines it builds under the window's class name (or the
// routine's name); a command whose entry is not registered tells the user
// so instead of doing nothing.
#include "platform/ui/Escolha.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace comandos {

// Creates the window of a command: an MDI child or a modal dialog (the
// catalogue of the main menu says which). nullptr means the window decided
// not to open (it has already told the user why).
using Fabrica = std::function<QWidget*()>;
// A routine that does its work itself.
using Rotina = std::function<void()>;

void RegistrarJanela(const QString& nome, Fabrica criar);
// A window of which one at a time is open: while it is open (janelas::Aberta
// under `nome`) the command brings it forward and creates nothing; else the
// window `criar` makes is remembered as the open one.
void RegistrarJanelaUnica(const QString& nome, Fabrica criar);
// A window the command tells how to open (the registrations window on its
// products page, say): `opcao` is the command's option, empty for none.
using FabricaComOpcao = std::function<QWidget*(const QString& opcao)>;
void RegistrarJanelaComOpcao(const QString& nome, FabricaComOpcao criar);
// The option of Cadastros > "Produtos": the registrations window opens on
// its products page.
inline const QString OpcaoProdutos = QStringLiteral("Produtos");
// The option of the formula window opened from the registrations window's
// services tab: the formula of the current service (without it, of the
// current product).
inline const QString OpcaoServico = QStringLiteral("Servico");
void RegistrarRotina(const QString& nome, Rotina rotina);
bool Registrado(const QString& nome);
void Remover(const QString& nome);
// The names of the windows registered (not the routines), sorted.
QStringList JanelasRegistradas();

// A lookup dialog that windows of other subsystems open by its name: it
// shows the dialog modally and hands back the choice (nothing when none was
// made). The lookup's window stays registered apart (RegistrarJanela).
using Consulta = std::function<std::optional<ui::Escolha>()>;
void RegistrarConsulta(const QString& nome, Consulta consulta);
// Runs the lookup `nome`; one not registered says MensagemIndisponivel and
// gives nothing.
std::optional<ui::Escolha> Consultar(const QString& nome);

// Creates the registered window; nullptr when none is registered or it
// declined. Runs a registered routine and returns nullptr.
QWidget* CriarJanela(const QString& nome);
// The same with the command's option (a window registered without options
// ignores it).
QWidget* CriarJanela(const QString& nome, const QString& opcao);

// The whole registry as it stands, to be put back later: a test program
// keeps it before every test and puts it back after, so nothing a test
// registers reaches the next.
struct Registro;
std::shared_ptr<const Registro> Guardar();
void Restaurar(const std::shared_ptr<const Registro>& registro);

inline const QString MensagemIndisponivel = QStringLiteral("Esta função ainda não está disponível nesta versão do sistema.");

}
