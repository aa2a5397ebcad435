#include "platform/fiscal/BibliotecaCTeLocal.h"

#include "platform/fiscal/DataHoraFiscal.h"
#include "platform/fiscal/EscritorXml.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace bibliotecacte {

namespace {

const QString NamespaceCTe = QStringLiteral("http://www.portalfiscal.inf.br/cte");

QMutex& travaRegistro()
{
    static QMutex m;
    return m;
}

QHash<QString, FabricaBibliotecaCTe>& registro()
{
    static QHash<QString, FabricaBibliotecaCTe> r;
    return r;
}

ConfiguracaoLocal& configuracaoLocal()
{
    static ConfiguracaoLocal c;
    return c;
}

bool soDigitos(const QString& t, int tamanho)
{
    if (t.size() != tamanho) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

bool certificadoValido(const QString& c)
{
    return !c.trimmed().isEmpty() && c != u"Inválido";
}

// The 44 digits after "CTe" in the document's Id attribute.
QString chaveDoDocumento(const QString& documento)
{
    static const QRegularExpression id(QStringLiteral("<infCte[^>]*\\sId=\"CTe([0-9]{44})\""));
    const QRegularExpressionMatch m = id.match(documento);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString conteudo(const QString& texto, const QString& elemento)
{
    const QString abre = u'<' + elemento + u'>', fecha = QStringLiteral("</") + elemento + u'>';
    const qsizetype i = texto.indexOf(abre);
    if (i < 0) return {};
    const qsizetype f = texto.indexOf(fecha, i);
    return f < 0 ? QString() : texto.mid(i + abre.size(), f - i - abre.size());
}

// The <CTe ...>...</CTe> element of a text, without the XML declaration.
QString elementoCTe(const QString& texto)
{
    static const QRegularExpression abre(QStringLiteral("<CTe[\\s>]"));
    const qsizetype i = texto.indexOf(abre);
    const qsizetype f = texto.lastIndexOf(QStringLiteral("</CTe>"));
    if (i < 0 || f < i) return {};
    return texto.mid(i, f - i + 6);
}

QString rejeitado(int codigo)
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

QString retornoEvento(const QString& ambiente, const QString& chave, int status, const QString& motivo,
                      const QString& tipo, const QString& descricao, int sequencia, const QString& quando,
                      const QString& protocolo)
{
    QString r = QStringLiteral("<retEventoCTe xmlns=\"%1\" versao=\"3.00\"><infEvento>").arg(NamespaceCTe);
    r += QStringLiteral("<tpAmb>%1</tpAmb><verAplic>Local</verAplic><cOrgao>%2</cOrgao><cStat>%3</cStat>")
             .arg(ambiente, chave.left(2))
             .arg(status);
    r += QStringLiteral("<xMotivo>%1</xMotivo>").arg(EscritorXml::Escapar(motivo));
    r += QStringLiteral("<chCTe>%1</chCTe><tpEvento>%2</tpEvento><xEvento>%3</xEvento><nSeqEvento>%4</nSeqEvento>")
             .arg(chave, tipo, descricao)
             .arg(sequencia);
    r += QStringLiteral("<dhRegEvento>%1</dhRegEvento><nProt>%2</nProt></infEvento></retEventoCTe>")
             .arg(quando, protocolo);
    return r;
}

}

bool SemRespostaWS(int codigo) { return codigo > LimiteRespostaWS; }
bool Pendente(int codigo) { return CodigosPendentes.contains(codigo); }
bool CancelamentoAceito(int codigo) { return CodigosCancelamentoAceito.contains(codigo); }

void RegistrarBibliotecaCTe(const QString& nome, FabricaBibliotecaCTe fabrica)
{
    QMutexLocker l(&travaRegistro());
    if (fabrica) registro().insert(nome.toUpper(), std::move(fabrica));
    else registro().remove(nome.toUpper());
}

std::unique_ptr<ICteLibrary> CriarBibliotecaCTe(const QString& nome)
{
    const QString n = nome.trimmed().isEmpty() ? NomeLocal : nome.trimmed();
    {
        QMutexLocker l(&travaRegistro());
        const auto it = registro().constFind(n.toUpper());
        if (it != registro().constEnd()) return (*it)();
    }
    if (n.compare(NomeLocal, Qt::CaseInsensitive) == 0) return std::make_unique<BibliotecaCTeLocal>(configuracaoLocal());
    return nullptr;
}

QString MensagemIndisponivel(const QString& nome)
{
    return QStringLiteral("A biblioteca de CT-e \"%1\" não está disponível nesta instalação. "
                          "Verifique a configuração BibliotecaCTe.")
        .arg(nome);
}

void DefinirConfiguracaoLocal(const ConfiguracaoLocal& c)
{
    configuracaoLocal() = c;
}

BibliotecaCTeLocal::BibliotecaCTeLocal(ConfiguracaoLocal c) : m_cfg(std::move(c)) {}

QString BibliotecaCTeLocal::agora() const
{
    const QDateTime t = m_cfg.relogio ? m_cfg.relogio() : QDateTime::currentDateTime();
    return DataHoraFiscal(t);
}

QString BibliotecaCTeLocal::ReciboDe(const QString& chave)
{
    return chave.left(2) + QStringLiteral("1000") + chave.mid(25, 9);
}

QString BibliotecaCTeLocal::ProtocoloDe(const QString& chave)
{
    return QStringLiteral("1") + chave.left(4) + chave.mid(25, 9) + chave.right(1);
}

Certificado BibliotecaCTeLocal::PegaNomeCertificado(const QString& nome)
{
    Certificado r;
    if (m_cfg.certificado.trimmed().isEmpty()) {
        r.resultado = 5403;
        r.nome = nome;
        r.mensagem = QStringLiteral("Nenhum certificado digital encontrado no repositório.");
        return r;
    }
    r.resultado = 0;
    r.nome = m_cfg.certificado;
    r.mensagem = QStringLiteral("Certificado selecionado.");
    return r;
}

Suplemento BibliotecaCTeLocal::infCTeSupl(const QString& endereco, const QString& chave, int,
                                          const QString& certificado)
{
    Suplemento r;
    r.certificado = certificado;
    if (!soDigitos(chave, 44)) {
        r.status = 6201;
        r.mensagem = QStringLiteral("Chave de acesso inválida: %1").arg(chave);
        return r;
    }
    if (endereco.trimmed().isEmpty()) {
        r.status = 6202;
        r.mensagem = QStringLiteral("Endereço de consulta do QR-Code não informado.");
        return r;
    }
    r.qrCode = endereco + QStringLiteral("?chCTe=") + chave + QStringLiteral("&tpAmb=") + QString::number(m_cfg.ambiente);
    r.bloco = QStringLiteral("<infCTeSupl><qrCodCTe>") + EscritorXml::Escapar(r.qrCode) +
              QStringLiteral("</qrCodCTe></infCTeSupl>");
    r.status = SuplementoGerado;
    r.mensagem = QStringLiteral("QR-Code gerado.");
    return r;
}

Envio BibliotecaCTeLocal::EnviaCTe(const QString&, const QString& documento, const QString& certificado,
                                   const QString& versao)
{
    Envio r;
    r.certificado = certificado;
    const QString chave = chaveDoDocumento(documento);
    const QString cte = elementoCTe(documento);
    if (chave.isEmpty() || cte.isEmpty()) r.resultado = 215;
    else if (!certificadoValido(certificado)) r.resultado = 280;
    if (r.resultado != 0) {
        r.mensagem = rejeitado(r.resultado);
        r.retornoWS = QStringLiteral("<retEnviCte><cStat>%1</cStat><xMotivo>%2</xMotivo></retEnviCte>")
                          .arg(r.resultado)
                          .arg(EscritorXml::Escapar(r.mensagem));
        return r;
    }
    const QString ambiente = conteudo(cte, QStringLiteral("tpAmb"));
    r.resultado = LoteRecebido;
    r.recibo = ReciboDe(chave);
    r.mensagem = QStringLiteral("Lote recebido com sucesso");
    r.lote = QStringLiteral("<enviCTe xmlns=\"%1\" versao=\"%2\"><idLote>%3</idLote>")
                 .arg(NamespaceCTe, versao, chave.mid(25, 9)) +
             cte + QStringLiteral("</enviCTe>");
    r.retornoWS = QStringLiteral("<retEnviCte xmlns=\"%1\" versao=\"%2\"><tpAmb>%3</tpAmb><cUF>%4</cUF>"
                                 "<verAplic>Local</verAplic><cStat>103</cStat><xMotivo>%5</xMotivo>"
                                 "<infRec><nRec>%6</nRec><dhRecbto>%7</dhRecbto><tMed>1</tMed></infRec></retEnviCte>")
                      .arg(NamespaceCTe, versao, ambiente, chave.left(2), r.mensagem, r.recibo, agora());
    return r;
}

Consulta BibliotecaCTeLocal::BuscaCTe(const QString&, int ambiente, const QString&, const QString& lote,
                                      const QString& recibo, const QString& certificado, const QString& versao)
{
    Consulta r;
    r.certificado = certificado;
    r.lote = lote;
    const QString cte = elementoCTe(lote);
    const QString chave = chaveDoDocumento(cte);
    if (cte.isEmpty() || chave.isEmpty()) r.resultado = 215;
    else if (!soDigitos(recibo, 15)) r.resultado = 248;
    else if (!certificadoValido(certificado)) r.resultado = 280;
    if (r.resultado != 0) {
        r.mensagem = rejeitado(r.resultado);
        r.retornoWS = QStringLiteral("<retConsReciCTe><cStat>%1</cStat><xMotivo>%2</xMotivo></retConsReciCTe>")
                          .arg(r.resultado)
                          .arg(EscritorXml::Escapar(r.mensagem));
        return r;
    }
    r.resultado = Autorizado;
    r.protocolo = ProtocoloDe(chave);
    r.mensagem = QStringLiteral("Autorizado o uso do CT-e");
    const QString protocolo =
        QStringLiteral("<protCTe versao=\"%1\"><infProt><tpAmb>%2</tpAmb><verAplic>Local</verAplic><chCTe>%3</chCTe>"
                       "<dhRecbto>%4</dhRecbto><nProt>%5</nProt><cStat>100</cStat><xMotivo>%6</xMotivo></infProt>"
                       "</protCTe>")
            .arg(versao)
            .arg(ambiente)
            .arg(chave, agora(), r.protocolo, r.mensagem);
    r.documentoProcessado = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                           "<cteProc xmlns=\"%1\" versao=\"%2\">")
                                .arg(NamespaceCTe, versao) +
                            cte + protocolo + QStringLiteral("</cteProc>");
    r.retornoWS = QStringLiteral("<retConsReciCTe xmlns=\"%1\" versao=\"%2\"><tpAmb>%3</tpAmb><verAplic>Local</verAplic>"
                                 "<nRec>%4</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>%5</cUF>")
                      .arg(NamespaceCTe, versao)
                      .arg(ambiente)
                      .arg(recibo, chave.left(2)) +
                  protocolo + QStringLiteral("</retConsReciCTe>");
    return r;
}

Evento BibliotecaCTeLocal::CancelaCTEvento(const QString&, int ambiente, const QString& certificado,
                                           const QString&, const QString& chave, const QString& protocolo,
                                           const QString& motivo)
{
    Evento r;
    r.certificado = certificado;
    if (!soDigitos(chave, 44)) r.status = 236;
    else if (!soDigitos(protocolo, 15)) r.status = 222;
    else if (motivo.trimmed().size() < 15) r.status = 215;
    else if (!certificadoValido(certificado)) r.status = 280;
    if (r.status != 0) {
        r.mensagem = rejeitado(r.status);
        r.retornoWS = retornoEvento(QString::number(ambiente), chave, r.status, r.mensagem, QStringLiteral("110111"),
                                    QStringLiteral("Cancelamento"), 1, agora(), {});
        return r;
    }
    r.status = EventoRegistrado;
    r.mensagem = QStringLiteral("Evento registrado e vinculado a CT-e");
    r.eventoProcessado = retornoEvento(QString::number(ambiente), chave, r.status, r.mensagem, QStringLiteral("110111"),
                                       QStringLiteral("Cancelamento"), 1, agora(), ProtocoloDe(chave));
    r.retornoWS = r.eventoProcessado;
    return r;
}

QString BibliotecaCTeLocal::geraInfCorrecao(const QString& grupo, const QString& campo, const QString& valor,
                                            const QString& item)
{
    QString r = QStringLiteral("<infCorrecao><grupoAlterado>%1</grupoAlterado><campoAlterado>%2</campoAlterado>"
                               "<valorAlterado>%3</valorAlterado>")
                    .arg(EscritorXml::Escapar(grupo), EscritorXml::Escapar(campo), EscritorXml::Escapar(valor));
    if (!item.isEmpty()) r += QStringLiteral("<nroItemAlterado>%1</nroItemAlterado>").arg(EscritorXml::Escapar(item));
    return r + QStringLiteral("</infCorrecao>");
}

EventoCorrecao BibliotecaCTeLocal::EnviaCCe(const QString&, int ambiente, const QString& certificado,
                                            const QString&, const QString& chave, const QString& bloco, int,
                                            int sequencia, const QString& dataHoraEvento)
{
    EventoCorrecao r;
    r.certificado = certificado;
    r.blocoCorrecao = bloco;
    r.sequencia = sequencia;
    r.dataHoraEvento = dataHoraEvento;
    if (!soDigitos(chave, 44)) r.status = 236;
    else if (!bloco.contains(QStringLiteral("<infCorrecao>"))) r.status = 215;
    else if (sequencia < 1 || sequencia > 20) r.status = 580;
    else if (!certificadoValido(certificado)) r.status = 280;
    if (r.status != 0) {
        r.mensagem = rejeitado(r.status);
        r.retornoWS = retornoEvento(QString::number(ambiente), chave, r.status, r.mensagem, QStringLiteral("110110"),
                                    QStringLiteral("Carta de Correcao"), sequencia, agora(), {});
        return r;
    }
    if (r.dataHoraEvento.isEmpty()) r.dataHoraEvento = agora();
    r.status = EventoRegistrado;
    r.mensagem = QStringLiteral("Evento registrado e vinculado a CT-e");
    r.eventoProcessado = retornoEvento(QString::number(ambiente), chave, r.status, r.mensagem, QStringLiteral("110110"),
                                       QStringLiteral("Carta de Correcao"), sequencia, agora(), ProtocoloDe(chave));
    r.retornoWS = r.eventoProcessado;
    return r;
}

}
