/*
 * Runs the payment and closing steps the counter windows share, on top of the sale held in
 * `Venda`. Impressao1Click or Recebimento1Click opens the fields and starts the payment; focus
 * moves then pass through entrarNoPagamento and sairDoPagamento. EFaturadorEnter leaves the
 * receipt type in `m_faturador` for lancarRecebimento, or calls encerrar() on an empty code, and
 * encerramentoDigitado gathers the closing. The derived window must assign the field pointers
 * before these handlers run, since they are used without a null test.
 */
#include "sales/JanelaBalcao.h"

#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/Rotinas.h"
#include "core/UDataModule1.h"
#include "core/USenha.h"
#include "platform/ui/CaixaNumero.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace sales {

namespace msg = msgbalcao;

// `Venda` is built from the parameter and not from `m_banco`: it is declared first in the class,
// so `m_banco` is not bound yet at that point.
JanelaBalcao::JanelaBalcao(db::Database& banco, VarianteBalcao variante, QWidget* pai)
    : QWidget(pai), Venda(banco, std::move(variante)), m_banco(banco)
{
    Venda.Responsavel = UsuarioLogado();
}

JanelaBalcao::~JanelaBalcao() = default;

// ---- payments

void JanelaBalcao::Impressao1Click()
{
    // The fields open and the payment starts before the focus moves: a closed field could not take
    // the focus, and the enter handler of EDesconto1 calls `Venda` at once.
    camposPagamento(true);
    Venda.IniciarPagamento(true);
    EDesconto1->setFocus();
}

void JanelaBalcao::Recebimento1Click()
{
    camposPagamento(true);
    Venda.IniciarPagamento(false);
    EDesconto1->setFocus();
}

void JanelaBalcao::EDesconto1Enter() { Venda.EntrarDescontoPercentual(PercentualDigitado(EDesconto1->text())); }

void JanelaBalcao::EDesconto2Enter()
{
    // Entering a field must not open a dialog, so the reader that turns bad text into 0 is used
    // here instead of valorCampo.
    Venda.EntrarDescontoValor(valorOuZero(EDesconto2));
}

formato::CampoNumero JanelaBalcao::dominioDe(const QLineEdit* e) const
{
    return e == EDesconto1 ? PercentualDoBalcao : ValorDoBalcao;
}

std::optional<Exact> JanelaBalcao::numeroCampo(QLineEdit* e)
{
    const formato::NumeroDigitado n = formato::LerNumeroDigitado(e->text(), dominioDe(e));
    // An empty box answers 0 and a refused one nullopt, so callers test the optional and not the
    // number.
    if (n.vazio()) return Exact();
    if (!n.recusado()) return n.valor;
    ui::ErroPadrao(formato::MensagemValorInvalido(e->text(), ui::RotuloDaCaixa(e)));
    return std::nullopt;
}

std::optional<Currency> JanelaBalcao::valorCampo(QLineEdit* e)
{
    // An amount's box reads no more than an amount holds.
    const std::optional<Exact> n = numeroCampo(e);
    if (!n) return std::nullopt;
    return n->toCurrency(4, Rounding::HalfEven);
}

Currency JanelaBalcao::valorOuZero(const QLineEdit* e) const
{
    const formato::NumeroDigitado n = formato::LerNumeroDigitado(e->text(), dominioDe(e));
    if (n.leitura != formato::NumeroDigitado::Leitura::Numero) return Currency();
    return n.valor.toCurrency(4, Rounding::HalfEven);
}

void JanelaBalcao::filtrarCampo(QLineEdit* e, bool vazioZero)
{
    if (vazioZero && e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
}

bool JanelaBalcao::sairPagamento(QLineEdit* campo)
{
    // An empty field shows "0" before it is read. A refused value returns before `Venda` is
    // touched, and the total is shown after SairPagamento so that it counts the new value.
    filtrarCampo(campo, true);
    const std::optional<Currency> v = valorCampo(campo);
    if (!v) return false;
    Venda.SairPagamento(*v);
    mostrarPago();
    return true;
}

void JanelaBalcao::EFaturadorEnter()
{
    const QString codigo = EFaturador->text().trimmed();
    if (codigo.isEmpty()) {
        encerrar();
        return;
    }
    // The focus goes on to the value first; both failures below bring it back to the code.
    // `m_faturador` changes only when a type was found, since lancarRecebimento posts with it.
    EFaturadorValor->setFocus();
    try {
        const std::optional<FaturadorBalcao> f = ProcurarFaturador(m_banco, codigo);
        if (!f) {
            ui::ShowMessage(msg::FaturadorNaoCadastrado);
            EFaturador->setFocus();
            return;
        }
        m_faturador = *f;
        ENomeFaturador->setText(f->descricao);
    } catch (const ErroComMensagem& e) {
        // Told, and the cashier is back on the receipt type's code.
        ui::ErroPadrao(e.mensagem());
        EFaturador->setFocus();
    }
}

bool JanelaBalcao::lancarRecebimento(const QDate& vencimento, bool filtrarValor, CounterSale::Recebimento& r,
                                     QList<qint64>& ids)
{
    const QString t = EParcelas->text().trimmed();
    const formato::NumeroDigitado parcelas = formato::LerNumeroDigitado(t, formato::Inteiro());
    // 1 to 999 instalments pass: empty text, letters and 1000 get the invalid value dialog, while
    // 0 reads as a number and gets its own message below.
    if (parcelas.leitura != formato::NumeroDigitado::Leitura::Numero || parcelas.valor > Exact(999)) {
        ui::ErroPadrao(formato::MensagemValorInvalido(t, ui::RotuloDaCaixa(EParcelas)));
        return false;
    }
    const int n = int(parcelas.valor.toDouble());
    if (n <= 0) {
        ui::ShowMessage(msg::MenosDeUmaParcela);
        return false;
    }
    if (filtrarValor) filtrarCampo(EFaturadorValor, false);
    const std::optional<Currency> v = valorCampo(EFaturadorValor);
    if (!v) return false;
    // Cleared first so nothing of an earlier receipt stays. Without a typed code the receipt
    // carries only the rate of the last type found, not its other data.
    r = {};
    if (!EFaturador->text().trimmed().isEmpty()) r.faturador = m_faturador;
    else r.faturador.taxa = m_faturador.taxa;
    r.valor = *v;
    r.primeiroVencimento = vencimento;
    r.parcelas = n;
    QString mensagem;
    // Posting can fail in two ways: ExecutarAcao answers false, or `Venda` returns normally with
    // its refusal in `mensagem`. `ids` counts only when both tests pass.
    if (!ui::ExecutarAcao([&] {
        ids = Venda.LancarRecebimento(r, &mensagem);
    })) return false;
    if (!mensagem.isEmpty()) {
        ui::ShowMessage(mensagem);
        return false;
    }
    return true;
}

// ---- closing

std::optional<CounterSale::Encerramento> JanelaBalcao::encerramentoDigitado()
{
    if (!Venda.PodeEncerrar()) {
        ui::ShowMessage(msg::RecebimentoDiverge);
        return std::nullopt;
    }
    CounterSale::Encerramento e;
    // Read only to refuse bad text with its dialog; the rate itself comes from PercentualDigitado.
    if (!numeroCampo(EDesconto1)) return std::nullopt;
    e.percentual = PercentualDigitado(EDesconto1->text());
    const std::optional<Currency> desconto = valorCampo(EDesconto2), dinheiro = valorCampo(EDinheiro),
                                  cheque = valorCampo(ECheque);
    if (!desconto || !dinheiro || !cheque) return std::nullopt;
    e.desconto = *desconto;
    e.dinheiro = *dinheiro;
    e.cheque = *cheque;
    return e;
}

std::pair<Exact, Currency> JanelaBalcao::descontoDaPendencia()
{
    const Exact percentual = PercentualDigitado(EDesconto1->text());
    const Currency desconto = valorOuZero(EDesconto2);
    for (QLineEdit* e : {EDinheiro, EDesconto1, EDesconto2, ECheque}) e->setText(QStringLiteral("0"));
    return {percentual, desconto};
}

DadosCupom JanelaBalcao::dadosCupom(const CounterSale::Encerramento& e, const QString& vendedor)
{
    DadosCupom d;
    d.vendedor = vendedor;
    d.cliente = Venda.Cliente.codigo.isEmpty() ? QString() : Venda.Cliente.nome;
    d.percentual = e.percentual.toDouble();
    d.desconto = e.desconto;
    d.dinheiro = e.dinheiro;
    d.cheques = e.cheque;
    d.cartoes = Venda.TotalCartoes;
    d.tipo = e.tipo;
    d.agora = QDateTime::currentDateTime();
    return d;
}

void JanelaBalcao::imprimirComprovante(const std::function<bool()>& imprimir)
{
    // The sale is already closed and consistent: a printer failure only
    // leaves its receipt to be printed again.
    const QString depois = QStringLiteral("A venda foi encerrada; o comprovante pode ser reimpresso em "
                                          "\"Alterar / excluir vendas\".");
    try {
        if (!imprimir()) ui::ShowMessage(QStringLiteral("O comprovante não foi impresso. ") + depois);
    } catch (const ErroComMensagem& e) {
        // The message says what still can be done: the sale stands.
        ui::ShowMessage(e.mensagem() + u'\n' + depois);
    } catch (const std::exception&) {
        ui::ShowMessage(QStringLiteral("O comprovante não foi impresso. ") + depois);
    }
}

// ---- buttons and window

void JanelaBalcao::SBBaixaClick()
{
    if (!acoes::Verificar(AcaoGuardada::AlterarVendaBalcao)) return;
    if (!comandos::Registrado(QStringLiteral("TFCancelarPDV"))) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    QWidget* w = comandos::CriarJanela(QStringLiteral("TFCancelarPDV"));
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    delete w;
}

void JanelaBalcao::closeEvent(QCloseEvent* e)
{
    if (Venda.CupomAberto) {
        ui::ShowMessage(msg::CupomEmAndamento);
        e->ignore();
        fechamentoRecusado();
        return;
    }
    e->accept();
}

void JanelaBalcao::entrarNoPagamento(QObject* o)
{
    if (o == EDesconto1) EDesconto1Enter();
    else if (o == EDesconto2) EDesconto2Enter();
    else if (o == EDinheiro || o == ECheque)
        Venda.EntrarPagamento(valorOuZero(static_cast<QLineEdit*>(o)));
}

bool JanelaBalcao::deixouCampo(const QEvent* ev) const
{
    if (m_saindo) return false;
    // The dialog numeroCampo opens takes the focus with ActiveWindowFocusReason; without this test
    // its own opening would count as leaving the field.
    const Qt::FocusReason razao = static_cast<const QFocusEvent*>(ev)->reason();
    return razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason;
}

// The result has three states: test has_value() first, because an optional holding false still
// counts as true in a condition.
std::optional<bool> JanelaBalcao::sairDoPagamento(QObject* o)
{
    if (o == EDesconto1) return EDesconto1Exit();
    if (o == EDesconto2) return EDesconto2Exit();
    if (o == EDinheiro || o == ECheque) return sairPagamento(static_cast<QLineEdit*>(o));
    if (o == EFaturadorValor) {
        filtrarCampo(EFaturadorValor, false);
        return valorCampo(EFaturadorValor).has_value();
    }
    if (o == EParcelas) return EParcelasExit();
    return std::nullopt;
}

void JanelaBalcao::voltarAoCampo(QWidget* campo)
{
    // The focus returns only after the current focus event has finished, as a setFocus inside it
    // could be overtaken by the move in progress. `m_saindo` is cleared after setFocus, so the
    // field that loses the focus here does not count as left.
    m_saindo = true;
    QTimer::singleShot(0, campo, [this, campo] {
        campo->setFocus();
        m_saindo = false;
    });
}

bool JanelaBalcao::virgulaDecimal(QLineEdit* campo, const QKeyEvent* k)
{
    if (k->text() != QStringLiteral(".") && k->text() != QStringLiteral(",")) return false;
    // insert() replaces any selected text; true tells the caller the key is used up and must not
    // reach the field again.
    campo->insert(QStringLiteral(","));
    return true;
}

QAction* JanelaBalcao::criarAcao(QMenu* menu, const char* nome, const char* texto, const QKeySequence& tecla,
                                 const std::function<void()>& f, bool noMenu)
{
    auto* a = new QAction(QString::fromUtf8(texto), this);
    a->setObjectName(QLatin1String(nome));
    a->setShortcut(tecla);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, f);
    if (noMenu) menu->addAction(a);
    // Adding the action to the window itself is what makes its shortcut work with `noMenu` false;
    // `menu` is not touched in that case.
    addAction(a);
    return a;
}

void JanelaBalcao::filtrarClientes(db::Table& t)
{
    t.SetIndexFieldNames(QStringLiteral("Nome"));
    t.SetFilter({{QStringLiteral("Cliente"), db::Op::Ne, QStringLiteral("0000")},
                 {QStringLiteral("Cliente"), db::Op::Ne, QStringLiteral("AUTO")},
                 {QStringLiteral("CCorrente"), db::Op::Eq, QStringLiteral("F")}});
}

void JanelaBalcao::prepararClienteNovo(db::Dataset& d)
{
    // Edits of existing clients pass unchanged. The name is checked before the code rule runs, so
    // a refused record takes no code.
    if (d.state() != db::State::Insert) return;
    if (d.FieldByName(QStringLiteral("Nome")).AsString().trimmed().isEmpty())
        throw db::Error(QStringLiteral("O nome do cliente precisa ser informado."));
    if (DataModule1 && DataModule1->TClientes.RegraCodigo)
        d.FieldByName(QStringLiteral("Cliente")).SetAsString(DataModule1->TClientes.RegraCodigo());
    // filtrarClientes lists only clients with "F" here, so without it the new client would be
    // missing from the list.
    d.FieldByName(QStringLiteral("CCorrente")).SetAsString(QStringLiteral("F"));
}

}
