#pragma once
// "Total de saídas" (the period and the ICMS substitution rule) and "Total
// de saídas analítico" (the period, back on today each time it shows).
#include "fiscal/RelatoriosFiscais.h"

class QComboBox;

namespace fiscal {

class TFPar_TotalSaidas : public relatorios::JanelaFiscal {
    Q_OBJECT
public:
    explicit TFPar_TotalSaidas(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBAliquotaIS = nullptr;   // "Todas" and the rules' numbers

protected:
    void Rodar() override;
};

class TFPar_SaidasAnalitico : public relatorios::JanelaFiscal {
    Q_OBJECT
public:
    explicit TFPar_SaidasAnalitico(db::Database& banco, QWidget* parent = nullptr);

protected:
    void Rodar() override;
    void showEvent(QShowEvent* e) override;
};

}
