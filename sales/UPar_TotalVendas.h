#pragma once
// "Total de vendas": the period and the client of the sales total report.
#include "core/RelatorioParametros.h"

namespace db { class Database; }

class TFPar_TotalVendas : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_TotalVendas(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBCliente;   // "Todos" and the clients' names (codes as item data)

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};
