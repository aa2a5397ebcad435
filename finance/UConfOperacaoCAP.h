#pragma once
// The payment dialogs of the payable forecasts ("Parâmetros"):
// TFConfOperacaoCAP asks how forecasts are paid (account, document, date,
// receipt and cheque, payee, history, chart account, cost centre);
// TFConfOperacaoCAP2 asks the cheque the forecasts' cheque button prints.
// Opening one proposes the account's next cheque number and writes nothing:
// the number is taken when the action is confirmed.
#include "finance/Cheques.h"
#include "platform/ui/Escolha.h"
#include "platform/ui/JanelaParametros.h"

#include <QDate>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What "OK" of the settlement dialog hands back.
struct PagamentoInformado {
    QString operacao;             // the first two characters of the chosen operation
    QString documento;
    QDate data;
    bool imprimirComprovante = false;
    QString nominal;              // empty unless a cheque or the voucher prints
    QString historico;            // empty unless the voucher prints
    QString planoContas;
    QString centroCustos;         // empty: "Não alterar"
    Currency valor;               // the digits and comma of the value box
};

// The settlement dialog. Resultado(): the answer of the last "OK"; nothing
// before one.
class TFConfOperacaoCAP : public ui::JanelaParametros, public ui::ComResultado<PagamentoInformado> {
    Q_OBJECT
public:
    explicit TFConfOperacaoCAP(db::Database& banco, QWidget* parent = nullptr);
    using Resposta = PagamentoInformado;

    QComboBox* CBOperacao = nullptr;
    QLineEdit* EDocumento = nullptr;
    QDateEdit* DTPData = nullptr;
    QCheckBox *CBComprovante = nullptr, *CBCheque = nullptr;
    QLineEdit* ENominal = nullptr;
    QPlainTextEdit* MHistorico = nullptr;
    QComboBox *CBPlanoContas = nullptr, *CBRecebimento = nullptr, *CBCentroCustos = nullptr;
    QLineEdit* EValor = nullptr;
    QPushButton *BBOK = nullptr, *BBCancelar = nullptr;

    void CBOperacaoChange();
    void BBOKClick();
    // The total shown in the value box.
    void DefinirValor(Currency total);
    // The company's proposal (profile 67) as the document.
    void DefinirPropostaEmpresa(const finance::PropostaCheque& p);
    // After another workstation took the number: the new proposal.
    void NovaProposta(const finance::PropostaCheque& p);

    // The proposals in force when OK was pressed.
    std::optional<finance::PropostaCheque> PropostaConta() const { return m_conta; }
    std::optional<finance::PropostaCheque> PropostaEmpresa() const { return m_empresa; }
    bool ImprimirCheque() const;
    QString CodigoRecebimento() const;

private:
    void atualizarVisiveis();
    db::Database& m_banco;
    std::optional<finance::PropostaCheque> m_conta, m_empresa;
    QLabel *m_lNominal = nullptr, *m_lHistorico = nullptr;
};

// What "OK" of the cheque dialog hands back.
struct ChequeInformado {
    QString operacao;   // the chosen operation's code
    QDate data;
    QString nominal, historico, documento;
};

// The cheque dialog of the forecasts' cheque button. Resultado(): the
// answer of the last "OK"; nothing before one.
class TFConfOperacaoCAP2 : public ui::JanelaParametros, public ui::ComResultado<ChequeInformado> {
    Q_OBJECT
public:
    // `documento`: the current forecast's `Cheque`.
    TFConfOperacaoCAP2(db::Database& banco, const QString& documento, QWidget* parent = nullptr);
    using Resposta = ChequeInformado;

    QComboBox* CBOperacao = nullptr;
    QLineEdit* EDocumento = nullptr;
    QDateEdit* DTPData = nullptr;
    QLineEdit* ENominal = nullptr;
    QPlainTextEdit* MHistorico = nullptr;
    QPushButton *BBOK = nullptr, *BBCancelar = nullptr;

    void CBOperacaoChange();
    // Takes the number (when it is the account's next) and closes; when
    // another workstation took it meanwhile, proposes the next and stays.
    void BBOKClick();

private:
    db::Database& m_banco;
    QStringList m_codigos;
    std::optional<finance::PropostaCheque> m_conta;
};
