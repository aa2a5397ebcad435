#pragma once
// Databases for the core's tests: a fresh SQLite file per test, and one
// Firebird database per test program (created with isql-fb on the server
// named by PRADOMERIS_FB_*, dropped at exit; its tables are dropped before
// each test). Firebird tests skip when those settings are absent.
#include "platform/db/Database.h"

#include <QTemporaryDir>

#include "platform/testsupport/BancoTeste.h"

namespace bancoteste {

// Environment variables that hand a database to a child test process.
inline constexpr const char* kTipo = "PRADOMERIS_CORE_FILHO_TIPO";
inline constexpr const char* kLocal = "PRADOMERIS_CORE_FILHO_LOCAL";

}

#include "core/Tabelas.h"

#include <gtest/gtest.h>

namespace bancoteste {

// A database on the back-end B with the core's tables created.
template <class B>
class NosBancos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        if (Parametros(B::tipo, pasta).location.isEmpty()) GTEST_SKIP() << "Firebird não configurado (PRADOMERIS_FB_*)";
        QString erro;
        ASSERT_TRUE(Abrir(d, B::tipo, pasta, &erro)) << erro.toStdString();
        core::CriarTabelas(d);
    }
    void TearDown() override { d.close(); }
    QTemporaryDir pasta;
    db::Database d{QStringLiteral("TesteNucleo")};
};

}
