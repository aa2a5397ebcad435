#pragma once
// The back-ends every database test runs on: a fresh SQLite file per test,
// and one Firebird database per test program (created with isql-fb on the
// server named by PRADOMERIS_FB_*, dropped at exit); Firebird tests skip
// when those settings are absent.
#include "platform/db/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include "platform/testsupport/QStringTeste.h"

namespace dbtest {

struct Backend {
    db::Backend kind;
    const char* name;
};

// Connection parameters for a test on `kind`, or empty location when the
// back-end is not available (the caller skips). Firebird tables of earlier
// tests are dropped so each test starts empty.
db::ConnectionParams params(db::Backend kind, QTemporaryDir& dir);
bool firebirdAvailable();
void dropAllTables(db::Database& d);

}
