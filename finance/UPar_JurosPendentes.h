#pragma once
// "Juros pendentes" (TFPar_JurosPendentes): the client ("Todos" or a name)
// and "Executar", which previews the open interest titles.
#include "core/RelatorioParametros.h"
#include "finance/URelTitulos.h"

namespace finance {

class TFRel_JurosPendentes : public RelTitulos {
public:
    TFRel_JurosPendentes(report::MemoryDataSource& titulos, const report::DadosEmpresa& e);
};

// "Juros pendentes" and the routine "Despesas mensais".
void RegistrarJurosDespesasMensais();

}

class TFPar_JurosPendentes : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_JurosPendentes(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBClientes;   // "Cliente": "Todos" and every client's name

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};
