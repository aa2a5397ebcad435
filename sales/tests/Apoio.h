/*
 * Prepares each test in a fixed order: open a database file in a temporary directory, declare the
 * modules' tables, create them, then answer rights lookups from a set the test fills. Teardown
 * undoes the rights source and profile, which are set outside the fixture object.
 */
#pragma once
// A fresh SQLite database per test with the tables a freight document
// touches, the rights of the user under test and the profile switches.
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "receivables/TabelasReceber.h"
#include "registrations/TabelasICMS.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace apoio {

class Banco : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        db::ConnectionParams p;
        p.backend = db::Backend::SQLite;
        p.location = pasta.filePath(QStringLiteral("dados.db"));
        d.configure(p);
        QString erro;
        ASSERT_TRUE(d.open(&erro)) << erro.toStdString();
        core::DeclararTabelas();
        stock::DeclararTabelas();
        receivables::DeclararTabelas();
        finance::DeclararTabelas();
        sales::DeclararTabelas();
        registrations::DeclararTabelasICMS();
        core::CriarTabelas(d);
        // Reads the set at call time, so conceder() also works after SetUp; a column not in it
        // answers "F".
        direitos::DefinirFonte([this](const QString& coluna) {
            return direitosConcedidos.contains(coluna) ? QStringLiteral("T") : QStringLiteral("F");
        });
        perfil::Iniciar(0);
    }
    void TearDown() override
    {
        // The lambda captures this, so it must not outlive the fixture.
        direitos::DefinirFonte({});
        perfil::Iniciar(0);
        d.close();
    }

    void exec(const QString& sql, const QVariantList& v = {}) { db::sql::exec(d, sql, v); }
    // First column of the first row; with no row, an invalid QVariant, which toInt() reads as 0.
    QVariant valor(const QString& sql, const QVariantList& v = {})
    {
        auto q = db::sql::exec(d, sql, v);
        return q->next() ? q->value(0) : QVariant();
    }
    void conceder(Direito r) { direitosConcedidos.insert(direitos::Coluna(r)); }

    QSet<QString> direitosConcedidos;
    // Declared before d, hence destroyed after it: the directory outlives the database object.
    QTemporaryDir pasta;
    db::Database d{QStringLiteral("TesteVendas")};
};

}
