#pragma once
// The windows of which one at a time is open (the freight document window,
// the settlement window, the login window ...), by their class name. The
// command of such a window (comandos::RegistrarJanelaUnica) brings the open
// one forward instead of making a second; other windows of its subsystem
// reach the open one here. A window is forgotten when it is destroyed.
#include <QString>
#include <QWidget>

namespace janelas {

// The open window of the kind `nome`; null when none is.
QWidget* Aberta(const QString& nome);
template <class T>
T* Aberta(const QString& nome)
{
    return qobject_cast<T*>(Aberta(nome));
}

// Remembers `janela` (null: none) as the open window of the kind `nome`.
void Lembrar(const QString& nome, QWidget* janela);

}
