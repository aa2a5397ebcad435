#pragma once
// "Localizar grupos" over the product supergroups: picks a supergroup (its
// code; the price table's supergroup filter and the service lookup's).
#include "platform/ui/DialogoLocalizar.h"

class TFSuperGrupos2 : public ui::DialogoLocalizar {
    Q_OBJECT
public:
    explicit TFSuperGrupos2(QWidget* pai = nullptr);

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
