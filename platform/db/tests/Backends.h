#pragma once
// The back-ends every database test runs on: a fresh SQLite file per test,
// and one Firebird database per test program (created with isql-fb on the
// server named by PRADOMERIS_FB_*, dropped at exit); Firebird tests skip
// when those settings are absent.
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <gtest/gtest.h>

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

struct SQLiteKind { static constexpr db::Backend kind = db::Backend::SQLite; };
struct FirebirdKind { static constexpr db::Backend kind = db::Backend::Firebird; };
using Kinds = ::testing::Types<SQLiteKind, FirebirdKind>;

// A test on one back-end: `d` open and empty but for `tables` (skipped
// where the back-end is not available).
template <class B>
class OnBackend : public ::testing::Test {
protected:
    explicit OnBackend(std::initializer_list<const db::TableDef*> tables) : m_tables(tables) {}
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db::ConnectionParams p = params(B::kind, dir);
        if (p.location.isEmpty()) GTEST_SKIP() << "Firebird não configurado (PRADOMERIS_FB_*)";
        d.configure(p);
        QString err;
        ASSERT_TRUE(d.open(&err)) << err.toStdString();
        dropAllTables(d);
        db::ensure(d, m_tables);
    }
    QTemporaryDir dir;
    db::Database d{"Ravavozov"};

private:
    QList<const db::TableDef*> m_tables;
};

}
