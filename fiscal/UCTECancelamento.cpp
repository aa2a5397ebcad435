#include "fiscal/UCTECancelamento.h"

#include "core/Configuracao.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

namespace fiscal {

TFCTECancelamento::TFCTECancelamento(EntradaCancelamentoCTe entrada) : m_e(std::move(entrada)) { FormCreate(); }

void TFCTECancelamento::FormCreate()
{
    ResultadoCancelamentoCTe r;
    try {
        ui::CursorEspera espera;
        r = CancelarCTe(m_e);
    } catch (const db::Stale&) {
        // Another workstation cancelled the document (or it is no longer an
        // authorised CT-e): the caller shows why and reads the document again.
        m_desfecho = DesfechoCancelamentoCTe::AlteradoPorOutraEstacao;
        return;
    }
    m_desfecho = r.desfecho;
    MostrarAvisos(r.avisos);
    if (m_desfecho == DesfechoCancelamentoCTe::Cancelado) EnviarEmailProc();
}

bool TFCTECancelamento::EnviarEmailProc()
{
    // Subject "Cancelamento NF eletrônica", the processed cancellation file
    // attached, once the document carries an address; the freight document
    // window never fills one, so the step ends here in this version.
    const bool configurado = config::ConfiguracaoEmail().has_value();
    const QString enderecoDocumento;
    return configurado && !enderecoDocumento.isEmpty();
}

}
