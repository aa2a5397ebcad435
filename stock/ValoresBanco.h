#pragma once
// Values as the stock rules hand them to and read them from a back-end: a
// day as the date-time stored at midnight, money in its stored form, and
// the one text value a statement reads.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Sql.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace valoresbanco {

inline QVariant Dia(db::Database& b, const QDate& d)
{
    return db::sql::toDb(b.backend(), db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}

inline QVariant Moeda(db::Database& b, Currency c)
{
    return db::sql::toDb(b.backend(), db::FieldType::Money, QVariant(qlonglong(c.raw())));
}

inline Currency MoedaDe(db::Database& b, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(b.backend(), db::FieldType::Money, v);
    return c.isNull() ? Currency() : Currency::fromRaw(c.toLongLong());
}

// One text value of a statement, or empty text (and `achou` false) without rows.
inline QString Texto(db::Database& b, const QString& sql, const QVariantList& valores, bool* achou = nullptr)
{
    db::sql::Statement q = db::sql::exec(b, sql, valores);
    const bool tem = q->next();
    if (achou) *achou = tem;
    return tem ? q->value(0).toString().trimmed() : QString();
}

}
