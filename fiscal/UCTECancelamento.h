#pragma once
// "CT Eletrônico (cancelamento)": the cancellation of an authorised CT-e as
// the freight document window starts it. No window is shown: creating
// TFCTECancelamento runs the rule (CancelarCTe), shows what it tells the
// clerk and, once the document is cancelled, runs the e-mail step.
#include "fiscal/CancelamentoCTe.h"

#include <QString>

namespace fiscal {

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
    EntradaCancelamentoCTe m_e;
    DesfechoCancelamentoCTe m_desfecho = DesfechoCancelamentoCTe::Interrompido;
};

}
