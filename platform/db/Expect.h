#pragma once
// Several workstations share one database, and a window shows rows it read
// a while ago. An action names the rows it acts on and the state the clerk
// saw (open, not cancelled, pending, the value shown ...); inside the
// action's transaction `Expect` locks those rows with that condition and
// counts them. When another workstation has acted meanwhile the count does
// not match and `Stale` is thrown: the transaction rolls back whole, the
// clerk reads staleMessage() and the window reads its rows again.
//
//   db::inTransaction(banco, [&] {
//       db::Expect(banco, "CAReceber").keys("Chave2", titulos).isNull("Recebimento")
//           .equals("Valor", valorMostrado).lock();
//       ... write the settlement ...
//   });
//
// The lock is an UPDATE that sets a column to itself under the condition:
// on Firebird it holds the rows against other writers until the commit (a
// second workstation waits, then finds the new state); SQLite's write
// transaction already excludes other writers. Column names come from code
// and are checked against the table's declaration; every value is bound.
#include "platform/db/Sql.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace db {

// "Registro alterado por outro usuário. A tela foi atualizada; confira e
// repita a operação."
QString staleMessage();

// Rows changed by another workstation since the window read them. Not a
// conflict: retrying cannot help, the clerk must look again.
class Stale : public Error {
public:
    explicit Stale(const QString& detail = {});
};

class Expect {
public:
    Expect(Database& db, const QString& table);

    // The rows acted on, by the values of their key column (a column with an
    // index of its own: the primary key, a unique key): found by that index
    // whatever else is asked of them, a long list in blocks. At most once.
    Expect& keys(const QString& column, const QVariantList& values);
    template <typename T>
    Expect& keys(const QString& column, const QList<T>& values)
    {
        return keys(column, variants(values));
    }

    // The state they must be in: every condition joined with AND.
    Expect& equals(const QString& column, const QVariant& value);   // a null value: IS NULL
    // A number as a rule reads it, a null column reading as 0: zero also
    // matches a null.
    Expect& equalsNumber(const QString& column, const QVariant& value);
    Expect& notEquals(const QString& column, const QVariant& value); // rows where the column is null count too
    // One of `values` (none: no row matches).
    Expect& in(const QString& column, const QVariantList& values);
    template <typename T>
    Expect& in(const QString& column, const QList<T>& values)
    {
        return in(column, variants(values));
    }
    Expect& isNull(const QString& column);
    Expect& notNull(const QString& column);
    // A flag column that is not "T" (null counts as not "T").
    Expect& notTrue(const QString& column);

    // How many rows must match: by default the number of keys (one when
    // none are listed).
    Expect& rows(int n);
    // The column a server's lock sets to itself (by default the key column,
    // else the table's first key column): one no index carries spares the
    // rewriting of the table's indexes.
    Expect& lockThrough(const QString& column);

    // Locks the rows that match and checks their count; throws Stale on a
    // mismatch and Error outside a transaction.
    void lock();
    // Counts the rows that match without locking (for a check that needs no
    // lock, such as a row that must not exist: rows(0)).
    void check();

    // The statement that counts the first block of rows, and its values (a
    // test looks at the plan the back-end gives it).
    QString countStatement(QVariantList& values) const;

private:
    // `sql` names the column as %1 (statement() decides how it is written).
    struct Cond {
        QString sql;
        QString column;
        QVariantList values;
    };
    template <typename T>
    static QVariantList variants(const QList<T>& values)
    {
        QVariantList v;
        v.reserve(values.size());
        for (const T& x : values) v.append(QVariant::fromValue(x));
        return v;
    }
    const ColumnDef& columnOf(const QString& column) const;
    QVariant bound(const ColumnDef& c, const QVariant& v) const;
    QString statement(int block, bool lock, QVariantList& values) const;
    void run(bool lock);

    Database& m_db;
    const TableDef* m_table;
    QList<Cond> m_conds;
    int m_rows = -1;
    int m_keyCount = -1;   // -1: no key list
    QString m_keyColumn;
    QVariantList m_keyValues;
    QString m_lockColumn;
};

}
