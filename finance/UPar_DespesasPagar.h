#pragma once
// "Previsões" (TFPar_DespesasPagar): the period, the kind of report and the
// cost centre or, for "Individual", the account and the cost centre;
// "Executar" reads the open forecasts and previews the kind's layout.
#include "core/RelatorioParametros.h"
#include "finance/URelTitulos.h"

namespace db { class Database; }

namespace finance {

// The forecast layouts: by due date (days with rows only, ER split), as
// one continuous list, by cost centre in detail and in summary.
class TFRel_DespesaPagar : public RelTitulos {
public:
    TFRel_DespesaPagar(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
};
class TFRel_DespesaPagarContinuo : public RelTitulos {
public:
    TFRel_DespesaPagarContinuo(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
};
class TFRel_OrcamentoGrupo : public RelTitulos {
public:
    TFRel_OrcamentoGrupo(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
};
class TFRel_OrcamentoGrupoSintetico : public RelTitulos {
public:
    TFRel_OrcamentoGrupoSintetico(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
};

void RegistrarPrevisoesRelatorio();

}

class TFPar_DespesasPagar : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_DespesasPagar(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBTipo;           // "Tipo de relatório"
    QComboBox* CBgrupo;          // "Grupo": "Todos" and the cost centres
    QComboBox* CBDespesa;        // "Despesa" ("Individual"): "Todos" and the accounts
    QComboBox* CBCentroCustos;   // "Centro de custo" ("Individual")

    // Shows the account and second cost-centre lists for "Individual" only.
    void CBTipoChange();

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};
