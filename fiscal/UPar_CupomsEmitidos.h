#pragma once
// "Cupoms emitidos": the period and the form of the report.
#include "fiscal/RelatoriosFiscais.h"

class QComboBox;

namespace fiscal {

class TFPar_CupomsEmitidos : public relatorios::JanelaFiscal {
    Q_OBJECT
public:
    explicit TFPar_CupomsEmitidos(db::Database& banco, QWidget* parent = nullptr);
    // "Cliente", "Produto (analítico)", "Produto (sintético)", in that order.
    QComboBox* CBTipo = nullptr;

protected:
    void Rodar() override;
};

}
