#pragma once
// The settlement dialog "Parâmetros": date, financial operation, receipt
// type, document, discount, interest, amount, observations, chart account,
// cost centre and the voucher check box. "OK" checks the amounts against
// the total of the titles, asks about a partial settlement or an
// over-payment, and asks the chart account of the interest and of the
// discount; it writes nothing: the settlement writes what it hands back.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/ui/Escolha.h"
#include "platform/ui/JanelaParametros.h"
#include "receivables/BaixaTitulos.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// Resultado(): the values of a confirmed dialog; nothing when cancelled.
class TFConfOperacao : public ui::JanelaParametros, public ui::ComResultado<receivables::ParametrosBaixa> {
    Q_OBJECT
public:
    // What the caller fills in before the dialog runs.
    struct Entrada {
        Currency total;                  // total of the titles being settled
        bool clientesDiferentes = false; // titles of more than one client
        QString documento;               // the current title's cheque number (first 15 characters)
        Currency descontoProposto;       // zero: the discount field starts empty
        // The discount rows' reason, kind and cost centre as the caller left them.
        QString historico, complemento, centroCustos;
    };
    TFConfOperacao(db::Database& banco, const Entrada& entrada, QWidget* parent = nullptr);

    QDateEdit* DTPData;
    QComboBox* CBOperacao;
    QComboBox* CBRecebimento;
    QLineEdit* EDocumento;
    QLineEdit* EDesconto;
    QLineEdit* EJuros;
    QLineEdit* EValor;
    QLineEdit* EObservacoes;
    QLabel* LPlanoContas;
    QComboBox* CBPlanoContas;
    QComboBox* CBCentroCustos;
    QCheckBox* CBComprovante;
    QPushButton* BBOK;
    QPushButton* BBCancelar;

    // The chart-of-accounts choice asked for interest and for discount: the
    // account chosen (possibly empty), nothing when it was cancelled. By
    // default the choice dialog TFConfPlanosContas.
    std::function<std::optional<QString>()> EscolherPlanoContas;

    void BBOKClick();
    void BBCancelarClick();

private:
    db::Database& m_banco;
    Entrada m_entrada;
};
