#pragma once
// The receipt of one cash row: the company heading, the title "Recibo",
// the memo line that names payer, amount, history and date, and the
// signature line with the signer.
#include "finance/RegrasCaixa.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/Report.h"

class TFReciboCaixa : public report::Report {
public:
    TFReciboCaixa(const report::DadosEmpresa& empresa, const finance::TextoRecibo& recibo);

    report::Text* Memo = nullptr;             // the receipt's text
    report::Text* qrlblHistorico = nullptr;   // the signer under the line
};
