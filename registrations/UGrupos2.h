#pragma once
// "Localizar grupos": picks a product group (its code). While
// the dialog lives the data module's TGrupos shows only the groups whose
// `Tabela` is "Sim"; on closing it shows them all again and stands on the
// chosen group, so the caller reads its other fields from the module.
#include "platform/ui/DialogoLocalizar.h"

class TFGrupos2 : public ui::DialogoLocalizar {
    Q_OBJECT
public:
    explicit TFGrupos2(QWidget* pai = nullptr);
    ~TFGrupos2() override;

    void FormShow();
    void FormClose();
    void RadioGroup1Click(int indice) override;
    void ELocalizarChange(const QString& texto) override;
    void ELocalizarEnter() override;
    void DBGrid1CellClick() override;
    void DBGrid1DblClick() override;
    void DBGrid1Enter() override;
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void escolher();
    bool m_fechado = false;
};
