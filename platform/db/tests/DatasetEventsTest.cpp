// The insert, edit and close events, on SQLite and on Firebird.
#include "Backends.h"

#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace db;

namespace {

const TableDef& grupos()
{
    // The static makes Schema::add run once, at the first call; each later fixture gets the same
    // declaration.
    static const TableDef& t = Schema::add(TableDef("GruposEventos")
                                               .text("Grupo", 4)
                                               .text("Descricao", 30)
                                               .text("Estado", 1)
                                               .primaryKey({"Grupo"}));
    return t;
}

template <class B>
class DatasetEvents : public dbtest::OnBackend<B> {
protected:
    // Calling grupos() here registers the table before a test body opens it by name, and hands it
    // to the base's SetUp, which creates it.
    DatasetEvents() : dbtest::OnBackend<B>({&grupos()}) {}
};

TYPED_TEST_SUITE(DatasetEvents, dbtest::Kinds);

TYPED_TEST(DatasetEvents, InsertEditAndCloseRunTheirEventsInThePlatformsOrder)
{
    Table t(this->d, "GruposEventos");
    QStringList log;
    int proximo = 1;
    t.BeforeInsert = [&](Dataset&) { log << "BeforeInsert"; };
    t.OnNewRecord = [&](Dataset&) { log << "OnNewRecord"; };
    // The key written by the after-insert step, as the register windows do.
    t.AfterInsert = [&](Dataset& ds) {
        // A handler that runs in the wrong state logs its name with a "?", so the list comparisons
        // below also check the state at each step.
        log << (ds.state() == State::Insert ? "AfterInsert" : "AfterInsert?");
        // Pads the counter to the key's four characters: 1 gives "0001", the next insert "0002".
        ds.FieldByName("Grupo").SetAsString(QStringLiteral("%1").arg(proximo++, 4, 10, QChar('0')));
    };
    t.BeforeEdit = [&](Dataset&) { log << "BeforeEdit"; };
    t.AfterEdit = [&](Dataset& ds) {
        log << (ds.state() == State::Edit ? "AfterEdit" : "AfterEdit?");
        ds.FieldByName("Estado").SetAsString("2");
    };
    t.AfterScroll = [&](Dataset&) { log << "AfterScroll"; };
    // The dataset must still be active before the close and no longer so after it.
    t.BeforeClose = [&](Dataset& ds) { log << (ds.Active() ? "BeforeClose" : "BeforeClose?"); };
    t.AfterClose = [&](Dataset& ds) { log << (ds.Active() ? "AfterClose?" : "AfterClose"); };
    t.Open();
    // Drops what opening logged, so the next comparison starts at Insert().
    log.clear();

    t.Insert();
    EXPECT_EQ(log, QStringList({"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    EXPECT_EQ(t.FieldByName("Grupo").AsString(), "0001");
    // A key set after the insert counts as typed: leaving the row posts it.
    t.FieldByName("Descricao").SetAsString("Peças");
    t.Append();
    t.FieldByName("Descricao").SetAsString("Óleos");
    ASSERT_TRUE(t.Post());
    // Two rows from one Post() call: Append() wrote "0001" on leaving it, Post() wrote "0002".
    EXPECT_EQ(t.RecordCount(), 2);

    log.clear();
    // Moves from "0002" back to "0001", hence the AfterScroll ahead of the edit events.
    t.First();
    t.Edit();
    EXPECT_EQ(log, QStringList({"AfterScroll", "BeforeEdit", "AfterEdit"}));
    // Nothing was typed: the value set by AfterEdit alone marks the row as changed, and Post()
    // then writes it.
    EXPECT_TRUE(t.Modified());
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(t.FieldByName("Estado").AsString(), "2");

    log.clear();
    t.Close();
    EXPECT_EQ(log, QStringList({"BeforeClose", "AfterClose"}));
    log.clear();
    t.Close();   // already closed: nothing runs
    EXPECT_TRUE(log.isEmpty());
}

TYPED_TEST(DatasetEvents, AbortInTheAfterStepsBreaksTheOperationOffSilently)
{
    Table t(this->d, "GruposEventos");
    // Captured by reference, so flipping it switches the refusal in all three handlers at once.
    bool recusar = true;
    int cancelados = 0;
    t.AfterInsert = [&](Dataset&) { if (recusar) throw Abort(); };
    t.AfterEdit = [&](Dataset&) { if (recusar) throw Abort(); };
    t.AfterCancel = [&](Dataset&) { ++cancelados; };
    t.BeforeClose = [&](Dataset&) { if (recusar) throw Abort(); };
    t.Open();

    t.Insert();   // refused: no row in insert
    EXPECT_EQ(t.state(), State::Browse);
    // The refused insert is undone as a cancel, so AfterCancel ran once.
    EXPECT_EQ(cancelados, 1);
    EXPECT_TRUE(t.IsEmpty());

    recusar = false;
    t.Insert();
    t.FieldByName("Grupo").SetAsString("0009");
    t.FieldByName("Descricao").SetAsString("Filtros");
    ASSERT_TRUE(t.Post());
    recusar = true;
    // The Abort does not reach the test: Edit() returns normally, and only the state tells that it
    // was refused.
    t.Edit();
    EXPECT_EQ(t.state(), State::Browse);
    // Back in Browse, a field write throws instead of changing the row.
    EXPECT_THROW(t.FieldByName("Descricao").SetAsString("x"), Error);

    t.Close();   // refused: stays open on its row
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.FieldByName("Grupo").AsString(), "0009");
    recusar = false;
    t.Close();
    EXPECT_FALSE(t.Active());
}

}  // namespace
