#pragma once
// What the counter-sale windows share: the sale, the payment fields and the
// handlers that work on them the same way in every counter window (receipt
// type lookup, instalments, discount entry, closing request, printing the
// receipt, "Alterar / excluir vendas", refusing to close mid-sale). Each
// window builds its own layout, assigns these fields and keeps what differs.
#include "platform/db/Table.h"
#include "platform/format/NumeroDigitado.h"
#include "sales/Comprovantes.h"
#include "sales/CounterSale.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QToolButton;

namespace sales {

class JanelaBalcao : public QWidget {
    Q_OBJECT
public:
    ~JanelaBalcao() override;

    CounterSale Venda;

    // Payment fields (the window creates them).
    QLineEdit *EDesconto1 = nullptr, *EDesconto2 = nullptr, *EDinheiro = nullptr, *ECheque = nullptr;
    QLineEdit *EFaturador = nullptr, *ENomeFaturador = nullptr, *EFaturadorValor = nullptr, *EParcelas = nullptr;
    QToolButton* SBBaixa = nullptr;   // "Alterar / excluir vendas"
    // Menu items (F2, F10, F11 hidden, F12)
    QAction *Produtos1 = nullptr, *Pendencia1 = nullptr, *Recebimento1 = nullptr, *Impressao1 = nullptr;

    // ---- handlers every counter window has
    void Impressao1Click();
    void Recebimento1Click();
    void EDesconto1Enter();
    void EDesconto2Enter();
    // Enter in the receipt-type code: an empty code asks to close the sale.
    void EFaturadorEnter();
    void SBBaixaClick();
    // Leaving the discount fields and the instalment count (false: the
    // cashier stays in the field).
    virtual bool EDesconto1Exit() = 0;
    virtual bool EDesconto2Exit() = 0;
    virtual bool EParcelasExit() = 0;

protected:
    JanelaBalcao(db::Database& banco, VarianteBalcao variante, QWidget* pai);

    // The closing request (Enter in an empty receipt-type code).
    virtual void encerrar() = 0;
    virtual void mostrarPago() = 0;
    // The payment fields take the focus and edits, or not.
    virtual void camposPagamento(bool editaveis) = 0;
    // The window refused to close because a sale is under way.
    virtual void fechamentoRecusado() {}

    void closeEvent(QCloseEvent* e) override;

    // What a box of the window takes: the payment boxes are amounts of two
    // places without a sign, the percentage of discount a rate as typed
    // without one; a window states its own boxes over these.
    virtual formato::CampoNumero dominioDe(const QLineEdit* e) const;
    // The number in a box read as every box reads a number
    // (formato::LerNumeroDigitado, by the box's domain; empty: 0), or the
    // error dialog ("'1,500' não é um valor válido para Desconto $.") and
    // nullopt: "1,500" in an amount, "nan", "inf", letters, a sign and a
    // number past the range are refused, never read as thousands, as 0 or
    // as another number.
    std::optional<Exact> numeroCampo(QLineEdit* e);
    // The same for a box of an amount (dominioDe an amount).
    std::optional<Currency> valorCampo(QLineEdit* e);
    // What an amount's box holds as that reader reads it, 0 when it is no
    // number (a field the cashier already left, its exit having refused the rest).
    Currency valorOuZero(const QLineEdit* e) const;
    // `vazioZero`: an empty field becomes "0". What was typed stays as it
    // is, for the reader to take or refuse.
    static void filtrarCampo(QLineEdit* e, bool vazioZero);
    // Money or cheques left: the payments' total shown again; false when not a value.
    bool sairPagamento(QLineEdit* campo);
    // The instalments of the receipt type typed (EFaturador, EFaturadorValor,
    // EParcelas, first due date `vencimento`): posted, their ids in `ids`,
    // the receipt in `r`; false with the message shown when refused.
    // `filtrarValor`: the value field keeps only digits and separators first.
    bool lancarRecebimento(const QDate& vencimento, bool filtrarValor, CounterSale::Recebimento& r, QList<qint64>& ids);
    // The closing as typed (discounts, money, cheques), or the message and
    // nullopt when the payments do not cover the total.
    std::optional<CounterSale::Encerramento> encerramentoDigitado();
    // A pending sale keeps the discount typed in its lines: it is read, then
    // the discount and money fields go to zero.
    std::pair<Exact, Currency> descontoDaPendencia();
    // The receipt fields every counter window fills alike (the key, the
    // items and the change are the window's).
    DadosCupom dadosCupom(const CounterSale::Encerramento& e, const QString& vendedor);
    // Prints the receipt of a sale already closed: a failure only leaves it
    // to be printed again, and says so.
    static void imprimirComprovante(const std::function<bool()>& imprimir);
    // Focus entering a payment field: the value it had, for its exit to compare.
    void entrarNoPagamento(QObject* o);
    // A focus-out that leaves the field: no handler is putting the focus
    // back, and no message box or other window took it.
    bool deixouCampo(const QEvent* ev) const;
    // Focus leaving a payment field: its handler's answer (false: the focus
    // goes back); nullopt for any other field.
    std::optional<bool> sairDoPagamento(QObject* o);
    // Puts the focus back in a field the cashier could not leave.
    void voltarAoCampo(QWidget* campo);
    // "." and "," typed in a decimal field give the decimal comma.
    static bool virgulaDecimal(QLineEdit* campo, const QKeyEvent* k);
    // A menu command with its shortcut, working wherever the focus is in the
    // window; `noMenu` false keeps it off the menu (its shortcut still works).
    QAction* criarAcao(QMenu* menu, const char* nome, const char* texto, const QKeySequence& tecla,
                       const std::function<void()>& f, bool noMenu = true);
    // The counter's client list: registered clients outside the current
    // account, without the two reserved codes. A client added at the counter
    // takes the register's code rule and its name is required.
    static void filtrarClientes(db::Table& t);
    static void prepararClienteNovo(db::Dataset& d);

    db::Database& m_banco;
    FaturadorBalcao m_faturador;   // the payment method last found
    bool m_saindo = false;         // a handler is putting the focus back
};

}
