#pragma once
// "Total de despesas": the expenses of a period from the cash book, per
// account against its budget, the movements of each account, and three
// cost-centre views set against the period's revenue.
#include "core/RelatorioParametros.h"
#include "finance/TotaisDespesas.h"
#include "platform/report/Report.h"

namespace db { class Database; }

// "Sintético": totals per expense account, their limit and what is left.
class TFTot_Despesas : public report::Report {
public:
    TFTot_Despesas(report::MemoryDataSource& totais, const report::DadosEmpresa& empresa,
                   const finance::despesas::Periodo& p);
};

// The movements of each account, grouped by account with its limit, total
// and balance. Printed by "Analítico" and "Custos" here and by the fiscal
// "Total de despesas"; each caller only chooses the options of the rows.
class TFRel_DespesasDiscriminadas : public report::Report {
public:
    TFRel_DespesasDiscriminadas(db::Database& banco, const finance::despesas::OpcoesDiscriminadas& o,
                                const report::DadosEmpresa& empresa);
    report::MemoryDataSource QCaixa;
};

// The analytic cost-centre layout: supergroup, group and account bands.
class TFRel_DespesasSuperGrupo : public report::Report {
public:
    TFRel_DespesasSuperGrupo(report::MemoryDataSource& linhas, Currency receita, const report::DadosEmpresa& empresa,
                             const finance::despesas::Periodo& p);
};

// The second analytic layout (profile switch 6): one line per row with its
// group and supergroup, landscape.
class TFRel_DespesasSuperGrupo_TP06 : public report::Report {
public:
    TFRel_DespesasSuperGrupo_TP06(report::MemoryDataSource& linhas, Currency receita,
                                  const finance::despesas::Periodo& p);
};

// The synthetic layout: supergroups, their groups and their accounts.
class TFRel_DespesasSuperGrupoSintetico : public report::Report {
public:
    TFRel_DespesasSuperGrupoSintetico(report::MemoryDataSource& niveis, Currency receita,
                                      const report::DadosEmpresa& empresa, const finance::despesas::Periodo& p);
};

class TFPar_Tot_Despesas : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_Tot_Despesas(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBRelatorio;        // "Tipo do relatório"
    QComboBox* CBox1_TipoFiltro;   // "Data", "Competência"

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};
