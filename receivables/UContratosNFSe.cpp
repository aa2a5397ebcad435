// "Emitir NFSe" of the contracts window: the start of the service invoice
// of the current title, the issue itself being the fiscal documents' own.
#include "fiscal/EmissaoNFSe.h"
#include "fiscal/UNFEletronicaServicoContratos.h"
#include "fiscal/ErroFiscal.h"
#include "platform/ui/Mensagens.h"
#include "receivables/UContratos.h"

void TFContratos::SBNFSeClick()
{
    if (editando() && !Gravar()) return;
    const QList<qint64> chaves = Marcados();
    if (chaves.isEmpty()) return;
    const qint64 chave2 = chaves.first();
    ProcessandoLote = true;
    try {
        ui::ExecutarAcao([&] {
            fiscal::IniciarNFSeContrato(m_banco, chave2, NfSe, TipoNFSe, [this, chave2] {
                if (EmitirNFSe) EmitirNFSe(chave2);
                else fiscal::TFNFEletronicaServicoContratos janela(m_banco, chave2, this);
            });
        });
    } catch (...) {
        ProcessandoLote = false;
        recarregar();
        throw;
    }
    ProcessandoLote = false;
    recarregar();
}
