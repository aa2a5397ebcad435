// A query read in keyset windows: order, windows, positioned locate, on
// SQLite and on Firebird.
#include "Backends.h"

#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace db;

namespace {

// Checks that a joined query read in windows returns the same rows in the same order as a plain
// ORDER BY. The fixture fills two tables, esperado asks the database for the reference order, and
// the tests walk, filter and position a Query against that list. They run once per back-end in
// dbtest::Kinds. The keyset order and the parameter are set before Open, which is where an order
// column absent from the result is refused.
const TableDef& titulos()
{
    static const TableDef& t = Schema::add(TableDef("TitulosK")
                                               .integer("Chave2").notNull()
                                               .text("Cliente", 5)
                                               .date("Vencimento")
                                               .money("Valor")
                                               .primaryKey({"Chave2"})
                                               .index({"Vencimento"}));
    return t;
}

const TableDef& clientesK()
{
    static const TableDef& t = Schema::add(TableDef("ClientesK").text("Cliente", 5).text("Nome", 40).primaryKey({"Cliente"}));
    return t;
}

// Carries no ORDER BY: the order comes from SetKeysetOrder, whose columns must be in this select
// list.
const QString kSql = QStringLiteral(
    "SELECT t.Chave2, t.Vencimento, t.Cliente, c.Nome, t.Valor FROM TitulosK t "
    "LEFT JOIN ClientesK c ON c.Cliente = t.Cliente WHERE t.Valor >= :Minimo");

template <class B>
class QueryKeyset : public dbtest::OnBackend<B> {
protected:
    static constexpr int kTitulos = 240;   // several windows of rows

    QueryKeyset() : dbtest::OnBackend<B>({&titulos(), &clientesK()}) {}

    void SetUp() override
    {
        dbtest::OnBackend<B>::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the database is used.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        db::Database& d = this->d;
        Transaction tr(d);
        for (int c = 0; c < 4; ++c)
            sql::exec(d, QStringLiteral("INSERT INTO ClientesK (Cliente, Nome) VALUES (?, ?)"),
                      {QStringLiteral("C%1").arg(c), QStringLiteral("Cliente %1").arg(c)});
        // Dates are spread over 30 days, as 7 and 30 share no factor: title 1 falls on 8 January,
        // and so does title 31. The 14 multiples of 17 have no date. Customer is i % 4 and amount
        // i % 10, so the tests can work out both from the key.
        for (int i = 1; i <= kTitulos; ++i) {
            // Many titles share a due date; some have none (nulls sort first).
            const QVariant venc = i % 17 == 0 ? QVariant() : sql::toDb(d.backend(), FieldType::Date, QDate(2024, 1, 1).addDays((i * 7) % 30));
            sql::exec(d, QStringLiteral("INSERT INTO TitulosK (Chave2, Cliente, Vencimento, Valor) VALUES (?, ?, ?, ?)"),
                      {i, QStringLiteral("C%1").arg(i % 4), venc, double(i % 10)});
        }
        tr.commit();
    }

    // The keys in the order a plain ORDER BY gives, for rows with Valor >= minimo.
    QList<int> esperado(int minimo)
    {
        Database& d = this->d;
        QList<int> r;
        // SQLite sorts nulls first in ascending order by itself; spelling it out for Firebird
        // gives both the same reference. Chave2 is unique and settles ties between equal dates.
        const QString nulls = d.backend() == Backend::Firebird ? QStringLiteral(" NULLS FIRST") : QString();
        sql::Statement st = sql::exec(d, QStringLiteral("SELECT Chave2 FROM TitulosK WHERE Valor >= ? ORDER BY Vencimento%1, Chave2").arg(nulls),
                                      {minimo});
        while (st->next()) r << st->value(0).toInt();
        return r;
    }
};

TYPED_TEST_SUITE(QueryKeyset, dbtest::Kinds);


// Walking backwards prepends the keys, so both directions give a list in forward order that can be
// compared directly.
QList<int> chaves(Query& q, bool paraTras = false)
{
    QList<int> r;
    if (paraTras) {
        for (q.Last(); !q.Bof(); q.Prior()) r.prepend(int(q.FieldByName("Chave2").AsInteger()));
    } else {
        for (q.First(); !q.Eof(); q.Next()) r << int(q.FieldByName("Chave2").AsInteger());
    }
    return r;
}

TYPED_TEST(QueryKeyset, ReadsEveryRowInTheKeysetOrderBothWays)
{
    Query q(this->d, kSql);
    q.SetKeysetOrder(QStringLiteral("Vencimento;Chave2"));
    q.ParamByName("Minimo", 3);
    q.Open();
    const QList<int> todos = this->esperado(3);
    // Amounts 3 to 9 leave 168 of the 240 titles, enough for the walk to go past a single window.
    ASSERT_GT(todos.size(), 150);
    EXPECT_EQ(chaves(q), todos);
    EXPECT_EQ(chaves(q, true), todos);
    EXPECT_EQ(q.RecordCount(), todos.size());
    // The backward walk ended on the first row, title 17: it has no date and amount 7, and 17 % 4
    // = 1 gives Cliente 1.
    EXPECT_EQ(q.FieldByName("Nome").AsString(), QStringLiteral("Cliente %1").arg(todos.first() % 4));

    // A filter runs in SQL on the result's columns.
    q.SetFilter({{"Cliente", Op::Eq, QStringLiteral("C2")}});
    QList<int> doC2;
    for (int k : todos)
        if (k % 4 == 2) doC2 << k;
    EXPECT_EQ(chaves(q), doC2);
    EXPECT_EQ(q.RecordCount(), doC2.size());
}

TYPED_TEST(QueryKeyset, LocatePositionsOnTheRowAndTheNeighboursFollowTheOrder)
{
    Query q(this->d, kSql);
    q.SetKeysetOrder(QStringLiteral("Vencimento;Chave2"));
    q.ParamByName("Minimo", 0);
    q.Open();
    const QList<int> todos = this->esperado(0);
    // The targets are near the end, in the middle and at the very start, where the due date is
    // null and the neighbours must still be found.
    for (int alvo : {todos[todos.size() - 3], todos[120], todos[0]}) {
        ASSERT_TRUE(q.Locate(QStringLiteral("Chave2"), alvo)) << alvo;
        EXPECT_EQ(q.FieldByName("Chave2").AsInteger(), alvo);
        const int pos = int(todos.indexOf(alvo));
        QList<int> depois, antes;
        for (int i = 0; i < 60 && !q.Eof(); ++i) {
            q.Next();
            // The step that reaches the end brings no new row, so it is not recorded; from the
            // third last row only two follow.
            if (!q.Eof()) depois << int(q.FieldByName("Chave2").AsInteger());
        }
        EXPECT_EQ(depois, todos.mid(pos + 1, 60)) << alvo;
        ASSERT_TRUE(q.Locate(QStringLiteral("Chave2"), alvo));
        for (int i = 0; i < 60 && !q.Bof(); ++i) {
            q.Prior();
            if (!q.Bof()) antes.prepend(int(q.FieldByName("Chave2").AsInteger()));
        }
        // The expected slice shrinks near the start: position 120 gives rows 60 to 119, position 0
        // gives an empty list.
        EXPECT_EQ(antes, todos.mid(qMax(0, pos - 60), qMin(60, pos))) << alvo;
    }
    // Not found: false, and the row stays.
    ASSERT_TRUE(q.Locate(QStringLiteral("Chave2"), todos[10]));
    EXPECT_FALSE(q.Locate(QStringLiteral("Chave2"), 99999));
    EXPECT_EQ(q.FieldByName("Chave2").AsInteger(), todos[10]);

    // By the order's first column: the first row of that day.
    const QDate dia(2024, 1, 8);
    ASSERT_TRUE(q.Locate(QStringLiteral("Vencimento"), dia));
    EXPECT_EQ(q.FieldByName("Vencimento").AsDate(), dia);
    // Eight titles share this day, so an earlier date one step back proves that Locate stopped on
    // the first of them.
    q.Prior();
    EXPECT_LT(q.FieldByName("Vencimento").AsDate(), dia);
    // Nearest: a day without titles goes to the next day that has some.
    q.FindNearest({QDate(2023, 12, 31)});
    EXPECT_EQ(q.FieldByName("Vencimento").AsDate(), QDate(2024, 1, 1));
    q.FindKey({dia});
    EXPECT_EQ(q.FieldByName("Vencimento").AsDate(), dia);
    // By a text column with a partial key.
    ASSERT_TRUE(q.Locate(QStringLiteral("Nome"), QStringLiteral("cliente 3"), CaseInsensitive | PartialKey));
    EXPECT_EQ(q.FieldByName("Cliente").AsString(), QStringLiteral("C3"));
}

TYPED_TEST(QueryKeyset, AnOrderColumnMissingFromTheResultIsRefused)
{
    Query q(this->d, kSql);
    q.SetKeysetOrder(QStringLiteral("Emissao;Chave2"));
    q.ParamByName("Minimo", 0);
    try {
        q.Open();
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Campo de ordem \"Emissao\" não está no resultado da consulta."));
    }
    EXPECT_FALSE(q.Active());
}

}  // namespace
