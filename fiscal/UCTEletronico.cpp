/*
 * Runs the issue of a CT-e with the printing that follows it, and offers this and the other
 * document commands to the freight document window through sales::IEmissaoCTe. Constructing
 * TFCTEletronico performs the whole run: the issue, then its notices, then, if the result asks for
 * it, a new read of the document for the DACTE and the e-mail step. A reprint skips the issue and
 * builds the same report from the stored row. Both printing paths share the option builder, the
 * PDF proposal and the default printer function.
 */
#include "fiscal/UCTEletronico.h"

#include "fiscal/MDFe.h"

#include "fiscal/AvisosFiscais.h"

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
#include "fiscal/ValoresDocumentoFiscal.h"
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

// The unit comes from the product named in the document's stock row; without a stock row or a
// matching product the result is an empty string, not an error.
QString unidadeDoProduto(db::Database& banco, const DocumentoFiscal& doc)
{
    if (!doc.estoque) return {};
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Unidade FROM Cad_Produtos WHERE Produto = ?"),
                                          {doc.estoque->Texto(QStringLiteral("Produto"))});
    return st->next() ? st->value(0).toString() : QString();
}

bool imprimirNaImpressoraPadrao(TFRel_CTEletronico& rel, QString* erro) { return rel.QR_CTe.printDirect({}, 1, erro); }

}

// Only sets a path on the report, so it has to run before the print function is called. With no
// key, or when ArquivoEm throws ErroFiscal, arquivoPdf stays as it was and printing goes on.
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

// qrCode is left for the caller to fill, because its source differs: the issue takes it from its
// own result, the reprint from the stored QRCodeCTe.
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
    // Must be filled before FormCreate, which prints through it while the constructor is still
    // running; calling an empty std::function would throw.
    if (!m_e.imprimir) m_e.imprimir = imprimirNaImpressoraPadrao;
    FormCreate();
}

// The leading :: picks the global routine; unqualified, the name would find this member and call
// itself.
QString TFCTEletronico::Modulo11(const QString& numero) { return ::Modulo11(numero); }
QString TFCTEletronico::Acentuacao(const QString& texto) { return ::Acentuacao(texto, TabelaAcentos::Pares26); }

void TFCTEletronico::FormCreate()
{
    ResultadoEmissaoCTe r;
    const bool correu = ui::ExecutarAcao([&] {
        // The wait cursor lives only inside this function, so it is gone before the notices are
        // shown.
        ui::CursorEspera espera;
        r = EmitirCTe({m_e.pedido.banco, m_e.pedido.chave, m_e.pedido.tipoCTe, m_e.relogio});
    }, [&] { m_desfecho = DesfechoCTe::AlteradoPorOutraEstacao; });
    if (!correu) return;
    m_desfecho = r.desfecho;
    MostrarAvisos(r.avisos);
    if (!r.imprimirDACTE) return;
    // Printing has a guard of its own: m_desfecho is already set, so an error here cannot change
    // the outcome of the issue.
    ui::ExecutarAcao([&] {
        // Read after the issue, so that the DACTE is built from the row as it stands now.
        imprimirDACTE(LerDocumentoFiscal(*m_e.pedido.banco, m_e.pedido.chave), r.qrCode);
        EnviarEmailProc();
    });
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
    AvisarNaoImpresso(QStringLiteral("O CT-e foi autorizado e gravado, mas o DACTE não foi impresso.\n\n%1\n\n"
                                     "Reimprima o DACTE pelo botão de impressão do conhecimento.")
                          .arg(erro),
                      erro);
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
        // An empty imprimir, which is the default argument, means the default printer.
        if ((imprimir ? imprimir : imprimirNaImpressoraPadrao)(rel, &erro)) return true;
        AvisarNaoImpresso(QStringLiteral("O DACTE não foi impresso.\n\n") + erro, erro);
    } catch (const ErroFiscal& e) {
        ui::ErroPadrao(e.mensagem());
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.mensagem());
    }
    return false;
}

// The order decides what the clerk is told: a document with Impresso "T" passes unchecked, missing
// fields come next, and values are checked only when nothing is missing. An ErroFiscal from the
// read becomes the message; other exceptions go on to the caller.
QString CamposFaltandoParaEmitir(db::Database& banco, const QString& chave, const QDate& hoje)
{
    try {
        const DocumentoFiscal doc = LerDocumentoFiscal(banco, chave);
        if (doc.vendas.Texto(QStringLiteral("Impresso")) == u"T") return {};   // only reprinted
        const QString faltam = MensagemCamposFaltandoCTe(CamposFaltandoCTe(doc, hoje));
        return faltam.isEmpty() ? MensagemValoresForaDoCTe(ValoresForaDoCTe(doc)) : faltam;
    } catch (const ErroFiscal& e) {
        return e.mensagem();
    }
}

namespace {

// Adapter without state: each command takes the document from the PedidoCTe or key it is given,
// which is why a single shared instance is enough.
class EmissaoCTeFiscal : public sales::IEmissaoCTe {
public:
    QString CamposFaltando(const sales::PedidoCTe& p) override { return CamposFaltandoParaEmitir(*p.banco, p.chave); }
    // The temporary finishes the whole issue in its constructor. The two empty members select the
    // machine's clock and the default printer.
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
    // An outcome changed by another workstation is turned into an exception so that it is not
    // taken for a plain refusal, which returns false.
    bool CancelarAutorizado(const sales::PedidoCTe& p, const QString& motivo) override
    {
        const DesfechoCancelamentoCTe d =
            TFCTECancelamento(EntradaCancelamentoCTe{p.banco, p.chave, motivo}).Desfecho();
        // The freight document window shows why and reads the document again.
        if (d == DesfechoCancelamentoCTe::AlteradoPorOutraEstacao) throw db::Stale();
        return d == DesfechoCancelamentoCTe::Cancelado;
    }
    QString RecusaCancelamento(db::Database& banco, const QString& chave) override
    {
        return RecusaCancelamentoCTe(banco, chave);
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
    bool ChaveCTeValida(const QString& chave) override { return DefeitoChaveCTeComplementado(chave).isEmpty(); }
    void Conferencia(const sales::PedidoCTe& p, QWidget* pai) override
    {
        protegidoCTe([&] { DACTEConferencia(p)->QR_CTe.preview(pai); });
    }
    void ReciboFrete(const sales::PedidoCTe& p, const QString& logo) override
    {
        protegidoCTe([&] {
            QString erro;
            if (!ReciboDoPedido(p, logo)->QRReciboFrete.printDirect({}, 1, &erro))
                AvisarNaoImpresso(QStringLiteral("O recibo de frete não foi impresso.\n\n") + erro, erro);
        });
    }

private:
    // Guard for commands that return nothing: f runs inside ExecutarAcao, and the caller is not
    // told whether it succeeded.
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
    // Static because only its address is handed over; the object must outlive this call.
    static EmissaoCTeFiscal emissao;
    sales::DefinirEmissaoCTe(&emissao);
}

}
