/*
 * Remembers open windows by name through QPointer, so a window destroyed in the meantime reads
 * back as null from Aberta.
 */
#include "core/JanelasAbertas.h"

#include <QHash>
#include <QPointer>

namespace janelas {

namespace {
QHash<QString, QPointer<QWidget>>& abertas()
{
    static QHash<QString, QPointer<QWidget>> a;
    return a;
}
}

QWidget* Aberta(const QString& nome) { return abertas().value(nome).data(); }

void Lembrar(const QString& nome, QWidget* janela)
{
    if (janela) abertas().insert(nome, janela);
    else abertas().remove(nome);
}

}
