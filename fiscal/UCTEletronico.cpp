#include "fiscal/UCTEletronico.h"

#include "core/Configuracao.h"
#include "core/Rotinas.h"
#include "fiscal/ConfiguracaoCTe.h"
#include "fiscal/ConhecimentoPapel.h"
#include "fiscal/UCTECancelamento.h"
#include "fiscal/UCTECartaCorrecao.h"
#include "fiscal/ComandosCTe.h"
#include "core/Comandos.h"
#include "core/USenha.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/PastaFiscal.h"
#include "fiscal/XmlCTe.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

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
    static const QRegularExpression so(QStringLiteral("^[0-9A-Za-z]*$"));
    if (!so.match(recibo).hasMatch())
        throw ErroFiscal(QStringLiteral("O número de recibo \"%1\" não é válido; o lote não foi gravado.").arg(recibo));
    return recibo;
}

QString unidadeDoProduto(db::Database& banco, const DocumentoFiscal& doc)
{
    if (!doc.estoque) return {};
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Unidade FROM Cad_Produtos WHERE Produto = ?"),
                                          {doc.estoque->Texto(QStringLiteral("Produto"))});
    return st->next() ? st->value(0).toString() : QString();
}

bool imprimirNaImpressoraPadrao(TFRel_CTEletronico& rel, QString* erro) { return rel.QR_CTe.printDirect({}, 1, erro); }

}

void ProporPdfDACTE(TFRel_CTEletronico& rel)
{
    const std::optional<QString> pasta = PastaFiscal();
    if (!pasta || rel.Chave().chave.isEmpty()) return;
    try {
        rel.QR_CTe.arquivoPdf = ArquivoEm(*pasta, QStringLiteral("Pdf"), rel.Chave().semDigito() + QStringLiteral(".pdf"));
    } catch (const ErroFiscal&) {
        // A folder that cannot be made: the clerk chooses another in the dialog.
    }
}

OpcoesDACTE OpcoesDoPedido(db::Database& banco, const DocumentoFiscal& doc, const sales::PedidoCTe& p)
{
    OpcoesDACTE o;
    o.logoDANFE = p.logoDANFE.isEmpty() ? QStringLiteral("Vazio") : p.logoDANFE;
    o.totalTexto = p.totalTexto;
    o.unidadeProduto = unidadeDoProduto(banco, doc);
    return o;
}

TFCTEletronico::TFCTEletronico(EntradaCTe entrada) : m_e(std::move(entrada))
{
    if (!m_e.imprimir) m_e.imprimir = imprimirNaImpressoraPadrao;
    FormCreate();
}

QString TFCTEletronico::Modulo11(const QString& numero) { return ::Modulo11(numero); }
QString TFCTEletronico::Acentuacao(const QString& texto) { return ::Acentuacao(texto, TabelaAcentos::Pares26); }

QDateTime TFCTEletronico::agora() const { return m_e.relogio ? m_e.relogio() : QDateTime::currentDateTime(); }

void TFCTEletronico::FormCreate()
{
    try {
        emitir();
    } catch (const db::Stale& e) {
        m_desfecho = DesfechoCTe::AlteradoPorOutraEstacao;
        ui::ErroPadrao(e.mensagem());
    } catch (const ErroFiscal& e) {
        ui::ErroPadrao(e.mensagem());
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.mensagem());
    }
}

db::Expect CTeAindaNaoAutorizado(db::Database& banco, const QString& chave)
{
    db::Expect e(banco, QStringLiteral("Vendas"));
    e.equals(QStringLiteral("Chave"), chave).isNull(QStringLiteral("Cancelado")).notTrue(QStringLiteral("Impresso"));
    return e;
}

void TFCTEletronico::gravarResultado(const QString& selo, bool autorizado, const std::optional<QString>& recibo)
{
    const QString chave = m_e.pedido.chave;
    db::Database& banco = *m_e.pedido.banco;
    db::inTransaction(banco, [&] {
        CTeAindaNaoAutorizado(banco, chave).lock();
        if (autorizado)
            db::sql::exec(banco,
                          QStringLiteral("UPDATE Vendas SET Selo = ?, Impresso = ?, ReciboNfe = ?, DataHoraNfe = ? "
                                         "WHERE Chave = ?"),
                          {selo, QStringLiteral("T"), recibo.value_or(QString()),
                           agora().toString(QStringLiteral("dd/MM/yyyy hh:mm")), chave});
        else if (recibo)
            db::sql::exec(banco, QStringLiteral("UPDATE Vendas SET Selo = ?, ReciboNfe = ? WHERE Chave = ?"),
                          {selo, *recibo, chave});
        else
            db::sql::exec(banco, QStringLiteral("UPDATE Vendas SET Selo = ? WHERE Chave = ?"), {selo, chave});
    });
}

void TFCTEletronico::emitir()
{
    db::Database& banco = *m_e.pedido.banco;

    // Nothing is called or written without a fiscal folder.
    const std::optional<QString> pasta = PastaFiscal();
    if (!pasta) {
        ui::ErroPadrao(MensagemSemPastaFiscal());
        return;
    }
    m_pasta = *pasta;

    CTeAindaNaoAutorizado(banco, m_e.pedido.chave).check();

    // The batch counter grows at every attempt, written back at once.
    const std::optional<int> lote = config::Inteiro(config::Instalacao().LoteNFE);
    if (!lote) {
        ui::ErroPadrao(QStringLiteral("O valor de LoteNFE na seção [BDados] do arquivo de configuração não é um número."));
        return;
    }
    const QString l1 = QString::number(*lote + 1);
    QString erro;
    if (!config::Gravar(&config::AjustesInstalacao::LoteNFE, l1, &erro)) {
        ui::ErroPadrao(erro);
        return;
    }
    QString certificado = config::Instalacao().Certificado;
    const QString enderecoQR = config::Instalacao().EnderecoQRCodeCTe;

    for (const char* sub : {"Xml", "Lotes", "Rec", "Proc", "Pdf"}) Subpasta(m_pasta, QLatin1String(sub));

    std::optional<ui::CursorEspera> espera(std::in_place);
    const DocumentoFiscal doc = LerDocumentoFiscal(banco, m_e.pedido.chave);
    const QString documento = doc.vendas.Texto(QStringLiteral("Documento"));

    std::unique_ptr<bibliotecacte::ICteLibrary> biblioteca = BibliotecaCTeConfigurada(&erro);
    if (!biblioteca) {
        espera.reset();
        ui::ErroPadrao(erro);
        return;
    }

    OpcoesXmlCTe opXml;
    opXml.tipoCTe = m_e.pedido.tipoCTe;
    opXml.relogio = m_e.relogio;
    const XmlCTe xml = GerarXmlCTe(doc, opXml, *biblioteca, enderecoQR, certificado);
    m_k43 = xml.corpo.chave.semDigito();
    if (!xml.completo) {
        espera.reset();
        ui::ErroPadrao(MensagemErroQRCode);
        return;
    }
    GravarArquivoFiscal(ArquivoEm(m_pasta, QStringLiteral("Xml"), xml.corpo.nomeArquivo()), xml.bytes);
    // The key and the QR-code text are kept before anything is sent, so a
    // reprint and the events find them whatever happens next.
    db::inTransaction(banco, [&] {
        CTeAindaNaoAutorizado(banco, m_e.pedido.chave).lock();
        GravarChaveCTe(banco, m_e.pedido.chave, xml.corpo.chave.chave, xml.qrCode);
    });
    const QString textoDocumento = QString::fromUtf8(xml.bytes);

    if (certificado == QStringLiteral("Inválido")) {
        const bibliotecacte::Certificado c = biblioteca->PegaNomeCertificado(certificado);
        if (c.resultado <= bibliotecacte::LimiteCertificadoEscolhido) {
            certificado = c.nome;
            if (!config::Gravar(&config::AjustesInstalacao::Certificado, certificado, &erro)) ui::ErroPadrao(erro);
        } else {
            espera.reset();
            ui::MessageDlg(MensagemFalhaCertificados + QStringLiteral("\n\n") + c.mensagem, ui::TipoMensagem::Erro,
                           {ui::Botao::OK});
            if (!c.nome.isEmpty()) certificado = c.nome;
            espera.emplace();
        }
    }
    const auto trocarCertificado = [&certificado](const QString& devolvido) {
        if (!devolvido.isEmpty()) certificado = devolvido;
    };

    const QString log = ArquivoEm(m_pasta, QStringLiteral("Rec"), QStringLiteral("Log_rec.xml"));
    QString recibo = doc.vendas.Texto(QStringLiteral("ReciboNfe")).trimmed();
    QString textoLote;
    if (!recibo.isEmpty()) {
        // Sent before: query the stored batch again instead of sending twice.
        textoLote = QString::fromUtf8(
            LerArquivoFiscal(ArquivoEm(m_pasta, QStringLiteral("Lotes"), reciboSeguro(recibo) + QStringLiteral(".xml"))));
    } else {
        const bibliotecacte::Envio e = biblioteca->EnviaCTe(AutorizadorCTe, textoDocumento, certificado, VersaoLeiaute);
        trocarCertificado(e.certificado);
        if (e.resultado != bibliotecacte::LoteRecebido) {
            espera.reset();
            ui::MessageDlg(QStringLiteral("Falha na chamada do WS...\n\n%1 - %2\n\nConteúdo do retorno do WS: \n\n%3")
                               .arg(e.resultado)
                               .arg(e.mensagem, e.retornoWS),
                           ui::TipoMensagem::Erro, {ui::Botao::OK});
            espera.emplace();
        }
        recibo = e.recibo;
        textoLote = e.lote;
        GravarArquivoFiscal(ArquivoEm(m_pasta, QStringLiteral("Lotes"), reciboSeguro(recibo) + QStringLiteral(".xml")),
                            textoLote.toUtf8());
        AcrescentarLogFiscal(log, {QStringLiteral("EnviaCTe i = %1").arg(e.resultado),
                                   QStringLiteral("Documento = ") + documento, QStringLiteral("msg = ") + e.mensagem,
                                   QStringLiteral("retWS = ") + e.retornoWS});
    }

    const bibliotecacte::Consulta q =
        biblioteca->BuscaCTe(AutorizadorCTe, m_e.pedido.tipoCTe.toInt(), doc.empresa.Texto(QStringLiteral("UF")), textoLote,
                             recibo, certificado, VersaoLeiaute);
    trocarCertificado(q.certificado);
    AcrescentarLogFiscal(log, {QStringLiteral("BuscaCTe i = %1").arg(q.resultado),
                               QStringLiteral("Documento = ") + documento, QStringLiteral("cMsg = ") + q.mensagem,
                               QStringLiteral("retWS = ") + q.retornoWS});
    const QString loteConsultado = q.lote.isEmpty() ? textoLote : q.lote;
    GravarArquivoFiscal(ArquivoEm(m_pasta, QStringLiteral("Lotes"), l1 + QStringLiteral("-env-lot.xml")),
                        loteConsultado.toUtf8());

    const int c = q.resultado;
    if (bibliotecacte::SemRespostaWS(c)) {
        gravarResultado(QStringLiteral("Pendente"), false, recibo);
        m_desfecho = DesfechoCTe::SemRespostaWS;
        espera.reset();
        ui::MessageDlg(MensagemSemRespostaWS, ui::TipoMensagem::Aviso, {ui::Botao::OK});
        return;
    }
    if (c == bibliotecacte::Autorizado) {
        espera.reset();
        const QString arquivoLote = ArquivoEm(m_pasta, QStringLiteral("Lotes"), recibo + QStringLiteral(".xml"));
        const QString arquivoProc = ArquivoEm(m_pasta, QStringLiteral("Proc"), QStringLiteral("procNFe") + m_k43 + QStringLiteral(".xml"));
        try {
            gravarResultado(q.protocolo, true, recibo);
        } catch (const db::Error& e) {
            // The authority has authorised it: keep the legal record and the
            // batch, so F8 queries it again and stores the outcome.
            GravarArquivoFiscal(arquivoProc, q.documentoProcessado.toUtf8());
            m_desfecho = DesfechoCTe::AutorizadoSemRegistro;
            ui::ErroPadrao(QStringLiteral("O CT-e foi autorizado (protocolo %1), mas o resultado não pôde ser gravado "
                                          "no conhecimento.\n\n%2\n\nConsulte novamente o resultado com F8.")
                               .arg(q.protocolo, e.mensagem()));
            return;
        }
        m_desfecho = DesfechoCTe::Autorizado;
        GravarArquivoFiscal(arquivoProc, q.documentoProcessado.toUtf8());
        QFile::remove(arquivoLote);
        imprimirDACTE(LerDocumentoFiscal(banco, m_e.pedido.chave), xml.qrCode);
        EnviarEmailProc();
        return;
    }
    espera.reset();
    if (bibliotecacte::Pendente(c)) {
        AcrescentarLogFiscal(log, {QStringLiteral("Pendente i = %1").arg(c), QStringLiteral("NumeroRecibo = ") + recibo,
                                   QStringLiteral("Documento = ") + documento});
        gravarResultado(QStringLiteral("Pendente"), false, recibo);
        m_desfecho = DesfechoCTe::Pendente;
        return;
    }
    AcrescentarLogFiscal(log, {QStringLiteral("NaoAprovada i = %1").arg(c), QStringLiteral("Documento = ") + documento});
    ui::MessageDlg(QStringLiteral("Tente novamente...\n\n") + q.mensagem, ui::TipoMensagem::Aviso, {ui::Botao::OK});
    // The receipt is not kept: a rejected batch is sent anew at the next
    // issue (a receipt stored while pending stays as it was).
    gravarResultado(QStringLiteral("Não aprovada"), false, std::nullopt);
    m_desfecho = DesfechoCTe::Rejeitado;
}

bool TFCTEletronico::imprimirDACTE(const DocumentoFiscal& doc, const QString& qrCode)
{
    OpcoesDACTE o = OpcoesDoPedido(*m_e.pedido.banco, doc, m_e.pedido);
    o.qrCode = qrCode;
    TFRel_CTEletronico rel(doc, o);
    rel.Preparar();
    ProporPdfDACTE(rel);
    QString erro;
    if (m_e.imprimir(rel, &erro)) return true;
    ui::ErroPadrao(QStringLiteral("O CT-e foi autorizado e gravado, mas o DACTE não foi impresso.\n\n%1\n\n"
                                  "Reimprima o DACTE pelo botão de impressão do conhecimento.")
                       .arg(erro));
    return false;
}

bool TFCTEletronico::EnviarEmailProc()
{
    const std::optional<QString> pasta = PastaFiscal();
    // The document's address is a value the freight document window never
    // fills, so the step ends here in this version; the shared sender takes
    // over (the installation's e-mail settings, the proc file and "Pdf/" K43
    // ".pdf" attached) once a document carries one.
    const QString enderecoDocumento;
    const bool configurado = config::ConfiguracaoEmail().has_value();
    return pasta && configurado && !enderecoDocumento.isEmpty();
}

bool ReimprimirDACTE(const sales::PedidoCTe& p, const std::function<bool(TFRel_CTEletronico&, QString* erro)>& imprimir)
{
    try {
        ui::ShowMessage(QStringLiteral("Este CTe já foi aprovada anteriormente, será feita sua reimpressão."));
        const DocumentoFiscal doc = LerDocumentoFiscal(*p.banco, p.chave);
        OpcoesDACTE o = OpcoesDoPedido(*p.banco, doc, p);
        // The QR code the issue stored with the key.
        o.qrCode = doc.vendas.Texto(QStringLiteral("QRCodeCTe"));
        TFRel_CTEletronico rel(doc, o);
        rel.Preparar();
        ProporPdfDACTE(rel);
        QString erro;
        if ((imprimir ? imprimir : imprimirNaImpressoraPadrao)(rel, &erro)) return true;
        ui::ErroPadrao(QStringLiteral("O DACTE não foi impresso.\n\n") + erro);
    } catch (const ErroFiscal& e) {
        ui::ErroPadrao(e.mensagem());
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.mensagem());
    }
    return false;
}

QString CamposFaltandoParaEmitir(db::Database& banco, const QString& chave, const QDate& hoje)
{
    try {
        const DocumentoFiscal doc = LerDocumentoFiscal(banco, chave);
        if (doc.vendas.Texto(QStringLiteral("Impresso")) == u"T") return {};   // only reprinted
        return MensagemCamposFaltandoCTe(CamposFaltandoCTe(doc, hoje));
    } catch (const ErroFiscal& e) {
        return e.mensagem();
    }
}

namespace {

class EmissaoCTeFiscal : public sales::IEmissaoCTe {
public:
    QString CamposFaltando(const sales::PedidoCTe& p) override { return CamposFaltandoParaEmitir(*p.banco, p.chave); }
    void Emitir(const sales::PedidoCTe& p) override { TFCTEletronico(EntradaCTe{p, {}, {}}); }
    void Reimprimir(const sales::PedidoCTe& p) override { ReimprimirDACTE(p); }
    void ConsultarResultado(const sales::PedidoCTe& p) override { Emitir(p); }
    bool ImprimirPapel(const sales::PedidoCTe& p, int perfil, const QString& porta) override
    {
        if (!ModeloDisponivel(perfil)) {
            ui::ShowMessage(comandos::MensagemIndisponivel);
            return false;
        }
        return ui::ExecutarAcao([&] {
            return ImprimirConhecimentoPapel(LerConhecimentoPapel(*p.banco, p.chave, UsuarioLogado()), perfil, porta,
                                             &config::Instalacao().PortasImpressora);
        }, false);
    }
    bool CancelarAutorizado(const sales::PedidoCTe& p, const QString& motivo) override
    {
        const DesfechoCancelamentoCTe d =
            TFCTECancelamento(EntradaCancelamentoCTe{p.banco, p.chave, motivo}).Desfecho();
        // The freight document window shows why and reads the document again.
        if (d == DesfechoCancelamentoCTe::AlteradoPorOutraEstacao) throw db::Stale();
        return d == DesfechoCancelamentoCTe::Cancelado;
    }
    bool CartaCorrecao(const sales::PedidoCTe& p, QWidget* pai) override
    {
        TFCTECartaCorrecao d(EntradaCartaCorrecao{p.banco, p.chave, {}}, pai);
        d.exec();
        return d.Desfecho() == DesfechoCartaCorrecao::Homologada;
    }
    void MostrarChave(const sales::PedidoCTe& p, QWidget* pai) override
    {
        protegidoCTe([&] {
            TFChaveNFe d(pai);
            d.EChave->setText(ChaveDoPedido(p));
            d.exec();
        });
    }
    bool ChaveCTeValida(const QString& chave) override { return ChaveValida(chave); }
    void Conferencia(const sales::PedidoCTe& p, QWidget* pai) override
    {
        protegidoCTe([&] { DACTEConferencia(p)->QR_CTe.preview(pai); });
    }
    void ReciboFrete(const sales::PedidoCTe& p, const QString& logo) override
    {
        protegidoCTe([&] {
            QString erro;
            if (!ReciboDoPedido(p, logo)->QRReciboFrete.printDirect({}, 1, &erro))
                ui::ErroPadrao(QStringLiteral("O recibo de frete não foi impresso.\n\n") + erro);
        });
    }

private:
    static void protegidoCTe(const std::function<void()>& f)
    {
        ui::ExecutarAcao([&] {
            f();
        });
    }
};

}

void RegistrarEmissaoCTe()
{
    static EmissaoCTeFiscal emissao;
    sales::DefinirEmissaoCTe(&emissao);
}

}
