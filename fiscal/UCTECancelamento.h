#pragma once
// "CT Eletrônico (cancelamento)": the cancellation event of an authorised
// CT-e. No window is shown: creating TFCTECancelamento runs the event
// (FormCreate) and, when the authority accepts it, cancels the freight
// document here with the reason the clerk typed, in one transaction.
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

class TFCTECancelamento {
public:
    explicit TFCTECancelamento(EntradaCancelamentoCTe entrada);

    QString Caption() const { return QStringLiteral("CT Eletrônico (cancelamento)"); }
    DesfechoCancelamentoCTe Desfecho() const { return m_desfecho; }

    void FormCreate();
    // E-mails the processed cancellation file when e-mail is configured and
    // the document has an address; the address is never filled in this
    // version, so nothing is sent. Returns whether a message would be sent.
    bool EnviarEmailProc();

private:
    void cancelar();

    EntradaCancelamentoCTe m_e;
    DesfechoCancelamentoCTe m_desfecho = DesfechoCancelamentoCTe::Interrompido;
};

}
