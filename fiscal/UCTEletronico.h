#pragma once
// The issue of an electronic freight document (CT-e) "Conhecimento
// Eletrônico": the access key, the XML with the library's QR-code
// supplement, the send and the query, the outcome stored in the document
// row, the processed file, the DACTE and the e-mail step. No window is
// shown: creating TFCTEletronico runs the whole issue (FormCreate) for the
// posted document given by its key, and the freight document window
// refreshes its row afterwards.
//
// The outcome is written to the document row by the system itself, one
// UPDATE by key in its own transaction, not through the window's edit rule:
// an authorisation the authority has granted must never be dropped because
// the clerk may not edit documents of earlier days.
#include "fiscal/URel_CTEletronico.h"
#include "platform/db/Expect.h"
#include "sales/EmissaoCTe.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace db { class Database; }

namespace fiscal {

inline const QString MensagemSemRespostaWS =
    QStringLiteral("Erro no WS do SEFAZ estadual, consultar em alguns minutos com F8");
inline const QString MensagemFalhaCertificados =
    QStringLiteral("Ocorreu uma falha no acesso ao repositório de certificados digitais...");

enum class DesfechoCTe {
    Interrompido,      // stopped before the send (no folder, no library, QR code, data, file)
    Autorizado,        // code 100, row stored
    AutorizadoSemRegistro,   // code 100, but the row could not be written: query again with F8
    Pendente,          // 105, 301, 302
    SemRespostaWS,     // above 999
    Rejeitado,
    // Another workstation issued or cancelled the document since the window
    // showed it: the clerk is told, nothing is numbered, sent or written.
    AlteradoPorOutraEstacao,
};

// What the creator sets up, besides the document row.
struct EntradaCTe {
    sales::PedidoCTe pedido;
    std::function<QDateTime()> relogio;           // empty: the machine's clock
    // Prints the DACTE; false with *erro on failure. Empty: the default printer.
    std::function<bool(TFRel_CTEletronico&, QString* erro)> imprimir;
};

// The state an issue (or F8's query) acts on: the document `chave` not
// cancelled and not yet authorised. Checked before anything is numbered or
// sent, and locked where the key and the result are written, so a document
// another workstation has issued meanwhile is refused (db::Stale) and its
// protocol is never overwritten.
db::Expect CTeAindaNaoAutorizado(db::Database& banco, const QString& chave);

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
    void emitir();
    void gravarResultado(const QString& selo, bool autorizado, const std::optional<QString>& recibo);
    QDateTime agora() const;
    bool imprimirDACTE(const DocumentoFiscal& doc, const QString& qrCode);

    EntradaCTe m_e;
    DesfechoCTe m_desfecho = DesfechoCTe::Interrompido;
    QString m_pasta;   // the fiscal folder of this run
    QString m_k43;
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
