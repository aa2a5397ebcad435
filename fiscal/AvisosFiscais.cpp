#include "fiscal/AvisosFiscais.h"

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

}
