#pragma once
// Table declarations and the start-up step that brings a database up to them.
//
// Each owning subsystem declares its tables once:
//
//   static const db::TableDef& clientes = db::Schema::add(
//       db::TableDef("Cad_Clientes")
//           .text("Codigo", 5).notNull()
//           .text("Nome", 60)
//           .money("Limite").defaultValue(0)
//           .boolean("Ativo").defaultValue("T")
//           .primaryKey({"Codigo"})
//           .index({"Nome"}));
//
// and start-up calls db::ensure(database) to create missing tables, columns and
// indexes. Nothing is ever dropped or narrowed, except an index the table
// names as retired (one every write paid for and no read needs any more).
// A not-null column added to an existing table needs a default (the rows
// already there take it).
//
// Identifiers: table, column and index names are written unquoted in every
// statement on every back-end. Firebird stores unquoted names upper-cased and
// matches them without regard to case, SQLite and SQL Server match them
// without regard to case, so the same SQL text ("SELECT Nome FROM
// Cad_Clientes") runs everywhere and hand-written report SQL needs no quotes.
// The price is that names must be plain identifiers (letters, digits, "_",
// at most 31 characters, not a reserved word): TableDef refuses others.
// Field names read back from a result are compared without regard to case.
#include "platform/db/Database.h"
#include "platform/format/NumeroDigitado.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {

enum class FieldType {
    Text,       // VARCHAR(n)
    Integer,    // 32-bit INTEGER
    Money,      // exact Currency; NUMERIC(18,4), REAL on SQLite rounded to 4 places on read
    Float,      // double
    Date,       // QDate; ISO "yyyy-MM-dd" text on SQLite
    DateTime,   // QDateTime; ISO "yyyy-MM-dd HH:mm:ss.zzz" text on SQLite, "yyyy-MM-dd" at midnight
    Boolean,    // one-character text "T"/"F"
    Memo,       // long text
    Blob,       // bytes
};

struct ColumnDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                 // Text only
    bool notNull = false;
    bool autoIncrement = false;   // Integer primary key filled by the database
    QVariant defaultValue;        // in the column's C++ form (Currency as QVariant::fromValue or number)
    // What a number column takes as typed: its kind, the places its
    // values keep (an amount two, unless declared) and whether it takes a
    // sign (unless declared without one), and with the kind its range.
    formato::CampoNumero numero;
    // The register this column points at (`references`): a code written
    // here must be a row of it, and a row of it that a code here names is
    // not deleted. Empty: the column points nowhere.
    QString refTable, refColumn;
    // The field's caption as the clerk knows it, where a message names the
    // column (a code that names no register row). Empty: its name.
    QString rotulo;
    // Codes the system writes here of its own that name no register row
    // (the archive's opening rows of current accounts): not looked up.
    QStringList refProprios;
};

// The domain a number column of type `t` has unless declared otherwise:
// an amount of two places, a real of the places typed, a whole number;
// each of either sign.
formato::CampoNumero DominioPadrao(FieldType t);

struct IndexDef {
    QString name;                 // empty: derived from table and position
    QStringList columns;
    bool unique = false;
};

class TableDef {
public:
    explicit TableDef(QString name);

    // Column builders; the modifiers after them apply to the last column.
    TableDef& text(const QString& name, int size);
    TableDef& integer(const QString& name);
    TableDef& autoIncrement(const QString& name);   // integer primary key given by the database
    TableDef& money(const QString& name);
    TableDef& real(const QString& name);
    TableDef& date(const QString& name);
    TableDef& dateTime(const QString& name);
    TableDef& boolean(const QString& name);
    TableDef& memo(const QString& name);
    TableDef& blob(const QString& name);
    TableDef& notNull();
    TableDef& defaultValue(const QVariant& v);
    // The places a number column's values keep, where its meaning gives
    // other than the default (a warehouse entry's unit price four, a
    // quantity three).
    TableDef& places(int n);
    // A number that by its meaning takes no sign (a price, a quantity
    // received): a typed "-" is refused.
    TableDef& withoutSign();
    // The column holds a code of register `table` (its column `column`):
    // see Referencias.h. An empty value names no row.
    TableDef& references(const QString& table, const QString& column);
    // The same for the declared column `coluna` (a line of its own after
    // the columns), with the field's caption the clerk types the code in.
    // `proprios`: codes of the system's own the column holds besides the
    // register's, which name no row of it.
    TableDef& references(const QString& coluna, const QString& table, const QString& column, const QString& rotulo = {},
                         const QStringList& proprios = {});
    // The name the clerk knows the table by (a register's window or tab, a
    // document's window), where a message names it. Unset: its name.
    TableDef& displayName(const QString& nome);
    // A rate or a percentage of a real column (formato::Percentual): three
    // whole digits, the places its meaning gives (-1: as typed), no sign
    // unless its meaning gives one (a fee that is a discount below zero).
    TableDef& percentage(int places = -1, formato::Sinal sinal = formato::Sinal::Sem);

    TableDef& primaryKey(const QStringList& columns);
    TableDef& index(const QStringList& columns, bool unique = false, const QString& name = {});
    TableDef& uniqueIndex(const QStringList& columns, const QString& name = {})
    { return index(columns, true, name); }
    // An index earlier versions made and this one no longer wants: start-up
    // drops it where it is found.
    TableDef& retiredIndex(const QString& name);

    const QString& name() const { return m_name; }
    const QString& displayName() const { return m_nomeExibido.isEmpty() ? m_name : m_nomeExibido; }
    const QList<ColumnDef>& columns() const { return m_columns; }
    const QStringList& primaryKeyColumns() const { return m_primaryKey; }
    const QList<IndexDef>& indexes() const { return m_indexes; }
    const QStringList& retiredIndexes() const { return m_retired; }
    const ColumnDef* column(const QString& name) const;   // case-insensitive

private:
    TableDef& add(const QString& name, FieldType t, int size = 0);
    QString m_name;
    QString m_nomeExibido;
    QList<ColumnDef> m_columns;
    QStringList m_primaryKey;
    QList<IndexDef> m_indexes;
    QStringList m_retired;
};

// The domain declared for `tabela`.`coluna` (what a box feeding it takes);
// a column not declared is a fault of the program (Error).
formato::CampoNumero DominioDe(const QString& tabela, const QString& coluna);

// A value a statement writes into column `c`, as it is bound (an amount in
// units, as sql::toDb gives it, or a whole number, a real, the text of a
// number), against the column's domain: ForaDoDominio (Sql.h), naming the
// value and the column, when it has a sign the column does not take, more
// places than it keeps or is past its range. Null, a column that holds no
// number and a value that is none (a text that reads as no number) pass.
void ConferirValorDaColuna(const ColumnDef& c, const QVariant& valor);
// The same for `coluna` of the declared table `tabela` (one not declared
// is a fault of the program: Error).
void ConferirValorDaColuna(const QString& tabela, const QString& coluna, const QVariant& valor);

// The registry of declared tables (one per program).
class Schema {
public:
    // Registers a table (a second declaration of the same name replaces the first).
    static const TableDef& add(TableDef t);
    static const TableDef* find(const QString& table);   // case-insensitive
    static QList<const TableDef*> all();
    // Changes whenever a table is declared (what was read from the
    // declarations before may be stale).
    static quint64 versao();
};

// DDL text for one back-end (also used to test the SQL Server dialect as text).
namespace ddl {
QString columnType(Backend b, const ColumnDef& c);
QString columnDefinition(Backend b, const ColumnDef& c);
QString createTable(Backend b, const TableDef& t);
QString addColumn(Backend b, const TableDef& t, const ColumnDef& c);
QString createIndex(Backend b, const TableDef& t, int indexPosition);
QString indexName(const TableDef& t, int indexPosition);
// The names of the database's indexes (of every table), upper-cased.
QSet<QString> existingIndexes(Database& db);
}

// How far the creation has come: called with 0 of `total` statements before
// the first and again after each, only when there is something to create.
// Returning false stops it: ensure throws db::Error, and what it had not
// committed is left for the next ensure. The first call with `total` of
// `total` comes once everything was sent, before anything is committed (a
// stop is still heeded there). On Firebird, while the one commit runs, it is
// called again with `total` of `total` about every 50 ms, from the calling
// thread; the commit cannot be stopped then and the answer is not heeded: a
// caller that must end at once may end the process, and the server keeps the
// commit whole or undoes it whole. When a creation on Firebird is run again
// (see ensure) it is told from 0 again, and meanwhile with 0 of the last
// `total`. It must not use the database.
using EnsureProgress = std::function<bool(int done, int total)>;

// Creates missing tables, columns and indexes of every registered table (or
// of the given ones). On SQLite it also brings the texts of each declared
// date and date-time column to the one form of Sql.h, once per column (a
// column done, or created here, is listed in the table DatasNormalizadas);
// each row keeps the value it reads as. Throws db::Error with a Portuguese
// message on failure.
// On Firebird the tables, columns and indexes are created in one
// transaction: all of them or none. Outside a transaction of the caller's,
// one that failed because another attachment was changing the same
// metadata (a start cut short whose work the server is still undoing,
// another station creating the same tables) is run again from the catalogue
// as it is then, until the wait for other workstations (busyWaitMs) runs out.
void ensure(Database& db, const EnsureProgress& progress = {});
void ensure(Database& db, const QList<const TableDef*>& tables, const EnsureProgress& progress = {});

// Firebird plans by the selectivity it keeps for each index, which the server
// works out when the index is built and never again by itself: the indexes a
// first start builds on empty tables keep "none" for good, and the optimizer
// takes such an index for one that matches next to nothing (a search for one
// client's titles then reads the entries of every open title first). This
// works them out again from the rows there are now, on Firebird at most once
// a day per database: the day of the last refresh is kept in a sequence,
// which needs no transaction and no table. True when it refreshed. SQLite
// keeps no statistics the program did not ask for and SQL Server keeps its
// own up to date: nothing is done there.
// Nothing depends on it but speed, so it never fails the caller: an index it
// may not refresh (no right to, another station refreshing it) stays as it was.
bool refreshStatistics(Database& db, const QDate& today);

}
