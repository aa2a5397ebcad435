#pragma once
// The DAMDFE, the printed companion of an authorised cargo manifest: one A4
// page with the company, the access key as text and as a Code 128 bar code,
// the QR code, the authorisation protocol and the manifest's figures.
// Every value is set before the report is prepared, so the PDF kept in the
// fiscal folder and the printed page are the same.
#include "fiscal/DocumentoFiscal.h"
#include "platform/report/DataSource.h"
#include "platform/report/QuimbelQRBarCode.h"
#include "platform/report/Report.h"

#include <QString>

namespace fiscal {

struct ManifestoMDFe;

struct DadosDAMDFE {
    Registro empresa;              // the company row (may be empty: the page still prints)
    QString chave;                 // 44 digits
    QString dataHoraEmissao, protocolo, documento, placa, cpf, condutor;
    QString ufCarregamento;        // the header's state, else the company's
    QString ufDescarregamento;     // the first document's consignee state
    int quantidadeDocumentos = 0;
    double pesoTotal = 0;
    QString qrCode;                // the library's QR-code content
};

// The values of a stored manifest: count and weight of its documents, the
// states, the header's texts. `chave` and `qrCode` are the caller's.
DadosDAMDFE DadosDoManifesto(const ManifestoMDFe& m);
// The weight as its shortest decimal text with a comma ("3750,5").
QString PesoDAMDFE(double peso);

class TFRel_MDFEletronico {
public:
    explicit TFRel_MDFEletronico(const DadosDAMDFE& dados);

    report::Report QREL_NF;
    report::TQuimbelQRBarCode* QRBarCodeChave = nullptr;
    report::Image* QRImageQRCode = nullptr;

    int Preparar() { return QREL_NF.prepare(); }

private:
    void cabecalho();
    void resumo();
    DadosDAMDFE m_d;
    report::MemoryDataSource m_empresa;
};

}
