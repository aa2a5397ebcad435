#pragma once
// The issue of a cargo manifest (MDF-e): the checks the authority would
// refuse, the certificate choice and the batch counter, the document with
// its QR-code supplement, the send and the query, the files and the log,
// and the authorisation stored in the header. The manifest window gathers
// what its header shows and the installation's settings, calls this and
// shows what it returns (the DAMDFE is printed by the window); nothing
// here needs the window.
#include "fiscal/AvisosFiscais.h"
#include "fiscal/MDFe.h"
#include "fiscal/XmlMDFe.h"
#include "platform/fiscal/BibliotecaMDFe.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace fiscal {

struct PedidoEmissaoMDFe {
    qlonglong mdfe = 0;
    QVariant protocoloMostrado;      // the header's `Protocolo` as the window showed it
    QString pasta;                   // the fiscal folder (PastaFiscal)
    QString certificado;             // the installation's; "Inválido": chosen from the store
    int ambiente = 2;                // 1 production, 2 homologation
    ProdutoMDFe produto;
    QString enderecoQRCode;
    std::function<QDateTime()> relogio;   // empty: the machine's clock
};

enum class DesfechoEmissaoMDFe {
    Recusado,                // refused before anything was counted or sent (fields, settings)
    Interrompido,            // counted, but stopped before the send (QR code)
    EnvioFalhou,             // the batch was not received
    NaoAprovado,             // the query did not authorise it
    Autorizado,              // authorised and stored in the header
    AutorizadoSemRegistro,   // authorised, but the header could not be written
};

struct ResultadoEmissaoMDFe {
    DesfechoEmissaoMDFe desfecho = DesfechoEmissaoMDFe::Recusado;
    AvisosFiscais avisos;    // what the clerk is told, in order
    QString certificado;     // the certificate the calls used (kept while the program runs)
    QString chave;           // the manifest's 44-digit key, once written
    QString qrCode;          // the supplement's QR code, for the DAMDFE
    QString protocolo;       // the authorisation's, 15 characters
};

// Issues manifest `mdfe`. Throws db::Stale, nothing counted, written or
// sent, when another workstation has issued it since the window read it
// (or changed, closed or sent it before the send); ErroFiscal for a
// manifest without documents. Every other stop is a notice in the result:
// the header is left as it was unless the authority authorised it.
//
// While the document is out the manifest is marked sent (MarcarMDFeEnviado)
// and no writer takes it; the mark goes when the answer is stored (the
// authorisation, a refusal of the send or the query) or when the send
// failed as a call. A manifest found sent (its answer never stored: the
// program stopped, the query failed) is not written again: the authority
// is asked for its answer, by the stored receipt, or, when none came back,
// by sending the document kept under its key once more; nothing is counted.
ResultadoEmissaoMDFe EmitirMDFe(db::Database& banco, bibliotecamdfe::IMdfeLibrary& biblioteca,
                                const PedidoEmissaoMDFe& p);

}
