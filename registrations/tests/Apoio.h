/*
 * Gives a test an open database on a chosen back-end with the declared tables created, and helpers
 * to run SQL on it. SetUp works in a fixed order: it opens the database, lets the core declare its
 * tables, adds the neighbouring ones still absent, and creates them last, since a table declared
 * after that would not be there. The schema is reached through static calls and shared by the
 * tests, while the folder and the connection belong to one test.
 */
#pragma once
// A fresh SQLite database per test with the core's tables, plus the columns
// of the receivables and stock tables these tests read, when their owners
// have not declared them in this program.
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
    // Looking first keeps a fuller declaration by the table's owner, and keeps the next test's
    // SetUp from adding the same table again.
    if (!db::Schema::find(QStringLiteral("CAReceber")))
        db::Schema::add(db::TableDef(QStringLiteral("CAReceber"))
                            .autoIncrement(QStringLiteral("Chave")).text(QStringLiteral("Cliente"), 5)
                            .money(QStringLiteral("Valor")).date(QStringLiteral("Emissao"))
                            .date(QStringLiteral("Vencimento")).date(QStringLiteral("Recebimento"))
                            .text(QStringLiteral("Cancelado"), 1).text(QStringLiteral("Tipo"), 2)
                            .date(QStringLiteral("DataVendaCredito")).index({QStringLiteral("Cliente")}));
    if (!db::Schema::find(QStringLiteral("Estoque")))
        db::Schema::add(db::TableDef(QStringLiteral("Estoque"))
                            .autoIncrement(QStringLiteral("Chave")).text(QStringLiteral("Produto"), 30)
                            .real(QStringLiteral("Quantidade")).real(QStringLiteral("Unidade"))
                            .text(QStringLiteral("Cancelado"), 1).dateTime(QStringLiteral("Data"))
                            .text(QStringLiteral("Cliente"), 5).index({QStringLiteral("Produto")}));
    if (!db::Schema::find(QStringLiteral("Caixa")))
        db::Schema::add(db::TableDef(QStringLiteral("Caixa"))
                            .autoIncrement(QStringLiteral("Chave")).text(QStringLiteral("Operacao"), 2)
                            .text(QStringLiteral("Despesa"), 15));
    if (!db::Schema::find(QStringLiteral("CAPagar")))
        db::Schema::add(db::TableDef(QStringLiteral("CAPagar"))
                            .autoIncrement(QStringLiteral("Chave")).text(QStringLiteral("Tipo"), 2));
}

// A database on back-end B (bancoteste::SQLite or bancoteste::Firebird;
// Firebird skips without its settings) with every declared table created.
template <class B>
class BancoEm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // An empty location means the back-end has no settings; the skip ends SetUp here and the
        // test body is not run.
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
        // GoogleTest calls TearDown even after a skip or a failed assertion in SetUp, so this also
        // runs when the database was not opened.
        db::sql::dropCache(d.connectionName());
        d.close();
    }

    void exec(const QString& sql, const QVariantList& v = {}) { db::sql::exec(d, sql, v); }
    // First column of the first row. No row gives an invalid QVariant, so isNull() alone does not
    // tell a missing row from a NULL column.
    QVariant valor(const QString& sql, const QVariantList& v = {})
    {
        auto q = db::sql::exec(d, sql, v);
        return q->next() ? q->value(0) : QVariant();
    }

    // Declared before the database so that it is destroyed after it: the folder is removed once
    // the connection object is gone.
    QTemporaryDir pasta;
    db::Database d{QStringLiteral("TesteCadastros")};
};

using Banco = BancoEm<bancoteste::SQLite>;

}
