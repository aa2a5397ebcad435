#pragma once
// "Plano de contas" (TFPar_PlanoContas): the period, the kind of report
// and, for "Analítico", whether the period applies to the rows' dates or to
// their competence; "Executar" previews the synthetic list (one line per
// account with its value) or the analytic one (the rows of each account).
#include "core/RelatorioParametros.h"
#include "finance/URelTitulos.h"

class QLabel;

namespace db { class Database; }

namespace finance {

// One line per account; total accounts in blue and bold, the forecasts of
// the posting accounts summed at the end. `semCabecalho` (profile switches
// 6 and 9) leaves the page header out.
class TFRel_PlanoContas : public RelTitulos {
public:
    TFRel_PlanoContas(report::MemoryDataSource& f, const report::DadosEmpresa& e, const QString& titulo,
                      const QDate& inicio, const QDate& fim, const QString& usuario, bool semCabecalho);
    report::Band* PHBCabecalho = nullptr;
    report::Text* QRLUsuario = nullptr;
    // The forecasts (Limite) of the printed posting accounts.
    Currency somaLimite;
};

// The rows of each account with the account's sum.
class TFRel_PlanoContasAnalitico : public RelTitulos {
public:
    TFRel_PlanoContasAnalitico(report::MemoryDataSource& f, const report::DadosEmpresa& e, const QString& titulo,
                               const QDate& inicio, const QDate& fim, const QString& usuario);
    report::Text* QRLUsuario = nullptr;
};

void RegistrarPlanoContas();

}

class TFPar_PlanoContas : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_PlanoContas(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBTipo;     // "Tipo do relatório"
    QComboBox* CBFiltro;   // "Filtro" ("Analítico")
    QLabel* LFiltro = nullptr;

    // Shows the filter for "Analítico" only.
    void CBTipoChange();

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};
