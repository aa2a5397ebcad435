#pragma once
// The cancellation and the closing of an authorised manifest: what the
// clerk is told before anything is sent, the event named by the key the
// manifest was issued under, and the mark an accepted event leaves in its
// header. The manifest window gathers what its header shows and calls
// these; nothing here needs the window.
#include "fiscal/MDFe.h"
#include "platform/fiscal/BibliotecaMDFe.h"

#include <QDateTime>
#include <QString>

namespace fiscal {

inline const QString AutorizadorMDFe = QStringLiteral("RS");
inline const QString VersaoMDFe = QStringLiteral("3.00");
inline const QString MensagemMDFeCanceladoAntes = QStringLiteral("MDFe cancelado anteriormente");
inline const QString MensagemMDFeEncerradoAntes = QStringLiteral("MDFe já encerrado anteriormente");

// Why the event is not sent: the manifest already carries its mark, awaits
// the answer to its send, or was never authorised. Empty when it may be sent.
QString RecusaEventoMDFe(EventoMDFe evento, const ManifestoNaTela& m);

struct PedidoEventoMDFe {
    EventoMDFe evento = EventoMDFe::Cancelamento;
    ManifestoNaTela manifesto;
    QString certificado;
    int ambiente = 2;       // 1 production, 2 homologation
    QDateTime agora;        // the event's time (and the closing's date)
};

struct ResultadoEventoMDFe {
    int status = 0;
    bool registrado = false;   // accepted and marked in the header
    QString mensagem;          // what the clerk reads when it was not accepted
};

// Sends the event and marks the manifest when the authority accepts it.
// Throws db::Stale, with nothing sent, when another workstation has issued,
// sent, cancelled or closed the manifest since the window read it (and when the
// mark cannot be written after an accepted event); ErroFiscal when its key
// cannot be read.
ResultadoEventoMDFe EnviarEventoMDFe(db::Database& banco, bibliotecamdfe::IMdfeLibrary& biblioteca,
                                     const PedidoEventoMDFe& p);

}
