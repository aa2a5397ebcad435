#include "platform/db/Sql.h"

#include "platform/base/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <cmath>

namespace db {

Error::Error(const QString& message, const QString& detail)
    : std::runtime_error((detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + ')').toStdString()),
      m_message(message), m_detail(detail)
{
}

namespace sql {

namespace {
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

QDateTime parseDateTime(const QString& s)
{
    QDateTime d = QDateTime::fromString(s, kDateTimeFormat);
    if (!d.isValid()) d = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid()) d = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!d.isValid()) {
        QDate dd = QDate::fromString(s.left(10), Qt::ISODate);
        if (!dd.isValid()) dd = QDate::fromString(s.left(10), QStringLiteral("dd/MM/yyyy"));
        if (dd.isValid()) d = QDateTime(dd, QTime(0, 0));
    }
    return d;
}

qint64 moneyRaw(const QVariant& v)
{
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
    default:
        return Currency::fromDouble(v.toDouble()).raw();
    }
}
}

QVariant toDb(Backend b, FieldType t, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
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
        return b == Backend::SQLite ? QVariant(d.toString(Qt::ISODate)) : QVariant(d);
    }
    case FieldType::DateTime: {
        QDateTime d = v.typeId() == QMetaType::QString ? parseDateTime(v.toString()) : v.toDateTime();
        return b == Backend::SQLite ? QVariant(d.toString(kDateTimeFormat)) : QVariant(d);
    }
    case FieldType::Blob: return v.toByteArray();
    default: return v.toString();
    }
}

QVariant canonical(FieldType t, const QVariant& v)
{
    if (t == FieldType::Money) return (!v.isValid() || v.isNull()) ? QVariant() : QVariant(qlonglong(moneyRaw(v)));
    return fromDb(Backend::SQLite, t, v);
}

QVariant fromDb(Backend, FieldType t, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    switch (t) {
    case FieldType::Money: return qlonglong(moneyRaw(v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int
                                                         ? QVariant(v.toDouble()) : v));
    case FieldType::Integer: return v.toLongLong();
    case FieldType::Float: return v.toDouble();
    case FieldType::Date:
        if (v.typeId() == QMetaType::QString) return parseDateTime(v.toString()).date();
        return v.toDate();
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QString) return parseDateTime(v.toString());
        return v.toDateTime();
    case FieldType::Blob: return v.toByteArray();
    default: return v.toString();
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

namespace {
QHash<QString, QHash<QString, QSqlQuery*>>& cache()
{
    static QHash<QString, QHash<QString, QSqlQuery*>> c;
    return c;
}

[[noreturn]] void fail(const QSqlError& e, const QString& text)
{
    const QString native = e.nativeErrorCode();
    const QString dt = e.databaseText() + ' ' + e.driverText();
    Error err(QStringLiteral("Erro no banco de dados: %1").arg(e.databaseText().isEmpty() ? e.driverText() : e.databaseText()),
              text);
    // SQLite busy/locked; Firebird lock conflict / deadlock / update conflict.
    err.conflict = native == QLatin1String("5") || native == QLatin1String("6")
        || native == QLatin1String("-913") || native == QLatin1String("-901")
        || dt.contains(QLatin1String("deadlock"), Qt::CaseInsensitive)
        || dt.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive)
        || dt.contains(QLatin1String("update conflicts"), Qt::CaseInsensitive)
        || dt.contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
    throw err;
}
}

Statement exec(Database& db, const QString& text, const QVariantList& values)
{
    if (!db.isOpen()) throw Error(QStringLiteral("O banco de dados \"%1\" não está conectado.").arg(db.name()));
    auto run = [&](QSqlQuery& q, bool prepared) {
        if (!prepared && !q.prepare(text)) fail(q.lastError(), text);
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        if (!q.exec()) {
            QSqlError e = q.lastError();
            q.finish();
            fail(e, text);
        }
    };
    if (db.backend() != Backend::SQLite) {
        auto q = std::make_unique<QSqlQuery>(db.connection());
        q->setForwardOnly(true);
        run(*q, false);
        return Statement(std::move(q));
    }
    auto& byText = cache()[db.connectionName()];
    QSqlQuery*& slot = byText[text];
    const bool prepared = slot != nullptr;
    if (!slot) {
        slot = new QSqlQuery(db.connection());
        slot->setForwardOnly(true);
    }
    QSqlQuery* q = slot;
    try {
        run(*q, prepared);
    } catch (...) {
        if (!prepared) {
            delete q;
            byText.remove(text);
        }
        throw;
    }
    return Statement(q);
}

void checkFetch(const QSqlQuery& q)
{
    if (q.lastError().type() != QSqlError::NoError) fail(q.lastError(), q.lastQuery());
}

void execDirect(Database& db, const QString& text)
{
    if (!db.isOpen()) throw Error(QStringLiteral("O banco de dados \"%1\" não está conectado.").arg(db.name()));
    QSqlQuery q(db.connection());
    if (!q.exec(text)) fail(q.lastError(), text);
}

void dropCache(const QString& connectionName)
{
    auto it = cache().find(connectionName);
    if (it == cache().end()) return;
    for (QSqlQuery* q : std::as_const(*it)) delete q;
    cache().erase(it);
}

}
}
