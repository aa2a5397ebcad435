#pragma once
// Registry of the windows that menu and toolbar commands open. Each
// subsystem registers the windows it builds; a command whose window is not
// registered tells the user so instead of doing nothing.
#include <QString>
#include <functional>

namespace comandos {

using Abrir = std::function<void()>;

void Registrar(const QString& comando, Abrir abrir);
bool Registrado(const QString& comando);
// Opens the window of the command, or shows MensagemIndisponivel.
void Executar(const QString& comando);

inline const QString MensagemIndisponivel = QStringLiteral("Esta função ainda não está disponível nesta versão do sistema.");

}
