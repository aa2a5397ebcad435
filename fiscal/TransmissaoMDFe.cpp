// The three transmission buttons of the manifest window: the issue (and the
// reprint of an authorised manifest), the cancellation and the closing.
#include "core/Configuracao.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/MDFe.h"
#include "fiscal/PastaFiscal.h"
#include "fiscal/UCTEletronico.h"
#include "fiscal/UMDFEletronico.h"
#include "fiscal/URel_MDFEletronico.h"
#include "fiscal/XmlCTe.h"
#include "fiscal/XmlMDFe.h"
#include "platform/fiscal/BibliotecaMDFe.h"
#include "platform/fiscal/DataHoraFiscal.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QPointer>
#include <optional>

namespace fiscal {

namespace {

const QString AutorizadorMDFe = QStringLiteral("RS");
const QString VersaoMDFe = QStringLiteral("3.00");
constexpr int AmbienteMDFe = 1;   // the same as tpAmb in the document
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

// Holds the redraw of a grid for the life of the object (or of the grid).
class RedesenhoSuspenso {
public:
    explicit RedesenhoSuspenso(QWidget* w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    ~RedesenhoSuspenso()
    {
        if (m_w) m_w->setUpdatesEnabled(true);
    }
    RedesenhoSuspenso(const RedesenhoSuspenso&) = delete;
    RedesenhoSuspenso& operator=(const RedesenhoSuspenso&) = delete;

private:
    QPointer<QWidget> m_w;
};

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
    try {
        if (TMDFeCabecalho.state() != db::State::Browse) TMDFeCabecalho.Cancel();
        TMDFeCabecalho.Refresh();
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
    }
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
    try {
        passos();
    } catch (const db::Stale& e) {
        ui::ErroPadrao(e.message());
        atualizarCabecalho();
    } catch (const ErroFiscal& e) {
        ui::ErroPadrao(e.mensagem());
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
    }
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
        biblioteca->infMDFeSupl(config::Instalacao().EnderecoQRCodeMDFe, dados.chave, AmbienteMDFe, certificadoRetido());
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

    std::optional<RedesenhoSuspenso> grade(std::in_place, DBGDocumentos);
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
    const ManifestoMDFe manifesto = LerManifesto(m_banco, mdfe);
    OpcoesXmlMDFe opcoes;
    opcoes.relogio = Relogio;
    opcoes.produto = ProdutoMDFeConfigurado();
    const CorpoXmlMDFe corpo = EscreverXmlMDFe(manifesto, opcoes);
    const QString chave = corpo.chave.chave;

    const bibliotecamdfe::SuplementoMDFe s =
        biblioteca->infMDFeSupl(config::Instalacao().EnderecoQRCodeMDFe, chave,
                                AmbienteMDFe, certificadoRetido());
    if (s.status != bibliotecamdfe::SuplementoGerado) {
        espera.reset();
        ui::ShowMessage(MensagemErroQRCode);
        return;
    }
    TMDFeDetalhe.First();
    grade.reset();
    const QString arquivo = ArquivoEm(pasta, QStringLiteral("MDFe"), corpo.nomeArquivo());
    GravarArquivoFiscal(arquivo, CompletarXmlMDFe(corpo.bytes, s.bloco));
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

    const bibliotecamdfe::ConsultaMDFe q = biblioteca->BuscaMDFe(AutorizadorMDFe, AmbienteMDFe, certificadoRetido(),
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
                           .arg(protocolo, erroBanco.message(), proc));
        return;
    }
    GravarArquivoFiscal(proc, q.documentoProcessado.toUtf8());

    DadosDAMDFE dados = DadosDoManifesto(LerManifesto(m_banco, mdfe));
    dados.chave = chave;
    dados.qrCode = s.qrCode;
    TFRel_MDFEletronico rel(dados);
    imprimirDAMDFE(rel, pasta, chave);
}

void TFMDFEletronico::SBCancelarClick()
{
    executar([&] {
        if (!gravarDigitacao()) return;
        if (TMDFeCabecalho.FieldByName(QStringLiteral("Cancelado")).AsString() == u"T") {
            ui::ShowMessage(QStringLiteral("MDFe cancelado anteriormente"));
            return;
        }
        const QString protocolo = TMDFeCabecalho.FieldByName(QStringLiteral("Protocolo")).AsString().trimmed();
        if (protocolo.isEmpty()) {
            ui::ShowMessage(MensagemMDFeNaoAutorizado);
            return;
        }
        auto biblioteca = bibliotecaMDFeConfigurada();
        if (!biblioteca) return;
        const qlonglong mdfe = TMDFeCabecalho.FieldByName(QStringLiteral("MDfe")).AsInteger();
        const QString protocoloMostrado = TMDFeCabecalho.FieldByName(QStringLiteral("Protocolo")).AsString();
        // Nothing is sent for a manifest another workstation has cancelled meanwhile.
        MDFeParaEvento(m_banco, mdfe, EventoMDFe::Cancelamento, protocoloMostrado).check();
        certificadoRetido() = config::Instalacao().Certificado;
        const QString chave = ChaveMDFe();
        std::optional<ui::CursorEspera> espera(std::in_place);
        const bibliotecamdfe::EventoMDFe ev =
            biblioteca->CancelaMDFeEvento(AutorizadorMDFe, AmbienteMDFe, certificadoRetido(), VersaoMDFe, chave,
                                          protocolo, QStringLiteral("Cancelamento da MDFe"), DataHoraFiscal(agora()));
        espera.reset();
        if (ev.status == bibliotecamdfe::EventoRegistrado) {
            GravarEventoMDFe(m_banco, mdfe, EventoMDFe::Cancelamento, protocoloMostrado);
            atualizarCabecalho();
        } else {
            ui::ShowMessage(QStringLiteral("%1: ocorreu um erro ao cancelar o MDFe").arg(ev.status));
        }
    });
}

void TFMDFEletronico::SBEncerrarClick()
{
    executar([&] {
        if (!gravarDigitacao()) return;
        if (TMDFeCabecalho.FieldByName(QStringLiteral("Encerrado")).AsString() == u"T") {
            ui::ShowMessage(QStringLiteral("MDFe já encerrado anteriormente"));
            return;
        }
        const QString protocolo = TMDFeCabecalho.FieldByName(QStringLiteral("Protocolo")).AsString().trimmed();
        if (protocolo.isEmpty()) {
            ui::ShowMessage(MensagemMDFeNaoAutorizado);
            return;
        }
        auto biblioteca = bibliotecaMDFeConfigurada();
        if (!biblioteca) return;
        const qlonglong mdfe = TMDFeCabecalho.FieldByName(QStringLiteral("MDfe")).AsInteger();
        const QString protocoloMostrado = TMDFeCabecalho.FieldByName(QStringLiteral("Protocolo")).AsString();
        // Nothing is sent for a manifest another workstation has closed meanwhile.
        MDFeParaEvento(m_banco, mdfe, EventoMDFe::Encerramento, protocoloMostrado).check();
        certificadoRetido() = config::Instalacao().Certificado;
        const QString chave = ChaveMDFe();
        // The unloading municipality the document declared, wherever the
        // documents grid stands.
        const ManifestoMDFe m = LerManifesto(m_banco, mdfe);
        const QString municipio = m.documentos.isEmpty() ? QString() : m.documentos.first().Texto(QStringLiteral("IBGECidade"));
        const QDateTime t = agora();
        std::optional<ui::CursorEspera> espera(std::in_place);
        const bibliotecamdfe::EventoMDFe ev = biblioteca->EncerraMDFeEvento(
            AutorizadorMDFe, AmbienteMDFe, certificadoRetido(), VersaoMDFe, chave, protocolo,
            t.date().toString(QStringLiteral("yyyy-MM-dd")), municipio.left(2), municipio, DataHoraFiscal(t));
        espera.reset();
        if (ev.status == bibliotecamdfe::EventoRegistrado) {
            GravarEventoMDFe(m_banco, mdfe, EventoMDFe::Encerramento, protocoloMostrado);
            atualizarCabecalho();
        } else {
            ui::ShowMessage(QStringLiteral("%1: ocorreu um erro ao encerrar o MDFe").arg(ev.status));
        }
    });
}

}
