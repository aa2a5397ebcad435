#pragma once
// "Editar comissão": the commission percent of one title, typed into an edit
// bound to the title's `ComissVendedor`. "Ok" accepts only a number; the
// caller posts the row.
#include "platform/ui/ControlesDados.h"

#include <QDialog>

class QPushButton;

class TFEditarComissao : public QDialog {
    Q_OBJECT
public:
    // `fonte`: the title row, already in edit.
    explicit TFEditarComissao(ui::FonteDados* fonte, QWidget* parent = nullptr);

    ui::DBEdit* dbedtComissao;
    QPushButton* BitBtn1;   // "Ok"
    QPushButton* BitBtn2;   // "Cancelar"

    void BitBtn1Click();
};
