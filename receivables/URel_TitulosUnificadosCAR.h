#pragma once
// The list of the titles a unification settled ("Títulos unificados (CAR)"):
// the sources of one group with their client and payment method, and the
// sum of their values. Also printed by the forecasts of the finance.
#include "platform/db/Database.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

class TFRel_TitulosUnificadosCAR : public report::Report {
public:
    explicit TFRel_TitulosUnificadosCAR(const report::DadosEmpresa& empresa);

    // `Emissao`, `Vencimento`, `Documento`, `Cheque`, `Cliente`, `Nome`,
    // `Valor`, `Descricao` (payment method), `Origem`.
    report::MemoryDataSource QCAR;
    // Reads the "UA" sources of group `chave2`, not cancelled, by issue date.
    void Abrir(db::Database& banco, qint64 chave2);
};
