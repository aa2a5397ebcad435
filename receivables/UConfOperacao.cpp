#include "receivables/UConfOperacao.h"

#include "core/Direitos.h"
#include "core/Perfil.h"
#include "platform/format/Formato.h"
#include "platform/ui/CaixaNumero.h"
#include "platform/ui/Mensagens.h"
#include "receivables/Escolhas.h"
#include "receivables/UConfPlanosContas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace receivables;

namespace {

// Differences of a cent's fraction or less count as none.
const Currency kToleranciaDialogo = Currency::fromRaw(90);

Currency absolutoDialogo(Currency c) { return c < Currency() ? -c : c; }

// The settlement's interest and discount: cents, no sign, refused with the
// dialog's own words for each.
const ui::CampoDaCaixa CampoJurosBaixa{QStringLiteral("Juros"), formato::Dinheiro(2), QStringLiteral("Valor dos juros inválido")};
const ui::CampoDaCaixa CampoDescontoBaixa{QStringLiteral("Desconto"), formato::Dinheiro(2),
                                          QStringLiteral("Valor dos descontos inválido")};

void preencherCombo(QComboBox* c, const QStringList& itens, const QString& escolhido)
{
    c->clear();
    c->addItems(itens);
    const int i = escolhido.isEmpty() ? 0 : c->findText(escolhido, Qt::MatchExactly | Qt::MatchCaseSensitive);
    c->setCurrentIndex(itens.isEmpty() ? -1 : qMax(0, i));
}

}

TFConfOperacao::TFConfOperacao(db::Database& banco, const Entrada& entrada, QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco), m_entrada(entrada)
{
    setObjectName(QStringLiteral("FConfOperacao"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* tudo = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    tudo->addLayout(form);
    auto linha = [&](QWidget* w, const QString& nome, const QString& rotulo) {
        w->setObjectName(nome);
        auto* l = new QLabel(rotulo, this);
        form->addRow(l, w);
        return l;
    };
    auto edicao = [&](const QString& nome, const QString& rotulo, int maximo) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(maximo);
        linha(e, nome, rotulo);
        return e;
    };

    DTPData = new QDateEdit(QDate::currentDate(), this);
    DTPData->setCalendarPopup(true);
    DTPData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    linha(DTPData, QStringLiteral("DTPData"), QStringLiteral("Data da baixa"));
    CBOperacao = new QComboBox(this);
    CBOperacao->setMinimumWidth(300);
    linha(CBOperacao, QStringLiteral("CBOperacao"), QStringLiteral("Operação financeira"));
    CBRecebimento = new QComboBox(this);
    linha(CBRecebimento, QStringLiteral("CBRecebimento"), QStringLiteral("Tipo de recebimento"));
    EDocumento = edicao(QStringLiteral("EDocumento"), QStringLiteral("Documento"), 30);
    EDesconto = edicao(QStringLiteral("EDesconto"), QStringLiteral("Descontos"), 30);
    EJuros = edicao(QStringLiteral("EJuros"), QStringLiteral("Juros"), 30);
    EValor = edicao(QStringLiteral("EValor"), QStringLiteral("Valor (parcial ou juros)"), 10);
    EObservacoes = edicao(QStringLiteral("EObservacoes"), QStringLiteral("Observações"), 100);
    CBPlanoContas = new QComboBox(this);
    LPlanoContas = linha(CBPlanoContas, QStringLiteral("CBPlanoContas"), QStringLiteral("Plano de contas"));
    CBCentroCustos = new QComboBox(this);
    linha(CBCentroCustos, QStringLiteral("CBCentroCustos"), QStringLiteral("Centro de custos"));
    CBComprovante = new QCheckBox(QStringLiteral("Imprimir comprovante"), this);
    CBComprovante->setObjectName(QStringLiteral("CBComprovante"));
    tudo->addWidget(CBComprovante);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    BBOK = new QPushButton(QStringLiteral("OK"), this);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BBCancelar->setObjectName(QStringLiteral("BBCancelar"));
    for (QPushButton* b : {BBOK, BBCancelar}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        botoes->addWidget(b);
    }
    tudo->addLayout(botoes);
    connect(BBOK, &QPushButton::clicked, this, [this] { BBOKClick(); });
    connect(BBCancelar, &QPushButton::clicked, this, [this] { BBCancelarClick(); });
    // "Cancelar" and Escape alike hand nothing back.
    connect(this, &QDialog::rejected, this, [this] { m_resultado.reset(); });

    // Start values.
    preencherCombo(CBOperacao, escolhas::ItensOperacoes(banco), {});
    preencherCombo(CBRecebimento, escolhas::ComNaoAlterar(escolhas::DescricoesRecebimentos(banco)), escolhas::NaoAlterar);
    const escolhas::ListaPlanos planos = escolhas::PlanosOperacao(banco, perfil::Ativo(69) || perfil::Ativo(71));
    preencherCombo(CBPlanoContas, planos.itens, planos.escolhido);
    preencherCombo(CBCentroCustos, escolhas::ComNaoAlterar(escolhas::DescricoesCentrosCustos(banco)), escolhas::NaoAlterar);
    EDesconto->setEnabled(direitos::Tem(Direito::BaixaCARContratos));

    // What the caller fills: the amount (editable only for a total of zero
    // or more), the cheque number and the proposed discount.
    // The field takes ten characters as typed; the total shown in the
    // currency format may be longer and must not lose its cents.
    const QString totalMoeda = formato::Format(QStringLiteral("%m"), {QVariant::fromValue(entrada.total)});
    EValor->setMaxLength(qMax(10, int(totalMoeda.size())));
    EValor->setText(totalMoeda);
    const bool editavel = entrada.total >= Currency();
    EValor->setReadOnly(!editavel);
    EValor->setFocusPolicy(editavel ? Qt::StrongFocus : Qt::NoFocus);
    EDocumento->setText(entrada.documento.left(15));
    if (entrada.descontoProposto > Currency())
        EDesconto->setText(formato::FormatFloat(QStringLiteral("#,##0.00"), entrada.descontoProposto));
    // The chart account shows only where the installation posts by it.
    const bool comPlano = perfil::Ativo(67) || perfil::Ativo(54);
    LPlanoContas->setVisible(comPlano);
    CBPlanoContas->setVisible(comPlano);

    EscolherPlanoContas = [this] { return ui::Perguntar<TFConfPlanosContas>(m_banco, this); };
    setMinimumWidth(460);
}

void TFConfOperacao::BBCancelarClick() { reject(); }

void TFConfOperacao::BBOKClick()
{
    // 1. The plain values.
    ParametrosBaixa p;
    p.operacao = CBOperacao->currentText().left(2);
    p.documento = EDocumento->text();
    p.observacao = EObservacoes->text();
    p.dataBaixa = DTPData->date();
    p.historico = m_entrada.historico;
    p.complemento = m_entrada.complemento;
    p.centroCustos = m_entrada.centroCustos;

    // 2. to 4. The amounts: cents, no sign; more places or any other sign
    // is refused with the field's message, never read as something else.
    // An empty interest or discount is zero.
    // A credit's total shows with its sign in the box, which is then not
    // typed into; its amount is taken without the sign, as it always was.
    const ui::CampoDaCaixa valorBaixa{QStringLiteral("Valor"),
                                      formato::Dinheiro(2, m_entrada.total < Currency() && EValor->isReadOnly()
                                                               ? formato::Sinal::Com
                                                               : formato::Sinal::Sem)};
    const std::optional<Exact> valor = ui::NumeroDaCaixa(EValor, valorBaixa);
    if (!valor) return;
    p.valor = absolutoDialogo(valor->toCurrency(2, Rounding::HalfEven));
    const std::optional<Exact> jurosDigitados = ui::NumeroDaCaixa(EJuros, CampoJurosBaixa, Exact());
    if (!jurosDigitados) return;
    const std::optional<Exact> descontoDigitado = ui::NumeroDaCaixa(EDesconto, CampoDescontoBaixa, Exact());
    if (!descontoDigitado) return;
    const Currency juros = jurosDigitados->toCurrency(2, Rounding::HalfEven);
    const Currency desconto = descontoDigitado->toCurrency(2, Rounding::HalfEven);

    // 5. The amount against the total: a partial settlement or an over-payment.
    const Currency m = p.valor, o = m_entrada.total;
    if (absolutoDialogo(m) - absolutoDialogo(o) <= kToleranciaDialogo) {
        if (absolutoDialogo(o - m) > kToleranciaDialogo && !ui::Confirmar(QStringLiteral("Confirma a baixa parcial ?")))
            return;
    } else if (m_entrada.clientesDiferentes) {
        ui::MessageDlg(QStringLiteral("Não é possível baixar títulos de clientes diferentes com um valor a maior!"),
                       ui::TipoMensagem::Informacao, {ui::Botao::OK}, QStringLiteral("INFORMAÇÃO"));
        return;
    } else {
        const QString texto =
            QStringLiteral("Você está tentando baixar este(s) título(s) com o valor a maior, a diferença no valor de ")
            + formato::Format(QStringLiteral("%.2m"), {QVariant::fromValue(m - o)})
            + QStringLiteral(" será lançada na conta corrente do cliente. Tem certeza que deseja continuar?");
        if (ui::MessageDlg(texto, ui::TipoMensagem::Confirmacao, {ui::Botao::Sim, ui::Botao::Nao},
                           QStringLiteral("CONFIRMAÇÃO"))
            != ui::Botao::Sim)
            return;
        p.valorMaior = true;
    }

    // 6. and 7. The accounts of the interest and of the discount; a
    // cancelled choice leaves that part out and the settlement goes on.
    if (juros > Currency()) {
        if (const std::optional<QString> conta = EscolherPlanoContas()) {
            p.juros = juros;
            p.planoJuros = *conta;
        }
    }
    if (desconto > Currency()) {
        if (const std::optional<QString> conta = EscolherPlanoContas()) {
            p.desconto = desconto;
            p.planoDesconto = *conta;
        }
    }

    // 8. Voucher, account, cost centre and receipt type.
    p.imprimirComprovante = CBComprovante->isChecked();
    if (CBPlanoContas->currentIndex() >= 0 && CBPlanoContas->currentText() != escolhas::NaoAlterar)
        p.planoContas = escolhas::ContaDe(m_banco, CBPlanoContas->currentText(), true);
    QString centro = m_entrada.centroCustos;
    if (CBCentroCustos->currentIndex() >= 0 && CBCentroCustos->currentText() != escolhas::NaoAlterar)
        centro = escolhas::CentroCustosDe(m_banco, CBCentroCustos->currentText());
    if (CBRecebimento->currentIndex() >= 0 && CBRecebimento->currentText() != escolhas::NaoAlterar)
        p.tipoRecebimento = escolhas::RecebimentoDe(m_banco, CBRecebimento->currentText());

    p.centroCustosEscolhido = centro;
    m_resultado = p;
    accept();
}
