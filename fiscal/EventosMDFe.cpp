/*
 * Decides whether a manifest may be cancelled or closed, and carries the event out. The refusal
 * test reads only the values on screen, while the sending function relies on the stored row. That
 * row is checked before the library call and again when the accepted event is marked.
 */
#include "fiscal/EventosMDFe.h"

#include "fiscal/XmlMDFe.h"
#include "platform/fiscal/DataHoraFiscal.h"

namespace fiscal {

// The event's own mark is tested first, so a manifest already cancelled gets that answer even
// without a protocol. The other event's mark is not looked at here.
QString RecusaEventoMDFe(EventoMDFe evento, const ManifestoNaTela& m)
{
    if (evento == EventoMDFe::Cancelamento && m.cancelado == u"T") return MensagemMDFeCanceladoAntes;
    if (evento == EventoMDFe::Encerramento && m.encerrado == u"T") return MensagemMDFeEncerradoAntes;
    if (const QString enviado = RecusaManifestoEnviado(m.enviado); !enviado.isEmpty()) return enviado;
    if (m.protocolo.trimmed().isEmpty()) return MensagemMDFeNaoAutorizado;
    return {};
}

ResultadoEventoMDFe EnviarEventoMDFe(db::Database& banco, bibliotecamdfe::IMdfeLibrary& biblioteca,
                                     const PedidoEventoMDFe& p)
{
    const ManifestoNaTela& tela = p.manifesto;
    MDFeParaEvento(banco, p.evento, tela).check();
    const ManifestoMDFe m = LerManifesto(banco, tela.mdfe);
    // The key is worked out from the manifest as stored, not from the values on screen.
    const QString chave = ChaveDoManifesto(m, p.agora.date()).chave;
    const QString protocolo = tela.protocolo.trimmed();
    const QString quando = DataHoraFiscal(p.agora);
    ResultadoEventoMDFe r;
    if (p.evento == EventoMDFe::Cancelamento) {
        r.status = biblioteca
                       .CancelaMDFeEvento(AutorizadorMDFe, p.ambiente, p.certificado, VersaoMDFe, chave, protocolo,
                                          QStringLiteral("Cancelamento da MDFe"), quando)
                       .status;
    } else {
        // The manifest closes where its documents unload.
        const QString municipio =
            m.documentos.isEmpty() ? QString() : m.documentos.first().Texto(QStringLiteral("IBGECidade")).trimmed();
        // The first two digits of an IBGE municipality code are its state: 4314902 gives 43.
        // Without documents both arguments go out empty.
        r.status = biblioteca
                       .EncerraMDFeEvento(AutorizadorMDFe, p.ambiente, p.certificado, VersaoMDFe, chave, protocolo,
                                          p.agora.date().toString(QStringLiteral("yyyy-MM-dd")), municipio.left(2),
                                          municipio, quando)
                       .status;
    }
    // Any other status returns with the header untouched and registrado still false.
    if (r.status != bibliotecamdfe::EventoRegistrado) {
        r.mensagem = p.evento == EventoMDFe::Cancelamento
                         ? QStringLiteral("%1: ocorreu um erro ao cancelar o MDFe").arg(r.status)
                         : QStringLiteral("%1: ocorreu um erro ao encerrar o MDFe").arg(r.status);
        return r;
    }
    // Runs only after acceptance, and tests the expectations again under a lock, since the row may
    // have changed during the call.
    GravarEventoMDFe(banco, p.evento, tela);
    r.registrado = true;
    return r;
}

}
