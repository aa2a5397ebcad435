#include "Backends.h"

#include "platform/db/Sql.h"
#include "platform/testsupport/BancoTeste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace dbtest {

// The test databases are the ones every test program of the project uses.
bool firebirdAvailable()
{
    QTemporaryDir dir;
    return !bancoteste::Parametros(db::Backend::Firebird, dir).location.isEmpty();
}

db::ConnectionParams params(db::Backend kind, QTemporaryDir& dir) { return bancoteste::Parametros(kind, dir); }

void dropAllTables(db::Database& d)
{
    if (d.backend() == db::Backend::SQLite) return;
    db::sql::dropCache(d.connectionName());
    for (const QString& t : d.connection().tables()) db::sql::execDirect(d, QStringLiteral("DROP TABLE ") + t);
}

}
