#include "core/Comandos.h"

#include "platform/ui/Mensagens.h"

#include <QHash>

namespace comandos {

namespace {
QHash<QString, Abrir>& registro()
{
    static QHash<QString, Abrir> r;
    return r;
}
}

void Registrar(const QString& comando, Abrir abrir) { registro().insert(comando, std::move(abrir)); }

bool Registrado(const QString& comando) { return registro().contains(comando); }

void Executar(const QString& comando)
{
    auto it = registro().constFind(comando);
    if (it == registro().constEnd()) {
        ui::ShowMessage(MensagemIndisponivel);
        return;
    }
    it.value()();
}

}
