#pragma once
// A period of whole days as bound values: "coluna >= ? AND coluna < ?",
// from the first day's midnight to the midnight after the last day, so a
// date-time column keeps the rows of the last day whatever their time and a
// date column reads as BETWEEN. The same text on every back-end.
#include "platform/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace sales::periodo {

// `coluna` is a fixed name of the caller's statement.
inline QString Condicao(const QString& coluna)
{
    return coluna + QStringLiteral(" >= ? AND ") + coluna + QStringLiteral(" < ?");
}

// The two bounds of Condicao. On SQLite the stored texts of dates
// ("2024-03-05") and date-times ("2024-03-05 10:00:00.000") both sort after
// their day's text and before the next day's, so the bounds are day texts.
// The month (1 to 12) of a date or date-time column, as each back-end
// writes it: SQLite keeps ISO text ("2024-02-29 18:00:00.000").
inline QString Mes(db::Backend b, const QString& coluna)
{
    switch (b) {
    case db::Backend::Firebird: return QStringLiteral("EXTRACT(MONTH FROM %1)").arg(coluna);
    case db::Backend::ODBC: return QStringLiteral("MONTH(%1)").arg(coluna);
    default: return QStringLiteral("CAST(SUBSTR(%1, 6, 2) AS INTEGER)").arg(coluna);
    }
}

inline QVariantList Valores(db::Backend b, const QDate& inicio, const QDate& fim)
{
    const QDate depois = fim.addDays(1);
    if (b == db::Backend::SQLite)
        return {inicio.toString(Qt::ISODate), depois.toString(Qt::ISODate)};
    return {QDateTime(inicio, QTime(0, 0)), QDateTime(depois, QTime(0, 0))};
}

}
