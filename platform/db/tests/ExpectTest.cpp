// Two workstations on one database: an action re-checks, inside its own
// transaction, the state of the rows it acts on. The second workstation,
// acting on what it read before the first committed, is refused whole.
#include "Backends.h"

#include "platform/base/Currency.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/PlanoConsulta.h"

#include <gtest/gtest.h>

#include <memory>

using namespace db;

namespace {

// Runs the same tests on each back-end of the suite, with a table of titles and one of cash
// entries, to show when `Expect` lets an action go on. Conditions are gathered on an `Expect` by
// chained calls, and `lock()` then throws `Stale` if the rows named are not in that state. SetUp
// commits 1200 titles on the fixture's connection, which a second connection to the same database
// then reads and tries to settle. The later tests go through the conditions one by one, the plan
// of the counting statement, long key lists and wrong use.
const TableDef& titulosExp()
{
    // A static reference, so the table is added to the schema once however many fixtures call
    // this.
    static const TableDef& t = Schema::add(TableDef("TitulosExp")
                                               .integer("Chave2")
                                               .money("Valor")
                                               .date("Recebimento")
                                               .text("Cancelado", 1)
                                               .text("Situacao", 1)
                                               .real("Quantidade")
                                               .primaryKey({"Chave2"})
                                               // Every state a check reads, as the titles' index of
                                               // the ones not settled holds them.
                                               .index({"Recebimento", "Situacao", "Cancelado", "Valor", "Quantidade"},
                                                      false, "IX_TitulosExp_Estado"));
    return t;
}

const TableDef& caixaExp()
{
    // No primary key: a title settled twice would leave two rows here instead of a key error, and
    // so the row count can show it.
    static const TableDef& t = Schema::add(TableDef("CaixaExp").integer("Titulo").money("Valor"));
    return t;
}

template <class B>
class ExpectTest : public dbtest::OnBackend<B> {
protected:
    ExpectTest() : dbtest::OnBackend<B>({&titulosExp(), &caixaExp()}) {}

    void SetUp() override
    {
        dbtest::OnBackend<B>::SetUp();
        // A skip or fatal failure in the base's SetUp returns only from that function, so without
        // this check the inserts below would still run.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        Transaction tr(this->d);
        // Title i is worth 100,00 plus i cents, so title 4 is worth 100,04. Multiples of 3 are
        // cancelled with "T" and the others keep null, which `notTrue` has to accept. Recebimento
        // is not named, so every title starts unsettled.
        for (int i = 1; i <= 1200; ++i)
            sql::exec(this->d,
                      QStringLiteral("INSERT INTO TitulosExp (Chave2, Valor, Cancelado, Situacao, Quantidade) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {i, sql::toDb(this->d.backend(), FieldType::Money, QVariant::fromValue(Currency::fromCents(10000 + i))),
                       i % 3 == 0 ? QVariant(QStringLiteral("T")) : QVariant(), QStringLiteral("2"), 1.5});
        // Until this commit the second connection could not count on seeing the rows.
        tr.commit();
    }

    // Another workstation: a connection of its own on the same database.
    std::unique_ptr<Database> outraEstacao()
    {
        auto o = std::make_unique<Database>(QStringLiteral("OutraEstacaoExpect"));
        ConnectionParams p = this->d.params();
        // The same user in another case, so the two names differ as text: "SYSDBA" becomes
        // "sysdba", "sysdba" becomes "SYSDBA". An empty user becomes "outra".
        p.user = p.user.isEmpty() ? QStringLiteral("outra") : p.user == p.user.toLower() ? p.user.toUpper() : p.user.toLower();
        o->configure(p);
        QString erro;
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(bancoteste::Conectar(*o, &erro)) << erro.toStdString();
        return o;
    }

    // The settlement of one title as an action writes it: the expected
    // state first, then the rows.
    void baixar(Database& banco, qint64 chave, Currency valorMostrado)
    {
        inTransaction(banco, [&] {
            // Has to come before both writes: when `lock()` throws, neither statement below is
            // reached and the exception leaves through `inTransaction` to the caller. The amount
            // compared is the one the window showed; reading it again here would compare the row
            // with itself.
            Expect(banco, QStringLiteral("TitulosExp"))
                .equals(QStringLiteral("Chave2"), chave)
                .isNull(QStringLiteral("Recebimento"))
                .equals(QStringLiteral("Valor"), QVariant::fromValue(valorMostrado))
                .lock();
            sql::exec(banco, QStringLiteral("INSERT INTO CaixaExp (Titulo, Valor) VALUES (?, ?)"),
                      {chave, sql::toDb(banco.backend(), FieldType::Money, QVariant::fromValue(valorMostrado))});
            // This is what turns away the next settlement of the title: Valor stays as it was, but
            // Recebimento is no longer null.
            sql::exec(banco, QStringLiteral("UPDATE TitulosExp SET Recebimento = ? WHERE Chave2 = ?"),
                      {sql::toDb(banco.backend(), FieldType::Date, QDate(2026, 12, 14)), chave});
        });
    }

    qlonglong contar(const QString& sql)
    {
        sql::Statement q = sql::exec(this->d, sql);
        // -1 when no row comes back, which cannot be mistaken for a count of 0.
        return q->next() ? q->value(0).toLongLong() : -1;
    }
};

TYPED_TEST_SUITE(ExpectTest, dbtest::Kinds);

TYPED_TEST(ExpectTest, TheSecondWorkstationActingOnWhatItReadIsRefusedWhole)
{
    auto outra = this->outraEstacao();
    // The amount SetUp stored for title 1 (10000 + 1 cents), so the second call can be refused
    // only for Recebimento.
    const Currency mostrado = Currency::fromCents(10001);
    // Both windows show title 1 open for 100,01; the first settles it.
    this->baixar(this->d, 1, mostrado);
    try {
        this->baixar(*outra, 1, mostrado);
        FAIL() << "a segunda baixa passou";
    } catch (const Stale& e) {
        EXPECT_EQ(e.mensagem(), staleMessage());
        // Tells a state that has changed from a wait that ran out, where the next test expects
        // `conflict` to be true.
        EXPECT_FALSE(e.conflict);
    }
    // The one row is the first workstation's; the refused call added none.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CaixaExp")), 1);
    // The statements kept under this connection's name go before the connection is closed.
    sql::dropCache(outra->connectionName());
    outra->close();
}

TYPED_TEST(ExpectTest, AWorkstationHoldingTheRowsMakesTheOtherWaitThenFindTheNewState)
{
    auto outra = this->outraEstacao();
    // The wait is a setting shared beyond this test, so it is kept here and put back at the end.
    const int espera = busyWaitMs();
    // Both connections run on this one thread, so the first cannot commit while the second waits:
    // the wait can end only by running out, and a long one would just hold up the test.
    setBusyWaitMs(1000);
    const Currency mostrado = Currency::fromCents(10002);
    {
        Transaction primeira(this->d);
        Expect(this->d, QStringLiteral("TitulosExp")).equals(QStringLiteral("Chave2"), 2).isNull(QStringLiteral("Recebimento")).lock();
        sql::exec(this->d, QStringLiteral("UPDATE TitulosExp SET Recebimento = ? WHERE Chave2 = 2"),
                  {sql::toDb(this->d.backend(), FieldType::Date, QDate(2026, 12, 14))});
        // Not committed yet: the other workstation waits, and its wait runs out.
        try {
            this->baixar(*outra, 2, mostrado);
            ADD_FAILURE() << "a segunda estação não esperou";
        } catch (const Error& e) {
            EXPECT_TRUE(e.conflict) << e.mensagem().toStdString();
        }
        primeira.commit();
    }
    // Once it is committed, the other finds the title settled.
    EXPECT_THROW(this->baixar(*outra, 2, mostrado), Stale);
    // The first transaction wrote no cash entry, so a row here could only come from one of the
    // second workstation's two failed tries.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CaixaExp")), 0);
    setBusyWaitMs(espera);
    sql::dropCache(outra->connectionName());
    outra->close();
}

TYPED_TEST(ExpectTest, EachKindOfExpectedState)
{
    struct Caso {
        const char* nome;
        std::function<void(Expect&)> condicao;
        bool aceito;
    };
    const QVariantList tres = {4, 5, 7};   // none cancelled (multiples of 3 are)
    // A list is accepted only if every key in it meets the state: 4, 5, 6 fails because 6 is
    // cancelled. A missing row is refused unless `rows(0)` asks for none, and an empty `in` list
    // admits nothing.
    const Caso casos[] = {
        {"valor mostrado", [](Expect& e) { e.equals("Chave2", 4).equals("Valor", QVariant::fromValue(Currency::fromCents(10004))); }, true},
        {"valor mudou", [](Expect& e) { e.equals("Chave2", 4).equals("Valor", QVariant::fromValue(Currency::fromCents(10005))); }, false},
        {"não cancelado", [](Expect& e) { e.equals("Chave2", 4).notTrue("Cancelado"); }, true},
        {"já cancelado", [](Expect& e) { e.equals("Chave2", 3).notTrue("Cancelado"); }, false},
        {"pendente", [](Expect& e) { e.equals("Chave2", 4).equals("Situacao", "2"); }, true},
        {"não pendente", [](Expect& e) { e.equals("Chave2", 4).equals("Situacao", "1"); }, false},
        {"lista toda aberta", [tres](Expect& e) { e.keys("Chave2", tres).notTrue("Cancelado"); }, true},
        {"lista com um cancelado", [](Expect& e) { e.keys("Chave2", QVariantList{4, 5, 6}).notTrue("Cancelado"); }, false},
        {"lista em aberto", [tres](Expect& e) { e.keys("Chave2", tres).isNull("Recebimento").equals("Situacao", "2"); }, true},
        {"lista já baixada", [tres](Expect& e) { e.keys("Chave2", tres).notNull("Recebimento"); }, false},
        {"lista com o valor mostrado", [](Expect& e) { e.keys("Chave2", QVariantList{4}).equals("Valor", QVariant::fromValue(Currency::fromCents(10004))); }, true},
        {"lista com outro valor", [](Expect& e) { e.keys("Chave2", QVariantList{4}).equals("Valor", QVariant::fromValue(Currency::fromCents(10005))); }, false},
        {"lista e quantidade", [tres](Expect& e) { e.keys("Chave2", tres).equals("Quantidade", 1.5).notEquals("Situacao", "9"); }, true},
        {"lista e outra lista", [tres](Expect& e) { e.keys("Chave2", tres).in("Situacao", {"1", "2"}); }, true},
        {"lista e outra lista sem eles", [tres](Expect& e) { e.keys("Chave2", tres).in("Situacao", {"1", "3"}); }, false},
        {"estado antes das chaves", [tres](Expect& e) { e.in("Situacao", {"1", "2"}).notTrue("Cancelado").keys("Chave2", tres); }, true},
        {"estado antes das chaves, um cancelado", [](Expect& e) { e.in("Situacao", {"2"}).keys("Chave2", QVariantList{4, 6}).notTrue("Cancelado"); }, false},
        {"nenhum estado admitido", [tres](Expect& e) { e.keys("Chave2", tres).in("Situacao", QVariantList{}); }, false},
        {"excluído", [](Expect& e) { e.equals("Chave2", 99999); }, false},
        {"nenhum deve existir", [](Expect& e) { e.equals("Chave2", 99999).rows(0); }, true},
        {"diferente", [](Expect& e) { e.equals("Chave2", 4).notEquals("Situacao", "9"); }, true},
        {"quantidade", [](Expect& e) { e.equals("Chave2", 4).equals("Quantidade", 1.5); }, true},
        {"não nulo", [](Expect& e) { e.equals("Chave2", 4).notNull("Valor"); }, true},
        // A number read as the rules read it: nothing stored shows as 0.
        {"nada guardado, zero mostrado", [](Expect& e) { e.equals("Chave2", 10).equalsNumber("Quantidade", 0.0).equalsNumber("Valor", QVariant::fromValue(Currency())); }, true},
        {"zero guardado, zero mostrado", [](Expect& e) { e.equals("Chave2", 11).equalsNumber("Quantidade", 0); }, true},
        {"nada guardado, um mostrado", [](Expect& e) { e.equals("Chave2", 10).equalsNumber("Quantidade", 1.0); }, false},
        {"guardado, zero mostrado", [](Expect& e) { e.equals("Chave2", 4).equalsNumber("Quantidade", 0.0); }, false},
        {"guardado e mostrado", [](Expect& e) { e.equals("Chave2", 4).equalsNumber("Quantidade", 1.5); }, true},
        {"nada guardado pelo igual estrito", [](Expect& e) { e.equals("Chave2", 10).equals("Quantidade", 0.0); }, false},
    };
    // Titles 10 and 11 serve only the number cases, so these changes leave the other cases alone.
    // The conditions run in the loop below, after both updates.
    sql::exec(this->d, QStringLiteral("UPDATE TitulosExp SET Quantidade = NULL, Valor = NULL WHERE Chave2 = 10"));
    sql::exec(this->d, QStringLiteral("UPDATE TitulosExp SET Quantidade = 0 WHERE Chave2 = 11"));
    for (const Caso& c : casos) {
        bool aceito = true;
        inTransaction(this->d, [&] {
            // A new object for each case, since conditions add up on the one they are called on.
            Expect e(this->d, QStringLiteral("TitulosExp"));
            c.condicao(e);
            try {
                e.lock();
            } catch (const Stale&) {
                // Caught inside the transaction's function, so a refusal is noted and the loop
                // goes on; any other error still fails the test.
                aceito = false;
            }
        });
        EXPECT_EQ(aceito, c.aceito) << c.nome;
    }
}

// Rows named by their keys are found by the keys, never by walking an index
// of the state they must be in (on a table of titles, all the open ones),
// whether the state is named before the keys or after them.
TYPED_TEST(ExpectTest, ListedRowsAreFoundByTheirKeys)
{
    // Each case names Recebimento, the first column of IX_TitulosExp_Estado, which makes that
    // index a tempting choice. Whether any row matches is of no matter, since only the plan is
    // looked at.
    const std::function<void(Expect&)> casos[] = {
        [](Expect& e) { e.isNull("Recebimento"); },
        [](Expect& e) { e.isNull("Recebimento").equals("Situacao", "2").notTrue("Cancelado"); },
        [](Expect& e) { e.equals("Recebimento", QDate(2026, 12, 14)).equals("Valor", QVariant::fromValue(Currency::fromCents(10004))); },
        [](Expect& e) { e.notNull("Recebimento").in("Situacao", {"1", "2"}); },
    };
    for (bool chavesAntes : {true, false}) {
        for (const auto& condicao : casos) {
            Expect e(this->d, QStringLiteral("TitulosExp"));
            if (chavesAntes) e.keys("Chave2", {4, 5, 7});
            condicao(e);
            if (!chavesAntes) e.keys("Chave2", {4, 5, 7});
            QVariantList valores;
            // Gives the statement's text and fills `valores` with what it binds; nothing is
            // locked, so no transaction is needed.
            const QString texto = e.countStatement(valores);
            const QString plano = bancoteste::Plano(this->d, texto, valores);
            // With no plan to read, the check below would prove nothing.
            ASSERT_FALSE(plano.isEmpty()) << texto.toStdString();
            EXPECT_TRUE(bancoteste::PlanoPelaChave(this->d, plano, QStringLiteral("TitulosExp"), QStringLiteral("Chave2"),
                                                   "IX_TitulosExp_Estado"))
                << texto.toStdString() << ": " << plano.toStdString();
        }
    }
}

TYPED_TEST(ExpectTest, LongListsAreCountedAcrossBlocks)
{
    QList<qint64> abertos, todos;
    for (qint64 i = 1; i <= 1200; ++i) {
        todos << i;
        // Leaves 800 open titles out of 1200, with the 400 cancelled ones spread evenly through
        // the full list.
        if (i % 3) abertos << i;
    }
    EXPECT_NO_THROW(inTransaction(this->d, [&] { Expect(this->d, "TitulosExp").keys("Chave2", abertos).notTrue("Cancelado").lock(); }));
    EXPECT_THROW(inTransaction(this->d, [&] { Expect(this->d, "TitulosExp").keys("Chave2", todos).notTrue("Cancelado").lock(); }), Stale);
}

TYPED_TEST(ExpectTest, OutsideATransactionOrOnAnUndeclaredColumnItIsAnError)
{
    // Title 1 exists, so it is the lack of a transaction that raises the error, not the row's
    // state.
    EXPECT_THROW(Expect(this->d, "TitulosExp").equals("Chave2", 1).lock(), Error);
    // Raised by `equals` itself, before anything is sent to lock; an undeclared table is refused
    // earlier still, in the constructor.
    EXPECT_THROW(Expect(this->d, "TitulosExp").equals("Nada", 1), Error);
    EXPECT_THROW(Expect(this->d, "NaoExiste"), Error);
    // The same condition as the first line, but `check()` does not ask for a transaction.
    EXPECT_NO_THROW(Expect(this->d, "TitulosExp").equals("Chave2", 1).check());
}

}  // namespace
