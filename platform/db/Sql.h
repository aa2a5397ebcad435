#pragma once
// Small shared pieces of the dataset layer: its exceptions, value conversion
// between our C++ forms and each back-end, and statement execution with
// bound values.
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/base/Erro.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>

namespace db {

// A database or usage error; mensagem() is the Portuguese message for the
// user, what() adds the driver's detail.
class Error : public ErroComMensagem {
public:
    explicit Error(const QString& message, const QString& detail = {});
    QString detail() const { return m_detail; }   // driver text, for logs
    // True for "busy/locked/update conflict": the whole transaction may be retried.
    bool conflict = false;
    // The server's (or SQLite's) own words when the error came from it.
    QString serverText;
private:
    QString m_detail;
};

// A value given to a number field or column that its domain does not hold
// (a sign it does not take, more places than it keeps, past its range), by
// any path: typed, computed, copied, a default, a statement's value.
// Nothing is set or written; the message names the value and the field
// («'-500' não é um valor válido para Peso.», «O valor 100.000.000.000,00
// passa do limite do campo Valor.»). A window that knows the field by
// another caption words it again (comRotulo).
class Field;
class ForaDoDominio : public Error {
public:
    ForaDoDominio(formato::Cabimento motivo, const QString& valor, const QString& rotulo, const Field* campo = nullptr);
    formato::Cabimento motivo() const { return m_motivo; }
    const QString& valor() const { return m_valor; }
    // The field's name as the message gives it.
    const QString& rotulo() const { return m_rotulo; }
    // The dataset field that refused the value (none: a statement's column).
    const Field* campo() const { return m_campo; }
    ForaDoDominio comRotulo(const QString& rotulo) const { return ForaDoDominio(m_motivo, m_valor, rotulo, m_campo); }

private:
    formato::Cabimento m_motivo;
    QString m_valor, m_rotulo;
    const Field* m_campo;
};

// Thrown by an event handler to cancel the operation silently (the
// platform's Abort): Post and Delete then return false and keep the state.
struct Abort {};

namespace sql {

// Row buffers keep each value in one C++ form per type: Text/Memo/Boolean
// QString, Integer qlonglong, Money qlonglong ten-thousandths (Currency::raw),
// Float double, Date QDate, DateTime QDateTime, Blob QByteArray; null is an
// invalid QVariant.
//
// On SQLite a date is the text "yyyy-MM-dd" and a date-time the text
// "yyyy-MM-dd HH:mm:ss.zzz", written as its day alone at midnight: the
// midnight of a day and the date of that day are one text, and texts sort
// as the moments do. So "Data <= ?" with a day keeps that day's midnight
// rows and drops its later ones, on a date or a date-time column alike,
// as the servers do when they compare a timestamp with a date.
// C++ form -> value to bind.
QVariant toDb(Backend b, FieldType t, const QVariant& v);
// A value the database keeps as NULL: besides a null QVariant, a null
// string, an invalid date or time and an empty byte array (the drivers
// bind them as NULL). The layer holds, binds and compares them as null.
bool storesNull(const QVariant& v);
// A value bound to a statement whose column types are not known here: on
// SQLite a QDate or a QDateTime becomes the text toDb gives its type (the
// same text whichever column it meets), anything else stays as it is.
// exec, execOwned and Query bind every value through it. One case differs
// from the servers: a date column compared with a date-time that has a time
// of day (a server cuts the time off, the parameter taking the column's
// type); bind the day as a QDate there.
QVariant boundValue(Backend b, const QVariant& v);
// The stored SQLite text of a date or date-time column's value `text`
// (what the value reads as, written in the one form); a text that reads as
// no date comes back unchanged.
QString storedForm(FieldType t, const QString& text);
// Value given by C++ code -> C++ form (Money: qlonglong is already raw,
// int/double/text are units).
QVariant canonical(FieldType t, const QVariant& v);
// Value read from the back-end (or given by a caller) -> C++ form.
QVariant fromDb(Backend b, FieldType t, QVariant v);
// The type of a result column whose declaration we do not know.
FieldType guessType(const QVariant& v, int metaTypeId);
// Two values of a column of type `t`, in their C++ forms as the layer reads
// them back, are the same stored value: money within half its last place,
// a float within its binary noise, a date and time by their reading (not by
// the text a back-end keeps them in), text and bytes by content; null only
// equals null (whatever form of null, see storesNull; an empty long text is
// none).
bool sameValue(FieldType t, const QVariant& a, const QVariant& b);

// "SELECT FIRST n", "LIMIT n", "TOP n": the text before the column list and at the end.
QString limitHead(Backend b, int n);
QString limitTail(Backend b, int n);

// Escapes %, _ and the escape character itself for a LIKE pattern with ESCAPE '\'.
QString escapeLike(const QString& s);

// A search the clerk types, without regard to case and alike on every
// back-end (LIKE matches case on the servers and on SQLite as this layer
// sets it): "UPPER(column) LIKE marker ESCAPE '\'", the pattern bound
// through likePatternNoCase. "comercial" finds "Comercial" and "JOÃO" finds
// "João" on SQLite and Firebird alike.
QString likeNoCase(const QString& column, const QString& marker = QStringLiteral("?"));
QString likePatternNoCase(const QString& pattern);

// The columns of a result found by name, each name once. QSqlQuery's
// value(QString) asks the driver for the result's record at every call,
// and Firebird's driver builds that record with a query to the server for
// each scaled (money) column: a row read by name costs round trips per
// value. Names are matched as QSqlRecord matches them (any case, a
// "table.column" name too).
class Columns {
public:
    Columns() = default;
    explicit Columns(const QSqlQuery& q);
    // The index of `name` in the result; -1 (with a warning, as QSqlQuery
    // gives) when it has no such column.
    int index(const QString& name) const;
    int operator()(const QString& name) const { return index(name); }
    // The value of `name` in the row `q` stands on.
    QVariant value(const QSqlQuery& q, const QString& name) const;
    // True before the columns were read (a default-made one).
    bool empty() const { return !m_read; }

private:
    QSqlRecord m_record;
    mutable QHash<QString, int> m_indexes;
    bool m_read = false;
};

// An executed statement, ready to be read. Prepared statements are cached per
// connection and text (on Firebird only inside a Transaction) and finished
// here; others are freed here.
class Statement {
public:
    explicit Statement(QSqlQuery* cached, std::shared_ptr<Columns> columns = {})
        : m_q(cached), m_columns(std::move(columns)) {}
    explicit Statement(std::unique_ptr<QSqlQuery> own, std::shared_ptr<Columns> columns = {})
        : m_q(own.get()), m_own(std::move(own)), m_columns(std::move(columns)) {}
    // The moved-from statement lets go of the query, so its destructor
    // never ends the new owner's read.
    Statement(Statement&& o) noexcept
        : m_q(std::exchange(o.m_q, nullptr)), m_own(std::move(o.m_own)), m_columns(std::move(o.m_columns)) {}
    ~Statement() { if (m_q && !m_own && m_q->isSelect()) m_q->finish(); }   // ends the read
    QSqlQuery& operator*() const { return *m_q; }
    QSqlQuery* operator->() const { return m_q; }
    // The current row's column `name`, its index found once per statement
    // text and connection (the names of a text's result do not change).
    QVariant value(const QString& name) const { return columns().value(*m_q, name); }
    const Columns& columns() const;
private:
    QSqlQuery* m_q;
    std::unique_ptr<QSqlQuery> m_own;
    mutable std::shared_ptr<Columns> m_columns;
};

// The values of a statement that writes declared number columns, each
// against its column's domain (ConferirValorDaColuna): ForaDoDominio before
// anything is written. The statement's own shape says which value goes
// where: INSERT (OR ...) INTO t (columns) VALUES (...), UPDATE OR INSERT
// INTO, REPLACE INTO and UPDATE t SET column = ...; a value is the column's
// when it stands alone ("?"), in CAST(? AS ...) or as a THEN or ELSE of a
// CASE, and a number written in the text is held the same way. A value
// the database works out from the row ("Saldo = Saldo - ?") or from a
// SELECT is the database's. Read once per text (a read costs nothing):
// exec and execOwned run it on every statement they are given.
void conferirEscrita(const QString& text, const QVariantList& values);

// Prepares and executes with positional values; throws Error on failure.
Statement exec(Database& db, const QString& text, const QVariantList& values = {});
// The same, on a statement of the caller's own (never the cached one of the
// same text): for a read kept open across calls while other statements run.
Statement execOwned(Database& db, const QString& text, const QVariantList& values = {});
// Throws Error when the last next() of `q` ended on an error, not on the last row.
void checkFetch(const QSqlQuery& q);
// Whether the statement gives at least one row; Error when it fails.
bool hasRow(Database& db, const QString& text, const QVariantList& values = {});
// Whether a read by key that found no row should be read again before the
// caller believes the row is gone (`attempt`: the re-reads made so far).
// On the server, inside a read-committed transaction, a row another
// workstation is rewriting at that very moment can be missed: the locking
// read gives up on a row changed after it was found, and a plain read can
// come up empty while the row's versions are being replaced. A row that is
// really gone stays gone when read again; one that is not comes back. On
// SQLite the transaction holds the whole database, so a miss is final.
bool rereadMiss(Database& db, int attempt);
// Runs a read of one row by its key (a counter, a row about to be written)
// and steps onto that row: empty when there is none (a miss confirmed as
// rereadMiss says), Error when the fetch fails.
std::optional<Statement> keyedRow(Database& db, const QString& text, const QVariantList& values = {});
// Moves `q` to its next row and puts each column, read as `types` says, into
// `out` (all its values replaced); false after the last row, Error on a failed fetch.
// On SQLite, once the statement stands on a row, the following rows are read
// straight from SQLite's row: its UTF-8 text becomes a QString once instead
// of being turned into UTF-16 by SQLite and copied through Qt's row cache.
// After the last row the query is finished, so no later next() starts it over.
// Use it for every row of `q` once it has been used for one.
bool nextRow(QSqlQuery& q, Backend b, const QList<FieldType>& types, QVector<QVariant>& out);
// Executes once without caching (DDL, transaction control).
void execDirect(Database& db, const QString& text);
// Forgets cached statements of a connection (on close).
void dropCache(const QString& connectionName);

}
}
