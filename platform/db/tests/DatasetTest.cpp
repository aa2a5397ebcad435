// One suite, run on SQLite and on Firebird: tables, events, filters, search,
// transactions and the schema step.
#include "Backends.h"

#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

using namespace db;

namespace {

const TableDef& clientes()
{
    static const TableDef& t = Schema::add(TableDef("Cad_Clientes")
                                               .text("Codigo", 5)
                                               .text("Nome", 60)
                                               .text("Cidade", 40)
                                               .money("Limite").places(4).defaultValue(0)
                                               .boolean("Ativo").defaultValue("T")
                                               .date("Nascimento")
                                               .dateTime("Cadastro")
                                               .real("Peso")
                                               .memo("Obs")
                                               .primaryKey({"Codigo"})
                                               .index({"Nome"})
                                               .index({"Cidade"}));
    return t;
}

const TableDef& itens()
{
    static const TableDef& t = Schema::add(TableDef("Itens")
                                               .autoIncrement("Id")
                                               .text("Cliente", 5).notNull()
                                               .money("Valor")
                                               .integer("Quant")
                                               .index({"Cliente"}));
    return t;
}

const TableDef& numeracao()
{
    static const TableDef& t = Schema::add(TableDef("Numeracao").text("Tabela", 30).integer("Numero").defaultValue(0)
                                               .primaryKey({"Tabela"}));
    return t;
}

template <class B>
class DbTest : public dbtest::OnBackend<B> {
protected:
    using dbtest::OnBackend<B>::d;
    DbTest() : dbtest::OnBackend<B>({&clientes(), &itens(), &numeracao()}) {}

    void addCliente(const QString& cod, const QString& nome, const QVariant& cidade = {}, Currency limite = {})
    {
        Table t(d, "Cad_Clientes");
        t.Open();
        t.Insert();
        t.FieldByName("Codigo").SetAsString(cod);
        t.FieldByName("Nome").SetAsString(nome);
        t.FieldByName("Cidade").SetValue(cidade);
        t.FieldByName("Limite").SetAsCurrency(limite);
        ASSERT_TRUE(t.Post());
    }

    QStringList codes(Dataset& t, bool backwards = false)
    {
        QStringList r;
        if (backwards) {
            for (t.Last(); !t.Bof(); t.Prior()) r << t.FieldByName("Codigo").AsString();
        } else {
            for (t.First(); !t.Eof(); t.Next()) r << t.FieldByName("Codigo").AsString();
        }
        return r;
    }
};

TYPED_TEST_SUITE(DbTest, dbtest::Kinds);

TYPED_TEST(DbTest, ValuesRoundTripExactly)
{
    Table t(this->d, "Cad_Clientes");
    t.Open();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.Eof());
    const QList<Currency> amounts = {Currency::fromRaw(12345678912345), Currency::fromRaw(-1), Currency::fromRaw(1000),
                                     *Currency::parse("0,1") + *Currency::parse("0,2"), Currency::fromRaw(99999999999999)};
    for (int i = 0; i < amounts.size(); ++i) {
        t.Insert();
        EXPECT_EQ(t.FieldByName("Ativo").AsString(), "T");   // declared default
        EXPECT_TRUE(t.FieldByName("Limite").AsCurrency().isZero());
        t.FieldByName("Codigo").SetAsString(QString::number(i));
        t.FieldByName("Nome").SetAsString(QStringLiteral("Ação ç'\"%_ %1").arg(i));
        t.FieldByName("Limite").SetAsCurrency(amounts[i]);
        t.FieldByName("Nascimento").SetAsDate(QDate(1999, 12, 31));
        t.FieldByName("Cadastro").SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)));
        t.FieldByName("Peso").SetAsFloat(0.1);
        t.FieldByName("Obs").SetAsString(QString(3000, QChar(0xE9)));
        ASSERT_TRUE(t.Post());
    }
    Table r(this->d, "Cad_Clientes");
    r.Open();
    int i = 0;
    for (; !r.Eof(); r.Next(), ++i) {
        EXPECT_EQ(r.FieldByName("Limite").AsCurrency(), amounts[i]) << i;
        EXPECT_EQ(r.FieldByName("Nome").AsString(), QStringLiteral("Ação ç'\"%_ %1").arg(i));
        EXPECT_EQ(r.FieldByName("Nascimento").AsDate(), QDate(1999, 12, 31));
        EXPECT_EQ(r.FieldByName("Cadastro").AsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)));
        EXPECT_DOUBLE_EQ(r.FieldByName("Peso").AsFloat(), 0.1);
        EXPECT_EQ(r.FieldByName("Obs").AsString().size(), 3000);
        EXPECT_TRUE(r.FieldByName("Cidade").IsNull());
    }
    EXPECT_EQ(i, amounts.size());

    // A sum computed by the database over money columns stays exact when read as money.
    Query q(this->d, "SELECT SUM(Limite) AS Total FROM Cad_Clientes WHERE Codigo IN ('2', '3')");
    q.SetFieldType("Total", FieldType::Money);
    q.Open();
    EXPECT_EQ(q.FieldByName("Total").AsCurrency(), *Currency::parse("0,4"));
}

TYPED_TEST(DbTest, EventsRunInOrderAndAbortKeepsState)
{
    Table t(this->d, "Cad_Clientes");
    QStringList log;
    bool refusePost = true, refuseDelete = true;
    t.BeforeInsert = [&](Dataset&) { log << "BeforeInsert"; };
    t.OnNewRecord = [&](Dataset& ds) { log << "OnNewRecord"; ds.FieldByName("Cidade").SetAsString("Santos"); };
    t.BeforeEdit = [&](Dataset&) { log << "BeforeEdit"; };
    t.BeforePost = [&](Dataset& ds) {
        log << "BeforePost";
        if (refusePost && ds.FieldByName("Nome").IsNull()) throw Abort();
    };
    t.AfterPost = [&](Dataset&) { log << "AfterPost"; };
    t.BeforeDelete = [&](Dataset&) { log << "BeforeDelete"; if (refuseDelete) throw Abort(); };
    t.AfterDelete = [&](Dataset&) { log << "AfterDelete"; };
    t.AfterScroll = [&](Dataset&) { log << "AfterScroll"; };
    t.Open();
    t.FieldByName("Nome").OnChange = [&](Field& f) { log << "OnChange:" + f.AsString(); };
    EXPECT_EQ(log, QStringList({"AfterScroll"}));
    log.clear();

    t.Insert();
    t.FieldByName("Codigo").SetAsString("00001");
    EXPECT_FALSE(t.Post());                       // aborted: no name yet
    EXPECT_EQ(t.state(), State::Insert);
    t.FieldByName("Nome").SetAsString("Ana");
    EXPECT_TRUE(t.Post());
    EXPECT_EQ(t.state(), State::Browse);
    EXPECT_EQ(log, QStringList({"BeforeInsert", "OnNewRecord", "AfterScroll", "BeforePost", "OnChange:Ana", "BeforePost",
                                "AfterPost"}));
    EXPECT_EQ(t.FieldByName("Cidade").AsString(), "Santos");

    log.clear();
    t.Edit();
    t.FieldByName("Nome").Clear();
    EXPECT_FALSE(t.Post());
    EXPECT_EQ(t.state(), State::Edit);
    t.Cancel();
    EXPECT_EQ(t.FieldByName("Nome").AsString(), "Ana");
    EXPECT_EQ(log, QStringList({"BeforeEdit", "OnChange:", "BeforePost"}));

    log.clear();
    EXPECT_FALSE(t.Delete());
    EXPECT_FALSE(t.IsEmpty());
    t.Refresh();
    EXPECT_EQ(t.FieldByName("Codigo").AsString(), "00001");
    refuseDelete = false;
    log.clear();
    EXPECT_TRUE(t.Delete());
    EXPECT_EQ(log, QStringList({"BeforeDelete", "AfterDelete", "AfterScroll"}));
    EXPECT_TRUE(t.IsEmpty());
    t.Close();
    t.Open();
    EXPECT_TRUE(t.IsEmpty());

    // Setting a field outside insert/edit is an error, not a silent change.
    EXPECT_THROW(t.FieldByName("Nome").SetAsString("x"), Error);

    // Moving away from a typed row posts it; from an untouched new row, drops it.
    t.Insert();
    t.FieldByName("Codigo").SetAsString("00002");
    t.Next();                                   // aborted by BeforePost: nothing moves
    EXPECT_EQ(t.state(), State::Insert);
    t.FieldByName("Nome").SetAsString("Bia");
    log.clear();
    t.First();
    EXPECT_EQ(t.state(), State::Browse);
    EXPECT_EQ(log, QStringList({"BeforePost", "AfterPost", "AfterScroll"}));
    t.Insert();   // OnNewRecord fills Cidade, which is no typing
    t.Last();
    EXPECT_EQ(t.RecordCount(), 1);
}

TYPED_TEST(DbTest, FiltersBindQuotesAccentsAndLikeCharacters)
{
    this->addCliente("1", "D'Ávila & Filhos", "São Paulo");
    this->addCliente("2", "JOÃO 100% Seguro", "SÃO PAULO");
    this->addCliente("3", "Joana_Silva", "Santos");
    this->addCliente("4", "Joana Silva", {});
    this->addCliente("5", "Ana'; DROP TABLE Cad_Clientes; --", "Sé");

    Table t(this->d, "Cad_Clientes");
    t.Open();
    struct Case { QList<Condition> filter; QStringList expected; };
    const QList<Case> cases = {
        {{{"Nome", Op::Eq, "D'Ávila & Filhos"}}, {"1"}},
        {{{"Cidade", Op::Eq, "são paulo", true}}, {"1", "2"}},
        {{{"Cidade", Op::Eq, "São Paulo"}}, {"1"}},
        {{{"Nome", Op::Contains, "100%"}}, {"2"}},
        {{{"Nome", Op::Contains, "a_S"}}, {"3"}},               // "_" is a letter here, not a wildcard
        {{{"Nome", Op::StartsWith, "joa", true}}, {"3", "4"}},   // case, not accents
        {{{"Nome", Op::StartsWith, "joã", true}}, {"2"}},
        {{{"Nome", Op::StartsWith, "Joa"}}, {"3", "4"}},
        {{{"Nome", Op::EndsWith, "--"}}, {"5"}},
        {{{"Cidade", Op::IsNull, {}}}, {"4"}},
        {{{"Cidade", Op::NotNull, {}}, {"Codigo", Op::Ge, "3"}}, {"3", "5"}},
        {{{"Nome", Op::Eq, "Ana'; DROP TABLE Cad_Clientes; --"}}, {"5"}},
        {{{"Codigo", Op::Ne, "1"}, {"Codigo", Op::Lt, "3"}}, {"2"}},
        {{{"Codigo", Op::In, QVariantList{"4", "1", "9"}}}, {"1", "4"}},
        {{{"Codigo", Op::In, QVariantList{}}}, {}},                  // an empty list matches nothing
    };
    for (const Case& c : cases) {
        t.SetFilter(c.filter);
        EXPECT_EQ(this->codes(t), c.expected) << c.filter.first().column.toStdString() << " "
                                              << c.filter.first().value.toString().toStdString();
    }
    t.SetFilter({{"Nome", Op::StartsWith, "Joa"}});
    EXPECT_EQ(t.RecordCount(), 2);
    t.ClearFilter();
    EXPECT_EQ(this->codes(t).size(), 5);
    EXPECT_EQ(t.RecordCount(), 5);
    Query q(this->d, "SELECT Codigo FROM Cad_Clientes WHERE Cidade IS NOT NULL");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 4);
}

TYPED_TEST(DbTest, LocateVariants)
{
    this->addCliente("1", "Zeca");
    this->addCliente("2", "João da Silva", "Santos");
    this->addCliente("3", "JOÃO DA SILVA", "Campinas");
    this->addCliente("4", "Joãozinho", "Santos");
    Table t(this->d, "Cad_Clientes");
    t.Open();
    struct Case { QString fields; QVariant values; LocateOptions opts; QString found; };
    const QList<Case> cases = {
        {"Nome", "João da Silva", 0, "2"},
        {"Nome", "joão da silva", 0, ""},
        {"Nome", "joão da silva", CaseInsensitive, "2"},
        {"Nome", "JOÃO", PartialKey, "3"},
        {"Nome", "joão", PartialKey | CaseInsensitive, "2"},
        {"Nome", "João", 0, ""},
        {"Nome;Cidade", QVariantList{"joão da silva", "Campinas"}, CaseInsensitive, "3"},
        {"Cidade", QVariant(), 0, "1"},
        {"Limite", 0, 0, "1"},
    };
    for (const Case& c : cases) {
        t.First();
        t.Next();   // start away from the first row
        const bool ok = t.Locate(c.fields, c.values, c.opts);
        EXPECT_EQ(ok, !c.found.isEmpty()) << c.values.toString().toStdString();
        EXPECT_EQ(t.FieldByName("Codigo").AsString(), ok ? c.found : QString("2")) << c.values.toString().toStdString();
    }
    // The located row's neighbours are reachable both ways.
    ASSERT_TRUE(t.Locate("Codigo", "3"));
    t.Next();
    EXPECT_EQ(t.FieldByName("Codigo").AsString(), "4");
    t.Prior();
    t.Prior();
    EXPECT_EQ(t.FieldByName("Codigo").AsString(), "2");
    EXPECT_EQ(t.Lookup("Codigo", "4", "Nome").toString(), "Joãozinho");
    EXPECT_EQ(t.FieldByName("Codigo").AsString(), "2");   // Lookup does not move
}

TYPED_TEST(DbTest, KeysetWindowsWalkBothWaysInAnyOrder)
{
    // More rows than a window, with repeated and missing values in the order column.
    {
        Transaction tx(this->d);
        Table t(this->d, "Cad_Clientes");
        t.Open();
        for (int i = 0; i < 2345; ++i) {
            t.Insert();
            t.FieldByName("Codigo").SetAsString(QStringLiteral("%1").arg(i, 5, 10, QChar('0')));
            t.FieldByName("Nome").SetAsString(QStringLiteral("N%1").arg(i % 7));
            if (i % 5) t.FieldByName("Cidade").SetAsString(QStringLiteral("C%1").arg((i * 37) % 11));
            t.Post();
        }
        tx.commit();
    }
    Table t(this->d, "Cad_Clientes");
    t.Open();
    EXPECT_TRUE(t.Bof());
    EXPECT_FALSE(t.Eof());
    QStringList fwd = this->codes(t);
    ASSERT_EQ(fwd.size(), 2345);
    EXPECT_EQ(fwd.first(), "00000");
    EXPECT_EQ(fwd.last(), "02344");
    QStringList back = this->codes(t, true);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, fwd);

    // Order by a column with nulls and repeats: same rows, sorted, both ways.
    t.SetIndexFieldNames("Cidade;Nome");
    QStringList byCity = this->codes(t);
    QStringList back2 = this->codes(t, true);
    std::reverse(back2.begin(), back2.end());
    EXPECT_EQ(byCity, back2);
    QStringList sorted = byCity;
    sorted.sort();
    QStringList all = fwd;
    EXPECT_EQ(sorted, all);
    QString prevCity;
    for (t.First(); !t.Eof(); t.Next()) {
        const QString c = t.FieldByName("Cidade").IsNull() ? QString() : t.FieldByName("Cidade").AsString();
        EXPECT_LE(prevCity, c);
        prevCity = c;
    }

    t.SetIndexFieldNames("Nome;Codigo");
    EXPECT_TRUE(t.FindKey({"N3"}));
    EXPECT_EQ(t.FieldByName("Codigo").AsString(), "00003");
    EXPECT_FALSE(t.FindKey({"N"}));
    t.FindNearest({"N29"});
    EXPECT_EQ(t.FieldByName("Nome").AsString(), "N3");
    EXPECT_EQ(t.FieldByName("Codigo").AsString(), "00003");
    t.FindNearest({"N4", "00005"});
    EXPECT_EQ(t.FieldByName("Codigo").AsString(), "00011");
    t.Prior();
    EXPECT_EQ(t.FieldByName("Codigo").AsString(), "00004");
    t.Prior();
    EXPECT_EQ(t.FieldByName("Nome").AsString(), "N3");
    EXPECT_EQ(t.FieldByName("Codigo").AsString(), "02341");
}

TYPED_TEST(DbTest, AutoIncrementKeyIsReadableAfterPost)
{
    Table t(this->d, "Itens");
    t.Open();
    qint64 last = 0;
    for (int i = 0; i < 3; ++i) {
        t.Insert();
        t.FieldByName("Cliente").SetAsString("1");
        t.FieldByName("Valor").SetAsString("10,50");
        ASSERT_TRUE(t.Post());
        EXPECT_FALSE(t.FieldByName("Id").IsNull());
        EXPECT_GT(t.FieldByName("Id").AsInteger(), last);
        last = t.FieldByName("Id").AsInteger();
    }
    t.Edit();
    t.FieldByName("Quant").SetAsInteger(7);
    t.Post();
    Table r(this->d, "Itens");
    r.Open();
    ASSERT_TRUE(r.Locate("Id", last));
    EXPECT_EQ(r.FieldByName("Quant").AsInteger(), 7);
    EXPECT_EQ(r.FieldByName("Valor").AsCurrency(), Currency::fromCents(1050));
}

TYPED_TEST(DbTest, TransactionRollsBackEverythingOnFailure)
{
    Table t(this->d, "Cad_Clientes");
    t.Open();
    auto post = [&](const QString& cod) {
        t.Insert();
        t.FieldByName("Codigo").SetAsString(cod);
        t.Post();
    };
    try {
        Transaction tx(this->d);
        post("A");
        post("B");
        post("A");   // duplicate key: the database refuses it
        tx.commit();
        FAIL() << "duplicate key accepted";
    } catch (const Error&) {
    }
    t.Cancel();
    EXPECT_TRUE(this->codes(t).isEmpty());

    // Nested: a routine's own transaction joins its caller's.
    auto takeNumber = [&](const QString& table) {
        Transaction inner(this->d);
        EXPECT_FALSE(inner.outermost());
        Table n(this->d, "Numeracao");
        n.Open();
        if (!n.Locate("Tabela", table)) {
            n.Insert();
            n.FieldByName("Tabela").SetAsString(table);
        } else {
            n.Edit();
        }
        const qint64 v = n.FieldByName("Numero").AsInteger() + 1;
        n.FieldByName("Numero").SetAsInteger(v);
        n.Post();
        inner.commit();
        return v;
    };
    {
        Transaction outer(this->d);
        EXPECT_EQ(takeNumber("Vendas"), 1);
        EXPECT_EQ(takeNumber("Vendas"), 2);
        post("C");
        // no commit: everything goes
    }
    EXPECT_TRUE(this->codes(t).isEmpty());
    Table n(this->d, "Numeracao");
    n.Open();
    EXPECT_TRUE(n.IsEmpty());

    {
        Transaction outer(this->d);
        EXPECT_EQ(takeNumber("Vendas"), 1);
        {
            Transaction inner(this->d);   // a step that fails and rolls back ...
        }
        EXPECT_THROW(outer.commit(), Error);   // ... undoes the whole action
    }
    n.Refresh();
    EXPECT_TRUE(n.IsEmpty());

    inTransaction(this->d, [&] {
        takeNumber("Vendas");
        post("D");
    });
    EXPECT_EQ(this->codes(t), QStringList({"D"}));
}

TYPED_TEST(DbTest, MasterDetailLookupAndCalculatedFields)
{
    this->addCliente("1", "Ana");
    this->addCliente("2", "Bia");
    Table itens(this->d, "Itens");
    itens.Open();
    for (auto [cli, cents] : {std::pair{"1", 100}, {"1", 250}, {"2", 999}}) {
        itens.Insert();
        itens.FieldByName("Cliente").SetAsString(cli);
        itens.FieldByName("Valor").SetAsCurrency(Currency::fromCents(cents));
        itens.FieldByName("Quant").SetAsInteger(3);
        itens.Post();
    }
    Table cli(this->d, "Cad_Clientes");
    Table det(this->d, "Itens");
    det.SetMaster(&cli, {{"Codigo", "Cliente"}});
    det.AddLookupField("NomeCliente", FieldType::Text, "Cliente", cli, "Codigo", "Nome");
    det.AddCalculatedField("Total", FieldType::Money);
    det.OnCalcFields = [](Dataset& ds) {
        ds.FieldByName("Total").SetAsCurrency(ds.FieldByName("Valor").AsCurrency() * int64_t(ds.FieldByName("Quant").AsInteger()));
    };
    cli.Open();
    det.Open();
    auto totals = [&] {
        QStringList r;
        for (det.First(); !det.Eof(); det.Next())
            r << det.FieldByName("NomeCliente").AsString() + "=" + det.FieldByName("Total").AsString();
        return r;
    };
    EXPECT_EQ(totals(), QStringList({"Ana=3.00", "Ana=7.50"}));
    cli.Next();
    EXPECT_EQ(totals(), QStringList({"Bia=29.97"}));
    det.Insert();   // a new detail row takes the master's key
    EXPECT_EQ(det.FieldByName("Cliente").AsString(), "2");
    det.FieldByName("Valor").SetAsString("1");
    det.FieldByName("Quant").SetAsInteger(2);
    EXPECT_EQ(det.FieldByName("Total").AsCurrency(), Currency::fromInt(2));
    det.Post();
    EXPECT_EQ(totals().size(), 2);

    // Detail query by parameter.
    Query q(this->d, "SELECT Id, Valor FROM Itens WHERE Cliente = :Codigo ORDER BY Id");
    q.SetFieldType("Valor", FieldType::Money);
    q.SetMaster(&cli, {{"Codigo", "Codigo"}});
    q.Open();
    int n = 0;
    for (; !q.Eof(); q.Next()) ++n;
    EXPECT_EQ(n, 2);
    cli.First();
    q.First();
    EXPECT_EQ(q.FieldByName("Valor").AsCurrency(), Currency::fromInt(1));
}

// A new master row has no detail rows: the detail must not keep showing (and
// let a window edit) the rows of the master row shown before the insert.
TYPED_TEST(DbTest, DetailOfAnInsertingMasterIsEmptyAndItsNewRowTakesTheKey)
{
    this->addCliente("1", "Ana");
    Table itens(this->d, "Itens");
    itens.Open();
    itens.Insert();
    itens.FieldByName("Cliente").SetAsString("1");
    itens.FieldByName("Valor").SetAsCurrency(Currency::fromInt(5));
    ASSERT_TRUE(itens.Post());

    Table cli(this->d, "Cad_Clientes");
    Table det(this->d, "Itens");
    det.SetMaster(&cli, {{"Codigo", "Cliente"}});
    Query q(this->d, "SELECT Id FROM Itens WHERE Cliente = :Codigo");
    q.SetMaster(&cli, {{"Codigo", "Codigo"}});
    cli.Open();
    det.Open();
    q.Open();
    ASSERT_EQ(det.RecordCount(), 1);
    int mudancas = 0;
    det.AddListener([&] { ++mudancas; });

    cli.Insert();
    EXPECT_TRUE(det.IsEmpty());
    EXPECT_EQ(det.RecordCount(), 0);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_GT(mudancas, 0);   // grids over the detail are told
    EXPECT_FALSE(det.Locate("Cliente", "1"));
    // Edit on the empty detail starts a new row (as the freight window does): it is not the old one.
    det.Edit();
    ASSERT_EQ(det.state(), State::Insert);
    EXPECT_TRUE(det.FieldByName("Cliente").IsNull());
    det.FieldByName("Valor").SetAsCurrency(Currency::fromInt(7));
    EXPECT_THROW(det.Post(), Error);   // no key yet: nothing is written without it
    EXPECT_EQ(det.state(), State::Insert);

    cli.FieldByName("Codigo").SetAsString("2");
    cli.FieldByName("Nome").SetAsString("Bia");
    EXPECT_EQ(det.FieldByName("Cliente").AsString(), "2");
    ASSERT_TRUE(cli.Post());
    EXPECT_EQ(det.FieldByName("Cliente").AsString(), "2");
    ASSERT_TRUE(det.Post());
    EXPECT_EQ(det.RecordCount(), 1);
    EXPECT_EQ(det.FieldByName("Valor").AsCurrency(), Currency::fromInt(7));
    cli.First();
    EXPECT_EQ(det.RecordCount(), 1);
    EXPECT_EQ(det.FieldByName("Valor").AsCurrency(), Currency::fromInt(5));   // the first master's row is untouched

    // Cancelling the new master row drops the detail row typed for it.
    cli.Insert();
    det.Insert();
    det.FieldByName("Valor").SetAsCurrency(Currency::fromInt(9));
    cli.Cancel();
    EXPECT_EQ(det.state(), State::Browse);
    EXPECT_EQ(det.FieldByName("Cliente").AsString(), "1");
    Table todos(this->d, "Itens");
    todos.Open();
    EXPECT_EQ(todos.RecordCount(), 2);
}

TYPED_TEST(DbTest, QueryParametersAreBound)
{
    this->addCliente("1", "O'Brien", "Niterói");
    this->addCliente("2", "Ana", "Niterói");
    {
        Table t(this->d, "Cad_Clientes");
        t.Open();
        t.Locate("Codigo", "1");
        t.Edit();
        t.FieldByName("Nascimento").SetAsDate(QDate(2024, 3, 25));
        t.Post();
    }
    Query q(this->d);
    q.SetSQL("SELECT Codigo, Nome FROM Cad_Clientes WHERE (Nome = :Nome OR Cidade = :Nome) AND Nascimento >= :Inicial"
             " AND Nascimento <= :Final AND Nome <> ':Texto'");
    EXPECT_EQ(q.ParamNames(), QStringList({"Nome", "Inicial", "Final"}));
    q.ParamByName("Nome", "O'Brien");
    q.ParamByName("Inicial", QDate(2024, 3, 1));
    EXPECT_THROW(q.Open(), Error);   // :Final missing
    q.ParamByName("Final", QDate(2024, 3, 31));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("codigo").AsString(), "1");   // field names match in any case
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.Last();
    EXPECT_EQ(q.FieldByName("Nome").AsString(), "O'Brien");
    EXPECT_TRUE(q.Locate("Nome", "o'brien", CaseInsensitive));
}

// Rows read one by one for a dataset (on SQLite straight from its row, past
// the first) give the values of Qt's own reading, in every column type; and
// a statement read to its end stays at its end.
TYPED_TEST(DbTest, RowsReadOneByOneGiveTheDriversValues)
{
    const QStringList nomes{QStringLiteral("Ação"), QStringLiteral("Ωμέγα € 🚚"), QString(), QStringLiteral("x")};
    for (int i = 0; i < nomes.size(); ++i) {
        Table t(this->d, "Cad_Clientes");
        t.Open();
        t.Insert();
        t.FieldByName("Codigo").SetAsString(QString::number(i));
        t.FieldByName("Nome").SetAsString(nomes[i]);
        if (i % 2) {
            t.FieldByName("Cidade").SetAsString(QStringLiteral("Niterói"));
            t.FieldByName("Limite").SetAsCurrency(*Currency::parse("1.234,5678"));
            t.FieldByName("Nascimento").SetAsDate(QDate(2000, 2, 29));
            t.FieldByName("Cadastro").SetAsDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
            t.FieldByName("Peso").SetAsFloat(-2.75);
            t.FieldByName("Obs").SetAsString(QString(700, QChar(0x3A9)));
        }
        ASSERT_TRUE(t.Post());
    }
    const QString texto = QStringLiteral("SELECT Codigo, Nome, Cidade, Limite, Ativo, Nascimento, Cadastro, Peso, Obs "
                                         "FROM Cad_Clientes ORDER BY Codigo");
    const QList<FieldType> tipos{FieldType::Text, FieldType::Text, FieldType::Text, FieldType::Money, FieldType::Boolean,
                                 FieldType::Date, FieldType::DateTime, FieldType::Float, FieldType::Memo};
    std::vector<QVector<QVariant>> esperadas;
    {
        sql::Statement st = sql::exec(this->d, texto);
        while (st->next()) {
            QVector<QVariant> linha;
            for (int c = 0; c < tipos.size(); ++c) linha << sql::fromDb(this->d.backend(), tipos[c], st->value(c));
            esperadas.push_back(linha);
        }
    }
    ASSERT_EQ(esperadas.size(), size_t(nomes.size()));
    sql::Statement st = sql::exec(this->d, texto);
    QVector<QVariant> linha;
    for (size_t i = 0; i < esperadas.size(); ++i) {
        ASSERT_TRUE(sql::nextRow(*st, this->d.backend(), tipos, linha)) << i;
        for (int c = 0; c < tipos.size(); ++c) {
            EXPECT_EQ(linha[c], esperadas[i][c]) << "linha " << i << ", coluna " << c;
            EXPECT_EQ(linha[c].typeId(), esperadas[i][c].typeId()) << "linha " << i << ", coluna " << c;
        }
    }
    EXPECT_EQ(linha[1].toString(), nomes.last());
    EXPECT_FALSE(sql::nextRow(*st, this->d.backend(), tipos, linha));
    EXPECT_FALSE(sql::nextRow(*st, this->d.backend(), tipos, linha));   // not read again from the start
}

// A statement handed on (moved) keeps reading: the one it came from lets
// go of the query and does not end the read when it goes away.
TYPED_TEST(DbTest, MovedStatementKeepsReading)
{
    for (int i = 1; i <= 3; ++i) this->addCliente(QString::number(i), QStringLiteral("Cliente %1").arg(i), "Niterói");
    std::optional<sql::Statement> guardado;
    {
        sql::Statement s = sql::exec(this->d, "SELECT Codigo FROM Cad_Clientes ORDER BY Codigo");
        ASSERT_TRUE(s->next());
        guardado.emplace(std::move(s));
    }
    QStringList lidos{(*guardado)->value(0).toString()};
    while ((*guardado)->next()) lidos << (*guardado)->value(0).toString();
    EXPECT_EQ(lidos, QStringList({"1", "2", "3"}));
}

TYPED_TEST(DbTest, EnsureAddsMissingColumnsAndIndexes)
{
    const TableDef old = TableDef("Cad_Grupos").text("Codigo", 3).text("Nome", 30).primaryKey({"Codigo"});
    ensure(this->d, {&old});
    {
        Table t(this->d, "Cad_Grupos");
        Schema::add(old);
        t.Open();
        t.Insert();
        t.FieldByName("Codigo").SetAsString("001");
        t.FieldByName("Nome").SetAsString("Peças");
        t.Post();
    }
    const TableDef& now = Schema::add(TableDef("Cad_Grupos")
                                          .text("Codigo", 3)
                                          .text("Nome", 30)
                                          .money("Margem").defaultValue("12,5")
                                          .boolean("Ativo").defaultValue("T").notNull()
                                          .primaryKey({"Codigo"})
                                          .uniqueIndex({"Nome"}));
    ensure(this->d, {&now});
    ensure(this->d, {&now});   // a second run changes nothing
    Table t(this->d, "Cad_Grupos");
    t.Open();
    EXPECT_EQ(t.FieldByName("Nome").AsString(), "Peças");
    EXPECT_EQ(t.FieldByName("Ativo").AsString(), "T");
    t.Insert();
    EXPECT_EQ(t.FieldByName("Margem").AsCurrency(), *Currency::parse("12,5"));
    t.FieldByName("Codigo").SetAsString("002");
    t.FieldByName("Nome").SetAsString("Peças");
    EXPECT_THROW(t.Post(), Error);   // the new unique index is there
    t.Cancel();
}

// An index the declaration retires is dropped where an earlier version made
// it, the rows and the other indexes stay, and the next start finds nothing
// to do; a name both declared and retired is refused.
TYPED_TEST(DbTest, EnsureDropsRetiredIndexesOnly)
{
    // The table's indexes among the ones this test names.
    const auto indices = [&] {
        const QSet<QString> existentes = ddl::existingIndexes(this->d);
        QStringList r;
        for (const char* n : {"IX_CAD_VELHOS_1", "IX_CAD_VELHOS_2", "IX_NUNCA_FEITO", "IX_VELHOS_BAIXA"})
            if (existentes.contains(QLatin1String(n))) r << QLatin1String(n);
        return r;
    };
    const TableDef old = TableDef("Cad_Velhos").text("Codigo", 3).text("Nome", 30).date("Baixa")
                             .primaryKey({"Codigo"}).index({"Nome"}).index({"Baixa", "Nome"}).index({"Baixa"}, false, "IX_Velhos_Baixa");
    ensure(this->d, {&old});
    sql::exec(this->d, QStringLiteral("INSERT INTO Cad_Velhos (Codigo, Nome) VALUES ('001', 'Peças')"));
    ASSERT_EQ(indices(), QStringList({"IX_CAD_VELHOS_1", "IX_CAD_VELHOS_2", "IX_VELHOS_BAIXA"}));

    const TableDef now = TableDef("Cad_Velhos").text("Codigo", 3).text("Nome", 30).date("Baixa")
                             .primaryKey({"Codigo"}).index({"Nome"}, false, "IX_Cad_Velhos_1")
                             .retiredIndex("IX_Cad_Velhos_2").retiredIndex("IX_Velhos_Baixa").retiredIndex("IX_Nunca_Feito");
    ensure(this->d, {&now});
    EXPECT_EQ(indices(), QStringList({"IX_CAD_VELHOS_1"}));
    ensure(this->d, {&now});   // a second run changes nothing
    EXPECT_EQ(indices(), QStringList({"IX_CAD_VELHOS_1"}));
    sql::Statement q = sql::exec(this->d, QStringLiteral("SELECT Nome FROM Cad_Velhos WHERE Codigo = '001'"));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toString(), "Peças");

    const TableDef ambos = TableDef("Cad_Velhos").text("Codigo", 3).text("Nome", 30).date("Baixa")
                               .primaryKey({"Codigo"}).index({"Nome"}).retiredIndex("IX_Cad_Velhos_1");
    EXPECT_THROW(ensure(this->d, {&ambos}), Error);
    EXPECT_EQ(indices(), QStringList({"IX_CAD_VELHOS_1"}));
}

// The tables, columns and indexes an ensure creates are all there or none
// (on SQLite inside the caller's transaction, as the start-up runs it): a
// statement that fails, or a stop asked for through the progress, leaves
// none of them, and the next ensure creates them all.
TYPED_TEST(DbTest, EnsureCreatesAllOrNothingAndCanBeStopped)
{
    const TableDef a = TableDef("Lote_A").text("X", 5).defaultValue("it's").index({"X"}, false, "IX_LOTE");
    const TableDef b = TableDef("Lote_B").text("Y", 3).index({"Y"}, false, "IX_LOTE");   // a name already taken
    const TableDef b2 = TableDef("Lote_B").text("Y", 3).index({"Y"}, false, "IX_LOTE_B");
    const auto tabelas = [&] {
        QStringList r;
        for (const QString& t : this->d.connection().tables())
            if (t.startsWith(QStringLiteral("LOTE_"), Qt::CaseInsensitive)) r << t.toUpper();
        r.sort();
        return r;
    };
    const auto rodar = [&](const QList<const TableDef*>& defs, const EnsureProgress& progresso) {
        std::optional<Transaction> t;
        if (this->d.backend() == Backend::SQLite) t.emplace(this->d);
        ensure(this->d, defs, progresso);
        if (t) t->commit();
    };
    EXPECT_THROW(rodar({&a, &b}, {}), Error);
    EXPECT_EQ(tabelas(), QStringList());

    QList<std::pair<int, int>> vistos;
    try {
        rodar({&a, &b2}, [&](int feitos, int total) {
            vistos.append({feitos, total});
            return feitos == 0;
        });
        ADD_FAILURE() << "não parou";
    } catch (const Error& e) {
        EXPECT_TRUE(e.mensagem().contains(u"interrompida")) << e.what();
    }
    // Told 0 of 4 until the first statements went (on Firebird again while
    // they are on their way, as often as that takes), then stopped at the
    // first call that had something done.
    ASSERT_GE(vistos.size(), 2);
    for (int i = 0; i + 1 < vistos.size(); ++i) EXPECT_EQ(vistos[i], std::make_pair(0, 4)) << i;
    EXPECT_GT(vistos.last().first, 0);
    EXPECT_EQ(tabelas(), QStringList());

    vistos.clear();
    rodar({&a, &b2}, [&](int feitos, int total) {
        vistos.append({feitos, total});
        return true;
    });
    EXPECT_EQ(tabelas(), (QStringList{u"LOTE_A"_qs, u"LOTE_B"_qs}));
    ASSERT_FALSE(vistos.isEmpty());
    EXPECT_EQ(vistos.first(), std::make_pair(0, 4));
    EXPECT_EQ(vistos.last(), std::make_pair(4, 4));
    // The default with a quote went through as it is declared.
    sql::execDirect(this->d, "INSERT INTO Lote_A DEFAULT VALUES");
    Query q(this->d, "SELECT X FROM Lote_A");
    q.Open();
    EXPECT_EQ(q.FieldByName("X").AsString(), "it's");
    // Nothing left to create: the progress is not called.
    vistos.clear();
    rodar({&a, &b2}, [&](int feitos, int total) {
        vistos.append({feitos, total});
        return true;
    });
    EXPECT_TRUE(vistos.isEmpty());
}

// Work run aside uses the caller's connection (another name on the same
// location included) on a thread of its own while the caller is called
// back on its own thread; its error comes back to the caller, and the
// connection is the caller's again afterwards.
TYPED_TEST(DbTest, WorkAsideUsesTheConnectionAndReturnsItsError)
{
    const std::thread::id nossa = std::this_thread::get_id();
    Database outroNome(QStringLiteral("OutroNome"));
    outroNome.configure(this->d.params());
    ASSERT_TRUE(outroNome.open());
    std::thread::id deles;
    std::atomic<int> chamadas = 0;
    bool foraDaNossa = true;
    runAside(
        this->d,
        [&] {
            deles = std::this_thread::get_id();
            inTransaction(outroNome, [&] {
                sql::exec(this->d, QStringLiteral("INSERT INTO Cad_Clientes (Codigo, Nome) VALUES (?, ?)"),
                          {QStringLiteral("A1"), QStringLiteral("AO LADO")});
            });
            // Ends only once the caller was called back meanwhile.
            while (chamadas == 0) std::this_thread::yield();
        },
        [&] {
            ++chamadas;
            foraDaNossa = foraDaNossa && std::this_thread::get_id() == nossa;
        });
    EXPECT_NE(deles, nossa);
    EXPECT_GE(chamadas.load(), 1);
    EXPECT_TRUE(foraDaNossa);
    Query q(this->d, "SELECT Nome FROM Cad_Clientes WHERE Codigo = 'A1'");
    q.Open();
    EXPECT_EQ(q.FieldByName("Nome").AsString(), "AO LADO");

    try {
        runAside(this->d, [&] { sql::execDirect(this->d, "SELECT * FROM TabelaQueNaoExiste"); }, {});
        ADD_FAILURE() << "o erro não voltou";
    } catch (const Error&) {
    }
    inTransaction(this->d, [&] { sql::execDirect(this->d, "UPDATE Cad_Clientes SET Nome = 'DE VOLTA' WHERE Codigo = 'A1'"); });
    Query depois(this->d, "SELECT Nome FROM Cad_Clientes WHERE Codigo = 'A1'");
    depois.Open();
    EXPECT_EQ(depois.FieldByName("Nome").AsString(), "DE VOLTA");
    outroNome.close();
}

// The server's commit of many new tables takes a while: the progress keeps
// being told, from the caller's thread, until it is done, and cannot stop
// it then; the tables are all there and the connection goes on working on
// the caller's thread. The first "all sent" comes before the commit: here
// the progress asks to stop at every call after it, all of them during the
// commit, and none is heeded.
TYPED_TEST(DbTest, EnsureKeepsTellingItsProgressWhileTheCommitRuns)
{
    std::vector<TableDef> defs;
    for (int i = 0; i < 100; ++i)
        defs.push_back(TableDef(QStringLiteral("Muitas_%1").arg(i)).text("Codigo", 6).text("Nome", 40).date("Dia")
                           .primaryKey({"Codigo"}).index({"Nome"}).index({"Dia", "Nome"}));
    QList<const TableDef*> lista;
    for (const TableDef& t : defs) lista << &t;

    const std::thread::id nossa = std::this_thread::get_id();
    int tudoEnviado = 0;   // calls with every statement sent
    bool outraLinha = false;
    std::optional<Transaction> t;
    if (this->d.backend() == Backend::SQLite) t.emplace(this->d);
    ensure(this->d, lista, [&](int feitos, int total) {
        outraLinha = outraLinha || std::this_thread::get_id() != nossa;
        if (feitos < total) return true;
        return ++tudoEnviado == 1;
    });
    if (t) t->commit();
    EXPECT_FALSE(outraLinha);
    // On Firebird told again while the commit ran; SQLite commits with the caller.
    if (this->d.backend() == Backend::Firebird) { EXPECT_GE(tudoEnviado, 2); }
    else { EXPECT_EQ(tudoEnviado, 1); }

    int criadas = 0;
    for (const QString& n : this->d.connection().tables())
        if (n.startsWith(QStringLiteral("MUITAS_"), Qt::CaseInsensitive)) ++criadas;
    EXPECT_EQ(criadas, 100);
    inTransaction(this->d, [&] { sql::execDirect(this->d, "INSERT INTO Muitas_99 (Codigo, Nome) VALUES ('1', 'um')"); });
    Query q(this->d, "SELECT Nome FROM Muitas_99");
    q.Open();
    EXPECT_EQ(q.FieldByName("Nome").AsString(), "um");
}

// A stop asked for at the first "all sent", the named step before the
// commit, is heeded: nothing is created, and the next ensure creates it all.
TYPED_TEST(DbTest, EnsureStoppedOnceAllIsSentCreatesNothing)
{
    std::vector<TableDef> defs;
    for (int i = 0; i < 20; ++i)
        defs.push_back(TableDef(QStringLiteral("Paradas_%1").arg(i)).text("Codigo", 6).primaryKey({"Codigo"}).index({"Codigo"}, true));
    QList<const TableDef*> lista;
    for (const TableDef& t : defs) lista << &t;
    const auto criadas = [&] {
        int n = 0;
        for (const QString& t : this->d.connection().tables())
            if (t.startsWith(QStringLiteral("PARADAS_"), Qt::CaseInsensitive)) ++n;
        return n;
    };
    QList<std::pair<int, int>> vistos;
    try {
        std::optional<Transaction> t;
        if (this->d.backend() == Backend::SQLite) t.emplace(this->d);
        ensure(this->d, lista, [&](int feitos, int total) {
            vistos.append({feitos, total});
            return feitos < total;
        });
        ADD_FAILURE() << "não parou";
    } catch (const Error& e) {
        EXPECT_TRUE(e.mensagem().contains(u"interrompida")) << e.what();
    }
    ASSERT_FALSE(vistos.isEmpty());
    EXPECT_EQ(vistos.last().first, vistos.last().second);
    EXPECT_EQ(std::count_if(vistos.begin(), vistos.end(), [](const auto& v) { return v.first == v.second; }), 1);
    EXPECT_EQ(criadas(), 0);
    ensure(this->d, lista);
    EXPECT_EQ(criadas(), 20);
}

// A commit the server refuses (a unique index over rows that repeat, which
// the server builds at the commit) leaves no transaction of the connection
// behind: a row the refused transaction had written is not held, and the
// same row is written at once by the next one.
TYPED_TEST(DbTest, AFailedCommitLeavesNoTransactionBehind)
{
    if (this->d.backend() != Backend::Firebird) GTEST_SKIP() << "o SQLite recusa o índice no próprio comando";
    sql::execDirect(this->d, "CREATE TABLE Repetidos (X INTEGER)");
    inTransaction(this->d, [&] {
        sql::execDirect(this->d, "INSERT INTO Repetidos (X) VALUES (1)");
        sql::execDirect(this->d, "INSERT INTO Repetidos (X) VALUES (1)");
    });
    const auto transacoes = [&] {
        sql::Statement q = sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
        return q->next() ? q->value(0).toInt() : -1;
    };
    const int antes = transacoes();   // the one reading them
    try {
        Transaction t(this->d);
        sql::exec(this->d, QStringLiteral("INSERT INTO Numeracao (Tabela, Numero) VALUES ('Recusada', 1)"));
        sql::execDirect(this->d, "CREATE UNIQUE INDEX IX_Repetidos ON Repetidos (X)");
        t.commit();
        ADD_FAILURE() << "o servidor aceitou o índice";
    } catch (const Error&) {
    }
    EXPECT_EQ(transacoes(), antes);
    const int espera = busyWaitMs();
    setBusyWaitMs(2000);
    try {
        inTransaction(this->d, [&] {
            sql::exec(this->d, QStringLiteral("INSERT INTO Numeracao (Tabela, Numero) VALUES ('Recusada', 2)"));
        });
    } catch (const Error& e) {
        ADD_FAILURE() << e.what();
    }
    setBusyWaitMs(espera);
    sql::Statement q = sql::exec(this->d, QStringLiteral("SELECT Numero FROM Numeracao WHERE Tabela = 'Recusada'"));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toInt(), 2);
    EXPECT_FALSE(q->next());
}

namespace {
// The tables two stations create at once (DuasEstacoes, DbWorker.CriarAsMesmasTabelas).
std::vector<TableDef> tabelasDuplas()
{
    std::vector<TableDef> defs;
    for (int i = 0; i < 20; ++i)
        defs.push_back(TableDef(QStringLiteral("Duplas_%1").arg(i)).text("Codigo", 6).text("Nome", 40)
                           .primaryKey({"Codigo"}).index({"Nome"}));
    return defs;
}
}

// The second station: reads what is there, says so on a line of its own
// ("lido"), then creates the same tables; "fim" when its ensure ended well.
TEST(DbWorker, CriarAsMesmasTabelas)
{
    const QString location = qEnvironmentVariable("PRADOMERIS_DB_DUPLAS");
    if (location.isEmpty()) GTEST_SKIP() << "estação do teste de duas estações criando as mesmas tabelas";
    ConnectionParams p;
    p.backend = Backend::Firebird;
    p.location = location;
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    Database d("Ravavozov");
    d.configure(p);
    QString err;
    ASSERT_TRUE(bancoteste::Conectar(d, &err)) << err.toStdString();
    const std::vector<TableDef> defs = tabelasDuplas();
    QList<const TableDef*> lista;
    for (const TableDef& t : defs) lista << &t;
    bool lido = false;
    try {
        ensure(d, lista, [&](int, int) {
            if (!lido) std::printf("lido\n");
            std::fflush(stdout);
            lido = true;
            return true;
        });
        std::printf("fim\n");
    } catch (const Error& e) {
        std::printf("erro %s\n", qPrintable(e.mensagem() + u' ' + e.detail()));
    }
    std::fflush(stdout);
}

// Two stations start on a new database at the same moment and create the
// same tables: the second read the catalogue before the first committed,
// so what it sends collides with the first's tables; it runs again from
// what is there then, and both end well, every table made once.
TYPED_TEST(DbTest, TwoStationsCreatingTheSameTablesBothEndWell)
{
    if (this->d.backend() != Backend::Firebird) GTEST_SKIP() << "o SQLite grava uma estação de cada vez";
    const std::vector<TableDef> defs = tabelasDuplas();
    QList<const TableDef*> lista;
    for (const TableDef& t : defs) lista << &t;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PRADOMERIS_DB_DUPLAS", this->d.params().location);
    QProcess segunda;
    segunda.setProcessEnvironment(env);
    segunda.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QByteArray saida;
    bool iniciada = false;
    ensure(this->d, lista, [&](int feitos, int total) {
        if (feitos < total || iniciada) return true;
        iniciada = true;
        // All of the first station's tables are sent, none committed: the
        // second reads the catalogue now, and the first commits after it.
        segunda.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DbWorker.CriarAsMesmasTabelas"});
        while (!saida.contains("lido\n") && segunda.waitForReadyRead(120000)) saida += segunda.readAllStandardOutput();
        return true;
    });
    ASSERT_TRUE(segunda.waitForFinished(180000));
    saida += segunda.readAllStandardOutput();
    EXPECT_TRUE(saida.contains("lido\nfim\n")) << saida.toStdString();
    int criadas = 0;
    for (const QString& n : this->d.connection().tables())
        if (n.startsWith(QStringLiteral("DUPLAS_"), Qt::CaseInsensitive)) ++criadas;
    EXPECT_EQ(criadas, 20);
}

namespace {
// Keys and columns of the upgraded table, in key order.
struct LinhaCaixaMov {
    qint64 seq;
    QString chave, obs;
};
QList<LinhaCaixaMov> linhasCaixaMov(Database& d)
{
    Query q(d, "SELECT Seq, Chave, Obs FROM Caixa_Mov ORDER BY Seq");
    q.Open();
    QList<LinhaCaixaMov> r;
    for (; !q.Eof(); q.Next())
        r.append({q.FieldByName("Seq").AsInteger(), q.FieldByName("Chave").AsString(), q.FieldByName("Obs").AsString()});
    return r;
}
}

// A table with rows gains an auto-increment key (neither back-end can add one
// as such): the rows stay, each with its own key, new rows get the next one,
// and a column the new declaration lacks keeps its values.
TYPED_TEST(DbTest, EnsureAddsAutoIncrementKeyToTableWithRows)
{
    const TableDef& old = Schema::add(TableDef("Caixa_Mov").text("Chave", 6).money("Valor").text("Obs", 20)
                                          .primaryKey({"Chave"}));
    ensure(this->d, {&old});
    {
        Table t(this->d, "Caixa_Mov");
        t.Open();
        for (const char* c : {"000003", "000001", "000002"}) {
            t.Insert();
            t.FieldByName("Chave").SetAsString(c);
            t.FieldByName("Valor").SetAsString("1,25");
            t.FieldByName("Obs").SetAsString(QStringLiteral("obs ") + c);
            ASSERT_TRUE(t.Post());
        }
    }
    const TableDef& now = Schema::add(TableDef("Caixa_Mov")
                                          .text("Chave", 6).money("Valor")
                                          .autoIncrement("Seq")
                                          .text("Hist", 10).defaultValue("x").notNull()
                                          .index({"Chave"}, false, "IX_Caixa_Mov_Chave"));
    ensure(this->d, {&now});
    const QList<LinhaCaixaMov> antes = linhasCaixaMov(this->d);
    ASSERT_EQ(antes.size(), 3);
    QSet<qint64> chaves;
    QStringList valores;
    for (const LinhaCaixaMov& l : antes) {
        EXPECT_GT(l.seq, 0);
        chaves.insert(l.seq);
        valores << l.chave + '|' + l.obs;
    }
    EXPECT_EQ(chaves.size(), 3);
    valores.sort();
    EXPECT_EQ(valores, QStringList({"000001|obs 000001", "000002|obs 000002", "000003|obs 000003"}));

    ensure(this->d, {&now});   // a second run changes nothing
    {
        const QList<LinhaCaixaMov> depois = linhasCaixaMov(this->d);
        ASSERT_EQ(depois.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(depois[i].seq, antes[i].seq);
            EXPECT_EQ(depois[i].chave, antes[i].chave);
        }
    }

    Table t(this->d, "Caixa_Mov");
    t.Open();
    EXPECT_EQ(t.FieldByName("Hist").AsString(), "x");
    t.Insert();
    t.FieldByName("Chave").SetAsString("000004");
    t.FieldByName("Valor").SetAsString("2,50");
    ASSERT_TRUE(t.Post());
    const qint64 nova = t.FieldByName("Seq").AsInteger();
    EXPECT_GT(nova, antes.last().seq);
    t.Edit();
    t.FieldByName("Valor").SetAsString("3,75");
    ASSERT_TRUE(t.Post());
    Table r(this->d, "Caixa_Mov");
    r.Open();
    ASSERT_TRUE(r.Locate("Seq", nova));
    EXPECT_EQ(r.FieldByName("Chave").AsString(), "000004");
    EXPECT_EQ(r.FieldByName("Valor").AsCurrency(), Currency::fromCents(375));
    EXPECT_EQ(r.FieldByName("Hist").AsString(), "x");

    // The index of the declaration is there after the rebuild.
    Query ix(this->d, this->d.backend() == Backend::SQLite
                          ? "SELECT name FROM sqlite_master WHERE type = 'index' AND UPPER(name) = 'IX_CAIXA_MOV_CHAVE'"
                          : "SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_CAIXA_MOV_CHAVE'");
    ix.Open();
    EXPECT_EQ(ix.RecordCount(), 1);
}

// Firebird: an upgrade stopped after the key column was added (rows not
// numbered, no trigger) is finished by the next start.
TYPED_TEST(DbTest, EnsureFinishesAutoIncrementKeyLeftHalfway)
{
    if (this->d.backend() != Backend::Firebird) GTEST_SKIP() << "SQLite rebuilds the table in one transaction";
    const TableDef& old = Schema::add(TableDef("Caixa_Mov").text("Chave", 6).money("Valor").text("Obs", 20));
    ensure(this->d, {&old});
    sql::execDirect(this->d, "INSERT INTO Caixa_Mov (Chave, Obs) VALUES ('000001', 'a')");
    sql::execDirect(this->d, "INSERT INTO Caixa_Mov (Chave, Obs) VALUES ('000002', 'b')");
    sql::execDirect(this->d, "ALTER TABLE Caixa_Mov ADD Seq INTEGER");
    sql::execDirect(this->d, "UPDATE Caixa_Mov SET Seq = 7 WHERE Chave = '000002'");
    const TableDef& now = Schema::add(TableDef("Caixa_Mov").text("Chave", 6).money("Valor").autoIncrement("Seq"));
    ensure(this->d, {&now});
    const QList<LinhaCaixaMov> linhas = linhasCaixaMov(this->d);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].chave, "000002");   // the key already given stays
    EXPECT_EQ(linhas[0].seq, 7);
    EXPECT_GT(linhas[1].seq, 7);
    Table t(this->d, "Caixa_Mov");
    t.Open();
    t.Insert();
    t.FieldByName("Chave").SetAsString("000003");
    ASSERT_TRUE(t.Post());
    EXPECT_GT(t.FieldByName("Seq").AsInteger(), linhas[1].seq);
}

// ---- two processes, one counter

// Worker: runs only when started by CounterSurvivesTwoWriters.
TEST(DbWorker, IncrementCounter)
{
    const QString backend = qEnvironmentVariable("PRADOMERIS_DB_WORKER");
    if (backend.isEmpty()) GTEST_SKIP() << "worker of the two-process test";
    ConnectionParams p;
    p.backend = backend == "fb" ? Backend::Firebird : Backend::SQLite;
    p.location = qEnvironmentVariable("PRADOMERIS_DB_WORKER_LOCATION");
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    Schema::add(numeracao());
    Database d("Ravavozov");
    d.configure(p);
    QString err;
    ASSERT_TRUE(bancoteste::Conectar(d, &err)) << err.toStdString();
    Table n(d, "Numeracao");
    n.Open();
    for (int i = 0; i < 200; ++i) {
        inTransaction(d, [&] {
            ASSERT_TRUE(n.Locate("Tabela", "Contador"));
            n.Edit();   // re-reads (and locks) the row inside the transaction
            n.FieldByName("Numero").SetAsInteger(n.FieldByName("Numero").AsInteger() + 1);
            n.Post();
        });
    }
}

TYPED_TEST(DbTest, CounterSurvivesTwoWriters)
{
    {
        Table n(this->d, "Numeracao");
        n.Open();
        n.Insert();
        n.FieldByName("Tabela").SetAsString("Contador");
        n.Post();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PRADOMERIS_DB_WORKER", TypeParam::kind == Backend::Firebird ? "fb" : "sqlite");
    env.insert("PRADOMERIS_DB_WORKER_LOCATION", this->d.params().location);
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DbWorker.IncrementCounter"});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(180000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    Table n(this->d, "Numeracao");
    n.Open();
    ASSERT_TRUE(n.Locate("Tabela", "Contador"));
    EXPECT_EQ(n.FieldByName("Numero").AsInteger(), 400);
}

}
