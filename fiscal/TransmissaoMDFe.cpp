// The three transmission buttons of the manifest window: the issue (and the
// reprint of an authorised manifest), the cancellation and the closing.
#include "core/AjustesInstalacao.h"
#include "core/Configuracao.h"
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

#include <QScopeGuard>
#include <optional>

namespace fiscal {

namespace {

const QString CertificadoInvalido = QStringLiteral("Inválido");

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
    // Printed to PDF, it is the same document under the same name.
    rel.QREL_NF.arquivoPdf = pdf;
    const bool impresso = Imprimir ? Imprimir(rel, &erro) : rel.QREL_NF.printDirect({}, 1, &erro);
    if (!impresso) {
        ui::ErroPadrao(QStringLiteral("O DAMDFE não foi impresso.\n\n%1\n\nO arquivo \"%2\" foi gravado.").arg(erro, pdf));
        return false;
    }
    return true;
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
    const qlonglong mdfe = TMDFeCabecalho.FieldByName(QStringLiteral("MDfe")).AsInteger();
    // Another workstation may have issued this manifest since the window read it.
    const QVariant protocoloMostrado = TMDFeCabecalho.FieldByName(QStringLiteral("Protocolo")).Value();
    MDFeSemAutorizacao(m_banco, mdfe, protocoloMostrado).check();
    // Nothing is written or called without a fiscal folder or a library.
    const std::optional<QString> pastaFiscal = PastaFiscal();
    if (!pastaFiscal) {
        ui::ErroPadrao(MensagemSemPastaFiscal());
        return;
    }
    const QString pasta = *pastaFiscal;
    auto biblioteca = bibliotecaMDFeConfigurada();
    if (!biblioteca) return;

    // What the authority would refuse is told before anything is counted,
    // written or sent.
    const ManifestoMDFe manifesto = LerManifesto(m_banco, mdfe);
    if (manifesto.documentos.isEmpty()) throw ErroFiscal(MensagemMDFeSemDocumentos);
    const QString recusa = MensagemCamposFaltandoMDFe(CamposFaltandoMDFe(manifesto));
    if (!recusa.isEmpty()) {
        ui::ErroPadrao(recusa);
        return;
    }
    const int ambiente = AmbienteConfigurado();

    // The documents grid is not redrawn while the document is written.
    DBGDocumentos->setUpdatesEnabled(false);
    const auto liberarGrade = qScopeGuard([this] { DBGDocumentos->setUpdatesEnabled(true); });
    TMDFeDetalhe.First();

    const std::optional<int> lote = config::Inteiro(config::Instalacao().LoteMDFE);
    if (!lote) {
        ui::ErroPadrao(
            QStringLiteral("O valor de LoteMDFE na seção [BDados] do arquivo de configuração não é um número."));
        return;
    }
    QString erro;
    certificadoRetido() = config::Instalacao().Certificado;
    if (certificadoRetido() == CertificadoInvalido) {
        certificadoRetido().clear();
        const bibliotecamdfe::CertificadoMDFe c = biblioteca->PegaCertificadoMDFe(QString());
        certificadoRetido() = c.nome;
        if (c.status > bibliotecamdfe::LimiteCertificadoEscolhido) {
            ui::MessageDlg(MensagemFalhaCertificados + QStringLiteral("\n\n") + c.mensagem, ui::TipoMensagem::Informacao,
                           {ui::Botao::OK});
        } else if (!config::Gravar(&config::AjustesInstalacao::Certificado, c.nome, &erro)) {
            ui::ErroPadrao(erro);
        }
    }
    // The batch counter grows at every attempt.
    if (!config::Gravar(&config::AjustesInstalacao::LoteMDFE, QString::number(*lote + 1), &erro)) {
        ui::ErroPadrao(erro);
        return;
    }
    for (const char* sub : {"MDFe", "LoteMDFe", "Rec", "ProcMDFe", "PdfMDFe"}) Subpasta(pasta, QLatin1String(sub));

    std::optional<ui::CursorEspera> espera(std::in_place);
    OpcoesXmlMDFe opcoes;
    opcoes.relogio = Relogio;
    opcoes.produto = ProdutoMDFeConfigurado();
    opcoes.ambiente = ambiente;
    const CorpoXmlMDFe corpo = EscreverXmlMDFe(manifesto, opcoes);
    const QString chave = corpo.chave.chave;

    const bibliotecamdfe::SuplementoMDFe s =
        biblioteca->infMDFeSupl(config::Instalacao().EnderecoQRCodeMDFe, chave,
                                ambiente, certificadoRetido());
    if (s.status != bibliotecamdfe::SuplementoGerado) {
        espera.reset();
        ui::ShowMessage(MensagemErroQRCode);
        return;
    }
    TMDFeDetalhe.First();
    DBGDocumentos->setUpdatesEnabled(true);
    const QString arquivo = ArquivoEm(pasta, QStringLiteral("MDFe"), corpo.nomeArquivo());
    GravarArquivoFiscal(arquivo, CompletarXmlMDFe(corpo.bytes, s.bloco));
    // The key is kept before the send: received after midnight or at the
    // turn of a month, the manifest still goes by the key it was written with.
    GuardarChaveMDFe(m_banco, mdfe, protocoloMostrado, chave);
    const QString documento = QString::fromUtf8(LerArquivoFiscal(arquivo));

    const QString log = ArquivoEm(pasta, QStringLiteral("Rec"), QStringLiteral("Log_rec.xml"));
    const bibliotecamdfe::EnvioMDFe e = biblioteca->EnviaMDFe(AutorizadorMDFe, certificadoRetido(), VersaoMDFe, documento);
    AcrescentarLogFiscal(log, {QStringLiteral("EnviaMDFe i = %1").arg(e.status), QStringLiteral("msg = ") + e.mensagem,
                               QStringLiteral("retWS = ") + e.retornoWS,
                               QStringLiteral("ResultadoWs = ") + e.resultadoWs});
    GravarArquivoFiscal(ArquivoEm(pasta, QStringLiteral("Rec"), corpo.chave.semDigito() + QStringLiteral("-rec.xml")),
                        e.retornoWS.toUtf8());
    if (e.status != bibliotecamdfe::LoteRecebido) {
        espera.reset();
        ui::MessageDlg(QStringLiteral("Erro na chamada do WS...\n\n") + e.mensagem, ui::TipoMensagem::Erro,
                       {ui::Botao::OK});
        return;
    }

    const bibliotecamdfe::ConsultaMDFe q = biblioteca->BuscaMDFe(AutorizadorMDFe, ambiente, certificadoRetido(),
                                                                 VersaoMDFe, e.recibo, e.resultado);
    AcrescentarLogFiscal(log, {QStringLiteral("BuscaMDFe i = %1").arg(q.status), QStringLiteral("cMsg = ") + q.mensagem,
                               QStringLiteral("retWS = ") + q.retornoWS,
                               QStringLiteral("ResultadoWs = ") + q.resultadoWs});
    espera.reset();
    if (q.status != bibliotecamdfe::Autorizado && q.status != bibliotecamdfe::AutorizadoLote) {
        ui::ShowMessage(QString(23, u' ') + QStringLiteral("****************** MDFe não aprovado ******************") +
                        QStringLiteral("\n\n") + q.retornoWS);
        return;
    }

    // Stored before printed: a printer that fails never loses the
    // authorisation or the processed document.
    const QString protocolo = q.protocolo.left(15);
    const QString proc =
        ArquivoEm(pasta, QStringLiteral("ProcMDFe"), QStringLiteral("procMDFe") + chave + QStringLiteral(".xml"));
    try {
        GravarAutorizacaoMDFe(m_banco, mdfe, protocoloMostrado, e.dataHora.left(20), protocolo);
        atualizarCabecalho();
    } catch (const db::Error& erroBanco) {
        atualizarCabecalho();
        GravarArquivoFiscal(proc, q.documentoProcessado.toUtf8());
        ui::ErroPadrao(QStringLiteral("O MDFe foi autorizado (protocolo %1), mas o resultado não pôde ser gravado "
                                      "no manifesto.\n\n%2\n\nO documento processado foi gravado em \"%3\".")
                           .arg(protocolo, erroBanco.mensagem(), proc));
        return;
    }
    GravarArquivoFiscal(proc, q.documentoProcessado.toUtf8());

    DadosDAMDFE dados = DadosDoManifesto(LerManifesto(m_banco, mdfe));
    dados.chave = chave;
    dados.qrCode = s.qrCode;
    TFRel_MDFEletronico rel(dados);
    imprimirDAMDFE(rel, pasta, chave);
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
