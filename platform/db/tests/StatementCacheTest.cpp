// Statements prepared once are run again in later transactions: each run
// must read and write in the transaction open at that moment on its own
// connection, never in one already ended or in another workstation's.
#include "Backends.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

#include <memory>

using namespace db;

namespace {

const TableDef& linhasCache()
{
    static const TableDef& t =
        Schema::add(TableDef("LinhasCache").integer("Id").text("Estacao", 1).memo("Nota").primaryKey({"Id"}));
    return t;
}

const QString kInserir = QStringLiteral("INSERT INTO LinhasCache (Id, Estacao, Nota) VALUES (?, ?, ?)");
const QString kLer = QStringLiteral("SELECT Id, Nota FROM LinhasCache WHERE Estacao = ? ORDER BY Id");

template <class B>
class StatementCache : public dbtest::OnBackend<B> {
protected:
    StatementCache() : dbtest::OnBackend<B>({&linhasCache()}) {}

    // Ids and notes of a workstation's rows, as `banco` sees them now.
    static QStringList ler(Database& banco, const QString& estacao)
    {
        QStringList r;
        sql::Statement q = sql::exec(banco, kLer, {estacao});
        while (q->next()) r << q->value(0).toString() + u':' + q->value(1).toString();
        sql::checkFetch(*q);
        return r;
    }
};

TYPED_TEST_SUITE(StatementCache, dbtest::Kinds);

TYPED_TEST(StatementCache, EachRunWorksInTheTransactionOpenThen)
{
    // One transaction after another on the same connection, the same two
    // statements in each: what each transaction wrote stays only when it
    // commits, and each sees its own rows before the commit.
    struct Rodada {
        int id;
        bool confirma;
        bool falhaAntes;    // a statement of the transaction fails first (the key already exists)
        bool leituraAberta; // the read is left with rows unread when the transaction ends
    };
    const Rodada rodadas[] = {
        {1, true, false, false}, {2, false, false, false}, {3, true, false, true},
        {4, false, false, true}, {5, true, true, false},   {6, true, false, false},
    };
    QStringList confirmadas;
    for (const Rodada& r : rodadas) {
        SCOPED_TRACE(r.id);
        Transaction t(this->d);
        if (r.falhaAntes) { EXPECT_THROW(sql::exec(this->d, kInserir, {1, QStringLiteral("A"), QStringLiteral("repetida")}), Error); }
        const QString nota = QStringLiteral("nota longa %1 ").arg(r.id).repeated(40);
        sql::exec(this->d, kInserir, {r.id, QStringLiteral("A"), nota});
        QStringList esperadas = confirmadas;
        esperadas << QString::number(r.id) + u':' + nota;
        if (r.leituraAberta) {
            sql::Statement q = sql::exec(this->d, kLer, {QStringLiteral("A")});
            ASSERT_TRUE(q->next());
        } else {
            EXPECT_EQ(this->ler(this->d, QStringLiteral("A")), esperadas);
        }
        if (r.confirma) {
            t.commit();
            confirmadas = esperadas;
        } else {
            t.rollback();
        }
        EXPECT_EQ(this->ler(this->d, QStringLiteral("A")), confirmadas);
    }
}

TYPED_TEST(StatementCache, TwoWorkstationsOnOneThreadEachWriteInTheirOwnTransaction)
{
    auto outra = bancoteste::OutraEstacao(this->d, QStringLiteral("OutraEstacaoCache"));
    ASSERT_TRUE(outra);
    // Earlier transactions on both connections prepared the statements.
    for (Database* banco : {&this->d, outra.get()}) {
        Transaction t(*banco);
        sql::exec(*banco, kInserir, {banco == outra.get() ? 100 : 1, banco == outra.get() ? QStringLiteral("B") : QStringLiteral("A"),
                                     QStringLiteral("antes")});
        t.commit();
    }
    // On SQLite a second writer waits for the first; on a server both are open at once.
    if (this->d.backend() == Backend::SQLite) {
        {
            Transaction a(this->d);
            sql::exec(this->d, kInserir, {2, QStringLiteral("A"), QStringLiteral("desfeita")});
            a.rollback();
        }
        Transaction b(*outra);
        sql::exec(*outra, kInserir, {101, QStringLiteral("B"), QStringLiteral("gravada")});
        b.commit();
    } else {
        Transaction a(this->d);
        Transaction b(*outra);
        sql::exec(this->d, kInserir, {2, QStringLiteral("A"), QStringLiteral("desfeita")});
        sql::exec(*outra, kInserir, {101, QStringLiteral("B"), QStringLiteral("gravada")});
        // Each sees its own row and not the other's, not yet committed.
        EXPECT_EQ(this->ler(this->d, QStringLiteral("B")), QStringList{QStringLiteral("100:antes")});
        EXPECT_EQ(this->ler(*outra, QStringLiteral("A")), QStringList{QStringLiteral("1:antes")});
        a.rollback();
        b.commit();
    }
    EXPECT_EQ(this->ler(this->d, QStringLiteral("A")), QStringList{QStringLiteral("1:antes")});
    EXPECT_EQ(this->ler(this->d, QStringLiteral("B")), (QStringList{QStringLiteral("100:antes"), QStringLiteral("101:gravada")}));
    sql::dropCache(outra->connectionName());
    outra->close();
}

}  // namespace
