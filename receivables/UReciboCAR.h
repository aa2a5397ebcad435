#pragma once
// Receipts of receivable titles, printed without preview: one receipt a
// page (`TFReciboCAR`, which may cover several titles) or two identical
// receipts on one page for one title (`TFReciboCAR2`). Each names the
// client, the amount in figures and in words, the documents and the due
// date, and is dated today in words.
#include "platform/base/Currency.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/Report.h"

#include <QDate>

namespace receivables {

// What a receipt states.
struct DadosRecibo {
    QString nome;          // the client's name
    Currency valor;
    QString documentos;    // one document, or several joined by ", "
    QDate vencimento;
    QDate hoje;            // the date in words under the text
};

// The amount in words of a receipt, and today as 'd "de" mmmm "de" yyyy'
// in Portuguese whatever the machine's language.
QString ValorPorExtensoRecibo(Currency v);
QString DataPorExtensoRecibo(const QDate& d);

}

class TFReciboCAR : public report::Report {
public:
    TFReciboCAR(const report::DadosEmpresa& empresa, const receivables::DadosRecibo& d);
    report::Text *QRLValor = nullptr, *QRLExtenso = nullptr, *QRLDocumento = nullptr, *QRLData = nullptr;
};

class TFReciboCAR2 : public report::Report {
public:
    TFReciboCAR2(const report::DadosEmpresa& empresa, const receivables::DadosRecibo& d);
};
