#include "core/TabelaConferida.h"

#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"

namespace core {

TabelaConferida::TabelaConferida(db::Database& banco, const QString& tabela) : db::Table(banco, tabela) {}

std::optional<db::Row> TabelaConferida::reread(const db::Row& r)
{
    // An edit begins: what the window shows is the state the clerk acts on.
    m_mostrada = r;
    return db::Table::reread(r);
}

void TabelaConferida::updateRow(const db::Row& old, db::Row& r)
{
    const db::TableDef* def = db::Schema::find(TableName());
    if (ColunasConferidas.isEmpty() || !def || def->primaryKeyColumns().isEmpty()) {
        db::Table::updateRow(old, r);
        return;
    }
    // The row shown is the one being written (the same key), or, when the
    // edit did not begin from a shown row, the row as the edit read it.
    bool mesma = true;
    for (const QString& k : def->primaryKeyColumns()) {
        const int i = fieldIndex(k);
        mesma = mesma && i >= 0 && m_mostrada.v.value(i) == old.v.value(i);
    }
    const db::Row& mostrada = mesma ? m_mostrada : old;
    db::inTransaction(database(), [&] {
        db::Expect e(database(), TableName());
        for (const QString& k : def->primaryKeyColumns()) e.equals(k, old.v.value(fieldIndex(k)));
        for (const QString& c : ColunasConferidas) {
            const int i = fieldIndex(c);
            if (i >= 0) e.equals(c, mostrada.v.value(i));
        }
        e.lock();
        db::Table::updateRow(old, r);
    });
}

}
