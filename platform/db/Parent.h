#pragma once
// Rows that belong to a parent row: the lines of a warehouse document, the
// instalments and NF-e rows of a freight document, the items of a transfer.
// A line is written (inserted, changed or removed) only while its parent is
// still there and still open for lines (not cancelled, not confirmed, not
// executed). Another workstation may have cancelled, confirmed or deleted
// the parent since this one read it: inside the write's transaction the
// parent row is locked with that condition, and when it no longer holds
// db::Stale is thrown and nothing of the line is written.
//
//   auto saida = std::make_shared<db::Parent>(banco, "SaidaAlmoxarifado");
//   saida->link("Chave", "Chave1").isNull("Cancelado");
//   linhas.SetParent(saida);   // the grid's posts and deletes check it
//   ...
//   db::inTransaction(banco, [&] {
//       saida->check({chave});   // a rule that writes a line itself
//       ... INSERT the line ...
//   });
//
// The parent is named once, where the lines' rules live, and both the
// window's dataset and the rules that write lines without one use it.
#include "platform/db/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

namespace db {

class Expect;

class Parent {
public:
    Parent(Database& db, QString table);

    // The parent's key column and the line's column holding its value.
    Parent& link(const QString& parentColumn, const QString& lineColumn);
    // A value the line is completed from when it is written (an exit
    // line's date): an insert or an edit goes on only while the parent
    // still holds what the line carries (a date compared by its day). A
    // delete does not look at it.
    Parent& carries(const QString& parentColumn, const QString& lineColumn);
    // The state the parent must be in to take lines.
    Parent& isNull(const QString& column);
    Parent& notTrue(const QString& column);   // null counts as not "T"
    Parent& equals(const QString& column, const QVariant& value);
    // A line may still be deleted from a parent no longer open (a counted
    // line of an executed inventory goes with its adjustments): a delete
    // then asks only that the parent is there.
    Parent& deletesWhenClosed();

    Database& database() const { return m_db; }
    const QString& table() const { return m_table; }
    const QList<QPair<QString, QString>>& links() const { return m_links; }

    // A line's value of one of its columns (a link's line column).
    using LineValues = std::function<QVariant(const QString& lineColumn)>;

    // A line typed against a figure the window computed from its parent (an
    // instalment against the document's total): `confere` runs once the
    // parent is held, for a write and for a delete, with the line's values,
    // and throws Stale when the parent no longer gives the figure the window
    // showed.
    Parent& dependsOn(std::function<void(const LineValues& line)> confere);
    // The same for a check that tells a line written (inserted or changed:
    // `written`) from one deleted (a parent closed for some of its lines'
    // columns only).
    Parent& dependsOn(std::function<void(const LineValues& line, bool written)> confere);

    // Inside the open transaction: locks the parent of the line and throws
    // db::Stale unless it is there and open (and, with `written`, holds
    // what the line carries); Error outside a transaction.
    void check(const LineValues& line, bool written = true) const;
    // The same for a line given by its key values, in the order of link()
    // (a parent whose lines carry values needs the form above).
    void check(const QVariantList& key, bool written = true) const;

    // How the window holds the parent row while a line is written.
    enum class Held { Stored, Editing, Inserting };
    // Runs `write` (the line's insert or update: `written`; its delete: not)
    // in one transaction with the check of the parent of `line` (a line
    // whose key columns are all empty names none, and is written as it is). A parent
    // being edited or inserted in the transaction already open (a new
    // document with its first lines, the posting that cancels one) is
    // checked by its own write, not here; a parent being inserted outside
    // one has no row yet to take lines (Error).
    void write(const LineValues& line, bool written, Held parent, const std::function<void()>& write) const;

private:
    Database& m_db;
    QString m_table;
    QList<QPair<QString, QString>> m_links, m_carried;
    QList<std::function<void(Expect&)>> m_state;
    QList<std::function<void(const LineValues&, bool)>> m_depends;
    bool m_deletesWhenClosed = false;
};

}
