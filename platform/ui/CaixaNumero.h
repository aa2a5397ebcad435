#pragma once
// The number typed into a plain box of a dialog (an amount, a rate, a
// quantity), read as every box of the system reads it
// (formato::LerNumeroDigitado).
#include "platform/base/Exact.h"
#include "platform/format/NumeroDigitado.h"

#include <QString>
#include <optional>

class QLineEdit;
class QWidget;

namespace ui {

// The label the window puts before a box (the QLabel whose buddy it is), as
// the clerk reads it: "Desconto $" for "&Desconto $:"; empty when it has none.
QString RotuloDaCaixa(const QWidget* caixa);

// The field a plain box feeds: the name the clerk knows it by, for the
// message, and what it takes.
struct CampoDaCaixa {
    QString nome;
    formato::CampoNumero dominio;
    // The refusal its dialog gives in words of its own that name the field
    // ("Valor dos juros inválido"); empty: the one every box gives.
    QString recusa = {};
};
// The field of a declared column (db::TableDef), with the domain declared
// there; a column not declared is a fault of the program (db::Error).
CampoDaCaixa CampoDaColuna(const QString& tabela, const QString& coluna, const QString& nome);
// The same domain without a sign: an amount whose kind carries the sign (a
// discount, an addition) typed for a column that holds either.
CampoDaCaixa SemSinal(CampoDaCaixa campo);

// The number in `caixa` for `campo`. An empty box gives `seVazio`; a box
// that must be filled passes none, and is refused like a text that is no
// number: "'1,500' não é um valor válido para Valor." (or the field's own
// refusal) is shown, the focus
// goes back to the box with its typing (which stays) selected, and the
// answer is nullopt.
std::optional<Exact> NumeroDaCaixa(QLineEdit* caixa, const CampoDaCaixa& campo, std::optional<Exact> seVazio = std::nullopt);

}
