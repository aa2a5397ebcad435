#include "platform/db/Parent.h"

#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"

namespace db {

Parent::Parent(Database& db, QString table) : m_db(db), m_table(std::move(table))
{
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

void Parent::check(const LineValues& line, bool written) const
{
    Expect e(m_db, m_table);
    for (const auto& [pai, linha] : m_links) {
        const QVariant v = line(linha);
        // A line that names no parent belongs to none that is open.
        if (!v.isValid() || v.isNull()) throw Stale(QStringLiteral("%1: linha sem %2").arg(m_table, linha));
        e.equals(pai, v);
    }
    if (written)
        for (const auto& [pai, linha] : m_carried) e.equals(pai, line(linha));
    for (const auto& c : m_state) c(e);
    e.rows(1).lock();
}

void Parent::check(const QVariantList& key) const
{
    check([&](const QString& coluna) {
        for (int i = 0; i < m_links.size(); ++i)
            if (m_links[i].second == coluna) return key.value(i);
        return QVariant();
    }, false);
}

void Parent::write(const LineValues& line, bool written, bool parentPending, const std::function<void()>& write) const
{
    // Only a transaction opened around the parent's own write makes its
    // pending state part of this one.
    const bool pendente = parentPending && Transaction::active(m_db);
    inTransaction(m_db, [&] {
        if (!pendente) check(line, written);
        write();
    });
}

}
