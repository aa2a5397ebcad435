#include "fiscal/EmissaoMDFe.h"

#include "core/AjustesInstalacao.h"
#include "core/Configuracao.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/EventosMDFe.h"
#include "fiscal/PastaFiscal.h"
#include "fiscal/EmissaoCTe.h"
#include "fiscal/XmlCTe.h"

namespace fiscal {

namespace {

const QString CertificadoInvalido = QStringLiteral("Inválido");

}

ResultadoEmissaoMDFe EmitirMDFe(db::Database& banco, bibliotecamdfe::IMdfeLibrary& biblioteca, const PedidoEmissaoMDFe& p)
{
    ResultadoEmissaoMDFe r;
    r.certificado = p.certificado;
    // Another workstation may have issued this manifest since the window read it.
    MDFeSemAutorizacao(banco, p.mdfe, p.protocoloMostrado).check();

    // What the authority would refuse is told before anything is counted,
    // written or sent: a closed or cancelled manifest is issued no more.
    const ManifestoMDFe manifesto = LerManifesto(banco, p.mdfe);
    if (const QString fechado = RecusaManifestoFechado(manifesto.cabecalho.Texto(QStringLiteral("Encerrado")),
                                                       manifesto.cabecalho.Texto(QStringLiteral("Cancelado")));
        !fechado.isEmpty()) {
        r.avisos << AvisoFiscal::erro(fechado);
        return r;
    }
    if (manifesto.documentos.isEmpty()) throw ErroFiscal(MensagemMDFeSemDocumentos);
    const QString recusa = MensagemCamposFaltandoMDFe(CamposFaltandoMDFe(manifesto));
    if (!recusa.isEmpty()) {
        r.avisos << AvisoFiscal::erro(recusa);
        return r;
    }
    const std::optional<int> lote = config::Inteiro(config::Instalacao().LoteMDFE);
    if (!lote) {
        r.avisos << AvisoFiscal::erro(
            QStringLiteral("O valor de LoteMDFE na seção [BDados] do arquivo de configuração não é um número."));
        return r;
    }
    QString erro;
    if (r.certificado == CertificadoInvalido) {
        const bibliotecamdfe::CertificadoMDFe c = biblioteca.PegaCertificadoMDFe(QString());
        r.certificado = c.nome;
        if (c.status > bibliotecamdfe::LimiteCertificadoEscolhido)
            r.avisos << AvisoFiscal::caixa(MensagemFalhaCertificados + QStringLiteral("\n\n") + c.mensagem,
                                           ui::TipoMensagem::Informacao);
        else if (!config::Gravar(&config::AjustesInstalacao::Certificado, c.nome, &erro))
            r.avisos << AvisoFiscal::erro(erro);
    }
    // The batch counter grows at every attempt.
    if (!config::Gravar(&config::AjustesInstalacao::LoteMDFE, QString::number(*lote + 1), &erro)) {
        r.avisos << AvisoFiscal::erro(erro);
        return r;
    }
    r.desfecho = DesfechoEmissaoMDFe::Interrompido;
    const QString& pasta = p.pasta;
    for (const char* sub : {"MDFe", "LoteMDFe", "Rec", "ProcMDFe", "PdfMDFe"}) Subpasta(pasta, QLatin1String(sub));

    OpcoesXmlMDFe opcoes;
    opcoes.relogio = p.relogio;
    opcoes.produto = p.produto;
    opcoes.ambiente = p.ambiente;
    const CorpoXmlMDFe corpo = EscreverXmlMDFe(manifesto, opcoes);
    const QString chave = corpo.chave.chave;

    const bibliotecamdfe::SuplementoMDFe s = biblioteca.infMDFeSupl(p.enderecoQRCode, chave, p.ambiente, r.certificado);
    if (s.status != bibliotecamdfe::SuplementoGerado) {
        r.avisos << AvisoFiscal::mensagem(MensagemErroQRCode);
        return r;
    }
    r.chave = chave;
    r.qrCode = s.qrCode;
    const QString arquivo = ArquivoEm(pasta, QStringLiteral("MDFe"), corpo.nomeArquivo());
    GravarArquivoFiscal(arquivo, CompletarXmlMDFe(corpo.bytes, s.bloco));
    // The key is kept before the send: received after midnight or at the
    // turn of a month, the manifest still goes by the key it was written with.
    GuardarChaveMDFe(banco, p.mdfe, p.protocoloMostrado, chave);
    const QString documento = QString::fromUtf8(LerArquivoFiscal(arquivo));

    const QString log = ArquivoEm(pasta, QStringLiteral("Rec"), QStringLiteral("Log_rec.xml"));
    const bibliotecamdfe::EnvioMDFe e = biblioteca.EnviaMDFe(AutorizadorMDFe, r.certificado, VersaoMDFe, documento);
    AcrescentarLogFiscal(log, {QStringLiteral("EnviaMDFe i = %1").arg(e.status), QStringLiteral("msg = ") + e.mensagem,
                               QStringLiteral("retWS = ") + e.retornoWS,
                               QStringLiteral("ResultadoWs = ") + e.resultadoWs});
    GravarArquivoFiscal(ArquivoEm(pasta, QStringLiteral("Rec"), corpo.chave.semDigito() + QStringLiteral("-rec.xml")),
                        e.retornoWS.toUtf8());
    if (e.status != bibliotecamdfe::LoteRecebido) {
        r.desfecho = DesfechoEmissaoMDFe::EnvioFalhou;
        r.avisos << AvisoFiscal::caixa(QStringLiteral("Erro na chamada do WS...\n\n") + e.mensagem, ui::TipoMensagem::Erro);
        return r;
    }

    const bibliotecamdfe::ConsultaMDFe q =
        biblioteca.BuscaMDFe(AutorizadorMDFe, p.ambiente, r.certificado, VersaoMDFe, e.recibo, e.resultado);
    AcrescentarLogFiscal(log, {QStringLiteral("BuscaMDFe i = %1").arg(q.status), QStringLiteral("cMsg = ") + q.mensagem,
                               QStringLiteral("retWS = ") + q.retornoWS,
                               QStringLiteral("ResultadoWs = ") + q.resultadoWs});
    if (q.status != bibliotecamdfe::Autorizado && q.status != bibliotecamdfe::AutorizadoLote) {
        r.desfecho = DesfechoEmissaoMDFe::NaoAprovado;
        r.avisos << AvisoFiscal::mensagem(QString(23, u' ') +
                                          QStringLiteral("****************** MDFe não aprovado ******************") +
                                          QStringLiteral("\n\n") + q.retornoWS);
        return r;
    }

    // Stored before printed: a printer that fails never loses the
    // authorisation or the processed document.
    r.protocolo = q.protocolo.left(15);
    const QString proc =
        ArquivoEm(pasta, QStringLiteral("ProcMDFe"), QStringLiteral("procMDFe") + chave + QStringLiteral(".xml"));
    try {
        GravarAutorizacaoMDFe(banco, p.mdfe, p.protocoloMostrado, e.dataHora.left(20), r.protocolo);
    } catch (const db::Error& erroBanco) {
        GravarArquivoFiscal(proc, q.documentoProcessado.toUtf8());
        r.desfecho = DesfechoEmissaoMDFe::AutorizadoSemRegistro;
        r.avisos << AvisoFiscal::erro(QStringLiteral("O MDFe foi autorizado (protocolo %1), mas o resultado não pôde ser "
                                                     "gravado no manifesto.\n\n%2\n\nO documento processado foi gravado em \"%3\".")
                                          .arg(r.protocolo, erroBanco.mensagem(), proc));
        return r;
    }
    GravarArquivoFiscal(proc, q.documentoProcessado.toUtf8());
    r.desfecho = DesfechoEmissaoMDFe::Autorizado;
    return r;
}

}
