#pragma once
// The freight receipt handed to the driver ("Recibo de Frete"): the
// document's number, the driver's and the tractor's register data, blanks
// for the amounts filled in by hand, the conditions and the signatures.
// One detail band over the company row, so one receipt per print.
#include "fiscal/DocumentoFiscal.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QList>
#include <QString>

namespace fiscal {

class TFRel_ReciboFrete {
public:
    explicit TFRel_ReciboFrete(const DocumentoFiscal& doc);

    report::Report QRReciboFrete;
    report::Image* QRImage1 = nullptr;             // the logo
    QList<report::Text*> CabecalhoEmpresa;         // company fields and their labels

    // What the command does before printing: the logo file (unless "Vazio"),
    // the company header switched off and the logo widened over it.
    void PrepararComando(const QString& logo);

private:
    DocumentoFiscal m_doc;
    report::MemoryDataSource m_empresa;
};

}
