#pragma once
// "Faturamento discriminado por UF": period, seller and state of the
// billing by state.
#include "core/RelatorioParametros.h"

namespace db { class Database; }

class TFPar_FaturamentoDiscriminadoUF : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_FaturamentoDiscriminadoUF(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBVendedor;   // "Todos" and the sellers (codes as item data)
    QComboBox* CBUF;         // "Todas" and the clients' states

protected:
    void Rodar() override;
    void showEvent(QShowEvent* e) override;

private:
    db::Database& m_banco;
};
