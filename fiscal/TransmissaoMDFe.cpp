// The three transmission buttons of the manifest window: the issue (and the
// reprint of an authorised manifest), the cancellation and the closing. Each
// gathers what the header shows and the installation's settings, calls its
// rule (EmitirMDFe, EnviarEventoMDFe) and shows what it returns.
#include "core/AjustesInstalacao.h"
#include "core/Configuracao.h"
#include "fiscal/AvisosFiscais.h"
#include "fiscal/EmissaoMDFe.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/EventosMDFe.h"
#include "fiscal/MDFe.h"
#include "fiscal/PastaFiscal.h"
#include "fiscal/UCTEletronico.h"
#include "fiscal/UMDFEletronico.h"
#include "fiscal/URel_MDFEletronico.h"
#include "fiscal/XmlCTe.h"
#include "fiscal/XmlMDFe.h"
#include "platform/fiscal/BibliotecaMDFe.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QDir>
#include <optional>

namespace fiscal {

namespace {

QString& certificadoRetido()
{
    static QString nome;
    return nome;
}

std::unique_ptr<bibliotecamdfe::IMdfeLibrary> bibliotecaMDFeConfigurada()
{
    const QString nome = config::Instalacao().BibliotecaMDFe;
    auto b = bibliotecamdfe::CriarBibliotecaMDFe(nome);
    if (!b) ui::ErroPadrao(bibliotecamdfe::MensagemBibliotecaMDFeIndisponivel(nome));
    return b;
}

}

QString CertificadoMDFeRetido() { return certificadoRetido(); }
void DefinirCertificadoMDFeRetido(const QString& nome) { certificadoRetido() = nome; }

QDateTime TFMDFEletronico::agora() const { return Relogio ? Relogio() : QDateTime::currentDateTime(); }

// A header being typed is posted first, so its values are neither lost nor
// left out of the document.
bool TFMDFEletronico::gravarDigitacao()
{
    if (TMDFeCabecalho.state() == db::State::Insert || TMDFeCabecalho.state() == db::State::Edit) {
        if (!TMDFeCabecalho.Post()) return false;
        m_fonte->Atualizar();
    }
    return !TMDFeCabecalho.IsEmpty();
}

// Reads the manifest's header again, staying on it: what the events and
// other workstations stored is what the window shows.
void TFMDFEletronico::atualizarCabecalho()
{
    ui::ExecutarAcao([&] {
        if (TMDFeCabecalho.state() != db::State::Browse) TMDFeCabecalho.Cancel();
        TMDFeCabecalho.Refresh();
    });
    m_fonte->Atualizar();
}

bool TFMDFEletronico::imprimirDAMDFE(TFRel_MDFEletronico& rel, const QString& pasta, const QString& chave)
{
    rel.Preparar();
    QString erro;
    const QString pdf = ArquivoEm(pasta, QStringLiteral("PdfMDFe"), chave + QStringLiteral(".PDF"));
    if (!rel.QREL_NF.exportPdf(pdf, &erro)) {
        ui::ErroPadrao(QStringLiteral("Não foi possível gravar o DAMDFE em \"%1\".\n\n%2").arg(pdf, erro));
        return false;
    }
    // The paper copy: on the default printer, or, on a workstation without
    // one, on the printer or the PDF the clerk chooses in the print dialog.
    // The manifest's own file was written just above, at every issue and
    // reprint: proposing it there would only ask to overwrite it with the
    // same pages. The PDF route proposes a copy named for the manifest in
    // the working folder, where any printout's PDF is proposed; the clerk
    // who gives the dialog up is told where the manifest's own file is.
    rel.QREL_NF.arquivoPdf = QDir::current().filePath(QStringLiteral("DAMDFE ") + chave + QStringLiteral(".pdf"));
    const bool impresso = Imprimir ? Imprimir(rel, &erro) : rel.QREL_NF.printDirect({}, 1, &erro);
    if (impresso) return true;
    AvisarNaoImpresso(QStringLiteral("O DAMDFE não foi impresso.\n\n%1\n\nO arquivo \"%2\" foi gravado.").arg(erro, pdf), erro);
    return false;
}

// A button's steps: a fiscal or database error reaches the clerk; when
// another workstation changed the manifest, the header is read again after
// the message.
void TFMDFEletronico::executar(const std::function<void()>& passos)
{
    ui::ExecutarAcao([&] {
        passos();
    }, [&] {
        atualizarCabecalho();
    });
}

void TFMDFEletronico::SBRegistrarClick()
{
    executar([&] {
        if (!gravarDigitacao()) return;
        if (!TMDFeCabecalho.FieldByName(QStringLiteral("Protocolo")).AsString().trimmed().isEmpty())
            reimprimirMDFe();
        else
            emitirMDFe();
    });
}

void TFMDFEletronico::reimprimirMDFe()
{
    ui::ShowMessage(QStringLiteral("MDFe já emitido, será apenas impresso"));
    const qlonglong mdfe = TMDFeCabecalho.FieldByName(QStringLiteral("MDfe")).AsInteger();
    const std::optional<QString> pasta = PastaFiscal();
    if (!pasta) {
        ui::ErroPadrao(MensagemSemPastaFiscal());
        return;
    }
    auto biblioteca = bibliotecaMDFeConfigurada();
    if (!biblioteca) return;
    ui::CursorEspera espera;
    DadosDAMDFE dados = DadosDoManifesto(LerManifesto(m_banco, mdfe));
    dados.chave = ChaveMDFe();
    // The QR code is asked again; the reprint has no other source for it.
    const bibliotecamdfe::SuplementoMDFe s =
        biblioteca->infMDFeSupl(config::Instalacao().EnderecoQRCodeMDFe,
                                dados.chave, AmbienteConfigurado(), certificadoRetido());
    dados.qrCode = s.qrCode;
    TFRel_MDFEletronico rel(dados);
    imprimirDAMDFE(rel, *pasta, dados.chave);
}

void TFMDFEletronico::emitirMDFe()
{
    // Nothing is written or called without a fiscal folder or a library.
    const std::optional<QString> pasta = PastaFiscal();
    if (!pasta) {
        ui::ErroPadrao(MensagemSemPastaFiscal());
        return;
    }
    auto biblioteca = bibliotecaMDFeConfigurada();
    if (!biblioteca) return;
    const config::AjustesInstalacao& ajustes = config::Instalacao();
    PedidoEmissaoMDFe p;
    p.mdfe = TMDFeCabecalho.FieldByName(QStringLiteral("MDfe")).AsInteger();
    p.protocoloMostrado = TMDFeCabecalho.FieldByName(QStringLiteral("Protocolo")).Value();
    p.pasta = *pasta;
    p.certificado = ajustes.Certificado;
    p.ambiente = AmbienteConfigurado();
    p.produto = ProdutoMDFeConfigurado();
    p.enderecoQRCode = ajustes.EnderecoQRCodeMDFe;
    p.relogio = Relogio;
    ResultadoEmissaoMDFe r;
    try {
        ui::CursorEspera espera;
        r = EmitirMDFe(m_banco, *biblioteca, p);
    } catch (...) {
        // A call that failed after the send marked the manifest, or after
        // its answer was stored: the clerk reads the error over the header
        // as it is stored now, not as it was before the click.
        atualizarCabecalho();
        throw;
    }
    certificadoRetido() = r.certificado;
    // The send marks the header and its answer clears or authorises it:
    // the window shows it as stored, whatever the outcome.
    atualizarCabecalho();
    MostrarAvisos(r.avisos);
    if (r.desfecho != DesfechoEmissaoMDFe::Autorizado) return;
    DadosDAMDFE dados = DadosDoManifesto(LerManifesto(m_banco, p.mdfe));
    dados.chave = r.chave;
    dados.qrCode = r.qrCode;
    TFRel_MDFEletronico rel(dados);
    imprimirDAMDFE(rel, *pasta, r.chave);
}

void TFMDFEletronico::SBCancelarClick() { enviarEvento(EventoMDFe::Cancelamento); }
void TFMDFEletronico::SBEncerrarClick() { enviarEvento(EventoMDFe::Encerramento); }

void TFMDFEletronico::enviarEvento(EventoMDFe evento)
{
    executar([&] {
        if (!gravarDigitacao()) return;
        ManifestoNaTela tela;
        tela.mdfe = TMDFeCabecalho.FieldByName(QStringLiteral("MDfe")).AsInteger();
        tela.protocolo = TMDFeCabecalho.FieldByName(QStringLiteral("Protocolo")).AsString();
        tela.cancelado = TMDFeCabecalho.FieldByName(QStringLiteral("Cancelado")).AsString();
        tela.encerrado = TMDFeCabecalho.FieldByName(QStringLiteral("Encerrado")).AsString();
        tela.enviado = TMDFeCabecalho.FieldByName(QStringLiteral("Enviado")).AsString();
        const QString recusa = RecusaEventoMDFe(evento, tela);
        if (!recusa.isEmpty()) {
            ui::ShowMessage(recusa);
            return;
        }
        auto biblioteca = bibliotecaMDFeConfigurada();
        if (!biblioteca) return;
        certificadoRetido() = config::Instalacao().Certificado;
        ResultadoEventoMDFe r;
        {
            ui::CursorEspera espera;
            r = EnviarEventoMDFe(m_banco, *biblioteca,
                                 {evento, tela, certificadoRetido(), AmbienteConfigurado(), agora()});
        }
        if (r.registrado) atualizarCabecalho();
        else ui::ShowMessage(r.mensagem);
    });
}

}
