#pragma once
// "Parâmetros" with the complementary sellers 3 to 10 of a contract title:
// eight lists bound to the title's `Vendedor03` ... `Vendedor10`, naming the
// sellers of `Cad_Vendedor`. A choice is taken only while the title is
// being typed or edited (the source does not start an edit by itself); it
// is stored when the title is posted. Enter moves to the next list; Enter
// in "Vendedor 10" closes.
#include "platform/ui/ControlesDados.h"

#include <QDialog>
#include <QList>

class TFVendedoresComplementares : public QDialog {
    Q_OBJECT
public:
    TFVendedoresComplementares(ui::FonteDados* fonte, db::Dataset* vendedores, QWidget* parent = nullptr);
    // "Vendedor 03" ... "Vendedor 10".
    QList<ui::DBLookupComboBox*> Listas;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
