#pragma once
// A nosso número the bank gave a title (the bank issued the slip or
// registered the title itself), typed in by the user so that the slip
// printers reuse it and the return readers find the title by it.
#include <QString>
#include <QVariant>
#include <optional>

namespace db { class Database; }

namespace receivables {

// The width of CAReceber.NossoNumero.
inline constexpr int LarguraNossoNumero = 20;

// Stores `texto` cut to its first 20 characters (an empty text stores an
// empty nosso número) for the title `chave2` only, and writes one audit
// row with the title's Documento, the old and the new number and the
// login name, in one transaction. `mostrado` is the title's number as the
// window shows it (null when it has none): when another workstation has
// stored another meanwhile, nothing is written (db::Stale). Returns the
// number stored; nullopt when the title does not exist. Throws db::Error.
std::optional<QString> GravarNossoNumeroDigitado(db::Database& banco, qint64 chave2, const QString& texto,
                                                 const QVariant& mostrado);

}
