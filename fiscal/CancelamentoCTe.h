#pragma once
// The cancellation of an authorised CT-e: the event sent to the authority
// that authorised it, its processed file and log, and, once the authority
// accepts it, the freight document cancelled here with the reason the
// clerk typed, in one transaction. What the clerk is told comes back with
// the result; nothing here needs a window.
#include "fiscal/AvisosFiscais.h"
#include "platform/db/Expect.h"

#include <QString>

namespace fiscal {

// The reason sent to the authority (the typed one stays in the document).
inline const QString MotivoEventoCancelamento = QStringLiteral("Cancelamento do CTe");
// Told to the clerk once the authority accepted the event and the document
// was cancelled here (%1: the document number); the authority's text follows.
inline const QString MensagemCancelamentoAceito =
    QStringLiteral("Cancelamento do CT-e %1 aceito pela SEFAZ; o conhecimento foi cancelado.");

enum class DesfechoCancelamentoCTe {
    Interrompido,        // stopped before the event (folder, library, settings)
    Cancelado,           // accepted, document cancelled here
    AceitoSemCancelar,   // accepted, but the document could not be cancelled here
    SemRespostaWS,       // 1000 or more
    Rejeitado,
    // Another workstation cancelled the document since the window showed it
    // (or it is no longer an authorised CT-e): nothing was sent, numbered or
    // written here.
    AlteradoPorOutraEstacao,
};

struct EntradaCancelamentoCTe {
    db::Database* banco = nullptr;
    QString chave;      // Vendas.Chave
    QString motivo;     // typed in the freight document window
};

// The state a cancellation acts on: the document `chave` posted as an
// electronic CT-e, authorised and not cancelled.
db::Expect CTeAindaCancelavel(db::Database& banco, const QString& chave);

struct ResultadoCancelamentoCTe {
    DesfechoCancelamentoCTe desfecho = DesfechoCancelamentoCTe::Interrompido;
    AvisosFiscais avisos;   // what the clerk is told, in order
};

// Sends the cancellation event of document `e.chave` and cancels it here
// when the authority accepts it. The settings of the installation (fiscal
// folder, batch counter, certificate, library, environment) are read and
// written back here. Throws db::Stale, nothing sent, numbered or written,
// when another workstation has cancelled the document since the window
// showed it (or it is no longer an authorised CT-e), and when it does so
// while the event is out; every other stop is told in the result, the
// first of them a user logged in now without the right to cancel a
// document (nothing sent).
ResultadoCancelamentoCTe CancelarCTe(const EntradaCancelamentoCTe& e);

}
