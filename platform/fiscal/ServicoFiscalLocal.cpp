/*
 * Composes an authority's answers as XML text from a document's key, a date and the element names
 * of a model. The free functions check and cut text; elemento and chaveDoDocumento get the
 * document and its key, and the remaining methods fill templates with them. The protocol has to be
 * built first, because documentoProcessado and retornoConsulta embed it as it comes. Only
 * RetornoRejeitado escapes its message, so text given to the other templates must already be fit
 * for XML.
 */
#include "platform/fiscal/ServicoFiscalLocal.h"

#include "platform/fiscal/EscritorXml.h"

#include <QRegularExpression>

namespace servicofiscal {

bool SoDigitos(const QString& t, int tamanho)
{
    if (t.size() != tamanho) return false;
    // The range is compared directly because QChar's own digit test also accepts the digits of
    // other scripts.
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

bool CertificadoValido(const QString& c) { return !c.trimmed().isEmpty() && c != u"Inválido"; }

// The opening tag is searched literally, so an element with attributes is not found. A missing tag
// and an empty element both come back empty, and entities are not decoded.
QString Conteudo(const QString& texto, const QString& elemento)
{
    const QString abre = u'<' + elemento + u'>', fecha = QStringLiteral("</") + elemento + u'>';
    const qsizetype i = texto.indexOf(abre);
    if (i < 0) return {};
    const qsizetype f = texto.indexOf(fecha, i);
    return f < 0 ? QString() : texto.mid(i + abre.size(), f - i - abre.size());
}

QString MotivoRejeicao(int codigo)
{
    switch (codigo) {
    case 215: return QStringLiteral("Rejeição: Falha no schema XML");
    case 222: return QStringLiteral("Rejeição: Protocolo de Autorização de Uso difere do cadastrado");
    case 236: return QStringLiteral("Rejeição: Chave de Acesso inválida");
    case 248: return QStringLiteral("Rejeição: Número do recibo inválido");
    case 280: return QStringLiteral("Rejeição: Certificado Transmissor inválido");
    case 580: return QStringLiteral("Rejeição: Sequencial do evento inválido");
    default: return QStringLiteral("Rejeição");
    }
}

// Two digits, "1000" and nine digits from index 25 make 15: a key starting 35 with 000001234 at
// that place gives 351000000001234. A shorter key would give a shorter receipt, so its length must
// be checked before.
QString ReciboLocal(const QString& chave) { return chave.left(2) + QStringLiteral("1000") + chave.mid(25, 9); }

// `pedido` counts only when no certificate is configured: it is then echoed as the name while
// `encontrado` stays false.
CertificadoLocal EscolherCertificado(const QString& configurado, const QString& pedido)
{
    CertificadoLocal r;
    if (configurado.trimmed().isEmpty()) {
        r.nome = pedido;
        r.mensagem = QStringLiteral("Nenhum certificado digital encontrado no repositório.");
        return r;
    }
    r.encontrado = true;
    r.nome = configurado;
    r.mensagem = QStringLiteral("Certificado selecionado.");
    return r;
}

ServicoFiscalLocal::ServicoFiscalLocal(ModeloDocumento modelo, std::function<QDateTime()> relogio)
    : m_modelo(std::move(modelo)), m_relogio(std::move(relogio))
{
}

QDateTime ServicoFiscalLocal::agora() const { return m_relogio ? m_relogio() : QDateTime::currentDateTime(); }

QString ServicoFiscalLocal::elemento(const QString& texto) const
{
    // The space or ">" after the name keeps "<CTe" from matching a longer name such as "<CTeX".
    const QRegularExpression abre(u'<' + m_modelo.raiz + QStringLiteral("[\\s>]"));
    const QString fecha = QStringLiteral("</") + m_modelo.raiz + u'>';
    const qsizetype i = texto.indexOf(abre);
    const qsizetype f = texto.lastIndexOf(fecha);
    // f < i covers both a missing closing tag (-1) and one standing before the opening tag.
    if (i < 0 || f < i) return {};
    return texto.mid(i, f - i + fecha.size());
}

QString ServicoFiscalLocal::chaveDoDocumento(const QString& documento) const
{
    // [^>]* keeps the search inside the group's opening tag, and the quote right after the 44
    // digits refuses a longer number. Without a match the key is empty.
    const QRegularExpression id(u'<' + m_modelo.grupo + QStringLiteral("[^>]*\\sId=\"") + m_modelo.raiz +
                                QStringLiteral("([0-9]{44})\""));
    const QRegularExpressionMatch m = id.match(documento);
    return m.hasMatch() ? m.captured(1) : QString();
}

int ServicoFiscalLocal::VerificarSuplemento(const QString& endereco, const QString& chave, QString& mensagem)
{
    // The key is checked before the address, so 6201 wins when both are bad. `mensagem` is left
    // untouched on success.
    if (!SoDigitos(chave, 44)) {
        mensagem = QStringLiteral("Chave de acesso inválida: %1").arg(chave);
        return 6201;
    }
    if (endereco.trimmed().isEmpty()) {
        mensagem = QStringLiteral("Endereço de consulta do QR-Code não informado.");
        return 6202;
    }
    return 0;
}

QString ServicoFiscalLocal::qrCode(const QString& endereco, const QString& chave, int ambiente) const
{
    // The & stays raw because this is the address itself; it must be escaped when it goes into
    // XML.
    return endereco + QStringLiteral("?ch") + m_modelo.raiz + u'=' + chave + QStringLiteral("&tpAmb=") +
           QString::number(ambiente);
}

QString ServicoFiscalLocal::RetornoRejeitado(const QString& elemento, int codigo, const QString& mensagem)
{
    // The message is filled in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("<%1><cStat>%2</cStat><xMotivo>%3</xMotivo></%1>")
        .arg(elemento)
        .arg(codigo)
        .arg(EscritorXml::Escapar(mensagem));
}

QString ServicoFiscalLocal::retornoRecebido(const QString& versao, const QString& ambiente, const QString& chave,
                                            const QString& mensagem, const QString& recibo, const QString& quando) const
{
    // One arg call fills all eight texts in a single pass, so a % within a value is not read as a
    // placeholder.
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\"><tpAmb>%4</tpAmb><cUF>%5</cUF>"
                          "<verAplic>Local</verAplic><cStat>103</cStat><xMotivo>%6</xMotivo>"
                          "<infRec><nRec>%7</nRec><dhRecbto>%8</dhRecbto><tMed>1</tMed></infRec></%1>")
        .arg(m_modelo.retornoEnvio, m_modelo.espaco, versao, ambiente, chave.left(2), mensagem, recibo, quando);
}

QString ServicoFiscalLocal::protocoloAutorizacao(const QString& versao, int ambiente, const QString& chave,
                                                 const QString& quando, const QString& protocolo,
                                                 const QString& mensagem) const
{
    // Each arg call fills the lowest numbers still open, so the calls must follow the order %1 to
    // %7. With the root "CTe", %1 makes protCTe and chCTe.
    return QStringLiteral("<prot%1 versao=\"%2\"><infProt><tpAmb>%3</tpAmb><verAplic>Local</verAplic>"
                          "<ch%1>%4</ch%1><dhRecbto>%5</dhRecbto><nProt>%6</nProt><cStat>100</cStat>"
                          "<xMotivo>%7</xMotivo></infProt></prot%1>")
        .arg(m_modelo.raiz, versao)
        .arg(ambiente)
        .arg(chave, quando, protocolo, mensagem);
}

QString ServicoFiscalLocal::documentoProcessado(const QString& versao, const QString& documento,
                                                const QString& protocolo) const
{
    // The declaration is written here, so `documento` must come without its own, as elemento
    // returns it. Document and protocol are joined outside arg, which would otherwise read a % in
    // them as a placeholder.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><%1 xmlns=\"%2\" versao=\"%3\">")
               .arg(m_modelo.processado, m_modelo.espaco, versao) +
           documento + protocolo + QStringLiteral("</%1>").arg(m_modelo.processado);
}

QString ServicoFiscalLocal::retornoConsulta(const QString& versao, int ambiente, const QString& recibo,
                                            const QString& chave, const QString& protocolo) const
{
    const QString elemento = QStringLiteral("retConsReci") + m_modelo.raiz;
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\"><tpAmb>%4</tpAmb><verAplic>Local</verAplic>"
                          "<nRec>%5</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>%6</cUF>")
               .arg(elemento, m_modelo.espaco, versao)
               .arg(ambiente)
               .arg(recibo, chave.left(2)) +
           protocolo + QStringLiteral("</%1>").arg(elemento);
}

}
