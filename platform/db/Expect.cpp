#include "platform/db/Expect.h"

#include "platform/base/Currency.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <cmath>

namespace db {

namespace {

// Firebird takes at most 1,500 values in one IN list.
constexpr int kBloco = 500;

QString marcadores(int n)
{
    QString s;
    s.reserve(n * 2);
    for (int i = 0; i < n; ++i) s += i ? QStringLiteral(",?") : QStringLiteral("?");
    return s;
}

}

QString staleMessage()
{
    return QStringLiteral("Registro alterado por outro usuário. A tela foi atualizada; confira e repita a operação.");
}

Stale::Stale(const QString& detail) : Error(staleMessage(), detail) {}

Expect::Expect(Database& db, const QString& table) : m_db(db), m_table(Schema::find(table))
{
    if (!m_table) throw Error(QStringLiteral("Tabela não declarada: %1.").arg(table));
}

const ColumnDef& Expect::columnOf(const QString& column) const
{
    const ColumnDef* c = m_table->column(column);
    if (!c) throw Error(QStringLiteral("A tabela %1 não tem a coluna %2.").arg(m_table->name(), column));
    return *c;
}

QVariant Expect::bound(const ColumnDef& c, const QVariant& v) const
{
    return sql::toDb(m_db.backend(), c.type, sql::canonical(c.type, v));
}

Expect& Expect::equals(const QString& column, const QVariant& value)
{
    const ColumnDef& c = columnOf(column);
    if (sql::storesNull(value)) return isNull(column);
    if (c.type == FieldType::Money || c.type == FieldType::Float) {
        // Reals on SQLite, and values read back through a double: equal
        // within half of the last place the column keeps.
        double v, tol;
        if (c.type == FieldType::Money) {
            v = double(sql::canonical(c.type, value).toLongLong()) / Currency::Scale;
            tol = 0.5 / Currency::Scale;
        } else {
            v = value.toDouble();
            tol = 1e-9 * std::max(1.0, std::abs(v));
        }
        m_conds.append({QStringLiteral("%1 BETWEEN ? AND ?"), c.name, {v - tol, v + tol}});
    } else {
        m_conds.append({QStringLiteral("%1 = ?"), c.name, {bound(c, value)}});
    }
    return *this;
}

Expect& Expect::notEquals(const QString& column, const QVariant& value)
{
    const ColumnDef& c = columnOf(column);
    if (!value.isValid() || value.isNull()) return notNull(column);
    m_conds.append({QStringLiteral("(%1 IS NULL OR %1 <> ?)"), c.name, {bound(c, value)}});
    return *this;
}

Expect& Expect::keys(const QString& column, const QVariantList& values)
{
    const ColumnDef& c = columnOf(column);
    if (m_keyCount >= 0) throw Error(QStringLiteral("Duas listas de chaves na conferência de %1.").arg(m_table->name()));
    m_keyColumn = c.name;
    m_keyCount = int(values.size());
    for (const QVariant& v : values) m_keyValues.append(bound(c, v));
    return *this;
}

Expect& Expect::in(const QString& column, const QVariantList& values)
{
    const ColumnDef& c = columnOf(column);
    if (values.isEmpty()) {
        m_conds.append({QStringLiteral("(%1 IS NULL AND %1 IS NOT NULL)"), c.name, {}});
        return *this;
    }
    QVariantList b;
    for (const QVariant& v : values) b.append(bound(c, v));
    m_conds.append({QStringLiteral("%1 IN (") + marcadores(int(values.size())) + u')', c.name, b});
    return *this;
}

Expect& Expect::equalsNumber(const QString& column, const QVariant& value)
{
    const bool zero = sql::storesNull(value) || sql::canonical(columnOf(column).type, value).toDouble() == 0;
    if (!zero) return equals(column, value);
    equals(column, 0);
    m_conds.last().sql = QStringLiteral("(") + m_conds.last().sql + QStringLiteral(" OR %1 IS NULL)");
    return *this;
}

Expect& Expect::isNull(const QString& column)
{
    m_conds.append({QStringLiteral("%1 IS NULL"), columnOf(column).name, {}});
    return *this;
}

Expect& Expect::notNull(const QString& column)
{
    m_conds.append({QStringLiteral("%1 IS NOT NULL"), columnOf(column).name, {}});
    return *this;
}

Expect& Expect::notTrue(const QString& column)
{
    m_conds.append({QStringLiteral("(%1 IS NULL OR %1 <> 'T')"), columnOf(column).name, {}});
    return *this;
}

Expect& Expect::rows(int n)
{
    m_rows = n;
    return *this;
}

Expect& Expect::lockThrough(const QString& column)
{
    m_lockColumn = columnOf(column).name;
    return *this;
}

QString Expect::statement(int block, bool lock, QVariantList& values) const
{
    // Listed rows are found by their keys. SQLite, knowing nothing of how
    // many rows a state matches, would rather walk an index of the state
    // (all the open titles, say) than look up a few keys; a column written
    // `+column` keeps its condition off every index there.
    const QString ref = m_keyCount > 0 && m_db.backend() == Backend::SQLite ? QStringLiteral("+%1") : QStringLiteral("%1");
    QStringList where;
    if (m_keyCount > 0) {
        const int n = std::min(kBloco, m_keyCount - block * kBloco);
        where << QStringLiteral("%1 IN (%2)").arg(m_keyColumn, marcadores(n));
        values = m_keyValues.mid(block * kBloco, n);
    }
    for (const Cond& c : m_conds) {
        where << c.sql.arg(ref.arg(c.column));
        values += c.values;
    }
    const QString filtro = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!lock) return QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(m_table->name(), filtro);
    const QString alvo = !m_lockColumn.isEmpty() ? m_lockColumn
                         : !m_keyColumn.isEmpty() ? m_keyColumn
                         : !m_table->primaryKeyColumns().isEmpty() ? m_table->primaryKeyColumns().first()
                                                                   : m_table->columns().first().name;
    return QStringLiteral("UPDATE %1 SET %2 = %2%3").arg(m_table->name(), alvo, filtro);
}

QString Expect::countStatement(QVariantList& values) const { return statement(0, false, values); }

void Expect::lock() { run(true); }
void Expect::check() { run(false); }

void Expect::run(bool lock)
{
    if (lock && !Transaction::active(m_db))
        throw Error(QStringLiteral("Conferência de registros fora de uma transação (%1).").arg(m_table->name()));
    // SQLite's write transaction (BEGIN IMMEDIATE) already keeps every other
    // writer out until the commit: counting is the lock there, and setting
    // the key to itself would rewrite each row and its indexes.
    if (m_db.backend() == Backend::SQLite) lock = false;
    const int esperado = m_rows >= 0 ? m_rows : (m_keyCount >= 0 ? m_keyCount : 1);
    if (m_keyCount == 0) {
        if (esperado != 0) throw Stale(QStringLiteral("%1: nenhum registro indicado").arg(m_table->name()));
        return;
    }
    const int blocos = m_keyCount > 0 ? (m_keyCount + kBloco - 1) / kBloco : 1;
    auto contar = [&] {
        int n = 0;
        for (int b = 0; b < blocos; ++b) {
            QVariantList valores;
            const QString texto = statement(b, lock, valores);
            if (lock) {
                n += sql::exec(m_db, texto, valores)->numRowsAffected();
            } else {
                sql::Statement q = sql::exec(m_db, texto, valores);
                if (q->next()) n += q->value(0).toInt();
                sql::checkFetch(*q);
            }
        }
        return n;
    };
    // A row another workstation is rewriting right now can be missed by the
    // server's read: fewer rows than expected are counted again (rows locked
    // already are ours and count again) before they mean a change.
    int achados = contar();
    for (int attempt = 0; achados < esperado && sql::rereadMiss(m_db, attempt); ++attempt) achados = contar();
    if (achados != esperado)
        throw Stale(QStringLiteral("%1: %2 registro(s) no estado esperado, %3 esperado(s)")
                        .arg(m_table->name())
                        .arg(achados)
                        .arg(esperado));
}

}
