#include "fiscal/EmissaoMDFe.h"

#include "core/AjustesInstalacao.h"
#include "core/Configuracao.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/EventosMDFe.h"
#include "fiscal/PastaFiscal.h"
#include "fiscal/EmissaoCTe.h"
#include "fiscal/XmlCTe.h"
#include "platform/db/Sql.h"

namespace fiscal {

namespace {

const QString CertificadoInvalidoMDFe = QStringLiteral("Inválido");

class EmissaoManifesto {
public:
    EmissaoManifesto(db::Database& banco, bibliotecamdfe::IMdfeLibrary& biblioteca, const PedidoEmissaoMDFe& p)
        : m_banco(banco), m_biblioteca(biblioteca), m_p(p)
    {
        r.certificado = p.certificado;
    }
    void executar();
    ResultadoEmissaoMDFe r;

private:
    void escolherCertificado();
    void criarPastas() const;
    void retomar(const EnvioPendenteMDFe& envio);
    void enviar(const QString& documento, const QString& chave);
    void consultar(const QString& recibo, const QString& resultado, const QString& dataHora, const QString& chave);
    void liberar(const QString& recibo);
    QString protocoloGuardado() const;
    QString log() const { return ArquivoEm(m_p.pasta, QStringLiteral("Rec"), QStringLiteral("Log_rec.xml")); }

    db::Database& m_banco;
    bibliotecamdfe::IMdfeLibrary& m_biblioteca;
    const PedidoEmissaoMDFe& m_p;
    ManifestoMDFe m_enviado;   // the manifest the document sent was written from
};

void EmissaoManifesto::executar()
{
    // Another workstation may have issued this manifest since the window read it.
    VerificarSemAutorizacao(m_banco, m_p.mdfe, m_p.protocoloMostrado);

    // What the authority would refuse is told before anything is counted,
    // written or sent: a closed or cancelled manifest is issued no more, nor
    // is one authorised.
    m_enviado = LerManifesto(m_banco, m_p.mdfe);
    const ManifestoMDFe& manifesto = m_enviado;
    if (const QString fechado = RecusaManifestoFechado(manifesto.cabecalho.Texto(QStringLiteral("Encerrado")),
                                                       manifesto.cabecalho.Texto(QStringLiteral("Cancelado")));
        !fechado.isEmpty()) {
        r.avisos << AvisoFiscal::erro(fechado);
        return;
    }
    if (!manifesto.cabecalho.Texto(QStringLiteral("Protocolo")).trimmed().isEmpty()) {
        r.avisos << AvisoFiscal::erro(MensagemMDFeAutorizado);
        return;
    }
    // Sent before and its answer never stored: the authority is asked for
    // it, and nothing new is written or sent.
    if (const std::optional<EnvioPendenteMDFe> envio = EnvioPendente(manifesto)) {
        escolherCertificado();
        retomar(*envio);
        return;
    }
    if (manifesto.documentos.isEmpty()) throw ErroFiscal(MensagemMDFeSemDocumentos);
    if (const QString cancelado = RecusaCTeCanceladoNoManifesto(m_banco, m_p.mdfe); !cancelado.isEmpty()) {
        r.avisos << AvisoFiscal::erro(cancelado);
        return;
    }
    const QString recusa = MensagemCamposFaltandoMDFe(CamposFaltandoMDFe(manifesto));
    if (!recusa.isEmpty()) {
        r.avisos << AvisoFiscal::erro(recusa);
        return;
    }
    const std::optional<int> lote = config::Inteiro(config::Instalacao().LoteMDFE);
    if (!lote) {
        r.avisos << AvisoFiscal::erro(
            QStringLiteral("O valor de LoteMDFE na seção [BDados] do arquivo de configuração não é um número."));
        return;
    }
    escolherCertificado();
    // The batch counter grows at every attempt.
    QString erro;
    if (!config::Gravar(&config::AjustesInstalacao::LoteMDFE, QString::number(*lote + 1), &erro)) {
        r.avisos << AvisoFiscal::erro(erro);
        return;
    }
    r.desfecho = DesfechoEmissaoMDFe::Interrompido;
    criarPastas();

    OpcoesXmlMDFe opcoes;
    opcoes.relogio = m_p.relogio;
    opcoes.produto = m_p.produto;
    opcoes.ambiente = m_p.ambiente;
    const CorpoXmlMDFe corpo = EscreverXmlMDFe(manifesto, opcoes);
    const QString chave = corpo.chave.chave;

    const bibliotecamdfe::SuplementoMDFe s = m_biblioteca.infMDFeSupl(m_p.enderecoQRCode, chave, m_p.ambiente, r.certificado);
    if (s.status != bibliotecamdfe::SuplementoGerado) {
        r.avisos << AvisoFiscal::mensagem(MensagemErroQRCode);
        return;
    }
    r.chave = chave;
    r.qrCode = s.qrCode;
    const QString arquivo = ArquivoEm(m_p.pasta, QStringLiteral("MDFe"), corpo.nomeArquivo());
    GravarArquivoFiscal(arquivo, CompletarXmlMDFe(corpo.bytes, s.bloco));
    const QString documento = QString::fromUtf8(LerArquivoFiscal(arquivo));
    // From here until its answer is stored the manifest stays as the
    // document was written from it (MarcarMDFeEnviado stops here when it
    // changed meanwhile); its key is kept with the mark: received after
    // midnight or at the turn of a month, it still goes by that key.
    MarcarMDFeEnviado(m_banco, m_p.mdfe, m_p.protocoloMostrado, manifesto, chave);
    enviar(documento, chave);
}

void EmissaoManifesto::escolherCertificado()
{
    if (r.certificado != CertificadoInvalidoMDFe) return;
    QString erro;
    const bibliotecamdfe::CertificadoMDFe c = m_biblioteca.PegaCertificadoMDFe(QString());
    r.certificado = c.nome;
    if (c.status > bibliotecamdfe::LimiteCertificadoEscolhido)
        r.avisos << AvisoFiscal::caixa(MensagemFalhaCertificados + QStringLiteral("\n\n") + c.mensagem,
                                       ui::TipoMensagem::Informacao);
    else if (!config::Gravar(&config::AjustesInstalacao::Certificado, c.nome, &erro))
        r.avisos << AvisoFiscal::erro(erro);
}

void EmissaoManifesto::criarPastas() const
{
    for (const char* sub : {"MDFe", "LoteMDFe", "Rec", "ProcMDFe", "PdfMDFe"}) Subpasta(m_p.pasta, QLatin1String(sub));
}

void EmissaoManifesto::retomar(const EnvioPendenteMDFe& envio)
{
    r.desfecho = DesfechoEmissaoMDFe::Interrompido;
    criarPastas();
    r.chave = envio.chave;
    if (!envio.recibo.isEmpty()) {
        consultar(envio.recibo, envio.resultado, envio.dataHora, envio.chave);
    } else {
        // The send never told its receipt (the program stopped while it
        // ran): the document kept under the manifest's key goes again as it
        // was, and the authority answers for that key.
        const QString arquivo = ArquivoEm(m_p.pasta, QStringLiteral("MDFe"), envio.chave + QStringLiteral("-mdfe.xml"));
        enviar(QString::fromUtf8(LerArquivoFiscal(arquivo)), envio.chave);
    }
    // The DAMDFE's QR code, asked again as a reprint asks it.
    if (r.desfecho == DesfechoEmissaoMDFe::Autorizado)
        r.qrCode = m_biblioteca.infMDFeSupl(m_p.enderecoQRCode, envio.chave, m_p.ambiente, r.certificado).qrCode;
}

QString EmissaoManifesto::protocoloGuardado() const
{
    db::sql::Statement st =
        db::sql::exec(m_banco, QStringLiteral("SELECT Protocolo FROM MDFeCabecalho WHERE MDfe = ?"), {m_p.mdfe});
    return st->next() ? st->value(0).toString().trimmed() : QString();
}

void EmissaoManifesto::liberar(const QString& recibo)
{
    LiberarEnvioMDFe(m_banco, m_p.mdfe, recibo);
}

void EmissaoManifesto::enviar(const QString& documento, const QString& chave)
{
    bibliotecamdfe::EnvioMDFe e;
    try {
        e = m_biblioteca.EnviaMDFe(AutorizadorMDFe, r.certificado, VersaoMDFe, documento);
    } catch (...) {
        // The call itself failed: nothing reached the authority, and the
        // manifest is open again. The call's error is what the clerk
        // reads; a database that cannot clear the mark leaves the manifest
        // sent, for the next issue to send again.
        try {
            liberar(QString());
        } catch (...) {
        }
        throw;
    }
    // The answer is stored before the files: a file that cannot be written
    // never loses the receipt the next issue asks with.
    if (e.status == bibliotecamdfe::LoteRecebido)
        GuardarReciboMDFe(m_banco, m_p.mdfe, e.recibo, e.resultado, e.dataHora.left(20), chave, m_enviado);
    else liberar(QString());
    AcrescentarLogFiscal(log(), {QStringLiteral("EnviaMDFe i = %1").arg(e.status), QStringLiteral("msg = ") + e.mensagem,
                                 QStringLiteral("retWS = ") + e.retornoWS,
                                 QStringLiteral("ResultadoWs = ") + e.resultadoWs});
    GravarArquivoFiscal(ArquivoEm(m_p.pasta, QStringLiteral("Rec"), chave.left(43) + QStringLiteral("-rec.xml")),
                        e.retornoWS.toUtf8());
    if (e.status != bibliotecamdfe::LoteRecebido) {
        r.desfecho = DesfechoEmissaoMDFe::EnvioFalhou;
        r.avisos << AvisoFiscal::caixa(QStringLiteral("Erro na chamada do WS...\n\n") + e.mensagem, ui::TipoMensagem::Erro);
        return;
    }
    consultar(e.recibo, e.resultado, e.dataHora.left(20), chave);
}

void EmissaoManifesto::consultar(const QString& recibo, const QString& resultado, const QString& dataHora, const QString& chave)
{
    // A query that fails as a call leaves the manifest sent with its
    // receipt: the next "Registrar MDFe" asks again.
    const bibliotecamdfe::ConsultaMDFe q =
        m_biblioteca.BuscaMDFe(AutorizadorMDFe, m_p.ambiente, r.certificado, VersaoMDFe, recibo, resultado);
    if (q.status != bibliotecamdfe::Autorizado && q.status != bibliotecamdfe::AutorizadoLote) liberar(recibo);
    AcrescentarLogFiscal(log(), {QStringLiteral("BuscaMDFe i = %1").arg(q.status), QStringLiteral("cMsg = ") + q.mensagem,
                                 QStringLiteral("retWS = ") + q.retornoWS,
                                 QStringLiteral("ResultadoWs = ") + q.resultadoWs});
    if (q.status != bibliotecamdfe::Autorizado && q.status != bibliotecamdfe::AutorizadoLote) {
        r.desfecho = DesfechoEmissaoMDFe::NaoAprovado;
        r.avisos << AvisoFiscal::mensagem(QString(23, u' ') +
                                          QStringLiteral("****************** MDFe não aprovado ******************") +
                                          QStringLiteral("\n\n") + q.retornoWS);
        return;
    }

    // Stored before printed: a printer that fails never loses the
    // authorisation or the processed document.
    r.protocolo = q.protocolo.left(15);
    const QString proc =
        ArquivoEm(m_p.pasta, QStringLiteral("ProcMDFe"), QStringLiteral("procMDFe") + chave + QStringLiteral(".xml"));
    try {
        GravarAutorizacaoMDFe(m_banco, m_p.mdfe, m_p.protocoloMostrado, dataHora, r.protocolo);
    } catch (const db::Error& erroBanco) {
        GravarArquivoFiscal(proc, q.documentoProcessado.toUtf8());
        // Another workstation asked for the same answer and stored it first.
        if (protocoloGuardado() == r.protocolo) {
            r.desfecho = DesfechoEmissaoMDFe::Autorizado;
            return;
        }
        r.desfecho = DesfechoEmissaoMDFe::AutorizadoSemRegistro;
        r.avisos << AvisoFiscal::erro(QStringLiteral("O MDFe foi autorizado (protocolo %1), mas o resultado não pôde ser "
                                                     "gravado no manifesto.\n\n%2\n\nO documento processado foi gravado em \"%3\".")
                                          .arg(r.protocolo, erroBanco.mensagem(), proc));
        return;
    }
    GravarArquivoFiscal(proc, q.documentoProcessado.toUtf8());
    r.desfecho = DesfechoEmissaoMDFe::Autorizado;
}

}

ResultadoEmissaoMDFe EmitirMDFe(db::Database& banco, bibliotecamdfe::IMdfeLibrary& biblioteca, const PedidoEmissaoMDFe& p)
{
    EmissaoManifesto e(banco, biblioteca, p);
    e.executar();
    return e.r;
}

}
