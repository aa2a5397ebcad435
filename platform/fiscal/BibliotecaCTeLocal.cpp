/*
 * Answers the CT-e calls locally. Operations check their arguments in a fixed order, stop at the
 * first failed check with a rejection code, and otherwise build XML replies whose numbers come
 * from the document key. The document travels as text: the batch EnviaCTe returns is what BuscaCTe
 * reads to find the key and build the authorised document. An instance holds its configuration and
 * no record of earlier calls, so send and query may run on different instances. The registry and
 * the local configuration are shared by the whole process.
 */
#include "platform/fiscal/BibliotecaCTeLocal.h"

#include "platform/fiscal/DataHoraFiscal.h"
#include "platform/fiscal/EscritorXml.h"


namespace bibliotecacte {

namespace {

using namespace servicofiscal;

const QString NamespaceCTe = QStringLiteral("http://www.portalfiscal.inf.br/cte");

// Built on first use, so a static initialiser in another source file can register a factory
// without depending on the order of initialisation.
RegistroBibliotecas<ICteLibrary>& registro()
{
    static RegistroBibliotecas<ICteLibrary> r;
    return r;
}

ConfiguracaoLocal& configuracaoLocal()
{
    static ConfiguracaoLocal c;
    return c;
}

// Builds the reply of both event kinds, accepted or rejected. A rejection passes an empty
// protocolo, which leaves an empty nProt element. Only motivo is escaped here, so tipo and
// descricao must be plain text.
QString retornoEvento(const QString& ambiente, const QString& chave, int status, const QString& motivo,
                      const QString& tipo, const QString& descricao, int sequencia, const QString& quando,
                      const QString& protocolo)
{
    QString r = QStringLiteral("<retEventoCTe xmlns=\"%1\" versao=\"3.00\"><infEvento>").arg(NamespaceCTe);
    // The first arg call fills %1 and %2 in one pass; the next fills the lowest marker left, %3.
    // cOrgao is the state code, the first two digits of the key: 35 for a key starting 3524.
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

// 999 still counts as an answer, 1000 does not. This suits web service codes only: 6200, the
// success code of infCTeSupl, would also give true.
bool SemRespostaWS(int codigo) { return codigo > LimiteRespostaWS; }
bool Pendente(int codigo) { return CodigosPendentes.contains(codigo); }
bool CancelamentoAceito(int codigo) { return CodigosCancelamentoAceito.contains(codigo); }

void RegistrarBibliotecaCTe(const QString& nome, FabricaBibliotecaCTe fabrica)
{
    registro().Registrar(nome, std::move(fabrica));
}

std::unique_ptr<ICteLibrary> CriarBibliotecaCTe(const QString& nome)
{
    // The lambda reads the configuration when an instance is made, so a change through
    // DefinirConfiguracaoLocal reaches later instances and leaves existing ones as they were.
    return registro().Criar(nome, NomeLocal, [] { return std::make_unique<BibliotecaCTeLocal>(configuracaoLocal()); });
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

// The base is initialised before m_cfg, so c.relogio is read while c is still whole; the move into
// m_cfg comes last.
BibliotecaCTeLocal::BibliotecaCTeLocal(ConfiguracaoLocal c)
    : ServicoFiscalLocal({QStringLiteral("CTe"), QStringLiteral("infCte"), QStringLiteral("retEnviCte"),
                          QStringLiteral("cteProc"), NamespaceCTe},
                         c.relogio),
      m_cfg(std::move(c))
{
}

QString BibliotecaCTeLocal::quando() const { return DataHoraFiscal(agora()); }

QString BibliotecaCTeLocal::ReciboDe(const QString& chave) { return ReciboLocal(chave); }

// Joins 1, the first four digits of the key, the nine-digit document number at offset 25 and the
// check digit. A key starting 3524, with number 000000123 and ending in 7, gives 135240000001237.
// The 15 digits, which CancelaCTEvento requires, depend on a full 44-digit key.
QString BibliotecaCTeLocal::ProtocoloDe(const QString& chave)
{
    return QStringLiteral("1") + chave.left(4) + chave.mid(25, 9) + chave.right(1);
}

Certificado BibliotecaCTeLocal::PegaNomeCertificado(const QString& nome)
{
    const CertificadoLocal c = EscolherCertificado(m_cfg.certificado, nome);
    Certificado r;
    // 5403 is one above LimiteCertificadoEscolhido and also above LimiteCertificadoEvento, while 0
    // is below both, so either limit tells the two results apart.
    r.resultado = c.encontrado ? 0 : 5403;
    r.nome = c.nome;
    r.mensagem = c.mensagem;
    return r;
}

Suplemento BibliotecaCTeLocal::infCTeSupl(const QString& endereco, const QString& chave, int ambiente,
                                          const QString& certificado)
{
    Suplemento r;
    r.certificado = certificado;
    // A status of 0 here only means that the address and key passed; 6200 replaces it once the
    // block is built. On failure the check has already filled mensagem, and qrCode and bloco stay
    // empty.
    r.status = VerificarSuplemento(endereco, chave, r.mensagem);
    if (r.status != 0) return r;
    r.qrCode = qrCode(endereco, chave, ambiente);
    // The address is escaped inside the block because a bare ampersand would make the XML
    // malformed; r.qrCode keeps the plain text.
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
    const QString cte = elemento(documento);
    // A missing document is reported before a bad certificate, so a call with both faults gets
    // 215.
    if (chave.isEmpty() || cte.isEmpty()) r.resultado = 215;
    else if (!CertificadoValido(certificado)) r.resultado = 280;
    if (r.resultado != 0) {
        r.mensagem = MotivoRejeicao(r.resultado);
        r.retornoWS = RetornoRejeitado(QStringLiteral("retEnviCte"), r.resultado, r.mensagem);
        return r;
    }
    const QString ambiente = Conteudo(cte, QStringLiteral("tpAmb"));
    r.resultado = LoteRecebido;
    r.recibo = ReciboDe(chave);
    r.mensagem = QStringLiteral("Lote recebido com sucesso");
    // The markers are filled before cte is appended, so a percent sign in the document cannot be
    // taken for one. idLote is the document number from the key. The batch must hold the complete
    // document, as BuscaCTe has no other source for it.
    r.lote = QStringLiteral("<enviCTe xmlns=\"%1\" versao=\"%2\"><idLote>%3</idLote>")
                 .arg(NamespaceCTe, versao, chave.mid(25, 9)) +
             cte + QStringLiteral("</enviCTe>");
    r.retornoWS = retornoRecebido(versao, ambiente, chave, r.mensagem, r.recibo, quando());
    return r;
}

Consulta BibliotecaCTeLocal::BuscaCTe(const QString&, int ambiente, const QString&, const QString& lote,
                                      const QString& recibo, const QString& certificado, const QString& versao)
{
    Consulta r;
    r.certificado = certificado;
    r.lote = lote;
    const QString cte = elemento(lote);
    const QString chave = chaveDoDocumento(cte);
    // The key is read from the element found in the batch, and the receipt is checked for its
    // form, 15 digits. The order of the checks decides which code is returned when several fail.
    if (cte.isEmpty() || chave.isEmpty()) r.resultado = 215;
    else if (!SoDigitos(recibo, 15)) r.resultado = 248;
    else if (!CertificadoValido(certificado)) r.resultado = 280;
    if (r.resultado != 0) {
        r.mensagem = MotivoRejeicao(r.resultado);
        r.retornoWS = RetornoRejeitado(QStringLiteral("retConsReciCTe"), r.resultado, r.mensagem);
        return r;
    }
    r.resultado = Autorizado;
    r.protocolo = ProtocoloDe(chave);
    r.mensagem = QStringLiteral("Autorizado o uso do CT-e");
    // The same protocol text goes into the processed document and into the reply, so number and
    // time agree in both.
    const QString protocolo = protocoloAutorizacao(versao, ambiente, chave, quando(), r.protocolo, r.mensagem);
    r.documentoProcessado = documentoProcessado(versao, cte, protocolo);
    r.retornoWS = retornoConsulta(versao, ambiente, recibo, chave, protocolo);
    return r;
}

Evento BibliotecaCTeLocal::CancelaCTEvento(const QString&, int ambiente, const QString& certificado,
                                           const QString&, const QString& chave, const QString& protocolo,
                                           const QString& motivo)
{
    Evento r;
    r.certificado = certificado;
    // The reason is measured without outer spaces: "  erro no valor  " counts as 13 characters and
    // gives 215.
    if (!SoDigitos(chave, 44)) r.status = 236;
    else if (!SoDigitos(protocolo, 15)) r.status = 222;
    else if (motivo.trimmed().size() < 15) r.status = 215;
    else if (!CertificadoValido(certificado)) r.status = 280;
    if (r.status != 0) {
        r.mensagem = MotivoRejeicao(r.status);
        // A rejected event still returns a full reply in retornoWS, but eventoProcessado stays
        // empty, so there is no registered event to store.
        r.retornoWS = retornoEvento(QString::number(ambiente), chave, r.status, r.mensagem, QStringLiteral("110111"),
                                    QStringLiteral("Cancelamento"), 1, quando(), {});
        return r;
    }
    r.status = EventoRegistrado;
    r.mensagem = QStringLiteral("Evento registrado e vinculado a CT-e");
    r.eventoProcessado = retornoEvento(QString::number(ambiente), chave, r.status, r.mensagem, QStringLiteral("110111"),
                                       QStringLiteral("Cancelamento"), 1, quando(), ProtocoloDe(chave));
    r.retornoWS = r.eventoProcessado;
    return r;
}

// Escapes the values and fills them in one arg call, so a marker such as %2 inside a value stays
// as text. The opening tag is what EnviaCCe looks for in its block.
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
    // The block, sequence and time are copied before the checks, so a rejected correction returns
    // them too.
    r.blocoCorrecao = bloco;
    r.sequencia = sequencia;
    r.dataHoraEvento = dataHoraEvento;
    // Finding one infCorrecao tag is enough, so several blocks joined together pass. Sequences 1
    // and 20 are accepted; 0 and 21 give 580.
    if (!SoDigitos(chave, 44)) r.status = 236;
    else if (!bloco.contains(QStringLiteral("<infCorrecao>"))) r.status = 215;
    else if (sequencia < 1 || sequencia > 20) r.status = 580;
    else if (!CertificadoValido(certificado)) r.status = 280;
    if (r.status != 0) {
        r.mensagem = MotivoRejeicao(r.status);
        r.retornoWS = retornoEvento(QString::number(ambiente), chave, r.status, r.mensagem, QStringLiteral("110110"),
                                    QStringLiteral("Carta de Correcao"), sequencia, quando(), {});
        return r;
    }
    // An empty event time is filled in on success only. The reply below reads the clock again, so
    // its registration time can be slightly later.
    if (r.dataHoraEvento.isEmpty()) r.dataHoraEvento = quando();
    r.status = EventoRegistrado;
    r.mensagem = QStringLiteral("Evento registrado e vinculado a CT-e");
    r.eventoProcessado = retornoEvento(QString::number(ambiente), chave, r.status, r.mensagem, QStringLiteral("110110"),
                                       QStringLiteral("Carta de Correcao"), sequencia, quando(), ProtocoloDe(chave));
    r.retornoWS = r.eventoProcessado;
    return r;
}

}
