#pragma once
// The settlement voucher ("Comprovante de baixa"): the company heading, the
// voucher number, the settlement date, the observations and one line per
// title settled in the run, with the amount settled. The settlement fills
// it and prints it on the default printer without preview.
#include "platform/base/Currency.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QDate>

class TFRel_ComprovanteBaixaCAR : public report::Report {
public:
    // `numero`: the voucher number, taken when the settlement began
    // (receivables::ProximoComprovanteBaixaCAR).
    TFRel_ComprovanteBaixaCAR(const QString& numero, const report::DadosEmpresa& empresa);

    // The lines: `Vencimento` (date), `Documento`, `Cliente` (the client's
    // name) and `Valor`.
    report::MemoryDataSource CDSComprovanteBaixaCAR;
    void AdicionarLinha(const QDate& vencimento, const QString& documento, const QString& cliente, Currency valor);

    report::Text* QRLData = nullptr;
    report::Text* QRLNumeracao = nullptr;
    report::Text* QRLObservacoes = nullptr;
    report::Text* QRLTotal = nullptr;

    void DefinirData(const QDate& data);
    void DefinirObservacoes(const QString& observacoes);
    void DefinirTotal(Currency total);
};
