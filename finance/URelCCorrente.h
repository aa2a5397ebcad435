#pragma once
// "Fluxo das contas correntes": the statement of one internal current
// account, or of every account with rows in the period (analytic), with
// the opening balance and the running balance.
#include "core/RelatorioParametros.h"
#include "finance/ContasCorrentesInternas.h"
#include "platform/report/Report.h"

namespace db { class Database; }

// One account: its rows, "Saldo Anterior" and the running balance.
class TFRel_CCorrente : public report::Report {
public:
    TFRel_CCorrente(finance::ccorrente::Extrato& e, const report::DadosEmpresa& empresa, const QString& nome,
                    double taxa, const QDate& inicio, const QDate& fim);
};

// Every account, one group each; the running balance restarts from each
// account's own opening balance.
class TFRel_TotalCCAnalitico : public report::Report {
public:
    TFRel_TotalCCAnalitico(finance::ccorrente::Extrato& e, const report::DadosEmpresa& empresa, const QDate& inicio,
                           const QDate& fim);
};

class TFPar_Rel_CCorrente : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_Rel_CCorrente(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBDescricao;   // "Descrição da C/C": "Todos" and the names, sorted

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};

namespace finance {
// Registers "TFPar_Rel_CCorrente", "TFPar_Tot_Despesas" and "TFSaldos".
void RegistrarRelatoriosContas();
}
