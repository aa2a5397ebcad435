#pragma once
// The number typed into a plain box of a dialog (an amount, a rate, a
// quantity), read as every box of the system reads it
// (formato::LerNumeroDigitado).
#include "platform/base/Exact.h"
#include "platform/format/NumeroDigitado.h"

#include <QString>
#include <optional>

class QLineEdit;

namespace ui {

// The number in `caixa` for a field of `campo`'s places and sign. An empty
// box gives `seVazio`; a box that must be filled passes none, and is refused
// like a text that is no number: `mensagem` is shown, the focus goes back to
// the box with its typing selected, and the answer is nullopt.
std::optional<Exact> NumeroDaCaixa(QLineEdit* caixa, formato::CampoNumero campo, const QString& mensagem,
                                   std::optional<Exact> seVazio = std::nullopt);

}
