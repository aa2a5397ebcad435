#pragma once
// "CT Eletrônico (cancelamento)": the cancellation event of an authorised
// CT-e. No window is shown: creating TFCTECancelamento runs the event
// (FormCreate) and, when the authority accepts it, cancels the freight
// document here with the reason the clerk typed, in one transaction.
#include "platform/ini/IniFile.h"

#include <QString>

namespace db { class Database; }

namespace fiscal {

// The reason sent to the authority (the typed one stays in the document).
inline const QString MotivoEventoCancelamento = QStringLiteral("Cancelamento do CTe");

enum class DesfechoCancelamentoCTe {
    Interrompido,        // stopped before the event (folder, library, settings)
    Cancelado,           // accepted, document cancelled here
    AceitoSemCancelar,   // accepted, but the document could not be cancelled here
    SemRespostaWS,       // 1000 or more
    Rejeitado,
};

struct EntradaCancelamentoCTe {
    db::Database* banco = nullptr;
    QString chave;      // Vendas.Chave
    QString motivo;     // typed in the freight document window
    IniFile ini;
};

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
