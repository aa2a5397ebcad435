/*
 * Ties the writing of a line to the state of its parent row. The chained calls (link, carries,
 * isNull and the rest) touch no row: they store conditions that check() replays for each line it
 * is given. check() first locks the parent with those conditions, then runs the dependsOn
 * functions, then compares the carried values, and it needs a transaction already open. write() is
 * the way in for a window: it opens or joins the transaction, decides whether the parent must be
 * checked at all, and runs the line's own write after the check.
 */
#include "platform/db/Parent.h"

#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

namespace db {

Parent::Parent(Database& db, QString table) : m_db(db), m_table(std::move(table))
{
    // An undeclared table is refused here because check() uses the result of Schema::find without
    // testing it again.
    if (!Schema::find(m_table)) throw Error(QStringLiteral("Tabela não declarada: %1.").arg(m_table));
}

Parent& Parent::link(const QString& parentColumn, const QString& lineColumn)
{
    m_links.append({parentColumn, lineColumn});
    return *this;
}

Parent& Parent::carries(const QString& parentColumn, const QString& lineColumn)
{
    m_carried.append({parentColumn, lineColumn});
    return *this;
}

Parent& Parent::isNull(const QString& column)
{
    // The condition is kept as a function and applied to a new Expect at each check, so one Parent
    // serves any number of lines. The column is captured by value because the caller's string may
    // be gone by then.
    m_state.append([column](Expect& e) { e.isNull(column); });
    return *this;
}

Parent& Parent::notTrue(const QString& column)
{
    m_state.append([column](Expect& e) { e.notTrue(column); });
    return *this;
}

Parent& Parent::equals(const QString& column, const QVariant& value)
{
    m_state.append([column, value](Expect& e) { e.equals(column, value); });
    return *this;
}

Parent& Parent::dependsOn(std::function<void(const LineValues&)> confere)
{
    // Wrapped to the two-argument form so that m_depends holds a single kind of function. The flag
    // is dropped, so `confere` runs for deletes as well.
    m_depends.append([confere = std::move(confere)](const LineValues& line, bool) { confere(line); });
    return *this;
}

Parent& Parent::dependsOn(std::function<void(const LineValues&, bool)> confere)
{
    m_depends.append(std::move(confere));
    return *this;
}

Parent& Parent::deletesWhenClosed()
{
    m_deletesWhenClosed = true;
    return *this;
}

void Parent::check(const LineValues& line, bool written) const
{
    Expect e(m_db, m_table);
    // Link values in the order of m_links; the SELECT further down binds them by the same index.
    QVariantList chave;
    for (const auto& [pai, linha] : m_links) {
        const QVariant v = line(linha);
        // A line that names no parent belongs to none that is open.
        if (!v.isValid() || v.isNull()) throw Stale(QStringLiteral("%1: linha sem %2").arg(m_table, linha));
        e.equals(pai, v);
        chave << v;
    }
    // For a delete with deletesWhenClosed() the state conditions are left out and only the key
    // equalities remain, so a closed parent passes but a missing one does not.
    if (written || !m_deletesWhenClosed)
        for (const auto& c : m_state) c(e);
    // The lock comes before the dependsOn functions and the comparison of carried values. Read
    // earlier, those values could be changed by another workstation between the comparison and the
    // line's write.
    e.rows(1).lock();
    for (const auto& confere : m_depends) confere(line, written);
    if (!written || m_carried.isEmpty()) return;
    // The parent is held now: what the line carries is read from it and
    // compared as the values read (a date by its day, whatever form or
    // time it was stored with).
    const TableDef* t = Schema::find(m_table);
    QStringList colunas, onde;
    QVariantList valores;
    for (const auto& [pai, linha] : m_carried) colunas << pai;
    for (int i = 0; i < m_links.size(); ++i) {
        const ColumnDef* c = t->column(m_links[i].first);
        onde << m_links[i].first + QStringLiteral(" = ?");
        // The value came from the line, so it is brought to the form of the parent column's type
        // before it is bound.
        valores << sql::toDb(m_db.backend(), c->type, sql::canonical(c->type, chave[i]));
    }
    sql::Statement q = sql::exec(m_db,
                                 QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                     .arg(colunas.join(QStringLiteral(", ")), m_table, onde.join(QStringLiteral(" AND "))),
                                 valores);
    if (!q->next()) throw Stale(QStringLiteral("%1: o registro foi excluído").arg(m_table));
    // The SELECT lists the columns in the order of m_carried, so `i` is both the result column and
    // the pair.
    for (int i = 0; i < m_carried.size(); ++i) {
        const ColumnDef* c = t->column(m_carried[i].first);
        if (!c) throw Error(QStringLiteral("A tabela %1 não tem a coluna %2.").arg(m_table, m_carried[i].first));
        const QVariant guardado = sql::fromDb(m_db.backend(), c->type, q->value(i));
        const QVariant levado = line(m_carried[i].second);
        const bool data = c->type == FieldType::Date || c->type == FieldType::DateTime;
        // A parent date of 5 March 00:00 and a line holding 5 March 14:30 are equal here; 6 March
        // on either side throws Stale.
        const bool igual = data ? sql::canonical(FieldType::DateTime, guardado).toDateTime().date()
                                      == sql::canonical(FieldType::DateTime, levado).toDateTime().date()
                                : sql::sameValue(c->type, guardado, levado);
        if (!igual) throw Stale(QStringLiteral("%1.%2 alterado").arg(m_table, c->name));
    }
}

void Parent::check(const QVariantList& key, bool written) const
{
    // With links A to A1 and B to B1, the key {10, 2} answers 10 for A1 and 2 for B1. A key
    // shorter than the links gives an invalid value for the rest, which check() refuses as a line
    // without a parent.
    check([&](const QString& coluna) {
        for (int i = 0; i < m_links.size(); ++i)
            if (m_links[i].second == coluna) return key.value(i);
        return QVariant();
    }, written);
}

void Parent::write(const LineValues& line, bool written, Held parent, const std::function<void()>& write) const
{
    // Only a transaction opened around the parent's own write makes its
    // pending state part of this one.
    const bool pendente = parent != Held::Stored && Transaction::active(m_db);
    // Tested before the line's keys are looked at, so even a line with empty keys is refused here.
    // An edited parent outside a transaction goes on instead, and its stored row is checked as for
    // Held::Stored.
    if (parent == Held::Inserting && !pendente)
        throw Error(QStringLiteral("Grave o registro principal antes de incluir os seus itens."));
    // A line whose key columns are all empty names no parent (a contact
    // typed with no client on screen): there is none to re-check.
    bool semPai = true;
    // One filled column is enough to name a parent: a key of 10 and null goes on to check(), which
    // throws Stale for the null part. Zero counts as filled, blank text does not.
    for (const auto& l : m_links) {
        const QVariant v = line(l.second);
        if (v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
            semPai = false;
    }
    if (semPai) return write();
    // Check and write share the transaction so that the parent's lock still holds while the line
    // is written. When check() throws, write() is not reached.
    inTransaction(m_db, [&] {
        if (!pendente) check(line, written);
        write();
    });
}

}
