#pragma once
// The issue of an electronic freight document (CT-e) from a posted freight
// document, and F8's query of a pending one: the access key, the XML with
// the library's QR-code supplement, the send and the query, the files and
// the log, and the outcome stored in the document row. What the clerk is
// told comes back with the result; the DACTE is printed by the caller
// (TFCTEletronico) once the outcome is stored. Nothing here needs a window.
//
// The outcome is written to the document row by the system itself, one
// UPDATE by key in its own transaction, not through the window's edit rule:
// an authorisation the authority has granted must never be dropped because
// the clerk may not edit documents of earlier days.
#include "fiscal/AvisosFiscais.h"
#include "platform/db/Expect.h"

#include <QDateTime>
#include <QString>
#include <functional>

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

// The state an issue (or F8's query) acts on: the document `chave` not
// cancelled and not yet authorised. Checked before anything is numbered or
// sent, and locked where the key and the result are written, so a document
// another workstation has issued meanwhile is refused (db::Stale) and its
// protocol is never overwritten.
db::Expect CTeAindaNaoAutorizado(db::Database& banco, const QString& chave);

struct PedidoEmissaoCTe {
    db::Database* banco = nullptr;
    QString chave;                          // Vendas.Chave of the posted document
    QString tipoCTe;                        // [BDados] TipoCTe as the window read it
    std::function<QDateTime()> relogio;     // empty: the machine's clock
};

struct ResultadoEmissaoCTe {
    DesfechoCTe desfecho = DesfechoCTe::Interrompido;
    AvisosFiscais avisos;    // what the clerk is told, in order
    // Authorised and stored: the DACTE is to be printed with this QR code.
    bool imprimirDACTE = false;
    QString qrCode;
};

// Issues (or queries again) the document. The settings of the installation
// (fiscal folder, batch counter, certificate, library, QR-code address) are
// read and written back here. Throws db::Stale, nothing numbered, sent or
// written, when another workstation has issued or cancelled the document
// since the window showed it; every other stop is told in the result.
ResultadoEmissaoCTe EmitirCTe(const PedidoEmissaoCTe& p);

}
