#pragma once
// "DRE mensais" (TFRel_DespesasMensais): the twelve-month expense table of
// the chart of accounts, built and previewed by the main window's
// "Despesas mensais" without a parameter window.
#include "finance/JurosDespesasMensais.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/Report.h"

#include <functional>

namespace finance {

class TFRel_DespesasMensais : public report::Report {
public:
    TFRel_DespesasMensais(const despesasmensais::Tabela& tabela, const report::DadosEmpresa& empresa);

private:
    report::MemoryDataSource m_linhas;
};

// The routine of "Despesas mensais": reads the table for `hoje`, builds the
// layout and hands it to `mostrar` (the preview when none). Throws db::Error.
void DespesasMensais(db::Database& banco, const QDate& hoje, const std::function<void(report::Report&)>& mostrar = {});

}
