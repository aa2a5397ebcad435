/*
 * Provides the MDF-e library in two forms: a local one that checks its arguments and builds the
 * replies itself, and a scripted one that records calls and falls back on the local one when no
 * answer is queued. Both are reached through a registry by name. The document passes between calls
 * as text: EnviaMDFe returns it, signed, in resultado, and BuscaMDFe needs that text to find the
 * key and build the authorised document. Cancellation and closing share one routine that differs
 * only in event type and description.
 */
#include "platform/fiscal/BibliotecaMDFe.h"

#include "platform/fiscal/DataHoraFiscal.h"
#include "platform/fiscal/EscritorXml.h"


namespace bibliotecamdfe {

namespace {

using namespace servicofiscal;

const QString NamespaceMDFeLocal = QStringLiteral("http://www.portalfiscal.inf.br/mdfe");

// A registry of its own, separate from the CT-e one, so the same name can stand in both without
// clashing. It is built on first use, which lets static initialisers elsewhere register safely
// before this file's own statics are ready.
RegistroBibliotecas<IMdfeLibrary>& registroMDFe()
{
    static RegistroBibliotecas<IMdfeLibrary> r;
    return r;
}

// The single configuration that the local factory copies from. Setting it affects instances made
// afterwards.
ConfiguracaoMDFeLocal& configuracaoMDFeLocal()
{
    static ConfiguracaoMDFeLocal c;
    return c;
}

// A signature of the form the layout requires; its values are placeholders.
QString assinaturaLocal(const QString& chave)
{
    // The Reference must point at the Id of the signed element, which is MDFe followed by the key;
    // %1 completes it. The digest, signature and certificate values are fixed text, so nothing
    // here can be verified cryptographically.
    return QStringLiteral(
               "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
               "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
               "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
               "<Reference URI=\"#MDFe%1\"><Transforms>"
               "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
               "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
               "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>AAAA</DigestValue>"
               "</Reference></SignedInfo><SignatureValue>AAAA</SignatureValue>"
               "<KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>")
        .arg(chave);
}

// Returns the oldest scripted answer and removes it, or calls padrao when none is left. Because
// padrao is called lazily, a queued answer keeps the local implementation from running. The
// element is moved out first, since pop_front destroys it.
template <class T, class F>
T proximaRespostaMDFe(std::deque<T>& fila, F&& padrao)
{
    if (fila.empty()) return padrao();
    T r = std::move(fila.front());
    fila.pop_front();
    return r;
}

}

void RegistrarBibliotecaMDFe(const QString& nome, FabricaBibliotecaMDFe fabrica)
{
    registroMDFe().Registrar(nome, std::move(fabrica));
}

// The lambda copies the configuration at each creation. With no implementation under the name the
// result is null, so callers must test it before use.
std::unique_ptr<IMdfeLibrary> CriarBibliotecaMDFe(const QString& nome)
{
    return registroMDFe().Criar(nome, NomeLocalMDFe,
                                [] { return std::make_unique<BibliotecaMDFeLocal>(configuracaoMDFeLocal()); });
}

QString MensagemBibliotecaMDFeIndisponivel(const QString& nome)
{
    return QStringLiteral("A biblioteca de MDF-e \"%1\" não está disponível nesta instalação. "
                          "Verifique a configuração BibliotecaMDFe.")
        .arg(nome);
}

void DefinirConfiguracaoMDFeLocal(const ConfiguracaoMDFeLocal& c) { configuracaoMDFeLocal() = c; }

// The first argument gives the shared base the element names and namespace of this document type,
// which its common reply builders work with. The base also takes the clock from c before c is
// moved into m_cfg.
BibliotecaMDFeLocal::BibliotecaMDFeLocal(ConfiguracaoMDFeLocal c)
    : ServicoFiscalLocal({QStringLiteral("MDFe"), QStringLiteral("infMDFe"), QStringLiteral("retEnviMDFe"),
                          QStringLiteral("mdfeProc"), NamespaceMDFeLocal},
                         c.relogio),
      m_cfg(std::move(c))
{
}

QString BibliotecaMDFeLocal::ReciboDe(const QString& chave) { return ReciboLocal(chave); }

// Same layout as the CT-e protocol but starting with 9, so the two kinds are easy to tell apart. A
// key starting 3524, with number 000000123 and ending in 7, gives 935240000001237, the 15 digits
// that evento requires of a protocol.
QString BibliotecaMDFeLocal::ProtocoloDe(const QString& chave)
{
    return QStringLiteral("9") + chave.left(4) + chave.mid(25, 9) + chave.right(1);
}

CertificadoMDFe BibliotecaMDFeLocal::PegaCertificadoMDFe(const QString& nome)
{
    const CertificadoLocal c = EscolherCertificado(m_cfg.certificado, nome);
    CertificadoMDFe r;
    // One above the limit, so a comparison with LimiteCertificadoEscolhido sees the failure. When
    // a certificate is found, the status keeps its initial value.
    if (!c.encontrado) r.status = LimiteCertificadoEscolhido + 1;
    r.nome = c.nome;
    r.mensagem = c.mensagem;
    return r;
}

SuplementoMDFe BibliotecaMDFeLocal::infMDFeSupl(const QString& endereco, const QString& chave, int ambiente,
                                                const QString&)
{
    SuplementoMDFe r;
    // The check returns 0 when address and key are usable, and otherwise a code with the message
    // filled in. In that case the block and the QR-code text stay empty.
    r.status = VerificarSuplemento(endereco, chave, r.mensagem);
    if (r.status != 0) return r;
    r.qrCode = qrCode(endereco, chave, ambiente);
    // CDATA lets the address keep its ampersands unescaped, so the block holds the same characters
    // as r.qrCode. Escaping it as well would leave literal entities in the text read back from the
    // XML.
    r.bloco = QStringLiteral("<infMDFeSupl><qrCodMDFe><![CDATA[") + r.qrCode +
              QStringLiteral("]]></qrCodMDFe></infMDFeSupl>");
    r.status = SuplementoGerado;
    r.mensagem = QStringLiteral("QR-Code gerado.");
    return r;
}

EnvioMDFe BibliotecaMDFeLocal::EnviaMDFe(const QString&, const QString& certificado, const QString& versao,
                                         const QString& documento)
{
    EnvioMDFe r;
    // The key is read from the extracted element rather than from the whole input. mdfe is not
    // const because the signature may be inserted into it below.
    QString mdfe = elemento(documento);
    const QString chave = chaveDoDocumento(mdfe);
    // A missing document takes precedence over an unusable certificate: with both, the status is
    // 215.
    if (chave.isEmpty()) r.status = 215;
    else if (!CertificadoValido(certificado)) r.status = 280;
    if (r.status != 0) {
        r.mensagem = MotivoRejeicao(r.status);
        r.retornoWS = RetornoRejeitado(QStringLiteral("retEnviMDFe"), r.status, r.mensagem);
        r.resultadoWs = r.retornoWS;
        return r;
    }
    // A document that already carries a signature is left alone, so it never gets a second one.
    // The closing tag </MDFe> has 7 characters, so the insertion lands just before it: at position
    // 493 in a text of 500. This depends on the element ending exactly with that tag, without
    // trailing space.
    if (!mdfe.contains(QStringLiteral("<Signature")))
        mdfe.insert(mdfe.size() - 7, assinaturaLocal(chave));
    // The clock is read once, so dataHora and the time inside the reply describe the same moment.
    const QDateTime t = agora();
    r.status = LoteRecebido;
    r.mensagem = QStringLiteral("Arquivo recebido com sucesso");
    r.recibo = ReciboDe(chave);
    // Day first and a 24-hour clock: 5 March 2024 at 14:07:09 becomes 05/03/2024 14:07:09. The
    // reply itself uses the fiscal format instead.
    r.dataHora = t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    r.retornoWS = retornoRecebido(versao, Conteudo(mdfe, QStringLiteral("tpAmb")), chave, r.mensagem, r.recibo,
                                  DataHoraFiscal(t));
    r.resultadoWs = r.retornoWS;
    // Callers must keep this text and pass it to BuscaMDFe as resultadoEnvio. It is the document
    // with its signature, not the service's reply, which is in retornoWS.
    r.resultado = mdfe;
    return r;
}

ConsultaMDFe BibliotecaMDFeLocal::BuscaMDFe(const QString&, int ambiente, const QString& certificado,
                                            const QString& versao, const QString& recibo,
                                            const QString& resultadoEnvio)
{
    ConsultaMDFe r;
    // The document comes from the text handed back after the send, so the query works on a new
    // instance. An input without a document ends in 215 before the receipt is looked at.
    const QString mdfe = elemento(resultadoEnvio);
    const QString chave = chaveDoDocumento(mdfe);
    if (chave.isEmpty()) r.status = 215;
    else if (!SoDigitos(recibo, 15)) r.status = 248;
    else if (!CertificadoValido(certificado)) r.status = 280;
    if (r.status != 0) {
        r.mensagem = MotivoRejeicao(r.status);
        r.retornoWS = RetornoRejeitado(QStringLiteral("retConsReciMDFe"), r.status, r.mensagem);
        r.resultadoWs = r.retornoWS;
        return r;
    }
    r.status = Autorizado;
    r.protocolo = ProtocoloDe(chave);
    r.mensagem = QStringLiteral("Autorizado o uso do MDF-e");
    const QString protocolo =
        protocoloAutorizacao(versao, ambiente, chave, DataHoraFiscal(agora()), r.protocolo, r.mensagem);
    // The protocol built above is placed in both the processed document and the reply, which keeps
    // their number and time identical.
    r.documentoProcessado = documentoProcessado(versao, mdfe, protocolo);
    r.retornoWS = retornoConsulta(versao, ambiente, recibo, chave, protocolo);
    r.resultadoWs = r.retornoWS;
    return r;
}

// Checks the key before the protocol, so 236 wins when both are malformed. Every outcome, accepted
// or rejected, goes through the same XML below and differs in cStat and xMotivo.
EventoMDFe BibliotecaMDFeLocal::evento(const QString& tipo, const QString& descricao, int ambiente,
                                       const QString& chave, const QString& protocolo)
{
    EventoMDFe r;
    if (!SoDigitos(chave, 44)) r.status = 236;
    else if (!SoDigitos(protocolo, 15)) r.status = 222;
    else r.status = EventoRegistrado;
    const QString motivo =
        r.status == EventoRegistrado ? QStringLiteral("Evento registrado e vinculado a MDF-e") : MotivoRejeicao(r.status);
    // Each single arg call fills the lowest marker left, so the first four must stay in the order
    // %1 to %4: namespace, environment, state code, status. The last call fills %5 to %9 in one
    // pass. The sequence number is fixed at 1.
    r.retornoWS = QStringLiteral("<retEventoMDFe xmlns=\"%1\" versao=\"3.00\"><infEvento><tpAmb>%2</tpAmb>"
                                 "<verAplic>Local</verAplic><cOrgao>%3</cOrgao><cStat>%4</cStat><xMotivo>%5</xMotivo>"
                                 "<chMDFe>%6</chMDFe><tpEvento>%7</tpEvento><xEvento>%8</xEvento><nSeqEvento>1</nSeqEvento>"
                                 "<dhRegEvento>%9</dhRegEvento></infEvento></retEventoMDFe>")
                      .arg(NamespaceMDFeLocal)
                      .arg(ambiente)
                      .arg(chave.left(2))
                      .arg(r.status)
                      .arg(motivo, chave, tipo, descricao, DataHoraFiscal(agora()));
    r.resultado = r.retornoWS;
    return r;
}

EventoMDFe BibliotecaMDFeLocal::CancelaMDFeEvento(const QString&, int ambiente, const QString&, const QString&,
                                                  const QString& chave, const QString& protocolo, const QString&,
                                                  const QString&)
{
    // The certificate, reason and event time have no influence on this answer; only environment,
    // key and protocol are passed on. The scripted library records the others, so that is where a
    // test can check them.
    return evento(QStringLiteral("110111"), QStringLiteral("Cancelamento"), ambiente, chave, protocolo);
}

EventoMDFe BibliotecaMDFeLocal::EncerraMDFeEvento(const QString&, int ambiente, const QString&, const QString&,
                                                  const QString& chave, const QString& protocolo, const QString&,
                                                  const QString&, const QString&, const QString&)
{
    // The closing date and the state and city codes are likewise not used for the reply, which
    // carries the clock's time as its registration time.
    return evento(QStringLiteral("110112"), QStringLiteral("Encerramento"), ambiente, chave, protocolo);
}

QStringList RoteiroMDFe::metodos() const
{
    QStringList m;
    for (const ChamadaMDFe& c : chamadas) m << c.metodo;
    return m;
}

// m_r is set first and m_local is built from it, so m_r must be declared before m_local and the
// script must not be null. The local configuration is copied at this point.
BibliotecaMDFeRoteirizada::BibliotecaMDFeRoteirizada(std::shared_ptr<RoteiroMDFe> roteiro)
    : m_r(std::move(roteiro)), m_local(m_r->local)
{
}

EnvioMDFe BibliotecaMDFeRoteirizada::EnviaMDFe(const QString& uf, const QString& certificado, const QString& versao,
                                               const QString& documento)
{
    // The call is recorded before an answer is chosen, so it appears in chamadas whether the
    // answer is scripted or local. Numbers are stored as text in the other methods.
    m_r->chamadas.append({QStringLiteral("EnviaMDFe"), {uf, certificado, versao, documento}});
    return proximaRespostaMDFe(m_r->envios, [&] { return m_local.EnviaMDFe(uf, certificado, versao, documento); });
}

ConsultaMDFe BibliotecaMDFeRoteirizada::BuscaMDFe(const QString& uf, int ambiente, const QString& certificado,
                                                  const QString& versao, const QString& recibo,
                                                  const QString& resultadoEnvio)
{
    m_r->chamadas.append(
        {QStringLiteral("BuscaMDFe"), {uf, QString::number(ambiente), certificado, versao, recibo, resultadoEnvio}});
    return proximaRespostaMDFe(m_r->consultas, [&] {
        return m_local.BuscaMDFe(uf, ambiente, certificado, versao, recibo, resultadoEnvio);
    });
}

EventoMDFe BibliotecaMDFeRoteirizada::CancelaMDFeEvento(const QString& uf, int ambiente, const QString& certificado,
                                                        const QString& versao, const QString& chave,
                                                        const QString& protocolo, const QString& justificativa,
                                                        const QString& dataHoraEvento)
{
    m_r->chamadas.append({QStringLiteral("CancelaMDFeEvento"),
                          {uf, QString::number(ambiente), certificado, versao, chave, protocolo, justificativa,
                           dataHoraEvento}});
    return proximaRespostaMDFe(m_r->cancelamentos, [&] {
        return m_local.CancelaMDFeEvento(uf, ambiente, certificado, versao, chave, protocolo, justificativa,
                                         dataHoraEvento);
    });
}

EventoMDFe BibliotecaMDFeRoteirizada::EncerraMDFeEvento(const QString& uf, int ambiente, const QString& certificado,
                                                        const QString& versao, const QString& chave,
                                                        const QString& protocolo, const QString& data,
                                                        const QString& cUF, const QString& cMun,
                                                        const QString& dataHoraEvento)
{
    m_r->chamadas.append({QStringLiteral("EncerraMDFeEvento"),
                          {uf, QString::number(ambiente), certificado, versao, chave, protocolo, data, cUF, cMun,
                           dataHoraEvento}});
    return proximaRespostaMDFe(m_r->encerramentos, [&] {
        return m_local.EncerraMDFeEvento(uf, ambiente, certificado, versao, chave, protocolo, data, cUF, cMun,
                                         dataHoraEvento);
    });
}

CertificadoMDFe BibliotecaMDFeRoteirizada::PegaCertificadoMDFe(const QString& nome)
{
    m_r->chamadas.append({QStringLiteral("PegaCertificadoMDFe"), {nome}});
    return proximaRespostaMDFe(m_r->certificados, [&] { return m_local.PegaCertificadoMDFe(nome); });
}

SuplementoMDFe BibliotecaMDFeRoteirizada::infMDFeSupl(const QString& endereco, const QString& chave, int ambiente,
                                                      const QString& certificado)
{
    m_r->chamadas.append(
        {QStringLiteral("infMDFeSupl"), {endereco, chave, QString::number(ambiente), certificado}});
    return proximaRespostaMDFe(m_r->suplementos,
                               [&] { return m_local.infMDFeSupl(endereco, chave, ambiente, certificado); });
}

RegistroRoteiroMDFe::RegistroRoteiroMDFe(std::shared_ptr<RoteiroMDFe> roteiro, QString nome) : m_nome(std::move(nome))
{
    // The captured pointer is shared by the instances this factory makes, so they draw from the
    // same queues and add to one call list.
    RegistrarBibliotecaMDFe(m_nome, [roteiro] { return std::make_unique<BibliotecaMDFeRoteirizada>(roteiro); });
}

// Removal goes by name and leaves existing instances usable, since each holds its own share of the
// script.
RegistroRoteiroMDFe::~RegistroRoteiroMDFe() { RegistrarBibliotecaMDFe(m_nome, {}); }

}
