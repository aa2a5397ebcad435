#pragma once
// "Plano de contas": picks an account of the chart (the data module's
// TDespesas, without the reserved "AU"): its code.
#include "platform/ui/DialogoLocalizar.h"

class TFPlanoContas : public ui::DialogoLocalizar {
    Q_OBJECT
public:
    explicit TFPlanoContas(QWidget* pai = nullptr);

    void FormShow();
    void RadioGroup1Click(int indice) override;
    void ELocalizarChange(const QString& texto) override;
    void ELocalizarEnter() override;
    void DBGrid1CellClick() override;
    void DBGrid1DblClick() override;
    void DBGrid1Enter() override;
    // The account chosen; empty when none was.
    const QString& ContaSelecionada() const { return m_conta; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void escolher();
    QString m_conta;
};
