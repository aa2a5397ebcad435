/*
 * Takes one freight document from its row to the authority's answer and back into the row. The run
 * reads the document, builds and saves the XML, marks the row as pending under a lock, then either
 * sends the batch or, when the row already holds a receipt, reloads the stored batch, and in both
 * cases ends with a query whose code decides the outcome. The state condition is tested at the
 * start and again under a lock at each write to the row. Warnings gather in the result as the run
 * goes, so they survive an error that stops it.
 */
#include "fiscal/EmissaoCTe.h"

#include "core/Configuracao.h"
#include "fiscal/ConfiguracaoCTe.h"
#include "fiscal/DocumentoFiscal.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/PastaFiscal.h"
#include "fiscal/XmlCTe.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QRegularExpression>
#include <memory>
#include <optional>

namespace fiscal {

namespace {

const QString VersaoLeiaute = QStringLiteral("3.00");

// A receipt names a batch file: only letters and digits may reach the path,
// so an answer of the web service can never point outside "Lotes".
QString reciboSeguro(const QString& recibo)
{
    // The pattern also matches an empty receipt, so a send answered without one is not stopped
    // here; a slash, dot or blank inside the receipt is refused.
    static const QRegularExpression so(QStringLiteral("^[0-9A-Za-z]*$"));
    if (!so.match(recibo).hasMatch())
        throw ErroFiscal(QStringLiteral("O número de recibo \"%1\" não é válido; o lote não foi gravado.").arg(recibo));
    return recibo;
}

// One object serves one issue. It keeps a reference to the request, which must outlive it, and
// collects the answer in `r`, which the caller can still read after `executar` has thrown.
class Emissao {
public:
    explicit Emissao(const PedidoEmissaoCTe& p) : m_p(p), m_banco(*p.banco) {}
    void executar();
    ResultadoEmissaoCTe r;

private:
    QDateTime agora() const { return m_p.relogio ? m_p.relogio() : QDateTime::currentDateTime(); }
    void gravarResultado(const QString& selo, bool autorizado, const std::optional<QString>& recibo);

    const PedidoEmissaoCTe& m_p;
    db::Database& m_banco;
};

// Locks the row on the "not cancelled, not authorised" condition before it writes, so a result
// never replaces one stored meanwhile. An authorisation also sets Impresso to "T", which makes
// that condition refuse later issues. Without authorisation, a missing `recibo` leaves the
// ReciboNfe column as it is, while a given one overwrites it, even when empty.
void Emissao::gravarResultado(const QString& selo, bool autorizado, const std::optional<QString>& recibo)
{
    const QString& chave = m_p.chave;
    db::inTransaction(m_banco, [&] {
        CTeAindaNaoAutorizado(m_banco, chave).lock();
        if (autorizado)
            db::sql::exec(m_banco,
                          QStringLiteral("UPDATE Vendas SET Selo = ?, Impresso = ?, ReciboNfe = ?, DataHoraNfe = ? "
                                         "WHERE Chave = ?"),
                          {selo, QStringLiteral("T"), recibo.value_or(QString()),
                           agora().toString(QStringLiteral("dd/MM/yyyy hh:mm")), chave});
        else if (recibo)
            db::sql::exec(m_banco, QStringLiteral("UPDATE Vendas SET Selo = ?, ReciboNfe = ? WHERE Chave = ?"),
                          {selo, *recibo, chave});
        else
            db::sql::exec(m_banco, QStringLiteral("UPDATE Vendas SET Selo = ? WHERE Chave = ?"), {selo, chave});
    });
}

void Emissao::executar()
{
    // Nothing is called or written without a fiscal folder.
    const std::optional<QString> pastaFiscal = PastaFiscal();
    if (!pastaFiscal) {
        r.avisos << AvisoFiscal::erro(MensagemSemPastaFiscal());
        return;
    }
    const QString pasta = *pastaFiscal;

    // This early test holds no lock; it only keeps a closed document from using up a batch number.
    // The locked tests further on are what protect the writes.
    CTeAindaNaoAutorizado(m_banco, m_p.chave).check();

    // The batch counter grows at every attempt, written back at once.
    const std::optional<int> lote = config::Inteiro(config::Instalacao().LoteNFE);
    if (!lote) {
        r.avisos << AvisoFiscal::erro(
            QStringLiteral("O valor de LoteNFE na seção [BDados] do arquivo de configuração não é um número."));
        return;
    }
    // With LoteNFE at 41, "42" is written back here and later names the file "42-env-lot.xml". A
    // run that only queries a stored receipt takes a number too.
    const QString l1 = QString::number(*lote + 1);
    QString erro;
    if (!config::Gravar(&config::AjustesInstalacao::LoteNFE, l1, &erro)) {
        r.avisos << AvisoFiscal::erro(erro);
        return;
    }
    QString certificado = config::Instalacao().Certificado;
    const QString enderecoQR = config::Instalacao().EnderecoQRCodeCTe;

    for (const char* sub : {"Xml", "Lotes", "Rec", "Proc", "Pdf"}) Subpasta(pasta, QLatin1String(sub));

    // This snapshot feeds the XML, is compared with the row again before the document is marked as
    // sent, and supplies the receipt that chooses between sending and querying.
    const DocumentoFiscal doc = LerDocumentoFiscal(m_banco, m_p.chave);
    const QString documento = doc.vendas.Texto(QStringLiteral("Documento"));

    std::unique_ptr<bibliotecacte::ICteLibrary> biblioteca = BibliotecaCTeConfigurada(&erro);
    if (!biblioteca) {
        r.avisos << AvisoFiscal::erro(erro);
        return;
    }

    OpcoesXmlCTe opXml;
    opXml.tipoCTe = m_p.tipoCTe;
    opXml.relogio = m_p.relogio;
    const XmlCTe xml = GerarXmlCTe(doc, opXml, *biblioteca, enderecoQR, certificado);
    const QString k43 = xml.corpo.chave.semDigito();
    // Without a complete XML the run stops before the key is stored or anything is sent; the batch
    // number already taken is not given back.
    if (!xml.completo) {
        r.avisos << AvisoFiscal::erro(MensagemErroQRCode);
        return;
    }
    GravarArquivoFiscal(ArquivoEm(pasta, QStringLiteral("Xml"), xml.corpo.nomeArquivo()), xml.bytes);
    // The key and the QR-code text are kept before anything is sent, so a
    // reprint and the events find them whatever happens next; and the
    // document is marked sent ("Pendente") in the same transaction, only
    // while it is still as the XML was made from it: from here until the
    // answer is stored its figures do not change (RecusaConhecimentoFechado).
    db::inTransaction(m_banco, [&] {
        // The lock comes before the second read, so the row cannot change between the comparison
        // and the two updates. The lock covers the document's state, the comparison its contents;
        // a difference in either ends the run before the key is written.
        CTeAindaNaoAutorizado(m_banco, m_p.chave).lock();
        if (!(LerDocumentoFiscal(m_banco, m_p.chave) == doc))
            throw db::Stale(QStringLiteral("Vendas: %1 alterado desde a leitura do CT-e").arg(m_p.chave));
        GravarChaveCTe(m_banco, m_p.chave, xml.corpo.chave.chave, xml.qrCode);
        db::sql::exec(m_banco, QStringLiteral("UPDATE Vendas SET Selo = 'Pendente' WHERE Chave = ?"), {m_p.chave});
    });
    const QString textoDocumento = QString::fromUtf8(xml.bytes);

    // "Inválido" is the setting's mark for no usable certificate, so the library is asked for one.
    // A chosen name is saved for later runs, and a failure to save it is only told. If the choice
    // fails, the run still goes on, with the returned name when there is one.
    if (certificado == QStringLiteral("Inválido")) {
        const bibliotecacte::Certificado c = biblioteca->PegaNomeCertificado(certificado);
        if (c.resultado <= bibliotecacte::LimiteCertificadoEscolhido) {
            certificado = c.nome;
            if (!config::Gravar(&config::AjustesInstalacao::Certificado, certificado, &erro))
                r.avisos << AvisoFiscal::erro(erro);
        } else {
            r.avisos << AvisoFiscal::caixa(MensagemFalhaCertificados + QStringLiteral("\n\n") + c.mensagem,
                                           ui::TipoMensagem::Erro);
            if (!c.nome.isEmpty()) certificado = c.nome;
        }
    }
    // The send and the query may each return a certificate name to use from then on. It replaces
    // the current one for this run only and is not saved; an empty name changes nothing.
    const auto trocarCertificado = [&certificado](const QString& devolvido) {
        if (!devolvido.isEmpty()) certificado = devolvido;
    };

    const QString log = ArquivoEm(pasta, QStringLiteral("Rec"), QStringLiteral("Log_rec.xml"));
    QString recibo = doc.vendas.Texto(QStringLiteral("ReciboNfe")).trimmed();
    QString textoLote;
    if (!recibo.isEmpty()) {
        // Sent before: query the stored batch again instead of sending twice.
        textoLote = QString::fromUtf8(
            LerArquivoFiscal(ArquivoEm(pasta, QStringLiteral("Lotes"), reciboSeguro(recibo) + QStringLiteral(".xml"))));
    } else {
        const bibliotecacte::Envio e = biblioteca->EnviaCTe(AutorizadorCTe, textoDocumento, certificado, VersaoLeiaute);
        trocarCertificado(e.certificado);
        // A status other than LoteRecebido is told to the clerk but does not end the run; the
        // query below still decides the outcome.
        if (e.resultado != bibliotecacte::LoteRecebido) {
            r.avisos << AvisoFiscal::caixa(QStringLiteral("Falha na chamada do WS...\n\n%1 - %2\n\nConteúdo do retorno do WS: \n\n%3")
                                               .arg(e.resultado)
                                               .arg(e.mensagem, e.retornoWS),
                                           ui::TipoMensagem::Erro);
        }
        recibo = e.recibo;
        textoLote = e.lote;
        // The batch is saved under its receipt before the query runs: receipt "123" gives
        // "Lotes/123.xml", the same path the branch above reads when a later run finds that
        // receipt in the row.
        GravarArquivoFiscal(ArquivoEm(pasta, QStringLiteral("Lotes"), reciboSeguro(recibo) + QStringLiteral(".xml")),
                            textoLote.toUtf8());
        AcrescentarLogFiscal(log, {QStringLiteral("EnviaCTe i = %1").arg(e.resultado),
                                   QStringLiteral("Documento = ") + documento, QStringLiteral("msg = ") + e.mensagem,
                                   QStringLiteral("retWS = ") + e.retornoWS});
    }

    const bibliotecacte::Consulta q =
        biblioteca->BuscaCTe(AutorizadorCTe, m_p.tipoCTe.toInt(), doc.empresa.Texto(QStringLiteral("UF")), textoLote,
                             recibo, certificado, VersaoLeiaute);
    trocarCertificado(q.certificado);
    AcrescentarLogFiscal(log, {QStringLiteral("BuscaCTe i = %1").arg(q.resultado),
                               QStringLiteral("Documento = ") + documento, QStringLiteral("cMsg = ") + q.mensagem,
                               QStringLiteral("retWS = ") + q.retornoWS});
    // The query may hand back its own form of the batch; when it returns none, the text that was
    // queried is kept under this attempt's number.
    const QString loteConsultado = q.lote.isEmpty() ? textoLote : q.lote;
    GravarArquivoFiscal(ArquivoEm(pasta, QStringLiteral("Lotes"), l1 + QStringLiteral("-env-lot.xml")),
                        loteConsultado.toUtf8());

    const int c = q.resultado;
    // The order of the tests sorts the codes: no answer first, then authorised, then pending, and
    // whatever is left counts as rejected. Here the receipt is stored with "Pendente", so the next
    // run queries the same batch instead of sending a second one.
    if (bibliotecacte::SemRespostaWS(c)) {
        gravarResultado(QStringLiteral("Pendente"), false, recibo);
        r.desfecho = DesfechoCTe::SemRespostaWS;
        r.avisos << AvisoFiscal::caixa(MensagemSemRespostaWS, ui::TipoMensagem::Aviso);
        return;
    }
    if (c == bibliotecacte::Autorizado) {
        // The receipt can go into the path unchecked here because both branches above have already
        // passed it through `reciboSeguro`.
        const QString arquivoLote = ArquivoEm(pasta, QStringLiteral("Lotes"), recibo + QStringLiteral(".xml"));
        const QString arquivoProc = ArquivoEm(pasta, QStringLiteral("Proc"), QStringLiteral("procNFe") + k43 + QStringLiteral(".xml"));
        try {
            gravarResultado(q.protocolo, true, recibo);
        } catch (const db::Error& e) {
            // The authority has authorised it: keep the legal record and the
            // batch, so F8 queries it again and stores the outcome.
            GravarArquivoFiscal(arquivoProc, q.documentoProcessado.toUtf8());
            r.desfecho = DesfechoCTe::AutorizadoSemRegistro;
            r.avisos << AvisoFiscal::erro(QStringLiteral("O CT-e foi autorizado (protocolo %1), mas o resultado não pôde ser "
                                                         "gravado no conhecimento.\n\n%2\n\nConsulte novamente o resultado com F8.")
                                              .arg(q.protocolo, e.mensagem()));
            return;
        }
        // The outcome is set before the processed document is written. If that write throws, the
        // result still says Autorizado, matching the stored row, but the DACTE is not printed
        // because `imprimirDACTE` is set only afterwards.
        r.desfecho = DesfechoCTe::Autorizado;
        GravarArquivoFiscal(arquivoProc, q.documentoProcessado.toUtf8());
        // The batch file is needed only to repeat the query, so it goes last, once the row and the
        // processed document are stored. A failed removal is ignored and does not change the
        // outcome.
        QFile::remove(arquivoLote);
        r.imprimirDACTE = true;
        r.qrCode = xml.qrCode;
        return;
    }
    if (bibliotecacte::Pendente(c)) {
        AcrescentarLogFiscal(log, {QStringLiteral("Pendente i = %1").arg(c), QStringLiteral("NumeroRecibo = ") + recibo,
                                   QStringLiteral("Documento = ") + documento});
        // The row is written before the outcome is set, so a database error here leaves the result
        // as Interrompido with the error told to the clerk.
        gravarResultado(QStringLiteral("Pendente"), false, recibo);
        r.desfecho = DesfechoCTe::Pendente;
        return;
    }
    AcrescentarLogFiscal(log, {QStringLiteral("NaoAprovada i = %1").arg(c), QStringLiteral("Documento = ") + documento});
    r.avisos << AvisoFiscal::caixa(QStringLiteral("Tente novamente...\n\n") + q.mensagem, ui::TipoMensagem::Aviso);
    // The receipt is not kept: a rejected batch is sent anew at the next
    // issue (a receipt stored while pending stays as it was).
    gravarResultado(QStringLiteral("Não aprovada"), false, std::nullopt);
    r.desfecho = DesfechoCTe::Rejeitado;
}

}

// Only builds the condition; the caller picks `check` for a plain test or `lock` inside a
// transaction. Selo plays no part in it, so a document marked "Pendente" or "Não aprovada" can
// still be issued or queried again.
db::Expect CTeAindaNaoAutorizado(db::Database& banco, const QString& chave)
{
    db::Expect e(banco, QStringLiteral("Vendas"));
    e.equals(QStringLiteral("Chave"), chave).isNull(QStringLiteral("Cancelado")).notTrue(QStringLiteral("Impresso"));
    return e;
}

ResultadoEmissaoCTe EmitirCTe(const PedidoEmissaoCTe& p)
{
    // Declared outside the `try` so that the outcome and the warnings gathered before an exception
    // can still be returned.
    Emissao e(p);
    try {
        e.executar();
    } catch (const db::Stale&) {
        // A changed document is passed on to the caller as an exception, not turned into a
        // warning, so the result gathered so far is dropped.
        throw;
    } catch (const ErroComMensagem& erro) {
        // A file, the document's data or the database stopped it: told
        // after what the clerk was told before, in that order.
        e.r.imprimirDACTE = false;
        e.r.avisos << AvisoFiscal::erro(erro.mensagem());
    }
    return e.r;
}

}
