/*
 * Cancels an authorised CT-e at the authority first and in the database second. CancelarCTe runs
 * one Cancelamento object, whose executar goes from the checks through the settings to the event
 * and then to the local transaction, adding its notices to `r` on the way. The order matters:
 * whatever can stop the run cheaply comes before the event, because an accepted event cannot be
 * taken back here. A db::Stale goes on to the caller as an exception, while other errors with a
 * message become notices in the result.
 */
#include "fiscal/CancelamentoCTe.h"

#include "core/Configuracao.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/ConfiguracaoCTe.h"
#include "fiscal/DocumentoFiscal.h"
#include "fiscal/EmissaoCTe.h"
#include "fiscal/MDFe.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/PastaFiscal.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/FreightPosting.h"

#include <memory>
#include <optional>

namespace fiscal {

namespace {

// One run of the cancellation. The outcome in `r` starts as Interrompido, so the early returns
// before the event only add their notice and leave it as it is.
class Cancelamento {
public:
    explicit Cancelamento(const EntradaCancelamentoCTe& e) : m_e(e) {}
    void executar();
    ResultadoCancelamentoCTe r;

private:
    // A reference, not a copy: the input has to outlive this object, as it does within the one
    // call of CancelarCTe.
    const EntradaCancelamentoCTe& m_e;
};

void Cancelamento::executar()
{
    // The caller must have set `banco`, which is null by default.
    db::Database& banco = *m_e.banco;
    const config::AjustesInstalacao& ajustes = config::Instalacao();

    // The window showed an authorised CT-e that is not cancelled; before
    // any number is taken or any event sent, the document must still be so.
    CTeAindaCancelavel(banco, m_e.chave).check();
    // The authority is not asked to cancel a CT-e an open manifest carries.
    if (const QString recusa = RecusaCancelamentoCTe(banco, m_e.chave); !recusa.isEmpty()) {
        r.avisos << AvisoFiscal::erro(recusa);
        return;
    }

    const std::optional<QString> pasta = PastaFiscal();
    if (!pasta) {
        r.avisos << AvisoFiscal::erro(MensagemSemPastaFiscal());
        return;
    }
    // Read before the library is loaded, so that a counter that is no number stops the run early;
    // the same value is the base of the increment below.
    const std::optional<int> lote = config::Inteiro(ajustes.LoteNFE);
    if (!lote) {
        r.avisos << AvisoFiscal::erro(
            QStringLiteral("O valor de LoteNFE na seção [BDados] do arquivo de configuração não é um número."));
        return;
    }
    QString certificado = ajustes.Certificado;
    const QString tipoCTe = ajustes.TipoCTe;
    QString erro;
    std::unique_ptr<bibliotecacte::ICteLibrary> biblioteca = BibliotecaCTeConfigurada(&erro);
    if (!biblioteca) {
        r.avisos << AvisoFiscal::erro(erro);
        return;
    }

    // With "Inválido" in the settings the library is asked for a certificate name, which is stored
    // for later runs. If storing it fails the clerk gets a notice, but this run still uses the
    // name.
    if (certificado == QStringLiteral("Inválido")) {
        const bibliotecacte::Certificado c = biblioteca->PegaNomeCertificado(certificado);
        if (c.resultado <= bibliotecacte::LimiteCertificadoEvento) {
            certificado = c.nome;
            if (!config::Gravar(&config::AjustesInstalacao::Certificado, certificado, &erro))
                r.avisos << AvisoFiscal::erro(erro);
        } else {
            r.avisos << AvisoFiscal::caixa(MensagemFalhaCertificados + QStringLiteral("\n\n") + c.mensagem,
                                           ui::TipoMensagem::Erro);
            // A failed lookup does not stop the run: a name that came back with it serves this
            // event, but is not written to the settings.
            if (!c.nome.isEmpty()) certificado = c.nome;
        }
    }

    // The batch counter grows at every attempt, written back at once.
    if (!config::Gravar(&config::AjustesInstalacao::LoteNFE, QString::number(*lote + 1), &erro)) {
        // Without the new count stored (41 becomes 42, say) the event is not sent.
        r.avisos << AvisoFiscal::erro(erro);
        return;
    }

    const DocumentoFiscal doc = LerDocumentoFiscal(banco, m_e.chave);
    // A stored key that is not valid, or a part that does not fit, throws here: the counter has
    // grown by then, but nothing has gone to the authority.
    const ChaveAcesso chave = ChaveCTe(doc);
    Subpasta(*pasta, QStringLiteral("Cancelamento"));
    const QString documento = doc.vendas.Texto(QStringLiteral("Documento"));

    // The event goes to the authoriser that authorised the document.
    const bibliotecacte::Evento ev =
        biblioteca->CancelaCTEvento(AutorizadorCTe, tipoCTe.toInt(), certificado, QStringLiteral("3.00"), chave.chave,
                                    doc.vendas.Texto(QStringLiteral("Selo")).trimmed(), MotivoEventoCancelamento);
    const QString log = ArquivoEm(*pasta, QStringLiteral("Rec"), QStringLiteral("Log_rec.xml"));
    // Logged before the status is judged, so accepted, rejected and unanswered events alike leave
    // their reply in the log.
    AcrescentarLogFiscal(log, {QStringLiteral("i = %1").arg(ev.status), QStringLiteral("DocumentoCancelamento = ") + documento,
                               QStringLiteral("RetWs = ") + ev.retornoWS});

    if (bibliotecacte::CancelamentoAceito(ev.status)) {
        // The processed file is the legal record of the event: written before
        // anything else can fail, and only with the text the call gave back.
        if (ev.eventoProcessado.trimmed().isEmpty()) {
            // An accepted event without its text gets no file, only this log line, and the
            // document is still cancelled below.
            AcrescentarLogFiscal(log, {QStringLiteral("Evento de cancelamento sem retorno: procCTeCanc") + chave.semDigito()
                                       + QStringLiteral(".xml não gravado")});
        } else {
            GravarArquivoFiscal(ArquivoEm(*pasta, QStringLiteral("Proc"),
                                          QStringLiteral("procCTeCanc") + chave.semDigito() + QStringLiteral(".xml")),
                                ev.eventoProcessado.toUtf8());
        }
        // From here on the authority has accepted the event, so a failure of the database can no
        // longer be told as a plain refusal.
        try {
            db::inTransaction(banco, [&] {
                // Another workstation may have cancelled it while the event was out.
                CTeAindaCancelavel(banco, m_e.chave).lock();
                // Runs in the transaction that holds the lock, so the state just tested is the
                // state that is cancelled. The `sales::` is needed, as the bare name means the
                // class here.
                sales::Cancelamento(banco, m_e.chave, m_e.motivo);
            });
        } catch (const db::Stale&) {
            throw;
        } catch (const db::Error& e) {
            // The event stands at the authority while the document is still open here; an outcome
            // of its own lets the caller tell this from a rejection.
            r.desfecho = DesfechoCancelamentoCTe::AceitoSemCancelar;
            r.avisos << AvisoFiscal::erro(QStringLiteral("O CT-e %1 foi cancelado na SEFAZ, mas o conhecimento ainda precisa "
                                                         "ser cancelado no sistema.\n\n%2")
                                              .arg(documento, e.mensagem()));
            return;
        }
        r.desfecho = DesfechoCancelamentoCTe::Cancelado;
        const QString texto = ev.mensagem.trimmed();
        r.avisos << AvisoFiscal::mensagem(MensagemCancelamentoAceito.arg(documento) +
                                          (texto.isEmpty() ? QString() : QStringLiteral("\n\n") + texto));
        return;
    }
    // With no answer the document is left uncancelled here, as nothing shows that the authority
    // accepted the event.
    if (bibliotecacte::SemRespostaWS(ev.status)) {
        r.desfecho = DesfechoCancelamentoCTe::SemRespostaWS;
        r.avisos << AvisoFiscal::caixa(QStringLiteral("Falha na chamada do WS...\n\n") + ev.mensagem, ui::TipoMensagem::Erro);
        return;
    }
    // A status that is neither an acceptance nor a missing answer counts as a rejection, and the
    // document stays as it was.
    r.desfecho = DesfechoCancelamentoCTe::Rejeitado;
    r.avisos << AvisoFiscal::caixa(QStringLiteral("Mensagem de Cancelamento rejeitada pelo WS...\n\n") + ev.mensagem,
                                   ui::TipoMensagem::Erro);
}

}

db::Expect CTeAindaCancelavel(db::Database& banco, const QString& chave)
{
    // Only describes the expected state. The caller chooses the test: executar uses check() before
    // the event and lock() inside the transaction, so both apply the same conditions.
    db::Expect e(banco, QStringLiteral("Vendas"));
    e.equals(QStringLiteral("Chave"), chave)
        .isNull(QStringLiteral("Cancelado"))
        .equals(QStringLiteral("ER"), QStringLiteral("T"))
        .equals(QStringLiteral("Impresso"), QStringLiteral("T"));
    return e;
}

ResultadoCancelamentoCTe CancelarCTe(const EntradaCancelamentoCTe& e)
{
    // Declared outside the try, so that notices gathered before an exception are still there to
    // return.
    Cancelamento c(e);
    try {
        c.executar();
    } catch (const db::Stale&) {
        throw;
    } catch (const ErroComMensagem& erro) {
        // Added after the notices already gathered, which keeps them in the order things happened.
        c.r.avisos << AvisoFiscal::erro(erro.mensagem());
    }
    return c.r;
}

}
