#pragma once
// Plain rules of the registers that the shared data module applies: next
// codes, tax-number masks by person type, the protected accounts of the
// balance sheet and which right guards which register. No database and no
// widget here, so tests call them directly.
#include "core/Direitos.h"

#include <QList>
#include <QString>
#include <optional>

namespace regras {

// Edit masks (mask;keep-literals;blank) as the edit controls take them.
inline const QString MascaraCNPJ = QStringLiteral("00\\.000\\.000\\/0000\\-00;1;_");
inline const QString MascaraCPF = QStringLiteral("000\\.000\\.000\\-00;1;_");
// The sellers' CPF field starts with this one (literals not stored).
inline const QString MascaraCPFVendedor = QStringLiteral("000\\.000\\.000\\-00;0;_");
inline const QString MascaraAniversario = QStringLiteral("!99/99/00;1;_");

// The tax-number mask for a person type: "F" (person) the CPF mask, "J"
// (company) the CNPJ mask; any other type leaves the mask as it is.
std::optional<QString> MascaraPorTipo(const QString& tipo);

// The code after `ultimo`, the highest code of a register: `primeiro` when
// there is none, else the code read as a whole number plus one, zero-padded
// to `largura` (0: the length of `ultimo`). Throws db::Error with a message
// for the user when `ultimo` is not a whole number, or when the next code
// does not fit the key column (`larguraColuna` characters): a register with
// two-character codes holds at most "99".
QString ProximoCodigo(const QString& cadastro, const QString& ultimo, const QString& primeiro, int largura,
                      int larguraColuna);

// The accounts of the balance sheet in the chart of accounts; they are
// neither changed nor deleted. Compared as whole texts: an account below
// one of them ("1.1.2.01") is not protected.
const QStringList& ContasBalanco();
bool ContaBalanco(const QString& despesa);

inline const QString MensagemExcluir = QStringLiteral("Deseja excluir?");

}
