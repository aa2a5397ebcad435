#pragma once
// The statement cache of Sql.cpp as the transaction code sees it.
#include <QString>

namespace db::sql {

// How many statements of a connection are cached.
int cachedCount(const QString& connectionName);

}
