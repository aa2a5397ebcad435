#pragma once
// "Suprimentos / Sangrias": the counter's supplies and withdrawals of a
// period by type, with each type's total.
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "sales/FechamentoFaturamento.h"

class TFRel_SuprimentosSangrias : public report::Report {
public:
    TFRel_SuprimentosSangrias(const QList<sales::SuprimentoSangria>& linhas, const report::DadosEmpresa& empresa,
                              const QDate& inicial, const QDate& final);

private:
    report::MemoryDataSource m_linhas{{QStringLiteral("Tipo"), QStringLiteral("Data"), QStringLiteral("Usuario"),
                                       QStringLiteral("Valor")}};
};
