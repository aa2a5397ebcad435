/*
 * Turns the notices gathered by the fiscal rules into dialogs, and picks the dialog for a printout
 * that did not go out.
 */
#include "fiscal/AvisosFiscais.h"

#include "platform/report/Report.h"

namespace fiscal {

void MostrarAvisos(const AvisosFiscais& avisos)
{
    for (const AvisoFiscal& a : avisos) {
        switch (a.forma) {
        case AvisoFiscal::Forma::Mensagem: ui::ShowMessage(a.texto); break;
        case AvisoFiscal::Forma::Erro: ui::ErroPadrao(a.texto); break;
        case AvisoFiscal::Forma::Caixa: ui::MessageDlg(a.texto, a.icone, {ui::Botao::OK}); break;
        }
    }
}

void AvisarNaoImpresso(const QString& texto, const QString& erro)
{
    // The whole text is compared, so `erro` must arrive exactly as the report module worded it.
    if (erro == report::MensagemImpressaoCancelada) ui::ShowMessage(texto);
    else ui::ErroPadrao(texto);
}

}
