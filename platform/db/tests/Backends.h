#pragma once
// The back-ends every database test runs on: those of the other test
// programs (platform/testsupport/BancoTeste.h); Firebird tests skip when
// PRADOMERIS_FB_* are absent.
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/testsupport/BancoTeste.h"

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
// What a test typed over Kinds is compiled over: the back-end it runs on is
// a value, TypeParam::kind (see platform/testsupport/TestesNosBancos.h).
struct AnyKind { static inline db::Backend kind = db::Backend::SQLite; };

}

PRADOMERIS_BANCOS_EM_TEMPO_DE_EXECUCAO(dbtest::SQLiteKind, dbtest::FirebirdKind, dbtest::AnyKind, kind)

namespace dbtest {

// A test on one back-end: `d` open and empty but for `tables` (skipped
// where the back-end is not available).
template <class B>
class OnBackend : public ::testing::Test {
protected:
    explicit OnBackend(std::initializer_list<const db::TableDef*> tables) : m_tables(tables)
    {
        bancoteste::PularSemBanco(B::kind);
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString err;
        ASSERT_TRUE(bancoteste::Abrir(d, B::kind, dir, &err, &m_tables)) << err.toStdString();
        db::ensure(d, m_tables);
    }
    QTemporaryDir dir;
    db::Database d{"Ravavozov"};

private:
    QList<const db::TableDef*> m_tables;
};

}
