#pragma once
// The addition / discount dialog: amount, reason, account and kind. The
// receivables list, the contracts window and the forecasts open it; it
// hands its answer back to the caller and sets no global.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/ui/Escolha.h"
#include "platform/ui/JanelaParametros.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

struct AjusteInformado {
    Currency valor;          // cents, without a sign: the kind carries it
    QString motivo;          // as typed
    QString complemento;     // "Acréscimo" or "Desconto"
    bool desconto = false;
    QString planoContas;     // `Despesas.Despesa` of the chosen account
    QString centroCustos;    // its `Grupo`
};

// An amount of zero is refused with this, the dialog staying open.
inline const QString MensagemAjusteZero = QStringLiteral("O valor do acréscimo ou desconto precisa ser maior que zero.");

class TFCARDesconto : public ui::JanelaParametros, public ui::ComResultado<AjusteInformado> {
    Q_OBJECT
public:
    // `exigirPlano`: the caller books the account, so one must be chosen.
    TFCARDesconto(db::Database& banco, bool exigirPlano, QWidget* parent = nullptr);


    QLineEdit *EDesconto, *EMotivo;
    QComboBox *CBPlanoContas, *CBTipo;
    QPushButton* BitBtn1;
    void BitBtn1Click();

private:
    db::Database& m_banco;
    bool m_exigirPlano;
};
