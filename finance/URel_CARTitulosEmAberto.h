#pragma once
// The bordereau of receivable titles ("CAR - Borderô"): the company
// heading, the account and financial operation the clerk chose, one line
// per title handed over (a running number, due and issue dates, document,
// client, tax number, days to the due date and amount) and the total.
#include "platform/db/Database.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QDate>

class QWidget;

class TFRel_CARTitulosEmAberto : public report::Report {
public:
    // `titulos`: rows with `Vencimento`, `Emissao`, `Documento`,
    // `NomeCliente`, `CGC` and `Valor` (Currency); `hoje`: the day the days
    // column counts from.
    TFRel_CARTitulosEmAberto(const report::DadosEmpresa& empresa, report::DataSource& titulos,
                             const QString& planoContas, const QString& operacao, const QDate& hoje);

    report::Text *QRLPlanoContas = nullptr, *QRLOperacao = nullptr, *QRLTotal = nullptr;

private:
    int m_numero = 0;
    QDate m_hoje;
};

namespace finance {

// Previews the bordereau of `titulos` over `pai`, with the company of `banco`.
void VisualizarBorderoCAR(db::Database& banco, report::MemoryDataSource& titulos, const QString& planoContas,
                          const QString& operacao, QWidget* pai);

}
