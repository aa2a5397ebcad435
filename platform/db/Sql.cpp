#include "platform/db/Sql.h"
#include "platform/db/SqlCache.h"
#include "platform/db/ServerError.h"

#include "platform/base/Currency.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>
#include <cstdio>

namespace db {

Error::Error(const QString& message, const QString& detail)
    : ErroComMensagem(message, detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + ')'),
      m_detail(detail)
{
}

ForaDoDominio::ForaDoDominio(formato::Cabimento motivo, const QString& valor, const QString& rotulo, const Field* campo)
    : Error(formato::MensagemDoCabimento(motivo, valor, rotulo)), m_motivo(motivo), m_valor(valor), m_rotulo(rotulo),
      m_campo(campo)
{
}

namespace sql {

namespace {

// Reads "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss[.zzz]" (or with "T") by hand: this
// runs for every date of every row read from SQLite.
bool digits(const QString& s, int at, int n, int& out)
{
    out = 0;
    if (at + n > s.size()) return false;
    for (int i = at; i < at + n; ++i) {
        const ushort c = s[i].unicode();
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// The stored text of a date, or of a date-time when `t` is given, written
// by hand for the same reason. A date-time at midnight is written as its
// day alone: a date and the midnight of that day are then one text, and
// texts sort as the moments do ("2024-03-05" < "2024-03-05 00:00:00.001"),
// so a date-time column compared with a day gives what a server gives when
// it compares a timestamp with a date (that day at midnight).
QString isoText(const QDate& d, const QTime* t = nullptr)
{
    if (!d.isValid()) return {};
    char b[32];
    int n = std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    if (t && t->isValid() && t->msecsSinceStartOfDay() != 0)
        n += std::snprintf(b + n, sizeof b - size_t(n), " %02d:%02d:%02d.%03d", t->hour(), t->minute(), t->second(), t->msec());
    return QString::fromLatin1(b, n);
}

QDateTime lerDateTime(const QString& s)
{
    int y, mo, d, h = 0, mi = 0, se = 0, ms = 0;
    if (digits(s, 0, 4, y) && s.size() >= 10 && s[4] == '-' && digits(s, 5, 2, mo) && s[7] == '-' && digits(s, 8, 2, d)) {
        if (s.size() >= 16 && (s[10] == ' ' || s[10] == 'T')) {
            if (!digits(s, 11, 2, h) || s[13] != ':' || !digits(s, 14, 2, mi)) return {};
            if (s.size() >= 19 && !(s[16] == ':' && digits(s, 17, 2, se))) return {};
            if (s.size() >= 23 && !(s[19] == '.' && digits(s, 20, 3, ms))) return {};
        }
        return QDateTime(QDate(y, mo, d), QTime(h, mi, se, ms));
    }
    QDateTime r = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!r.isValid()) {
        const QDate dd = QDate::fromString(s.left(10), QStringLiteral("dd/MM/yyyy"));
        if (dd.isValid()) r = QDateTime(dd, QTime(0, 0));
    }
    return r;
}

QDateTime parseDateTime(const QString& s)
{
    // A local date-time asks the C library for the zone's offset, which
    // checks the zone file every time; the same texts come back row after
    // row of a listing, so they are kept (a bounded set, per thread).
    thread_local QHash<QString, QDateTime> lidas;
    if (auto it = lidas.constFind(s); it != lidas.constEnd()) return *it;
    QDateTime r = lerDateTime(s);
    if (lidas.size() >= 16384) lidas.clear();
    lidas.insert(s, r);
    return r;
}

qint64 moneyRaw(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().raw();
    switch (v.typeId()) {
    case QMetaType::LongLong: case QMetaType::ULongLong:
        return v.toLongLong();   // already ten-thousandths in our C++ form
    case QMetaType::Int: case QMetaType::UInt:
        return v.toLongLong() * Currency::Scale;
    case QMetaType::QString: case QMetaType::QByteArray: {
        auto c = Currency::parse(v.toString());
        if (!c) throw Error(QStringLiteral("Valor monetário inválido: \"%1\".").arg(v.toString()));
        return c->raw();
    }
    case QMetaType::Double: case QMetaType::Float: break;
    default:
        // A value of any other type would become 0 through toDouble():
        // refuse it instead of storing a wrong amount.
        if (!v.canConvert<double>())
            throw Error(QStringLiteral("Valor monetário de tipo inválido (%1).")
                            .arg(QString::fromLatin1(v.typeName())));
        break;
    }
    {
        // Money read back is a ten-thousandth count give or take binary noise:
        // take it directly; anything else (an average, a product) is rounded
        // by Currency's rule.
        const double d = v.toDouble();
        const double scaled = d * Currency::Scale;
        if (std::fabs(scaled) < 9e14) {
            const double n = std::nearbyint(scaled);
            if (std::fabs(scaled - n) < 1e-6) return qint64(n);
        } else if (std::isfinite(scaled)) {
            // Past the range of amounts (a row written before it was kept):
            // read as it stands, for the checks of whoever uses it to refuse.
            if (std::fabs(scaled) < 9.2e18) return qint64(std::nearbyint(scaled));
            throw Error(QStringLiteral("Valor monetário fora do limite: \"%1\".").arg(v.toString()));
        }
        return Currency::fromDouble(d).raw();
    }
}
}

bool storesNull(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isEmpty();
    case QMetaType::QDate: return !static_cast<const QDate*>(v.constData())->isValid();
    case QMetaType::QDateTime: return !static_cast<const QDateTime*>(v.constData())->isValid();
    default: return false;
    }
}

QVariant toDb(Backend b, FieldType t, const QVariant& v)
{
    if (storesNull(v)) {
        switch (t) {
        case FieldType::Integer: return QVariant(QMetaType(QMetaType::LongLong));
        case FieldType::Money: case FieldType::Float: return QVariant(QMetaType(QMetaType::Double));
        case FieldType::Blob: return QVariant(QMetaType(QMetaType::QByteArray));
        case FieldType::Date: return b == Backend::SQLite ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QMetaType(QMetaType::QDate));
        case FieldType::DateTime: return b == Backend::SQLite ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QMetaType(QMetaType::QDateTime));
        default: return QVariant(QMetaType(QMetaType::QString));
        }
    }
    switch (t) {
    case FieldType::Money: return double(moneyRaw(v)) / Currency::Scale;
    case FieldType::Integer: return v.toLongLong();
    case FieldType::Float: return v.toDouble();
    case FieldType::Date: {
        QDate d = v.typeId() == QMetaType::QString ? parseDateTime(v.toString()).date() : v.toDate();
        return b == Backend::SQLite ? QVariant(isoText(d)) : QVariant(d);
    }
    case FieldType::DateTime: {
        QDateTime d = v.typeId() == QMetaType::QString ? parseDateTime(v.toString()) : v.toDateTime();
        const QTime t = d.time();
        return b == Backend::SQLite ? QVariant(d.isValid() ? isoText(d.date(), &t) : QString()) : QVariant(d);
    }
    case FieldType::Blob: return v.toByteArray();
    default: return v.typeId() == QMetaType::QString ? v : QVariant(v.toString());
    }
}

QVariant boundValue(Backend b, const QVariant& v)
{
    if (b != Backend::SQLite) return v;
    switch (v.typeId()) {
    case QMetaType::QDate: return toDb(b, FieldType::Date, v);
    case QMetaType::QDateTime: return toDb(b, FieldType::DateTime, v);
    default: return v;
    }
}

QString storedForm(FieldType t, const QString& text)
{
    if (t != FieldType::Date && t != FieldType::DateTime) return text;
    const QVariant v = fromDb(Backend::SQLite, t, text);
    const bool valid = t == FieldType::Date ? v.toDate().isValid() : v.toDateTime().isValid();
    return valid ? toDb(Backend::SQLite, t, v).toString() : text;
}

QVariant canonical(FieldType t, const QVariant& v)
{
    if (t == FieldType::Money) return storesNull(v) ? QVariant() : QVariant(qlonglong(moneyRaw(v)));
    return fromDb(Backend::SQLite, t, v);
}

namespace {
// A date or date-time that reads as none is held as null, as it is stored.
QVariant dataOuNulo(QDate d) { return d.isValid() ? QVariant(d) : QVariant(); }
QVariant dataOuNulo(QDateTime d) { return d.isValid() ? QVariant(d) : QVariant(); }
}

QVariant fromDb(Backend, FieldType t, QVariant v)
{
    if (storesNull(v)) return {};
    switch (t) {
    case FieldType::Money: return qlonglong(moneyRaw(v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int
                                                         ? QVariant(v.toDouble()) : v));
    case FieldType::Integer: return v.toLongLong();
    case FieldType::Float: return v.toDouble();
    case FieldType::Date:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            int y, m, d;
            if (s.size() == 10 && digits(s, 0, 4, y) && digits(s, 5, 2, m) && digits(s, 8, 2, d)) return dataOuNulo(QDate(y, m, d));
            return dataOuNulo(parseDateTime(s).date());
        }
        return dataOuNulo(v.toDate());
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QString) return dataOuNulo(parseDateTime(v.toString()));
        return dataOuNulo(v.toDateTime());
    case FieldType::Blob: {
        QByteArray a = v.toByteArray();
        return a.isEmpty() ? QVariant() : QVariant(a);
    }
    default: {
        if (v.typeId() == QMetaType::QString) return v;
        QString s = v.toString();
        return s.isNull() ? QVariant() : QVariant(s);
    }
    }
}

bool sameValue(FieldType t, const QVariant& a, const QVariant& b)
{
    // Firebird keeps an empty long text as no text at all.
    auto nulo = [t](const QVariant& v) {
        return storesNull(v) || (t == FieldType::Memo && v.typeId() == QMetaType::QString && v.toString().isEmpty());
    };
    const bool na = nulo(a), nb = nulo(b);
    if (na || nb) return na == nb;
    switch (t) {
    case FieldType::Money: return moneyRaw(a) == moneyRaw(b);   // ten-thousandths: within half the last place
    case FieldType::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        if (x == y) return true;
        // A non-finite number an earlier version let through reads back as itself.
        if (!std::isfinite(x) || !std::isfinite(y)) return std::isnan(x) && std::isnan(y);
        return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    case FieldType::Integer: return a.toLongLong() == b.toLongLong();
    case FieldType::Date: return canonical(t, a).toDate() == canonical(t, b).toDate();
    case FieldType::DateTime: {
        // The wall-clock reading: a value kept as text has no zone.
        const QDateTime x = canonical(t, a).toDateTime(), y = canonical(t, b).toDateTime();
        return x.date() == y.date() && x.time() == y.time();
    }
    case FieldType::Blob: return a.toByteArray() == b.toByteArray();
    default: return a.toString() == b.toString();
    }
}

FieldType guessType(const QVariant&, int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::Double: case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::Text;
    }
}

QString limitHead(Backend b, int n)
{
    switch (b) {
    case Backend::Firebird: return QStringLiteral("SELECT FIRST %1 ").arg(n);
    case Backend::ODBC: return QStringLiteral("SELECT TOP %1 ").arg(n);
    case Backend::SQLite: break;
    }
    return QStringLiteral("SELECT ");
}

QString limitTail(Backend b, int n)
{
    return b == Backend::SQLite ? QStringLiteral(" LIMIT %1").arg(n) : QString();
}

QString escapeLike(const QString& s)
{
    QString r;
    r.reserve(s.size() + 4);
    for (QChar c : s) {
        if (c == '\\' || c == '%' || c == '_') r += '\\';
        r += c;
    }
    return r;
}

QString likeNoCase(const QString& column, const QString& marker)
{
    return QStringLiteral("UPPER(%1) LIKE %2 ESCAPE '\\'").arg(column, marker);
}

QString likePatternNoCase(const QString& pattern) { return pattern.toUpper(); }

Columns::Columns(const QSqlQuery& q) : m_record(q.record()), m_read(true) {}

int Columns::index(const QString& name) const
{
    if (auto it = m_indexes.constFind(name); it != m_indexes.constEnd()) return *it;
    const int i = m_record.indexOf(name);
    if (i < 0) {
        qWarning("QSqlQuery::value: unknown field name '%s'", qPrintable(name));
        return -1;
    }
    m_indexes.insert(name, i);
    return i;
}

QVariant Columns::value(const QSqlQuery& q, const QString& name) const
{
    const int i = index(name);
    return i < 0 ? QVariant() : q.value(i);
}

namespace {
// A prepared statement and its columns, found by name as they are first read.
struct Cached {
    QSqlQuery* q = nullptr;
    std::shared_ptr<Columns> columns;
};

QHash<QString, QHash<QString, Cached>>& cache()
{
    static QHash<QString, QHash<QString, Cached>> c;
    return c;
}

// The columns of statements not kept prepared (Firebird outside a
// transaction), by connection and text: found by name once, not at every
// run (on Firebird each finding asks the server about the money columns).
QHash<QString, QHash<QString, std::shared_ptr<Columns>>>& columnsCache()
{
    static QHash<QString, QHash<QString, std::shared_ptr<Columns>>> c;
    return c;
}

std::shared_ptr<Columns> columnsFor(const Database& db, const QString& text)
{
    auto& byText = columnsCache()[db.connectionName()];
    // Texts built with lists of values are many: the cache starts over
    // rather than grow without end.
    if (byText.size() >= 4096 && !byText.contains(text)) byText.clear();
    std::shared_ptr<Columns>& c = byText[text];
    if (!c) c = std::make_shared<Columns>();
    return c;
}

[[noreturn]] void fail(const QSqlError& e, const QString& text)
{
    const QString words = serverWords(e);
    const bool conflict = classify(e) == ServerFault::Conflict;
    Error err(errorMessage(e, QStringLiteral("Erro no banco de dados: ")),
              conflict ? (e.databaseText() + ' ' + e.driverText()).trimmed() + QStringLiteral(" | ") + text : text);
    err.conflict = conflict;
    err.serverText = words;
    throw err;
}
}

Statement exec(Database& db, const QString& text, const QVariantList& values)
{
    // A cached statement implies an open connection (closing drops the cache).
    if (db.connectionName().isEmpty())
        throw Error(QStringLiteral("O banco de dados \"%1\" não está conectado.").arg(db.name()));
    conferirEscrita(text, values);
    auto run = [&](QSqlQuery& q, bool prepared) {
        if (!prepared && !q.prepare(text)) fail(q.lastError(), text);
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, boundValue(db.backend(), values[i]));
        if (!q.exec()) {
            QSqlError e = q.lastError();
            q.finish();
            fail(e, text);
        }
    };
    // Firebird: a statement prepared outside our transaction runs in a
    // snapshot transaction of its own that lives as long as the statement;
    // so statements are cached only inside a transaction and otherwise freed
    // after use. Those cached inside one run in the next one too
    // (FirebirdLockWait.cpp); SQL Server's cache is dropped when it ends.
    if (db.backend() != Backend::SQLite && !Transaction::active(db)) {
        auto q = std::make_unique<QSqlQuery>(db.connection());
        q->setForwardOnly(true);
        run(*q, false);
        return Statement(std::move(q), columnsFor(db, text));
    }
    auto& byText = cache()[db.connectionName()];
    Cached& slot = byText[text];
    const bool prepared = slot.q != nullptr;
    if (!slot.q) {
        if (!db.isOpen()) {
            byText.remove(text);
            throw Error(QStringLiteral("O banco de dados \"%1\" não está conectado.").arg(db.name()));
        }
        slot.q = new QSqlQuery(db.connection());
        slot.q->setForwardOnly(true);
    }
    QSqlQuery* q = slot.q;
    try {
        run(*q, prepared);
    } catch (...) {
        if (!prepared) {
            delete q;
            byText.remove(text);
        }
        throw;
    }
    if (!slot.columns) slot.columns = std::make_shared<Columns>();
    return Statement(q, slot.columns);
}

const Columns& Statement::columns() const
{
    // An empty Columns (a cached statement not yet read by name) or none:
    // the record is read now, once.
    if (!m_columns) m_columns = std::make_shared<Columns>(*m_q);
    else if (m_columns->empty()) *m_columns = Columns(*m_q);
    return *m_columns;
}

Statement execOwned(Database& db, const QString& text, const QVariantList& values)
{
    if (db.connectionName().isEmpty() || !db.isOpen())
        throw Error(QStringLiteral("O banco de dados \"%1\" não está conectado.").arg(db.name()));
    conferirEscrita(text, values);
    auto q = std::make_unique<QSqlQuery>(db.connection());
    q->setForwardOnly(true);
    if (!q->prepare(text)) fail(q->lastError(), text);
    for (int i = 0; i < values.size(); ++i) q->bindValue(i, boundValue(db.backend(), values[i]));
    if (!q->exec()) {
        const QSqlError e = q->lastError();
        q->finish();
        fail(e, text);
    }
    return Statement(std::move(q), columnsFor(db, text));
}

void checkFetch(const QSqlQuery& q)
{
    if (q.lastError().type() != QSqlError::NoError) fail(q.lastError(), q.lastQuery());
}

bool hasRow(Database& db, const QString& text, const QVariantList& values)
{
    Statement st = exec(db, text, values);
    const bool r = st->next();
    checkFetch(*st);
    return r;
}

bool rereadMiss(Database& db, int attempt)
{
    if (db.backend() != Backend::Firebird || !Transaction::active(db) || attempt >= 3) return false;
    // A moment for the other workstation's rewrite to end.
    if (attempt > 0) QThread::msleep(quint64(2 * attempt));
    return true;
}

std::optional<Statement> keyedRow(Database& db, const QString& text, const QVariantList& values)
{
    for (int attempt = 0;; ++attempt) {
        Statement st = exec(db, text, values);
        const bool found = st->next();
        checkFetch(*st);
        if (found) return std::optional<Statement>(std::move(st));
        if (!rereadMiss(db, attempt)) return std::nullopt;
    }
}

bool nextRow(QSqlQuery& q, Backend b, const QList<FieldType>& types, QVector<QVariant>& out)
{
    const int count = int(types.size());
    // The first row comes through Qt (its driver may have stepped it already
    // while executing); from there on the statement is stepped here.
    sqlite3_stmt* st = nullptr;
    if (b == Backend::SQLite && q.isActive() && q.at() >= 0) {
        const QVariant h = q.result()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0) st = *static_cast<sqlite3_stmt* const*>(h.constData());
    }
    if (!st) {
        if (!q.next()) {
            checkFetch(q);
            return false;
        }
        out.resize(count);
        QVariant* o = out.data();
        for (int i = 0; i < count; ++i) o[i] = fromDb(b, types[i], q.value(i));
        return true;
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) {
        q.finish();   // resets the statement: a later next() answers false instead of reading it again
        return false;
    }
    if (rc != SQLITE_ROW) {
        const QSqlError e(QStringLiteral("Unable to fetch row"), QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))),
                          QSqlError::StatementError, QString::number(rc & 0xff));
        q.finish();
        fail(e, q.lastQuery());
    }
    out.resize(count);
    QVariant* o = out.data();
    for (int i = 0; i < count; ++i) {
        QVariant v;
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER: v = QVariant(qlonglong(sqlite3_column_int64(st, i))); break;
        case SQLITE_FLOAT: v = QVariant(sqlite3_column_double(st, i)); break;
        case SQLITE_BLOB:
            v = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
            break;
        default:
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
        }
        o[i] = fromDb(b, types[i], std::move(v));
    }
    return true;
}

void execDirect(Database& db, const QString& text)
{
    if (!db.isOpen()) throw Error(QStringLiteral("O banco de dados \"%1\" não está conectado.").arg(db.name()));
    QSqlQuery q(db.connection());
    if (!q.exec(text)) fail(q.lastError(), text);
}

int cachedCount(const QString& connectionName)
{
    auto it = cache().constFind(connectionName);
    return it == cache().constEnd() ? 0 : int(it->size());
}

void dropCache(const QString& connectionName)
{
    columnsCache().remove(connectionName);
    auto it = cache().find(connectionName);
    if (it == cache().end()) return;
    for (const Cached& c : std::as_const(*it)) delete c.q;
    cache().erase(it);
}

}
}
