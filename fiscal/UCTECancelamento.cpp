#include "fiscal/UCTECancelamento.h"

#include "core/Configuracao.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/ConfiguracaoCTe.h"
#include "fiscal/DocumentoFiscal.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/PastaFiscal.h"
#include "fiscal/UCTEletronico.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "sales/FreightPosting.h"

#include <optional>

namespace fiscal {

db::Expect CTeAindaCancelavel(db::Database& banco, const QString& chave)
{
    db::Expect e(banco, QStringLiteral("Vendas"));
    e.equals(QStringLiteral("Chave"), chave)
        .isNull(QStringLiteral("Cancelado"))
        .equals(QStringLiteral("ER"), QStringLiteral("T"))
        .equals(QStringLiteral("Impresso"), QStringLiteral("T"));
    return e;
}

TFCTECancelamento::TFCTECancelamento(EntradaCancelamentoCTe entrada) : m_e(std::move(entrada)) { FormCreate(); }

void TFCTECancelamento::FormCreate()
{
    try {
        cancelar();
    } catch (const db::Stale&) {
        // Another workstation cancelled the document (or it is no longer an
        // authorised CT-e): nothing was sent or written here; the caller
        // shows why and reads the document again.
        m_desfecho = DesfechoCancelamentoCTe::AlteradoPorOutraEstacao;
    } catch (const ErroFiscal& e) {
        ui::ErroPadrao(e.mensagem());
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.mensagem());
    }
}

void TFCTECancelamento::cancelar()
{
    db::Database& banco = *m_e.banco;
    const config::AjustesInstalacao& ajustes = config::Instalacao();

    // The window showed an authorised CT-e that is not cancelled; before
    // any number is taken or any event sent, the document must still be so.
    CTeAindaCancelavel(banco, m_e.chave).check();

    const std::optional<QString> pasta = PastaFiscal();
    if (!pasta) {
        ui::ErroPadrao(MensagemSemPastaFiscal());
        return;
    }
    const std::optional<int> lote = config::Inteiro(ajustes.LoteNFE);
    if (!lote) {
        ui::ErroPadrao(QStringLiteral("O valor de LoteNFE na seção [BDados] do arquivo de configuração não é um número."));
        return;
    }
    QString certificado = ajustes.Certificado;
    const QString tipoCTe = ajustes.TipoCTe;
    QString erro;
    std::unique_ptr<bibliotecacte::ICteLibrary> biblioteca = BibliotecaCTeConfigurada(&erro);
    if (!biblioteca) {
        ui::ErroPadrao(erro);
        return;
    }

    if (certificado == QStringLiteral("Inválido")) {
        const bibliotecacte::Certificado c = biblioteca->PegaNomeCertificado(certificado);
        if (c.resultado <= bibliotecacte::LimiteCertificadoEvento) {
            certificado = c.nome;
            if (!config::Gravar(&config::AjustesInstalacao::Certificado, certificado, &erro)) ui::ErroPadrao(erro);
        } else {
            ui::MessageDlg(MensagemFalhaCertificados + QStringLiteral("\n\n") + c.mensagem, ui::TipoMensagem::Erro,
                           {ui::Botao::OK});
            if (!c.nome.isEmpty()) certificado = c.nome;
        }
    }

    // The batch counter grows at every attempt, written back at once.
    if (!config::Gravar(&config::AjustesInstalacao::LoteNFE, QString::number(*lote + 1), &erro)) {
        ui::ErroPadrao(erro);
        return;
    }

    const DocumentoFiscal doc = LerDocumentoFiscal(banco, m_e.chave);
    const ChaveAcesso chave = ChaveCTe(doc);
    Subpasta(*pasta, QStringLiteral("Cancelamento"));
    const QString documento = doc.vendas.Texto(QStringLiteral("Documento"));

    bibliotecacte::Evento ev;
    {
        ui::CursorEspera espera;
        // The event goes to the authoriser that authorised the document.
        ev = biblioteca->CancelaCTEvento(AutorizadorCTe, tipoCTe.toInt(),
                                         certificado, QStringLiteral("3.00"),
                                         chave.chave, doc.vendas.Texto(QStringLiteral("Selo")).trimmed(),
                                         MotivoEventoCancelamento);
    }
    const QString log = ArquivoEm(*pasta, QStringLiteral("Rec"), QStringLiteral("Log_rec.xml"));
    AcrescentarLogFiscal(log, {QStringLiteral("i = %1").arg(ev.status), QStringLiteral("DocumentoCancelamento = ") + documento,
                               QStringLiteral("RetWs = ") + ev.retornoWS});

    if (bibliotecacte::CancelamentoAceito(ev.status)) {
        // The processed file is the legal record of the event: written before
        // anything else can fail, and only with the text the call gave back.
        if (ev.eventoProcessado.trimmed().isEmpty()) {
            AcrescentarLogFiscal(log, {QStringLiteral("Evento de cancelamento sem retorno: procCTeCanc") + chave.semDigito()
                                       + QStringLiteral(".xml não gravado")});
        } else {
            GravarArquivoFiscal(ArquivoEm(*pasta, QStringLiteral("Proc"),
                                          QStringLiteral("procCTeCanc") + chave.semDigito() + QStringLiteral(".xml")),
                                ev.eventoProcessado.toUtf8());
        }
        try {
            db::inTransaction(banco, [&] {
                // Another workstation may have cancelled it while the event was out.
                CTeAindaCancelavel(banco, m_e.chave).lock();
                sales::Cancelamento(banco, m_e.chave, m_e.motivo);
            });
        } catch (const db::Stale&) {
            throw;
        } catch (const db::Error& e) {
            m_desfecho = DesfechoCancelamentoCTe::AceitoSemCancelar;
            ui::ErroPadrao(QStringLiteral("O CT-e %1 foi cancelado na SEFAZ, mas o conhecimento ainda precisa ser "
                                          "cancelado no sistema.\n\n%2")
                               .arg(documento, e.mensagem()));
            return;
        }
        m_desfecho = DesfechoCancelamentoCTe::Cancelado;
        const QString texto = ev.mensagem.trimmed();
        ui::ShowMessage(MensagemCancelamentoAceito.arg(documento) +
                        (texto.isEmpty() ? QString() : QStringLiteral("\n\n") + texto));
        EnviarEmailProc();
        return;
    }
    if (bibliotecacte::SemRespostaWS(ev.status)) {
        m_desfecho = DesfechoCancelamentoCTe::SemRespostaWS;
        ui::MessageDlg(QStringLiteral("Falha na chamada do WS...\n\n") + ev.mensagem, ui::TipoMensagem::Erro, {ui::Botao::OK});
        return;
    }
    m_desfecho = DesfechoCancelamentoCTe::Rejeitado;
    ui::MessageDlg(QStringLiteral("Mensagem de Cancelamento rejeitada pelo WS...\n\n") + ev.mensagem,
                   ui::TipoMensagem::Erro, {ui::Botao::OK});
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
