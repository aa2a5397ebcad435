#pragma once
// Values as the financial reports hand them to and read them from a
// back-end: periods and days as the date-times stored at midnight, money
// from its stored form.
#include "platform/base/Currency.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace valoresrelatorios {

// [inicio, fim + 1 day) as the back-end stores date-times.
inline QVariantList Limites(db::Backend b, const QDate& inicio, const QDate& fim)
{
    return {db::sql::toDb(b, db::FieldType::DateTime, QDateTime(inicio, QTime(0, 0))),
            db::sql::toDb(b, db::FieldType::DateTime, QDateTime(fim.addDays(1), QTime(0, 0)))};
}

inline QVariant Inicio(db::Backend b, const QDate& d)
{
    return db::sql::toDb(b, db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}

inline Currency Moeda(db::Backend b, const QVariant& v)
{
    if (v.isNull()) return Currency();
    return Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, v).toLongLong());
}

inline QVariant Dia(db::Backend b, const QVariant& v)
{
    const QVariant d = db::sql::fromDb(b, db::FieldType::DateTime, v);
    return d.isNull() ? QVariant() : QVariant(d.toDateTime().date());
}

inline QVariant MoedaVar(const Currency& c) { return QVariant::fromValue(c); }

}
