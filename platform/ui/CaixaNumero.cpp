#include "platform/ui/CaixaNumero.h"

#include "platform/ui/Mensagens.h"

#include <QLineEdit>

namespace ui {

std::optional<Exact> NumeroDaCaixa(QLineEdit* caixa, formato::CampoNumero campo, const QString& mensagem,
                                   std::optional<Exact> seVazio)
{
    const formato::NumeroDigitado n = formato::LerNumeroDigitado(caixa->text(), campo);
    if (n.leitura == formato::NumeroDigitado::Leitura::Numero) return n.valor;
    if (n.vazio() && seVazio) return seVazio;
    ShowMessage(mensagem);
    caixa->setFocus();
    caixa->selectAll();
    return std::nullopt;
}

}
