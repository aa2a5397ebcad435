#include "platform/fiscal/BibliotecaNFSe.h"

#include "platform/fiscal/EscritorXml.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace bibliotecanfse {

namespace {

// A function-local static is built on first use, so a registration made during another unit's
// static initialisation still finds a constructed mutex.
QMutex& travaNFSe()
{
    static QMutex m;
    return m;
}

// Touch this map only with travaNFSe() held. Keys are upper-cased names.
QHash<QString, FabricaBibliotecaNFSe>& registroNFSe()
{
    static QHash<QString, FabricaBibliotecaNFSe> r;
    return r;
}

// The text between <elemento> (or <elemento ...>) and its end tag.
QString conteudoNFSe(const QString& texto, const QString& elemento)
{
    // The name must be followed by '>' or white space, so a search for Numero does not stop at
    // <NumeroLote>. The name is escaped because it becomes part of a pattern.
    const QRegularExpression abre(QStringLiteral("<%1(\\s[^>]*)?>").arg(QRegularExpression::escape(elemento)));
    const QRegularExpressionMatch m = abre.match(texto);
    if (!m.hasMatch()) return {};
    const qsizetype inicio = m.capturedEnd();
    // Takes the first end tag after the opening one, so an element nested in another of the same
    // name would cut the content short. A missing end tag gives an empty string, just like a
    // missing element.
    const qsizetype fim = texto.indexOf(QStringLiteral("</") + elemento + u'>', inicio);
    return fim < 0 ? QString() : texto.mid(inicio, fim - inicio);
}

// A signature of the form the layout requires; its values are placeholders.
QString assinaturaNFSeLocal(const QString& referencia)
{
    return QStringLiteral(
               "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
               "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
               "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
               "<Reference URI=\"%1\"><Transforms>"
               "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
               "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
               "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>AAAA</DigestValue>"
               "</Reference></SignedInfo><SignatureValue>AAAA</SignatureValue>"
               "<KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>")
        .arg(EscritorXml::EscaparAtributo(referencia));
}

// Besides a blank name, the exact text "Inválido" is refused, which gives callers a way to provoke
// the certificate failure in signing, lot generation and sending.
bool certificadoNFSeValido(const QString& c) { return !c.trimmed().isEmpty() && c != u"Inválido"; }

template <class T, class F>
T proximaRespostaNFSe(std::deque<T>& fila, F&& padrao)
{
    if (fila.empty()) return padrao();
    T r = std::move(fila.front());
    fila.pop_front();
    return r;
}

// Both queries record their arguments through this list, so the positions are a contract for
// whoever reads the log: 0 is ibge, 2 the environment as text, 4 the lot and 7 the protocol.
QStringList argumentosConsulta(const ArgumentosConsultaNFSe& a)
{
    return {a.ibge, a.certificado, QString::number(a.ambiente), a.um, a.lote, a.cnpj, a.inscricaoMunicipal,
            a.protocolo};
}

}

// The comparison is exact; a state with surrounding blanks does not count as final.
bool SituacaoFinal(const QString& situacao)
{
    return situacao == SituacaoProcessado || situacao == SituacaoProcessadoComErro;
}

// An empty factory removes the name, and a second registration replaces the first. Case is
// ignored, but the name is not trimmed here while the lookup trims its own, so register names
// without surrounding blanks.
void RegistrarBibliotecaNFSe(const QString& nome, FabricaBibliotecaNFSe fabrica)
{
    QMutexLocker l(&travaNFSe());
    if (fabrica) registroNFSe().insert(nome.toUpper(), std::move(fabrica));
    else registroNFSe().remove(nome.toUpper());
}

// The caller owns the result and must check it for null, which is what an unknown name gives.
std::unique_ptr<INfseLibrary> CriarBibliotecaNFSe(const QString& nome)
{
    // A blank setting means the local name; " local " is trimmed and later matches as "LOCAL".
    const QString n = nome.trimmed().isEmpty() ? NomeLocalNFSe : nome.trimmed();
    {
        // The factory runs while the lock is held. The mutex is not recursive, so a factory must
        // not register or create libraries itself, or it would block on its own thread.
        QMutexLocker l(&travaNFSe());
        const auto it = registroNFSe().constFind(n.toUpper());
        if (it != registroNFSe().constEnd()) return (*it)();
    }
    if (n.compare(NomeLocalNFSe, Qt::CaseInsensitive) == 0) return std::make_unique<BibliotecaNFSeLocal>();
    return nullptr;
}

QString MensagemBibliotecaNFSeIndisponivel(const QString& nome)
{
    return QStringLiteral("A biblioteca de NFS-e \"%1\" não está disponível nesta instalação. "
                          "Verifique a configuração BibliotecaNFSe.")
        .arg(nome);
}

BibliotecaNFSeLocal::BibliotecaNFSeLocal(ConfiguracaoNFSeLocal c) : m_cfg(std::move(c)) {}

// A configured clock makes the dates and the year inside NFS-e numbers reproducible. The test is
// needed because calling an empty std::function throws.
QDateTime BibliotecaNFSeLocal::agora() const { return m_cfg.relogio ? m_cfg.relogio() : QDateTime::currentDateTime(); }

// Keeps the last 12 digits, padded with zeros: "LT-123" gives "PR000000000123". The same lot
// number gives the same protocol each time, and text without digits gives twelve zeros.
QString BibliotecaNFSeLocal::ProtocoloDe(const QString& numeroLote)
{
    QString digitos = numeroLote;
    digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return QStringLiteral("PR") + digitos.right(12).rightJustified(12, u'0');
}

// Four-digit years give 15 characters: RPS "42" in 2024 becomes "202400000000042". The send reply
// and the lot query both use this, so they agree on an RPS as long as the clock's year does not
// change between them.
QString BibliotecaNFSeLocal::NumeroNFSeDe(const QString& numeroRps, int ano)
{
    QString digitos = numeroRps;
    digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return QString::number(ano) + digitos.right(11).rightJustified(11, u'0');
}

// RPS "42" gives "CV00000042". Numbers that share their last eight digits share a code.
QString BibliotecaNFSeLocal::CodigoVerificacaoDe(const QString& numeroRps)
{
    QString digitos = numeroRps;
    digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return QStringLiteral("CV") + digitos.right(8).rightJustified(8, u'0');
}

// Only the failure sets the status; on success it stays at the struct's initial value, which
// callers must be able to read as a choice made.
CertificadoNFSe BibliotecaNFSeLocal::PegaCertificadoNFSe()
{
    CertificadoNFSe r;
    if (m_cfg.certificado.trimmed().isEmpty()) {
        r.status = LimiteCertificadoEscolhido;
        r.mensagem = QStringLiteral("Nenhum certificado digital encontrado no repositório.");
        return r;
    }
    r.nome = m_cfg.certificado;
    r.mensagem = QStringLiteral("Certificado selecionado.");
    return r;
}

ValidacaoNFSe BibliotecaNFSeLocal::ValidaXML(const QString& xml, const QString&)
{
    ValidacaoNFSe r;
    QStringList erros;
    // A plain search for '<' plus the name: attributes are accepted, but nesting, order and end
    // tags are not looked at, and a longer name with the same beginning also satisfies it.
    for (const char* e : {"LoteRps", "NumeroLote", "Cnpj", "QuantidadeRps", "ListaRps", "InfRps", "Servico"})
        if (!xml.contains(u'<' + QLatin1String(e))) erros << QStringLiteral("Elemento %1 ausente.").arg(QLatin1String(e));
    r.quantidadeErros = int(erros.size());
    r.erros = erros.join(u'\n');
    // The status tells only valid from invalid; the number of errors is in quantidadeErros. A text
    // lacking just Cnpj and Servico gives XmlValido + 1, a count of 2 and two lines in erros.
    r.status = erros.isEmpty() ? XmlValido : XmlValido + 1;
    r.mensagem = erros.isEmpty() ? QStringLiteral("XML válido.") : QStringLiteral("XML inválido.");
    return r;
}

LoteSP BibliotecaNFSeLocal::GeraLoteRPSSP(const QString& linhaRps, const QString& numeroLote, const QString& cnpj,
                                          const QString& certificado, const QString&)
{
    LoteSP r;
    // Line breaks go first because the fields below are read at fixed positions.
    const QString linha = QString(linhaRps).remove(u'\r').remove(u'\n');
    // Offsets count from 0: "RPS" must stand at 25 to 27, right after the number at 13 to 24. The
    // line is checked before the certificate, so when both are bad the line's status is returned.
    if (linha.size() < 40 || linha.mid(25, 3) != u"RPS") {
        r.status = LoteSPGerado + 1;
        r.mensagem = QStringLiteral("Linha de RPS inválida.");
        r.retorno = QStringLiteral("<Erro><Mensagem>Linha de RPS inválida.</Mensagem></Erro>");
        return r;
    }
    if (!certificadoNFSeValido(certificado)) {
        r.status = LoteSPGerado + 2;
        r.mensagem = QStringLiteral("Certificado inválido.");
        return r;
    }
    r.status = LoteSPGerado;
    r.mensagem = QStringLiteral("Lote gerado.");
    // The multi-argument arg() replaces all markers in one pass, so a "%2" inside a value is not
    // taken for a marker. QtdRPS is fixed at 1: the input must carry a single RPS.
    const QString lote = QStringLiteral("<PedidoEnvioLoteRPS><Cabecalho Versao=\"1\"><CPFCNPJRemetente><CNPJ>%1</CNPJ>"
                                        "</CPFCNPJRemetente><NumeroLote>%2</NumeroLote><QtdRPS>1</QtdRPS></Cabecalho>"
                                        "<RPS><NumeroRPS>%3</NumeroRPS></RPS></PedidoEnvioLoteRPS>")
                             .arg(EscritorXml::Escapar(cnpj), EscritorXml::Escapar(numeroLote),
                                  EscritorXml::Escapar(linha.mid(13, 12).trimmed()));
    r.loteAssinado = lote;
    // sizeof counts the terminating null, hence the + 1: the end tag has 21 characters, sizeof
    // gives 22, and the signature lands at size - 21, just inside the root element.
    r.loteAssinado.insert(lote.size() - int(sizeof("</PedidoEnvioLoteRPS>")) + 1, assinaturaNFSeLocal(QString()));
    r.retorno = QStringLiteral("<Retorno><Sucesso>true</Sucesso></Retorno>");
    return r;
}

AssinaturaNFSe BibliotecaNFSeLocal::AssinaXML(const QString& xml, const QString& tag, const QString& atributo,
                                              const QString& certificado)
{
    AssinaturaNFSe r;
    if (!certificadoNFSeValido(certificado)) {
        r.status = Assinado + 2;
        r.mensagem = QStringLiteral("Certificado inválido.");
        return r;
    }
    QString texto = xml;
    // An empty tag signs the document as a whole; a given tag signs the first element of that name
    // and ignores later ones.
    if (tag.isEmpty()) {
        // The whole document: the signature closes its root element.
        const qsizetype fim = texto.lastIndexOf(QStringLiteral("</"));
        if (fim < 0) {
            r.status = Assinado + 1;
            r.mensagem = QStringLiteral("Documento sem elemento raiz.");
            return r;
        }
        texto.insert(fim, assinaturaNFSeLocal(QString()));
    } else {
        const QRegularExpression abre(QStringLiteral("<%1(\\s[^>]*)?>").arg(QRegularExpression::escape(tag)));
        const QRegularExpressionMatch m = abre.match(texto);
        const QString fecha = QStringLiteral("</") + tag + u'>';
        // A missing opening tag and a missing end tag both end up as -1, so one check below covers
        // both.
        const qsizetype fim = m.hasMatch() ? texto.indexOf(fecha, m.capturedEnd()) : -1;
        if (fim < 0) {
            r.status = Assinado + 1;
            r.mensagem = QStringLiteral("Elemento %1 não encontrado.").arg(tag);
            return r;
        }
        // The attribute is looked up only in the opening tag's captured attributes, and the
        // leading \s stops Id from matching the end of a longer name. For <InfRps Id="rps1"> the
        // reference becomes "#rps1"; without the attribute it stays empty.
        QString id;
        if (!atributo.isEmpty()) {
            const QRegularExpression attr(QStringLiteral("\\s%1=\"([^\"]*)\"").arg(QRegularExpression::escape(atributo)));
            id = attr.match(m.captured(1)).captured(1);
        }
        // Enveloped beside the signed element, as the layout places it.
        texto.insert(fim + fecha.size(), assinaturaNFSeLocal(id.isEmpty() ? QString() : u'#' + id));
    }
    // What is signed travels on one line.
    texto.remove(u'\r').remove(u'\n');
    r.status = Assinado;
    r.mensagem = QStringLiteral("Assinado com sucesso.");
    r.xmlAssinado = texto;
    return r;
}

EnvioNFSe BibliotecaNFSeLocal::EnviaLoteRPS(const QString&, const QString& certificado, int, const QString&,
                                            const QString& lote, const QString&)
{
    EnvioNFSe r;
    QString numeroLote = conteudoNFSe(lote, QStringLiteral("NumeroLote"));
    // Both failures share one status, and a missing lot number decides the message when both
    // apply. The refusal also goes into retorno as code E1.
    if (numeroLote.isEmpty() || !certificadoNFSeValido(certificado)) {
        r.status = ChamadaAceita + 1;
        r.mensagem = numeroLote.isEmpty() ? QStringLiteral("Lote sem número.") : QStringLiteral("Certificado inválido.");
        r.retorno = QStringLiteral("<EnviarLoteRpsResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo>"
                                   "<Mensagem>%1</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
                                   "</EnviarLoteRpsResposta>")
                        .arg(EscritorXml::Escapar(r.mensagem));
        return r;
    }
    r.status = ChamadaAceita;
    r.mensagem = QStringLiteral("Lote recebido.");
    // Lot "7" gets "PR000000000007", the value a later query is expected to hand back as its
    // protocol.
    r.protocolo = ProtocoloDe(numeroLote);
    r.retorno = QStringLiteral("<EnviarLoteRpsResposta><NumeroLote>%1</NumeroLote><DataRecebimento>%2"
                               "</DataRecebimento><Protocolo>%3</Protocolo></EnviarLoteRpsResposta>")
                    .arg(EscritorXml::Escapar(numeroLote), agora().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")),
                         r.protocolo);
    // São Paulo answers the send with the NFS-e itself.
    const QString rpsSP = conteudoNFSe(lote, QStringLiteral("NumeroRPS"));
    // The match is case-sensitive: NumeroRPS is the spelling GeraLoteRPSSP writes, so lots built
    // there get the extra block. It is inserted before the reply's 24-character end tag, with the
    // same sizeof arithmetic as in that method.
    if (!rpsSP.isEmpty())
        r.retorno.insert(r.retorno.size() - int(sizeof("</EnviarLoteRpsResposta>")) + 1,
                         QStringLiteral("<ChaveNFeRPS><Numero>%1</Numero><CodigoVerificacao>%2</CodigoVerificacao>"
                                        "</ChaveNFeRPS>")
                             .arg(NumeroNFSeDe(rpsSP, agora().date().year()), CodigoVerificacaoDe(rpsSP)));
    return r;
}

SituacaoLoteNFSe BibliotecaNFSeLocal::ConsultaSituacaoLoteRPS(const ArgumentosConsultaNFSe& a)
{
    SituacaoLoteNFSe r;
    r.status = ChamadaAceita;
    // Having a protocol at all is the test; it is not compared with the lot. The call status is
    // accepted either way, so the outcome must be read from situacao.
    r.situacao = a.protocolo.isEmpty() ? QStringLiteral("1") : SituacaoProcessado;
    r.mensagem = r.situacao == SituacaoProcessado ? QStringLiteral("Lote processado.")
                                                  : QStringLiteral("Lote não recebido.");
    r.retorno = QStringLiteral("<ConsultarSituacaoLoteRpsResposta><NumeroLote>%1</NumeroLote><Situacao>%2</Situacao>"
                               "</ConsultarSituacaoLoteRpsResposta>")
                    .arg(EscritorXml::Escapar(conteudoNFSe(a.lote, QStringLiteral("NumeroLote"))), r.situacao);
    return r;
}

ConsultaNFSe BibliotecaNFSeLocal::ConsultaLoteRPS(const ArgumentosConsultaNFSe& a)
{
    ConsultaNFSe r;
    // Narrowing to IdentificacaoRps first keeps a Numero elsewhere in the lot from being taken for
    // the RPS number. Only the first RPS of the lot is answered.
    const QString rps = conteudoNFSe(conteudoNFSe(a.lote, QStringLiteral("IdentificacaoRps")), QStringLiteral("Numero"));
    if (a.protocolo.isEmpty() || rps.isEmpty()) {
        // Not finding the lot is still an accepted call; the refusal shows only in the message and
        // in code E4 of the reply.
        r.status = ChamadaAceita;
        r.mensagem = QStringLiteral("Lote não encontrado.");
        r.retorno = QStringLiteral("<ConsultarLoteRpsResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E4</Codigo>"
                                   "<Mensagem>Esse RPS não foi enviado para a nossa base de dados.</Mensagem>"
                                   "</MensagemRetorno></ListaMensagemRetorno></ConsultarLoteRpsResposta>");
        return r;
    }
    // The clock is read once so that the year in the NFS-e number and the emission date cannot
    // differ.
    const QDateTime t = agora();
    r.status = ChamadaAceita;
    r.mensagem = QStringLiteral("NFS-e gerada.");
    r.retorno = QStringLiteral("<ConsultarLoteRpsResposta><ListaNfse><CompNfse><Nfse><InfNfse><Numero>%1</Numero>"
                               "<CodigoVerificacao>%2</CodigoVerificacao><DataEmissao>%3</DataEmissao>"
                               "<IdentificacaoRps><Numero>%4</Numero></IdentificacaoRps></InfNfse></Nfse></CompNfse>"
                               "</ListaNfse></ConsultarLoteRpsResposta>")
                    .arg(NumeroNFSeDe(rps, t.date().year()), CodigoVerificacaoDe(rps),
                         t.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")), EscritorXml::Escapar(rps));
    return r;
}

// Names come in call order with repeats kept, across all instances sharing the script.
QStringList RoteiroNFSe::metodos() const
{
    QStringList m;
    for (const ChamadaNFSe& c : chamadas) m << c.metodo;
    return m;
}

// The script must not be null, and m_r has to be initialised before m_local, which reads through
// it. The local configuration is copied here, so later changes to it reach only instances created
// afterwards.
BibliotecaNFSeRoteirizada::BibliotecaNFSeRoteirizada(std::shared_ptr<RoteiroNFSe> roteiro)
    : m_r(std::move(roteiro)), m_local(m_r->local)
{
}

// As in the methods below, the call is logged before the answer is chosen, so scripted and
// delegated calls appear alike in the log.
CertificadoNFSe BibliotecaNFSeRoteirizada::PegaCertificadoNFSe()
{
    m_r->chamadas.append({QStringLiteral("PegaCertificadoNFSe"), {}});
    return proximaRespostaNFSe(m_r->certificados, [&] { return m_local.PegaCertificadoNFSe(); });
}

ValidacaoNFSe BibliotecaNFSeRoteirizada::ValidaXML(const QString& xml, const QString& ibge)
{
    m_r->chamadas.append({QStringLiteral("ValidaXML"), {xml, ibge}});
    return proximaRespostaNFSe(m_r->validacoes, [&] { return m_local.ValidaXML(xml, ibge); });
}

LoteSP BibliotecaNFSeRoteirizada::GeraLoteRPSSP(const QString& linhaRps, const QString& numeroLote,
                                                const QString& cnpj, const QString& certificado, const QString& ibge)
{
    m_r->chamadas.append({QStringLiteral("GeraLoteRPSSP"), {linhaRps, numeroLote, cnpj, certificado, ibge}});
    return proximaRespostaNFSe(m_r->lotesSP,
                               [&] { return m_local.GeraLoteRPSSP(linhaRps, numeroLote, cnpj, certificado, ibge); });
}

AssinaturaNFSe BibliotecaNFSeRoteirizada::AssinaXML(const QString& xml, const QString& tag, const QString& atributo,
                                                    const QString& certificado)
{
    m_r->chamadas.append({QStringLiteral("AssinaXML"), {xml, tag, atributo, certificado}});
    return proximaRespostaNFSe(m_r->assinaturas, [&] { return m_local.AssinaXML(xml, tag, atributo, certificado); });
}

EnvioNFSe BibliotecaNFSeRoteirizada::EnviaLoteRPS(const QString& ibge, const QString& certificado, int ambiente,
                                                  const QString& um, const QString& lote, const QString& cnpj)
{
    m_r->chamadas.append(
        {QStringLiteral("EnviaLoteRPS"), {ibge, certificado, QString::number(ambiente), um, lote, cnpj}});
    return proximaRespostaNFSe(m_r->envios,
                               [&] { return m_local.EnviaLoteRPS(ibge, certificado, ambiente, um, lote, cnpj); });
}

SituacaoLoteNFSe BibliotecaNFSeRoteirizada::ConsultaSituacaoLoteRPS(const ArgumentosConsultaNFSe& a)
{
    m_r->chamadas.append({QStringLiteral("ConsultaSituacaoLoteRPS"), argumentosConsulta(a)});
    return proximaRespostaNFSe(m_r->situacoes, [&] { return m_local.ConsultaSituacaoLoteRPS(a); });
}

ConsultaNFSe BibliotecaNFSeRoteirizada::ConsultaLoteRPS(const ArgumentosConsultaNFSe& a)
{
    m_r->chamadas.append({QStringLiteral("ConsultaLoteRPS"), argumentosConsulta(a)});
    return proximaRespostaNFSe(m_r->consultas, [&] { return m_local.ConsultaLoteRPS(a); });
}


// The factory holds its own reference to the script, which keeps it alive while registered, and
// instances already created keep theirs after that.
RegistroRoteiroNFSe::RegistroRoteiroNFSe(std::shared_ptr<RoteiroNFSe> roteiro, QString nome) : m_nome(std::move(nome))
{
    RegistrarBibliotecaNFSe(m_nome, [roteiro] { return std::make_unique<BibliotecaNFSeRoteirizada>(roteiro); });
}

// The empty factory selects the removal branch. Removal goes by name alone, so two of these
// objects alive under the same name, even in different case, would undo each other's registration.
RegistroRoteiroNFSe::~RegistroRoteiroNFSe() { RegistrarBibliotecaNFSe(m_nome, {}); }

}
