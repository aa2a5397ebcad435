#pragma once
// Clients' birthday list of a period: code, name and birthday, in birthday
// order, under the standard company header.
#include "platform/db/Query.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"

class TFRel_Aniversariantes : public report::Report {
public:
    TFRel_Aniversariantes(db::Database& banco, const report::DadosEmpresa& empresa);

    // The query as designed; the parameter window adds its filter lines.
    static const QStringList SQL;
    db::Query QAniversariantes;

private:
    report::DatasetSource m_fonte;
};
