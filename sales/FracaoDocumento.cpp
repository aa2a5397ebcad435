/*
 * Registration stores one shared handler that later requests call; registering again replaces it.
 */
#include "sales/FracaoDocumento.h"

#include "core/Comandos.h"
#include "platform/ui/Mensagens.h"

namespace sales {

namespace {
AbrirFracao& abrirFracaoDoc()
{
    // Created empty on first use, so even static initialisers may register.
    static AbrirFracao f;
    return f;
}
}

void DefinirFracaoDocumento(AbrirFracao abrir) { abrirFracaoDoc() = std::move(abrir); }

void FracaoDocumento(const DocumentoFracao& documento)
{
    if (!abrirFracaoDoc()) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    abrirFracaoDoc()(documento);
}

}
