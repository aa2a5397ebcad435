// A table read once through, forward, by a report (SetSequential): the
// statement stays open from window to window instead of a new one per
// window; the rows and their order must be those of the windowed reading,
// on SQLite and on Firebird, and anything else done meanwhile must still see
// the table as it is.
#include "Backends.h"

#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

const TableDef& clientesSeq()
{
    static const TableDef& t = Schema::add(TableDef("ClientesSeq")
                                               .text("Cliente", 5)
                                               .text("Nome", 40)
                                               .text("Bloqueio", 1)
                                               .primaryKey({"Cliente"})
                                               .index({"Nome", "Cliente"})
                                               .index({"Bloqueio", "Cliente"}));
    return t;
}

template <class B>
class TableSequencial : public dbtest::OnBackend<B> {
protected:
    static constexpr int kClientes = 2600;   // past the largest window, twice

    TableSequencial() : dbtest::OnBackend<B>({&clientesSeq()}) {}

    void SetUp() override
    {
        dbtest::OnBackend<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        Transaction tr(this->d);
        for (int i = 0; i < kClientes; ++i)
            sql::exec(this->d, QStringLiteral("INSERT INTO ClientesSeq (Cliente, Nome, Bloqueio) VALUES (?, ?, ?)"),
                      {QString::number(i).rightJustified(5, u'0'),
                       // Names repeat, so the key breaks the ties.
                       QStringLiteral("Nome %1").arg(i % 700, 3, 10, QChar(u'0')), i % 5 ? QStringLiteral("F") : QStringLiteral("T")});
        tr.commit();
    }

    QStringList lidos(Table& t)
    {
        QStringList r;
        for (t.First(); !t.Eof(); t.Next()) r << t.FieldByName("Cliente").AsString();
        return r;
    }
};

TYPED_TEST_SUITE(TableSequencial, dbtest::Kinds);

TYPED_TEST(TableSequencial, GivesTheRowsOfTheWindowedReadingInTheSameOrder)
{
    Table t(this->d, QStringLiteral("ClientesSeq"));
    t.SetIndexFieldNames(QStringLiteral("Nome"));
    t.SetFilter({{"Bloqueio", Op::Eq, QStringLiteral("F")}});
    t.Open();
    const QStringList janelas = this->lidos(t);
    ASSERT_EQ(janelas.size(), this->kClientes * 4 / 5);

    t.SetSequential(true);
    EXPECT_EQ(this->lidos(t), janelas);
    // Read again from the start in the same pass: a new statement.
    EXPECT_EQ(this->lidos(t), janelas);
    // Going back from the end still works (the windows before the last row).
    t.Last();
    t.Prior();
    EXPECT_EQ(t.FieldByName("Cliente").AsString(), janelas.at(janelas.size() - 2));
    t.SetSequential(false);
    EXPECT_EQ(this->lidos(t), janelas);
}

TYPED_TEST(TableSequencial, APostMeanwhileIsSeenByTheNextWindow)
{
    Table t(this->d, QStringLiteral("ClientesSeq"));
    t.SetIndexFieldNames(QStringLiteral("Cliente"));
    t.Open();
    t.SetSequential(true);
    t.First();
    int n = 0;
    for (; !t.Eof() && n < 60; t.Next()) ++n;   // into the second window
    // A row posted now, past the current one, is read when the reading gets there.
    Table outra(this->d, QStringLiteral("ClientesSeq"));
    outra.Open();
    outra.Insert();
    outra.FieldByName("Cliente").SetValue(QStringLiteral("ZZZZZ"));
    outra.FieldByName("Nome").SetValue(QStringLiteral("Último"));
    outra.FieldByName("Bloqueio").SetValue(QStringLiteral("F"));
    ASSERT_TRUE(outra.Post());
    // The table's own edit ends its open statement too.
    t.Edit();
    t.FieldByName("Nome").SetValue(QStringLiteral("Alterado"));
    ASSERT_TRUE(t.Post());
    QString ultimo;
    for (; !t.Eof(); t.Next()) {
        ultimo = t.FieldByName("Cliente").AsString();
        ++n;
    }
    EXPECT_EQ(ultimo, QStringLiteral("ZZZZZ"));
    EXPECT_EQ(n, this->kClientes + 1);
    t.Close();
    EXPECT_FALSE(t.Sequential());
}

}  // namespace
