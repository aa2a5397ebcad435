#pragma once
// "Conhecimento Eletrônico": the issue of a CT-e as the freight document
// window starts it. No window is shown: creating TFCTEletronico gathers the
// posted document given by its key and runs the issue (EmitirCTe), shows
// what it tells the clerk, then prints the DACTE of an authorised document
// and runs the e-mail step; the freight document window refreshes its row
// afterwards.
#include "fiscal/EmissaoCTe.h"
#include "fiscal/URel_CTEletronico.h"
#include "platform/db/Expect.h"
#include "sales/EmissaoCTe.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace db { class Database; }

namespace fiscal {

// What the creator sets up, besides the document row.
struct EntradaCTe {
    sales::PedidoCTe pedido;
    std::function<QDateTime()> relogio;           // empty: the machine's clock
    // Prints the DACTE; false with *erro on failure. Empty: the default printer.
    std::function<bool(TFRel_CTEletronico&, QString* erro)> imprimir;
};

// What the print button checks before it numbers a document to be issued
// on `hoje`: the message naming what the CT-e lacks or breaks
// (CamposFaltandoCTe), or why the document cannot be read; empty when it
// can be issued or is already authorised.
QString CamposFaltandoParaEmitir(db::Database& banco, const QString& chave, const QDate& hoje = QDate::currentDate());

class TFCTEletronico {
public:
    // Runs the issue (FormCreate).
    explicit TFCTEletronico(EntradaCTe entrada);

    QString Caption() const { return QStringLiteral("Conhecimento Eletrônico"); }
    DesfechoCTe Desfecho() const { return m_desfecho; }

    void FormCreate();
    // E-mails the processed file and the printout of the authorised
    // document when e-mail is configured and the document has an address.
    // The document's address is never filled in this version, so nothing is
    // sent; returns whether a message would be sent.
    bool EnviarEmailProc();

    // The shared routines the window publishes.
    static QString Modulo11(const QString& numero);
    static QString Acentuacao(const QString& texto);

private:
    bool imprimirDACTE(const DocumentoFiscal& doc, const QString& qrCode);

    EntradaCTe m_e;
    DesfechoCTe m_desfecho = DesfechoCTe::Interrompido;
};

// Prints the DACTE of an authorised document again, its QR code drawn from
// the text stored at the issue ("Este CTe já foi aprovada anteriormente, será feita sua reimpressão."
// is shown first). False with the reason shown when it could not print.
bool ReimprimirDACTE(const sales::PedidoCTe& p,
                     const std::function<bool(TFRel_CTEletronico&, QString* erro)>& imprimir = {});

// The options of a DACTE of the document (logo, total, product unit).
OpcoesDACTE OpcoesDoPedido(db::Database& banco, const DocumentoFiscal& doc, const sales::PedidoCTe& p);

// A PDF of the DACTE goes to "Pdf" under the fiscal folder, named by the
// document's key as the document's e-mail attaches it (each document its
// own file); without a fiscal folder the platform's proposal stands.
void ProporPdfDACTE(TFRel_CTEletronico& rel);

// Wires the issue to the freight document window's commands.
void RegistrarEmissaoCTe();

}
