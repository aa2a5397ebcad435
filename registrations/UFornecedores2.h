#pragma once
// "Localizar fornecedores": picks a supplier of the data module's
// TFornecedores (its code). It works on the shared dataset, so
// its order and position stay changed for every window that shows it.
#include "platform/ui/DialogoLocalizar.h"

class TFFornecedores2 : public ui::DialogoLocalizar {
    Q_OBJECT
public:
    explicit TFFornecedores2(QWidget* pai = nullptr);

    void FormShow();
    void RadioGroup1Click(int indice) override;
    void ELocalizarChange(const QString& texto) override;
    void ELocalizarEnter() override;
    void DBGrid1CellClick() override;
    void DBGrid1DblClick() override;
    void DBGrid1Enter() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void escolher();
};
