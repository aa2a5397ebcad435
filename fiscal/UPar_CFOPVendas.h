#pragma once
// "Vendas por CFOP" and "Compras por CFOP": the period and the lists of the
// two reports by fiscal operation code.
#include "fiscal/RelatoriosFiscais.h"

class QComboBox;

namespace fiscal {

class TFPar_CFOPVendas : public relatorios::JanelaFiscal {
    Q_OBJECT
public:
    explicit TFPar_CFOPVendas(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBTipo = nullptr;        // "Analítico", "Sintético"
    QComboBox* CBCFOP = nullptr;
    QComboBox* CBClientes = nullptr;
    QComboBox* CBStatus = nullptr;
    QComboBox* CBGrupos = nullptr;
    QComboBox* CBVendedores = nullptr;
    bool Analitico() const;

protected:
    void Rodar() override;
};

class TFPar_CFOPCompras : public relatorios::JanelaFiscal {
    Q_OBJECT
public:
    explicit TFPar_CFOPCompras(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBCFOP = nullptr;

protected:
    void Rodar() override;
};

}
