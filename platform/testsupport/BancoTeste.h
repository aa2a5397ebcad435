#pragma once
// Databases for tests on every back-end: a fresh SQLite file per test, and
// one Firebird database per test program (created with isql-fb on the
// server named by PRADOMERIS_FB_*, dropped at exit; its tables are dropped
// before each test). Firebird tests skip when those settings are absent.
#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bancoteste {

// Connection parameters on `tipo`, or an empty location when that back-end
// is not available here (the caller skips).
db::ConnectionParams Parametros(db::Backend tipo, QTemporaryDir& pasta);
// Opens `d` on `tipo` with every table dropped; false when unavailable.
bool Abrir(db::Database& d, db::Backend tipo, QTemporaryDir& pasta, QString* erro);

struct SQLite { static constexpr db::Backend tipo = db::Backend::SQLite; };
struct Firebird { static constexpr db::Backend tipo = db::Backend::Firebird; };
using Todos = ::testing::Types<SQLite, Firebird>;

}
