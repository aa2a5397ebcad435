#pragma once
// A fresh SQLite database per test with the core's tables, plus the columns
// of the receivables and stock tables these tests read, when their owners
// have not declared them in this program.
#include "stock/TabelasEstoque.h"
#include "sales/TabelasVendas.h"
#include "receivables/TabelasReceber.h"
#include "finance/TabelasFinanceiro.h"
#include "core/Tabelas.h"
#include "core/tests/BancosTeste.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace apoio {

inline void DeclararTabelasVizinhas()
{
    // The real declarations of the neighbouring subsystems' tables, so the
    // data module's queries find every column they name.
    receivables::DeclararTabelas();
    stock::DeclararTabelas();
    finance::DeclararTabelas();
    sales::DeclararTabelas();
}

// A database on back-end B (bancoteste::SQLite or bancoteste::Firebird;
// Firebird skips without its settings) with every declared table created.
template <class B>
class BancoEm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        if (bancoteste::Parametros(B::tipo, pasta).location.isEmpty())
            GTEST_SKIP() << "Firebird não configurado (PRADOMERIS_FB_*)";
        QString erro;
        ASSERT_TRUE(bancoteste::Abrir(d, B::tipo, pasta, &erro)) << erro.toStdString();
        core::DeclararTabelas();
        DeclararTabelasVizinhas();
        core::CriarTabelas(d);
    }
    void TearDown() override
    {
        db::sql::dropCache(d.connectionName());
        d.close();
    }

    void exec(const QString& sql, const QVariantList& v = {}) { db::sql::exec(d, sql, v); }
    QVariant valor(const QString& sql, const QVariantList& v = {})
    {
        auto q = db::sql::exec(d, sql, v);
        return q->next() ? q->value(0) : QVariant();
    }

    QTemporaryDir pasta;
    db::Database d{QStringLiteral("TesteCadastros")};
};

using Banco = BancoEm<bancoteste::SQLite>;

}
