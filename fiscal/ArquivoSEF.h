#pragma once
// The SEF file of a period: the company, its address, one record 70 per
// freight document of the fiscal books, the record 88 lines (period,
// contact, accountant, one per client with a tax number) and the closing
// record; fixed-width lines in Windows-1252 ended by CR LF.
//
// A value that does not fit its field refuses the whole file before it is
// written: a fiscal file with a marker or a shifted sign in place of a value
// would be accepted by nobody. The file is written under a temporary name
// and takes its place only when complete, so a failure leaves the previous
// file as it was.
#include "platform/base/Erro.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace fiscal {

// A refusal of the writer, in Portuguese for the user.
class ErroSEF : public ErroComMensagem {
public:
    using ErroComMensagem::ErroComMensagem;
};

class ArquivoSEF {
public:
    explicit ArquivoSEF(db::Database& banco) : m_banco(banco) {}

    // "SEF" + month and year of the initial date ("MMyyyy") + ".txt".
    static QString NomeArquivo(const QDate& inicio);
    // The lines of the period (inclusive, dates at midnight), without their
    // line ends; refuses with ErroSEF what does not fit.
    QStringList Linhas(const QDate& inicio, const QDate& fim);
    // Writes the file in `pasta` (replacing one of the same name) and
    // returns its path; ErroSEF on a refusal or a write failure.
    QString Gravar(const QDate& inicio, const QDate& fim, const QString& pasta);

    // The documents of the period: fiscal-book freight documents that are
    // not cancelled (parameters: the two dates).
    static QString SQLFrete();
    // Every client that takes part in such a document, in any role.
    static QString SQLClientes();

private:
    db::Database& m_banco;
};

}
