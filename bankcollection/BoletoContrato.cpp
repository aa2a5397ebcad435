#include "bankcollection/BoletoContrato.h"

#include "bankcollection/BoletoPreImpresso.h"
#include "bankcollection/EscolhaContaCobranca.h"
#include "bankcollection/URel_Boleto.h"
#include "bankcollection/URel_DuplicataContratos.h"
#include "core/BancoDados.h"
#include "core/Configuracao.h"
#include "core/Perfil.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"
#include "receivables/Contratos.h"
#include "receivables/UContratos.h"

#include <QPointer>
#include <QVariant>

using namespace emissaoboleto;

namespace {

const QString kFaltaCarteiraContrato =
    QStringLiteral("Favor preencher a carteira no cadastro de operações financeiras.");

// The batch flag of the contracts window the run prints from (none: no
// flag), raised for the run and given back its earlier value afterwards,
// whatever happens.
class LoteContrato {
public:
    explicit LoteContrato(TFContratos* janela) : m_janela(janela), m_antes(janela && janela->ProcessandoLote)
    {
        if (m_janela) m_janela->ProcessandoLote = true;
    }
    ~LoteContrato()
    {
        if (m_janela) m_janela->ProcessandoLote = m_antes;
    }

private:
    QPointer<TFContratos> m_janela;
    bool m_antes;
};

// Whether the title already carries the slip fee.
bool TaxaIncluidaContrato(db::Database& banco, qint64 chave2)
{
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT TaxaBoletoIncluida FROM Contratos WHERE Chave2 = ?"), {chave2});
    return q->next() && q->value(0).toString().trimmed() == u"T";
}

// The account's counter as stored: nullopt when it is empty.
std::optional<qint64> ContadorContrato(db::Database& banco, const QString& operacao)
{
    db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT NN FROM Operacoes WHERE Operacao = ?"), {operacao});
    if (!q->next() || q->value(0).isNull()) return std::nullopt;
    return qint64(std::llround(q->value(0).toDouble()));
}

void CampoContrato(receivables::TabelaContratos& t, const char* campo, const QVariant& valor)
{
    t.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
}

}

bool ImpressoraBoletoConfigurada(const QString& impressora)
{
    const QString p = impressora.trimmed();
    return !p.isEmpty() && p.compare(QStringLiteral("c:\\"), Qt::CaseInsensitive) != 0 &&
           p.compare(QStringLiteral("c:"), Qt::CaseInsensitive) != 0;
}

EmissaoBoletoContratoBanco::EmissaoBoletoContratoBanco(SaidaCobranca& saida, db::Database* banco)
    : m_saida(saida), m_banco(banco)
{
    escolherConta = EscolherContaInstalada;
    aviso = [](const QString& t) { ui::ShowMessage(t); };
    erro = [](const QString& t) { ui::ErroPadrao(t); };
    pastaLogos = [] { return config::Instalacao().PastaLogosBancos; };
    logoComprovante = [] { return config::Instalacao().LogoComprovante; };
    perfilAtivo = [](int n) { return perfil::Ativo(n); };
}

void EmissaoBoletoContratoBanco::Emitir(TFContratos& janela)
{
    if (!janela.TContratos.Active() || janela.TContratos.IsEmpty()) return;
    const qint64 chave2 = janela.TContratos.FieldByName(QStringLiteral("Chave2")).AsInteger();
    if (chave2 <= 0) return;
    Executar(janela.TContratos.database(), chave2, std::nullopt, janela.ImpressoraBoleto, &janela);
}

bool EmissaoBoletoContratoBanco::GravarPdf(qint64 chave2, const QString& caminho, QString* motivo)
{
    db::Database& banco = m_banco ? *m_banco : bd::Bancos().Database1;
    const ResultadoBoletoContrato r = Executar(banco, chave2, caminho, QString());
    if (motivo) *motivo = r.impresso ? QString() : r.erro;
    return r.impresso;
}

ResultadoBoletoContrato EmissaoBoletoContratoBanco::Executar(db::Database& banco, qint64 chave2,
                                                             const std::optional<QString>& pdf,
                                                             const QString& impressora, QWidget* pai)
{
    ResultadoBoletoContrato r;
    LoteContrato lote(qobject_cast<TFContratos*>(pai));
    m_email = pdf.has_value();
    // In the e-mail the reason goes back to the caller, who tells the user.
    const auto falhar = [&](const QString& texto, bool comoAviso = false) {
        r.erro = texto;
        if (m_email) return;
        if (comoAviso) aviso(texto);
        else erro(texto);
    };
    try {
        const std::optional<TituloReceber> titulo = LerTituloContrato(banco, chave2);
        if (!titulo) {
            falhar(QStringLiteral("O título de contrato %1 não existe mais.").arg(chave2));
            return r;
        }
        std::optional<QString> operacao;
        if (m_email) operacao = titulo->Portador;
        else operacao = escolherConta(pai);
        if (!operacao || operacao->trimmed().isEmpty()) {
            if (m_email) r.erro = QStringLiteral("O título %1 não tem portador.").arg(titulo->Documento);
            return r;
        }
        QString falha;
        const std::optional<ContaCobranca> conta = LerContaCobranca(banco.connection(), *operacao, &falha);
        if (!conta) {
            falhar(falha);
            return r;
        }
        if (conta->Carteira.trimmed().isEmpty()) {
            falhar(kFaltaCarteiraContrato, true);
            return r;
        }
        // The e-mail carries only a layout slip: the duplicata or a text
        // slip would go to paper, and the title is left as it is.
        if (m_email && (conta->Operacao == u"01" || conta->PreImpresso != u"F")) {
            r.erro = QStringLiteral("Nenhum PDF foi gerado: a conta %1 (%2) não emite boleto com código de barras.")
                         .arg(conta->Operacao, conta->Descricao);
            return r;
        }
        if (conta->Operacao == u"01") duplicata(banco, *titulo, r);
        else if (conta->PreImpresso != u"F") texto(banco, *titulo, *conta, impressora, r);
        else leiaute(banco, *titulo, *conta, pdf, r);
    } catch (const db::Error& e) {
        falhar(QString::fromUtf8(e.what()));
    }
    return r;
}

void EmissaoBoletoContratoBanco::leiaute(db::Database& banco, const TituloReceber& t, const ContaCobranca& conta,
                                         const std::optional<QString>& pdf, ResultadoBoletoContrato& r)
{
    r.papel = ResultadoBoletoContrato::Papel::Leiaute;
    const QDate hoje = dia();
    const auto falhar = [&](const QString& texto) {
        r.erro = texto;
        if (!m_email) erro(texto);
    };
    // A bank the contracts do not know is refused before anything is stored.
    if (!BancoDoBoletoContrato(ReconhecerBanco(conta.Descricao)))
        return falhar(MensagemBancoNaoSuportado(conta.Descricao, BancoDoBoletoContrato));
    const EmpresaCobranca empresa = LerEmpresaCobranca(banco);
    const VarianteBoleto& v = VarianteContrato();
    // No fine on the contract slip: interest only.
    const ValorVencimento vv = ValorDoBoleto(v, t.Valor, t.Vencimento, t.Taxa, 0, hoje);
    // Every layout slip uses up a number of the account, a reprint too (one
    // that does not go out gives it back); the title takes its new number
    // and the account as bearer in the same short transaction.
    // The título is numbered only while it still has the number and the
    // account this run read: another workstation's slip of it meanwhile
    // stops this one, so one título never carries two numbers.
    const DadosBoleto d = ComContadorConta(
        banco, conta.Operacao,
        [&](qint64 nn) {
            ContaCobranca atual = conta;
            atual.NN = nn;
            DadosBoleto novo = MontarBoletoContrato(atual, t.ParaBoleto(), vv.valor, vv.vencimento);
            const bool portador = t.Portador != conta.Operacao;
            if (novo.Erro.isEmpty() && novo.NumeroNovo)
                ExigirNumeroLivre(banco, conta.Operacao, novo.NossoNumero, QStringLiteral("Contratos"), t.Chave2);
            if (novo.Erro.isEmpty() && (novo.NumeroNovo || portador))
                EditarTituloContrato(banco, t.Chave2, [&](receivables::TabelaContratos& tab) {
                    if (novo.NumeroNovo) CampoContrato(tab, "NossoNumero", novo.NossoNumero);
                    if (portador) CampoContrato(tab, "Portador", conta.Operacao);
                });
            return novo;
        },
        [&] {
            ExigirMarcasComoLidas(banco, QStringLiteral("Contratos"), t.Chave2,
                                  {{QStringLiteral("NossoNumero"), t.NossoNumero}, {QStringLiteral("Portador"), t.Portador}});
        });
    if (!d.Erro.isEmpty()) return falhar(d.Erro);
    r.nossoNumero = d.NossoNumero;
    r.codigoBarras = d.CodigoBarras;
    TFRel_Boleto rel(pastaLogos ? pastaLogos() : QString());
    PreencherBoleto(rel, v, d, conta, empresa, ImpressoDoTitulo(t, vv), hoje);
    QString falha;
    const bool ok = pdf ? m_saida.ExportarPdf(rel, *pdf, &falha) : m_saida.Imprimir(rel, &falha);
    if (!ok) {
        DevolverNumero(banco, conta.Operacao, d, true);
        return falhar(falha.isEmpty() ? QStringLiteral("O boleto não foi impresso.") : falha);
    }
    r.impresso = true;
}

void EmissaoBoletoContratoBanco::texto(db::Database& banco, const TituloReceber& atual, const ContaCobranca& conta,
                                       const QString& impressora, ResultadoBoletoContrato& r)
{
    r.papel = ResultadoBoletoContrato::Papel::Texto;
    const QDate hoje = dia();
    if (!ImpressoraBoletoConfigurada(impressora)) {
        r.erro = QStringLiteral("Impressora de boletos não configurada");
        aviso(r.erro);
        return;
    }
    const EmpresaCobranca empresa = LerEmpresaCobranca(banco);
    TituloReceber t = atual;
    // The slip fee goes on once per title, stored before anything prints;
    // the title keeps the mark that it carries it.
    const Currency taxa = Currency::fromDouble(empresa.TaxaBoleto);
    if (!taxa.isZero() && !TaxaIncluidaContrato(banco, t.Chave2)) {
        t.Valor = t.Valor + taxa;
        EditarTituloContrato(banco, t.Chave2, [&](receivables::TabelaContratos& tab) {
            tab.FieldByName(QStringLiteral("Valor")).SetAsCurrency(t.Valor);
            CampoContrato(tab, "TaxaBoletoIncluida", QStringLiteral("T"));
        });
    }
    const BoletoTextoTitulo bt = BoletoTextoDoTitulo(t);
    const Banco bancoConta = ReconhecerBanco(conta.Descricao);
    const bool impresso = m_saida.Texto(impressora, [&](ImpressaoTexto& s) {
        s.CondensadoDesliga();
        s.LinhaEmBranco();
        BoletoTextoTitulos(s, bancoConta, empresa, bt, hoje);
    });
    // A failed write keeps the fee; bearer, stamp and counter stay.
    if (!impresso) {
        r.erro = QStringLiteral("O boleto não foi impresso.");
        return;
    }
    // The form's number is the título's nosso número only where it is the
    // bank's number in the bank's form and the título has none yet (a
    // second form keeps the first's); any other form number is only the
    // form's, and the bank's entry confirmation brings the título its number.
    const auto gravar = [&](const QString& numero) {
        const QString doBanco = NossoNumeroDoFormulario(conta, numero);
        EditarTituloContrato(banco, t.Chave2, [&](receivables::TabelaContratos& tab) {
            CampoContrato(tab, "Portador", conta.Operacao);
            tab.FieldByName(QStringLiteral("Cobranca")).SetAsDate(hoje);
            if (!doBanco.isEmpty() && tab.FieldByName(QStringLiteral("NossoNumero")).AsString().trimmed().isEmpty()) {
                ExigirNumeroLivre(banco, conta.Operacao, doBanco, QStringLiteral("Contratos"), t.Chave2);
                CampoContrato(tab, "NossoNumero", doBanco);
            }
        });
    };
    if (!ContadorContrato(banco, conta.Operacao)) {
        gravar(QString());
    } else {
        QString numero;
        const DadosBoleto passo = ComContadorConta(banco, conta.Operacao, [&](qint64 nn) {
            numero = NumeroFormularioPreImpresso(conta, nn, perfilAtivo && perfilAtivo(71));
            gravar(numero);
            return DadosBoleto();
        });
        if (!passo.Erro.isEmpty()) {
            r.erro = passo.Erro;
            erro(r.erro);
            return;
        }
        r.nossoNumero = numero;
    }
    r.impresso = true;
}

void EmissaoBoletoContratoBanco::duplicata(db::Database& banco, const TituloReceber& t, ResultadoBoletoContrato& r)
{
    r.papel = ResultadoBoletoContrato::Papel::Duplicata;
    TFRel_DuplicataContratos rel(LerEmpresaCobranca(banco), t, logoComprovante ? logoComprovante() : QString());
    QString falha;
    if (!m_saida.Imprimir(rel, &falha)) {
        r.erro = falha.isEmpty() ? QStringLiteral("A duplicata não foi impressa.") : falha;
        erro(r.erro);
        return;
    }
    r.impresso = true;
}
