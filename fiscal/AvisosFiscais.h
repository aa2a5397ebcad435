#pragma once
// What an issue or an event of a fiscal document tells the clerk along the
// way (a certificate store that failed, a web service that did not answer,
// the authority's refusal), in the order it happened. The rules gather
// them and never show anything; the window that called the rule shows
// them, once the rule has returned, with MostrarAvisos.
#include "platform/ui/Mensagens.h"

#include <QList>
#include <QString>

namespace fiscal {

struct AvisoFiscal {
    enum class Forma {
        Mensagem,   // a plain message with "OK"
        Erro,       // the default error dialog
        Caixa,      // a message box with `icone` and "OK"
    };
    Forma forma = Forma::Mensagem;
    QString texto;
    ui::TipoMensagem icone = ui::TipoMensagem::Informacao;

    static AvisoFiscal mensagem(const QString& t) { return {Forma::Mensagem, t}; }
    static AvisoFiscal erro(const QString& t) { return {Forma::Erro, t, ui::TipoMensagem::Erro}; }
    static AvisoFiscal caixa(const QString& t, ui::TipoMensagem icone) { return {Forma::Caixa, t, icone}; }
    bool operator==(const AvisoFiscal&) const = default;
};
using AvisosFiscais = QList<AvisoFiscal>;

// Shows each notice in its order.
void MostrarAvisos(const AvisosFiscais& avisos);

// A printout that did not go out, `texto` saying so with the printing's
// reason `erro`: given up by the clerk in the print dialog it is a plain
// message (the document itself is issued and stored), a printer that failed
// goes to the default error dialog.
void AvisarNaoImpresso(const QString& texto, const QString& erro);

}
