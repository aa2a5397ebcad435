#pragma once
// The DACTE, the printout of an electronic freight document: A4 portrait,
// a page header on every page (receipt stub, issuer, numbering, key with
// its bar code, protocol, QR code, type, operation and route), the parties,
// cargo, values and tax once on the first page, one line per carried NF-e
// and a page footer with the road-transport data.
//
// The series printed is the series inside the key (999 in contingency), and
// "VALOR ICMS" is the ICMS of the document, as the XML says.
#include "fiscal/ChaveAcesso.h"
#include "fiscal/DocumentoFiscal.h"
#include "platform/report/DataSource.h"
#include "platform/report/QuimbelQRBarCode.h"
#include "platform/report/Report.h"

#include <QImage>
#include <QString>

namespace fiscal {

struct OpcoesDACTE {
    QString logoDANFE = QStringLiteral("Vazio");   // picture file of the logo; "Vazio": none
    QString totalTexto;          // the freight document window's total (empty: the document's total)
    QString unidadeProduto;      // the unit of the service's product
    QString qrCode;              // text of the QR code; empty: no QR code (reprint, conference copy)
    bool conferencia = false;    // the copy without fiscal value
};

class TFRel_CTEletronico {
public:
    TFRel_CTEletronico(const DocumentoFiscal& doc, const OpcoesDACTE& opcoes);

    report::Report QR_CTe;
    report::Text* QRLTipoCTE = nullptr;
    report::Text* QRLTributacao = nullptr;
    report::Text* QRLTotalPaginas = nullptr;     // "n/m" of the page
    report::Text* QRMemoConferencia = nullptr;
    report::Image* QRImageQRCode = nullptr;
    report::Image* QRImageLogo = nullptr;
    report::TQuimbelQRBarCode* QRBarCodeChave = nullptr;

    const ChaveAcesso& Chave() const { return m_chave; }
    QString PesoTotal() const { return m_pesoTotal; }
    QString SerieTexto() const { return QString::number(m_chave.serie); }

    // Draws the QR code of `texto` into its box (one pixel per module, a
    // quiet zone of one module, stretched to the box).
    void DesenharQRCode(const QString& texto);
    // What the callers do before printing: the tax situation of a company in
    // the simplified regime, the preparation and the page total. Returns the
    // page count.
    int Preparar();

private:
    void cabecalho();
    void titulo();
    void detalhe();
    void rodape();
    QString v(const QString& campo) const;

    DocumentoFiscal m_doc;
    OpcoesDACTE m_op;
    ChaveAcesso m_chave;
    QString m_pesoTotal;
    int m_totalPaginas = 1;
    bool m_complemento = false;
    report::MemoryDataSource m_linhas;
};

// The bitmap of a QR code: one pixel per module with a quiet zone of one
// module; a null image when the text cannot be encoded.
QImage ImagemQRCode(const QString& texto);

}
