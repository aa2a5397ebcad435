#pragma once
// "Crédito presumido": the period (back on today each time the window
// shows), "Executar", and "Tabelas" that opens the rate tables.
#include "fiscal/RelatoriosFiscais.h"

class QPushButton;

namespace fiscal {

class TFPar_CreditoPresumido : public relatorios::JanelaFiscal {
    Q_OBJECT
public:
    explicit TFPar_CreditoPresumido(db::Database& banco, QWidget* parent = nullptr);
    QPushButton* BTabelas = nullptr;   // "Tabelas de crédito"
    // Opens the rate tables (tests replace it).
    std::function<void()> abrirTabelas;

protected:
    void Rodar() override;
    void showEvent(QShowEvent* e) override;
};

}
