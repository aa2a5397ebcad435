#pragma once
// "Ficha espelho" (TFPar_FichaEspelho): the period and the kind of report;
// "Executar" previews the summary per day (by bearer under profile switch
// 78) or the detailed list of open titles.
#include "core/RelatorioParametros.h"
#include "finance/FichaEspelho.h"
#include "finance/URelTitulos.h"

namespace finance {

struct PeriodoEspelho {
    QDate inicio, fim;
    Currency saldoInicial;   // "Saldo das operações financeiras:"
};

// Summary per day: receipts, payments, forecasts, pre-sales, orders and
// the running balance.
class TFRel_FichaEspelho : public RelTitulos {
public:
    TFRel_FichaEspelho(report::MemoryDataSource& dias, const report::DadosEmpresa& e, const PeriodoEspelho& p);
};
// Summary per day by bearer (profile switch 78).
class TFRel_FichaEspelho_TP78 : public RelTitulos {
public:
    TFRel_FichaEspelho_TP78(report::MemoryDataSource& dias, const report::DadosEmpresa& e, const PeriodoEspelho& p);
};
// Every open title and forecast of the period by due date.
class TFRel_FichaEspelhoAnalitica : public RelTitulos {
public:
    TFRel_FichaEspelhoAnalitica(report::MemoryDataSource& titulos, const report::DadosEmpresa& e, const PeriodoEspelho& p);
};

void RegistrarFichaEspelho();

}

class TFPar_FichaEspelho : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_FichaEspelho(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBTipo;   // "Tipo do relatório": "Analítico", "Sintético"

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};
