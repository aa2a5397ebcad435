#pragma once
// The instalment voucher ("Comprovante de Parcelamento"): the company
// heading, the client and the split title's document and issue date, one
// line per instalment of the plan and their total. Printed at once, without
// preview, from the split dialog.
#include "platform/base/Currency.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QDate>

class TFRel_ComprovParcelamento : public report::Report {
public:
    // `emissao`: the split title's issue date.
    TFRel_ComprovParcelamento(const report::DadosEmpresa& empresa, const QDate& emissao, const QString& cliente,
                              const QString& tituloOrigem);

    // The lines: `Vencimento` (date), `Documento`, `Cheque`, `Valor`.
    report::MemoryDataSource CDSParcelas;
    void AdicionarLinha(const QDate& vencimento, const QString& documento, const QString& cheque, Currency valor);
};
