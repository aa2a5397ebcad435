#pragma once
// The NF-e a freight document carries (`NFVenda`), as the document window's
// grid types them. A row is an NF-e: its key is an access key of model 55
// with its check digit, once per document. The freight, the instalments and
// the CT-e's values follow the rows (their weights, values and keys): each
// row written or deleted posts its document again in the row's own
// transaction, so no moment shows the rows and the document apart.
#include "platform/db/Table.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace sales {

// Why `nf` cannot be a row of document `chave` (the row `chave2` itself
// left aside; 0 for a new row): not an NF-e key (RecusaChaveNFeDigitada) or
// one the document already carries. Empty when it can.
QString RecusaNotaDoConhecimento(db::Database& banco, const QString& chave, qint64 chave2, const QString& nf);

// Why `valor` cannot be stored in column `coluna` of an NF-e row: a
// `UFEmitente` that is no state, a `CNPJEmitente` that is no CNPJ or CPF
// (its check digits); empty when it can (an empty value can).
QString RecusaValorDaNota(const QString& coluna, const QString& valor);

// The NF-e rows of the document window: every row posted or deleted is
// written, with the document's posting, only after the rules above, the
// check of the row as read (db::Stale otherwise) and of its document
// (PaiDoConhecimento: there, active, its CT-e neither authorised nor sent,
// an earlier day's only with the right); a refusal is a db::Error with its
// message and nothing is written.
class TabelaNotasConhecimento : public db::Table {
public:
    explicit TabelaNotasConhecimento(db::Database& banco);
    // What the postings of the rows written since the last call have to
    // tell the clerk (instalments that could not be rebuilt ...); taken once.
    QStringList TomarAvisos();

private:
    TabelaNotasConhecimento(db::Database& banco, std::shared_ptr<QStringList> avisos);
    std::shared_ptr<QStringList> m_avisos;
};

}
