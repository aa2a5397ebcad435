#include "platform/fiscal/BibliotecaMDFe.h"

#include "platform/fiscal/DataHoraFiscal.h"
#include "platform/fiscal/EscritorXml.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace bibliotecamdfe {

namespace {

const QString NamespaceMDFeLocal = QStringLiteral("http://www.portalfiscal.inf.br/mdfe");

QMutex& travaMDFe()
{
    static QMutex m;
    return m;
}

QHash<QString, FabricaBibliotecaMDFe>& registroMDFe()
{
    static QHash<QString, FabricaBibliotecaMDFe> r;
    return r;
}

ConfiguracaoMDFeLocal& configuracaoMDFeLocal()
{
    static ConfiguracaoMDFeLocal c;
    return c;
}

bool mdfeSoDigitos(const QString& t, int tamanho)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]*$"));
    return t.size() == tamanho && digitos.match(t).hasMatch();
}

bool mdfeCertificadoValido(const QString& c) { return !c.trimmed().isEmpty() && c != u"Inválido"; }

// The <MDFe ...>...</MDFe> element of a text.
QString elementoMDFe(const QString& texto)
{
    static const QRegularExpression abre(QStringLiteral("<MDFe[\\s>]"));
    const qsizetype i = texto.indexOf(abre);
    const qsizetype f = texto.lastIndexOf(QStringLiteral("</MDFe>"));
    if (i < 0 || f < i) return {};
    return texto.mid(i, f - i + 7);
}

QString chaveDoMDFe(const QString& documento)
{
    static const QRegularExpression id(QStringLiteral("<infMDFe[^>]*\\sId=\"MDFe([0-9]{44})\""));
    const QRegularExpressionMatch m = id.match(documento);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString conteudoMDFe(const QString& texto, const QString& elemento)
{
    const QString abre = u'<' + elemento + u'>', fecha = QStringLiteral("</") + elemento + u'>';
    const qsizetype i = texto.indexOf(abre);
    if (i < 0) return {};
    const qsizetype f = texto.indexOf(fecha, i);
    return f < 0 ? QString() : texto.mid(i + abre.size(), f - i - abre.size());
}

// A signature of the form the layout requires; its values are placeholders.
QString assinaturaLocal(const QString& chave)
{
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

QString motivoMDFe(int codigo)
{
    switch (codigo) {
    case 215: return QStringLiteral("Rejeição: Falha no schema XML");
    case 222: return QStringLiteral("Rejeição: Protocolo de Autorização de Uso difere do cadastrado");
    case 236: return QStringLiteral("Rejeição: Chave de Acesso inválida");
    case 248: return QStringLiteral("Rejeição: Número do recibo inválido");
    case 280: return QStringLiteral("Rejeição: Certificado Transmissor inválido");
    default: return QStringLiteral("Rejeição");
    }
}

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
    QMutexLocker l(&travaMDFe());
    if (fabrica) registroMDFe().insert(nome.toUpper(), std::move(fabrica));
    else registroMDFe().remove(nome.toUpper());
}

std::unique_ptr<IMdfeLibrary> CriarBibliotecaMDFe(const QString& nome)
{
    const QString n = nome.trimmed().isEmpty() ? NomeLocalMDFe : nome.trimmed();
    {
        QMutexLocker l(&travaMDFe());
        const auto it = registroMDFe().constFind(n.toUpper());
        if (it != registroMDFe().constEnd()) return (*it)();
    }
    if (n.compare(NomeLocalMDFe, Qt::CaseInsensitive) == 0)
        return std::make_unique<BibliotecaMDFeLocal>(configuracaoMDFeLocal());
    return nullptr;
}

QString MensagemBibliotecaMDFeIndisponivel(const QString& nome)
{
    return QStringLiteral("A biblioteca de MDF-e \"%1\" não está disponível nesta instalação. "
                          "Verifique a configuração BibliotecaMDFe.")
        .arg(nome);
}

void DefinirConfiguracaoMDFeLocal(const ConfiguracaoMDFeLocal& c) { configuracaoMDFeLocal() = c; }

BibliotecaMDFeLocal::BibliotecaMDFeLocal(ConfiguracaoMDFeLocal c) : m_cfg(std::move(c)) {}

QDateTime BibliotecaMDFeLocal::agora() const { return m_cfg.relogio ? m_cfg.relogio() : QDateTime::currentDateTime(); }

QString BibliotecaMDFeLocal::ReciboDe(const QString& chave) { return chave.left(2) + QStringLiteral("1000") + chave.mid(25, 9); }

QString BibliotecaMDFeLocal::ProtocoloDe(const QString& chave)
{
    return QStringLiteral("9") + chave.left(4) + chave.mid(25, 9) + chave.right(1);
}

CertificadoMDFe BibliotecaMDFeLocal::PegaCertificadoMDFe(const QString& nome)
{
    CertificadoMDFe r;
    if (m_cfg.certificado.trimmed().isEmpty()) {
        r.status = LimiteCertificadoEscolhido + 1;
        r.nome = nome;
        r.mensagem = QStringLiteral("Nenhum certificado digital encontrado no repositório.");
        return r;
    }
    r.nome = m_cfg.certificado;
    r.mensagem = QStringLiteral("Certificado selecionado.");
    return r;
}

SuplementoMDFe BibliotecaMDFeLocal::infMDFeSupl(const QString& endereco, const QString& chave, int ambiente,
                                                const QString&)
{
    SuplementoMDFe r;
    if (!mdfeSoDigitos(chave, 44)) {
        r.status = 6201;
        r.mensagem = QStringLiteral("Chave de acesso inválida: %1").arg(chave);
        return r;
    }
    if (endereco.trimmed().isEmpty()) {
        r.status = 6202;
        r.mensagem = QStringLiteral("Endereço de consulta do QR-Code não informado.");
        return r;
    }
    r.qrCode = endereco + QStringLiteral("?chMDFe=") + chave + QStringLiteral("&tpAmb=") + QString::number(ambiente);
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
    QString mdfe = elementoMDFe(documento);
    const QString chave = chaveDoMDFe(mdfe);
    if (chave.isEmpty()) r.status = 215;
    else if (!mdfeCertificadoValido(certificado)) r.status = 280;
    if (r.status != 0) {
        r.mensagem = motivoMDFe(r.status);
        r.retornoWS = QStringLiteral("<retEnviMDFe><cStat>%1</cStat><xMotivo>%2</xMotivo></retEnviMDFe>")
                          .arg(r.status)
                          .arg(EscritorXml::Escapar(r.mensagem));
        r.resultadoWs = r.retornoWS;
        return r;
    }
    if (!mdfe.contains(QStringLiteral("<Signature")))
        mdfe.insert(mdfe.size() - 7, assinaturaLocal(chave));
    const QDateTime t = agora();
    r.status = LoteRecebido;
    r.mensagem = QStringLiteral("Arquivo recebido com sucesso");
    r.recibo = ReciboDe(chave);
    r.dataHora = t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    r.retornoWS = QStringLiteral("<retEnviMDFe xmlns=\"%1\" versao=\"%2\"><tpAmb>%3</tpAmb><cUF>%4</cUF>"
                                 "<verAplic>Local</verAplic><cStat>103</cStat><xMotivo>%5</xMotivo>"
                                 "<infRec><nRec>%6</nRec><dhRecbto>%7</dhRecbto><tMed>1</tMed></infRec></retEnviMDFe>")
                      .arg(NamespaceMDFeLocal, versao, conteudoMDFe(mdfe, QStringLiteral("tpAmb")), chave.left(2),
                           r.mensagem, r.recibo, DataHoraFiscal(t));
    r.resultadoWs = r.retornoWS;
    r.resultado = mdfe;
    return r;
}

ConsultaMDFe BibliotecaMDFeLocal::BuscaMDFe(const QString&, int ambiente, const QString& certificado,
                                            const QString& versao, const QString& recibo,
                                            const QString& resultadoEnvio)
{
    ConsultaMDFe r;
    const QString mdfe = elementoMDFe(resultadoEnvio);
    const QString chave = chaveDoMDFe(mdfe);
    if (chave.isEmpty()) r.status = 215;
    else if (!mdfeSoDigitos(recibo, 15)) r.status = 248;
    else if (!mdfeCertificadoValido(certificado)) r.status = 280;
    if (r.status != 0) {
        r.mensagem = motivoMDFe(r.status);
        r.retornoWS = QStringLiteral("<retConsReciMDFe><cStat>%1</cStat><xMotivo>%2</xMotivo></retConsReciMDFe>")
                          .arg(r.status)
                          .arg(EscritorXml::Escapar(r.mensagem));
        r.resultadoWs = r.retornoWS;
        return r;
    }
    r.status = Autorizado;
    r.protocolo = ProtocoloDe(chave);
    r.mensagem = QStringLiteral("Autorizado o uso do MDF-e");
    const QString protocolo =
        QStringLiteral("<protMDFe versao=\"%1\"><infProt><tpAmb>%2</tpAmb><verAplic>Local</verAplic>"
                       "<chMDFe>%3</chMDFe><dhRecbto>%4</dhRecbto><nProt>%5</nProt><cStat>100</cStat>"
                       "<xMotivo>%6</xMotivo></infProt></protMDFe>")
            .arg(versao)
            .arg(ambiente)
            .arg(chave, DataHoraFiscal(agora()), r.protocolo, r.mensagem);
    r.documentoProcessado =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><mdfeProc xmlns=\"%1\" versao=\"%2\">")
            .arg(NamespaceMDFeLocal, versao) +
        mdfe + protocolo + QStringLiteral("</mdfeProc>");
    r.retornoWS = QStringLiteral("<retConsReciMDFe xmlns=\"%1\" versao=\"%2\"><tpAmb>%3</tpAmb><verAplic>Local</verAplic>"
                                 "<nRec>%4</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>%5</cUF>")
                      .arg(NamespaceMDFeLocal, versao)
                      .arg(ambiente)
                      .arg(recibo, chave.left(2)) +
                  protocolo + QStringLiteral("</retConsReciMDFe>");
    r.resultadoWs = r.retornoWS;
    return r;
}

EventoMDFe BibliotecaMDFeLocal::evento(const QString& tipo, const QString& descricao, int ambiente,
                                       const QString& chave, const QString& protocolo)
{
    EventoMDFe r;
    if (!mdfeSoDigitos(chave, 44)) r.status = 236;
    else if (!mdfeSoDigitos(protocolo, 15)) r.status = 222;
    else r.status = EventoRegistrado;
    const QString motivo =
        r.status == EventoRegistrado ? QStringLiteral("Evento registrado e vinculado a MDF-e") : motivoMDFe(r.status);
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
    return evento(QStringLiteral("110111"), QStringLiteral("Cancelamento"), ambiente, chave, protocolo);
}

EventoMDFe BibliotecaMDFeLocal::EncerraMDFeEvento(const QString&, int ambiente, const QString&, const QString&,
                                                  const QString& chave, const QString& protocolo, const QString&,
                                                  const QString&, const QString&, const QString&)
{
    return evento(QStringLiteral("110112"), QStringLiteral("Encerramento"), ambiente, chave, protocolo);
}

QStringList RoteiroMDFe::metodos() const
{
    QStringList m;
    for (const ChamadaMDFe& c : chamadas) m << c.metodo;
    return m;
}

BibliotecaMDFeRoteirizada::BibliotecaMDFeRoteirizada(std::shared_ptr<RoteiroMDFe> roteiro)
    : m_r(std::move(roteiro)), m_local(m_r->local)
{
}

EnvioMDFe BibliotecaMDFeRoteirizada::EnviaMDFe(const QString& uf, const QString& certificado, const QString& versao,
                                               const QString& documento)
{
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
    RegistrarBibliotecaMDFe(m_nome, [roteiro] { return std::make_unique<BibliotecaMDFeRoteirizada>(roteiro); });
}

RegistroRoteiroMDFe::~RegistroRoteiroMDFe() { RegistrarBibliotecaMDFe(m_nome, {}); }

}
