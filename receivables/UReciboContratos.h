#pragma once
// The receipt of a contract title ("Recibo"), printed without preview: who
// paid, the amount, the service, the title's due date in words
// ("05 de junho de 2023"), the company and the title's notes. The logo band
// prints only when a logo file is configured (LogoComprovante).
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QDateTime>

namespace receivables {

struct DadosReciboContrato {
    QString nome;              // the client's name
    Currency valor;
    QString descricaoServico;
    QDate vencimento;
    QString observacoes;
    QString razaoSocial;       // the company's
};

// The title `chave2` and the company, as the receipt states them.
DadosReciboContrato LerReciboContrato(db::Database& banco, qint64 chave2);
// "05 de junho de 2023", in Portuguese whatever the machine's language.
QString DataReciboContrato(const QDate& d);

}

class TFReciboContratos : public report::Report {
public:
    TFReciboContratos(const receivables::DadosReciboContrato& d, const QString& logo,
                      const QDateTime& agora = QDateTime::currentDateTime());
    report::Text *QRLData = nullptr, *QRLValor = nullptr;
    bool ComLogo = false;
};
