#pragma once
// Counters and the audit row: the two routines every window that numbers a
// document or records an operation goes through.
#include "platform/db/Database.h"

#include <QString>
#include <optional>

namespace core {

// Takes the next number of a counter of `Numeracao` or `NumeracaoPedido`
// (the table and column names as stored) and returns it as written: the last
// number plus one, zero-padded to the counter's width (plain digits for the
// integer counters). An empty counter counts as 0 and a table without its
// row gets one.
//
// Runs inside the caller's transaction when there is one (so the number and
// the rows that use it are written together), else in its own. The row stays
// locked until that transaction ends: two workstations never get the same
// number; the later one waits, or its transaction fails with a conflict that
// db::inTransaction retries.
//
// `manterComprimento`: pad to the length of the stored text when that is
// longer than the counter's width (the pending orders keep it).
//
// Throws db::Error with a message for the user when the counter holds text
// that is not a whole number, the next number does not fit the column, or
// the table or column is not a counter; nothing is written then.
QString ProximoNumero(db::Database& banco, const QString& tabela, const QString& coluna,
                      bool manterComprimento = false);

// The statement that reads a counter and locks its row, per back-end.
QString LeituraContador(db::Backend b, const QString& tabela, const QString& coluna);

// Appends an audit row to `LogSeguranca`: now, the area, the document or key
// concerned, what was done, an optional function, and the login name of the
// run. Every value is bound. Throws db::Error.
void RegistrarLogSeguranca(db::Database& banco, const QString& origem, const QString& documento,
                           const QString& operacao, const std::optional<QString>& funcao = std::nullopt);

}
