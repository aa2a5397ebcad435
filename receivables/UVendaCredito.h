#pragma once
// The dialog "Parâmetros" of the sale of credit: the date, the buyer's
// operation, the operation credited with the net amount, the account of the
// titles' rows ("Manter inalterado": the automatic one), the expense account
// of the cost, the net amount and the "ER" box. It writes nothing: the sale
// writes what it hands back.
#include "platform/db/Database.h"
#include "platform/ui/Escolha.h"
#include "platform/ui/JanelaParametros.h"
#include "receivables/VendaCredito.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// Resultado(): the choices of a confirmed dialog; nothing after "Cancelar".
class TFVendaCredito : public ui::JanelaParametros, public ui::ComResultado<receivables::ParametrosVendaCredito> {
    Q_OBJECT
public:
    explicit TFVendaCredito(db::Database& banco, QWidget* parent = nullptr);

    QDateEdit* DTPData;
    QComboBox* CBOperacaoCompra;
    QComboBox* CBOperacaoBaixa;
    QComboBox* CBPlanoContasCredito;
    QComboBox* CBDespesa;
    QLineEdit* EValor;
    QCheckBox* CBER;
    QPushButton* BBOK;
    QPushButton* BitBtn2;

    void BBOKClick();

private:
    db::Database& m_banco;
};
