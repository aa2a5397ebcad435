#pragma once
// Collection follow-up notes of a receivable title (`AcompanhamentoCobranca`)
// and the title's flag `Acompanhamento`: "T" once a note is posted, "F" when
// the follow-up window closes with no note left. The follow-up window and
// the e-mail of bank slips add their notes through the same routine, so the
// flag follows either way.
#include "platform/db/Database.h"

#include <QDateTime>
#include <QString>

namespace receivables {

// Adds the note `historico` to the title `chave2`, written at `momento` by
// `responsavel` (cut to 50), and flags the title "T", in one transaction.
// An empty note is dropped: nothing is written and false comes back.
// Throws db::Error.
bool AdicionarAcompanhamentoCobranca(db::Database& banco, qint64 chave2, const QString& historico,
                                     const QString& responsavel, const QDateTime& momento = QDateTime::currentDateTime());

// The flag of a title whose notes were posted: "T".
void MarcarAcompanhamentoCobranca(db::Database& banco, qint64 chave2);
// The flag after the notes were looked at: "F" when the title has no note
// (or its first note is empty); otherwise it stays. True when it was
// cleared. Throws db::Error.
bool ConferirAcompanhamentoCobranca(db::Database& banco, qint64 chave2);

}
