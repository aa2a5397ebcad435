#pragma once
// Databases for tests on every back-end: a fresh SQLite file per test, and
// a fresh Firebird database per test on the server named by
// PRADOMERIS_FB_* (a copy of the prepared file PRADOMERIS_FB_MODELO, or of
// one made from it with the tables the test declares, where the server's
// folder is this machine's, else created on the server; dropped when the
// next test starts or the program ends; a test that opens it again finds its
// tables dropped). Firebird tests skip, with the reason, when those settings
// are absent.
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/QStringTeste.h"
#include "platform/testsupport/TestesNosBancos.h"

#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

namespace bancoteste {

// Connection parameters on `tipo`, or an empty location when that back-end
// is not available here (the caller skips).
db::ConnectionParams Parametros(db::Backend tipo, QTemporaryDir& pasta);
// Opens `d` on `tipo` with every table dropped; false when unavailable.
// With `tabelas`, the test's database may hold those tables (empty) from
// the start, as db::ensure(d, *tabelas) makes them: the caller still runs
// its ensure, which then finds them made.
bool Abrir(db::Database& d, db::Backend tipo, QTemporaryDir& pasta, QString* erro,
           const QList<const db::TableDef*>* tabelas = nullptr);
// Opens `d` as configured, trying the connection again a few times on a
// server: a machine busy with other work may turn one away for a moment.
bool Conectar(db::Database& d, QString* erro);

// Marks the running test skipped, with the reason, when `tipo` is not
// configured here. Called from a fixture's constructor, it keeps the
// fixture's SetUp (and every derived fixture's) and the test from running.
void PularSemBanco(db::Backend tipo);
// Drops the test program's Firebird database (main() registers it to run
// after the last test).
void EncerrarBancos();
void RegistrarFimDosBancos();

struct SQLite { static constexpr db::Backend tipo = db::Backend::SQLite; };
struct Firebird { static constexpr db::Backend tipo = db::Backend::Firebird; };
using Todos = ::testing::Types<SQLite, Firebird>;
// What a test typed over Todos is compiled over: the back-end it runs on is
// a value, TypeParam::tipo (see TestesNosBancos.h).
struct NoBanco { static inline db::Backend tipo = db::Backend::SQLite; };

}

PRADOMERIS_BANCOS_EM_TEMPO_DE_EXECUCAO(bancoteste::SQLite, bancoteste::Firebird, bancoteste::NoBanco, tipo)

namespace bancoteste {

// Another workstation on the database `d` is open on: a connection of its
// own (not the one `d` shares with other names on its location), open, or
// nullptr with a test failure. Close it before `d`.
std::unique_ptr<db::Database> OutraEstacao(const db::Database& d, const QString& nome = QStringLiteral("OutraEstacao"));

// The values of the declared date and date-time columns of `d` that are
// not in the one text of their type (db::sql::storedForm), as
// "Tabela.Coluna: texto", for every table of the schema `d` holds. Always
// empty on a server, whose columns are typed.
QStringList DatasForaDaForma(db::Database& d);

// Column values of a row to insert, by column name.
using Valores = QVariantMap;
// Inserts a row of a declared table, each value bound in the column's type.
void Inserir(db::Database& d, const QString& tabela, const Valores& valores);

// A test database on back-end B (SQLite or Firebird) with the tables that
// DeclararTabelas() declares (through their owners) created in it.
template <class B>
class BancoEm : public ::testing::Test {
protected:
    BancoEm() { PularSemBanco(B::tipo); }

    virtual void DeclararTabelas() {}
    virtual void CriarTabelas() { db::ensure(d); }

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        DeclararTabelas();
        // CriarTabelas makes every table declared by now, as db::ensure(d) does.
        const QList<const db::TableDef*> tabelas = db::Schema::all();
        QString erro;
        ASSERT_TRUE(Abrir(d, B::tipo, pasta, &erro, &tabelas)) << erro.toStdString();
        CriarTabelas();
    }
    void TearDown() override
    {
        db::sql::dropCache(d.connectionName());
        d.close();
    }

    void exec(const QString& sql, const QVariantList& v = {}) { db::sql::exec(d, sql, v); }
    QVariant valor(const QString& sql, const QVariantList& v = {})
    {
        db::sql::Statement q = db::sql::exec(d, sql, v);
        return q->next() ? q->value(0) : QVariant();
    }
    qlonglong contar(const QString& sql, const QVariantList& v = {}) { return valor(sql, v).toLongLong(); }
    void inserir(const QString& tabela, const Valores& v) { Inserir(d, tabela, v); }

    QTemporaryDir pasta;
    db::Database d{QStringLiteral("TesteBanco")};
};

}
