#pragma once
// The returned-cheque dialog: the day the cheque came back, the financial
// operation it is debited on and, optionally, the account of the row.
#include "platform/db/Database.h"
#include "platform/ui/Escolha.h"
#include "platform/ui/JanelaParametros.h"
#include "receivables/AjustesTitulo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <optional>

class TFDevolucaoCheque : public ui::JanelaParametros, public ui::ComResultado<receivables::DevolucaoCheque> {
    Q_OBJECT
public:
    TFDevolucaoCheque(db::Database& banco, const QDate& hoje, QWidget* parent = nullptr);

    // Set by "OK".

    QDateEdit* DTPData;
    QComboBox *CBOperacao, *CBPlanoContas;
    QPushButton *BBOK, *BitBtn2;
    void BBOKClick();

private:
    db::Database& m_banco;
};
