#pragma once
#include "sales/UVendAuto.h"

class QAction;
class QPushButton;
class QToolButton;

// "PDV" of `ECF.Tipo` 7: the counter window with the commission typed by the
// cashier, no client percentage, no price-consultation stock, no pending sale
// and no receipt; each exit of the seller field takes a new sale key until
// the sale's first line, and the closing in receipt mode marks the lines
// `ER` "T".
class TFVendaAuto4 : public TFVendaAuto {
    Q_OBJECT
public:
    explicit TFVendaAuto4(db::Database& banco, QWidget* pai = nullptr);

    QToolButton* SpeedButton2 = nullptr;   // "Alterar / excluir vendas"
    QToolButton* SpeedButton1 = nullptr;   // "Leitura X"
    QToolButton* SBReducaoZ = nullptr;     // "Redução Z"
    QPushButton* BitBtn4 = nullptr;        // hidden "Cancelar"
    QAction* Fechar1 = nullptr;            // Alt+F4
};
