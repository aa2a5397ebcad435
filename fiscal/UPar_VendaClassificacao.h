#pragma once
// "Vendas por classificação fiscal", "Vendas por cliente" and "Títulos
// recebidos por cliente": the period (and the form of the first).
#include "fiscal/RelatoriosFiscais.h"

class QComboBox;

namespace fiscal {

class TFPar_VendaClassificacao : public relatorios::JanelaFiscal {
    Q_OBJECT
public:
    explicit TFPar_VendaClassificacao(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBTipo = nullptr;   // "Analítico", "Sintético"
    bool Analitico() const;

protected:
    void Rodar() override;
};

// The two client reports set the period to today each time they are shown.
class TFPar_FiscalVendaCliente : public relatorios::JanelaFiscal {
    Q_OBJECT
public:
    explicit TFPar_FiscalVendaCliente(db::Database& banco, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    void Rodar() override;
};

class TFPar_FiscalTitRecCliente : public relatorios::JanelaFiscal {
    Q_OBJECT
public:
    explicit TFPar_FiscalTitRecCliente(db::Database& banco, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    void Rodar() override;
};

}
