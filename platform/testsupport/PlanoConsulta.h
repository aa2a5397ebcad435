#pragma once
// The plan the back-end chose for a statement, as text, so a test or a
// benchmark can see which index serves a filter and an order: SQLite's EXPLAIN QUERY
// PLAN lines joined with " | ", Firebird's plan as the server gives it
// (asked of the prepared statement through the client library the driver
// loaded). Empty when the back-end cannot say.
#include "platform/db/Database.h"
#include "platform/db/Sql.h"

#include <QSqlQuery>
#include <QSqlResult>
#include <QStringList>
#include <dlfcn.h>
#include <ibase.h>

namespace bancoteste {

inline QString Plano(db::Database& d, const QString& texto, const QVariantList& valores)
{
    if (d.backend() == db::Backend::SQLite) {
        QStringList linhas;
        db::sql::Statement st = db::sql::execOwned(d, QStringLiteral("EXPLAIN QUERY PLAN ") + texto, valores);
        while (st->next()) linhas << st->value(3).toString();
        return linhas.join(QStringLiteral(" | "));
    }
    if (d.backend() != db::Backend::Firebird) return {};
    using Info = ISC_STATUS (*)(ISC_STATUS*, isc_stmt_handle*, short, const ISC_SCHAR*, short, ISC_SCHAR*);
    void* lib = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) lib = dlopen("libfbclient.so", RTLD_NOW | RTLD_NOLOAD);
    const auto info = lib ? reinterpret_cast<Info>(dlsym(lib, "isc_dsql_sql_info")) : nullptr;
    if (!info) return {};
    QSqlQuery q(d.connection());
    if (!q.prepare(texto)) return {};
    const QVariant h = q.result()->handle();
    isc_stmt_handle stmt = *static_cast<const isc_stmt_handle*>(h.constData());
    ISC_STATUS_ARRAY status{};
    const ISC_SCHAR item = isc_info_sql_get_plan;
    char buffer[16384];
    if (info(status, &stmt, 1, &item, short(sizeof buffer), buffer) || buffer[0] != isc_info_sql_get_plan) return {};
    const int n = static_cast<unsigned char>(buffer[1]) | static_cast<unsigned char>(buffer[2]) << 8;
    return QString::fromLatin1(buffer + 3, n).simplified();
}

// The indexes of `tabela` whose first column is `coluna` (Firebird's
// catalogue; upper case, as its plans name them).
inline QStringList IndicesComecandoPor(db::Database& d, const QString& tabela, const QString& coluna)
{
    QStringList r;
    db::sql::Statement st = db::sql::execOwned(
        d,
        QStringLiteral("SELECT TRIM(s.RDB$INDEX_NAME) FROM RDB$INDEX_SEGMENTS s JOIN RDB$INDICES i "
                       "ON i.RDB$INDEX_NAME = s.RDB$INDEX_NAME WHERE i.RDB$RELATION_NAME = ? "
                       "AND s.RDB$FIELD_NAME = ? AND s.RDB$FIELD_POSITION = 0"),
        {tabela.toUpper(), coluna.toUpper()});
    while (st->next()) r << st->value(0).toString();
    return r;
}

// Whether `plano` (from Plano) finds the rows of `tabela` through an index
// of the key column `coluna` and never by reading the whole table nor
// through the index `indiceEvitado` (when given): SQLite searches (rowid or
// index) and scans nothing; Firebird's plan names an index that starts with
// the key and reads nothing in its natural order.
inline bool PlanoPelaChave(db::Database& d, const QString& plano, const QString& tabela, const QString& coluna,
                           const char* indiceEvitado = nullptr)
{
    if (indiceEvitado && plano.contains(QLatin1String(indiceEvitado), Qt::CaseInsensitive)) return false;
    if (d.backend() == db::Backend::SQLite)
        return plano.contains(QLatin1String("SEARCH")) && !plano.contains(QLatin1String("SCAN"));
    if (plano.contains(QLatin1String("NATURAL"))) return false;
    for (const QString& i : IndicesComecandoPor(d, tabela, coluna))
        if (plano.contains(i, Qt::CaseInsensitive)) return true;
    return false;
}

}
