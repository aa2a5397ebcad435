// The in-memory dataset, the grid model and the DDL text of each back-end.
#include "platform/db/DatasetModel.h"
#include "platform/db/MemoryDataset.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"

#include <QAbstractItemModelTester>
#include <QPoint>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace db;

namespace {

// Checks a dataset held in memory, a Qt model over a database table, the DDL text of each back-end
// and the conversion of money on its way to a database. Tests on the fixture start from the same
// four rows, because gtest builds a new fixture object per test, and they move one shared cursor
// through index, filter, Locate and Delete. The model test works on a temporary database file and
// moves the position from both sides, model and table. The DDL and money tests open no database
// and compare returned values only.
struct Memoria : ::testing::Test {
    void SetUp() override
    {
        m.AddField("Codigo", FieldType::Text, 5);
        m.AddField("Nome", FieldType::Text, 30);
        m.AddField("Valor", FieldType::Money, 0, 0);
        m.CreateDataSet();
        // The codes arrive as 3, 1, 2, 4, an order that follows neither code nor amount, so a
        // sorted walk can be told from an unsorted one.
        for (auto [c, n, v] : {std::tuple{"3", "Célia", 300}, {"1", "ana", 100}, {"2", "Bruno", 200}, {"4", "Ângela", 50}}) {
            m.Append();
            m.FieldByName("Codigo").SetAsString(c);
            m.FieldByName("Nome").SetAsString(n);
            m.FieldByName("Valor").SetAsCurrency(Currency::fromCents(v));
            m.Post();
        }
    }
    // Walks from First to Eof, so the result shows the active filter and order together. It moves
    // the cursor: a test that needs a certain row must position again afterwards.
    QStringList codes()
    {
        QStringList r;
        for (m.First(); !m.Eof(); m.Next()) r << m.FieldByName("Codigo").AsString();
        return r;
    }
    MemoryDataset m;
};

TEST_F(Memoria, KeepsInsertionOrderUntilAnIndexIsChosen)
{
    EXPECT_EQ(codes(), QStringList({"3", "1", "2", "4"}));
    m.SetIndexFieldNames("Codigo");
    EXPECT_EQ(codes(), QStringList({"1", "2", "3", "4"}));
    m.SetIndexFieldNames("Valor");
    EXPECT_EQ(codes(), QStringList({"4", "1", "2", "3"}));
    m.Last();
    EXPECT_EQ(m.FieldByName("Codigo").AsString(), "3");
    m.Prior();
    EXPECT_EQ(m.FieldByName("Codigo").AsString(), "2");
    // 1.5 lies between the 1.00 of code 1 and the 2.00 of code 2; without an exact match the
    // search settles on the next higher key.
    m.FindNearest({1.5});   // money as units
    EXPECT_EQ(m.FieldByName("Codigo").AsString(), "2");
}

TEST_F(Memoria, FiltersLocateEditAndDelete)
{
    // Both conditions must hold. Célia (3.00) and ana (1.00) pass; Bruno has no letter a, and
    // Ângela falls out at 0.50. The 1 means one unit, not one cent, and the closing true ignores
    // case.
    m.SetFilter({{"Valor", Op::Ge, 1}, {"Nome", Op::Contains, "A", true}});
    EXPECT_EQ(codes(), QStringList({"3", "1"}));
    EXPECT_EQ(m.RecordCount(), 2);
    m.SetFilter({{"Codigo", Op::In, QVariantList{"4", "1"}}});
    EXPECT_EQ(m.RecordCount(), 2);
    // An empty list matches no row; it is not treated as an absent condition.
    m.SetFilter({{"Codigo", Op::In, QVariantList{}}});
    EXPECT_EQ(m.RecordCount(), 0);
    m.ClearFilter();
    EXPECT_TRUE(m.Locate("Nome", "ÂNG", PartialKey | CaseInsensitive));
    EXPECT_EQ(m.FieldByName("Codigo").AsString(), "4");
    EXPECT_FALSE(m.Locate("Nome", "ang", PartialKey | CaseInsensitive));   // accents count
    m.Edit();
    m.FieldByName("Valor").SetAsString("1.234,56");
    m.Post();
    EXPECT_TRUE(m.Locate("Codigo", "1"));
    bool refuse = true;
    // Abort thrown here turns into a false result from Delete, and the row stays. The flag is
    // captured by reference, so clearing it lets the same handler pass the second attempt.
    m.BeforeDelete = [&](Dataset&) { if (refuse) throw Abort(); };
    EXPECT_FALSE(m.Delete());
    refuse = false;
    EXPECT_TRUE(m.Delete());
    EXPECT_EQ(m.FieldByName("Codigo").AsString(), "2");   // the next row
    EXPECT_EQ(codes(), QStringList({"3", "2", "4"}));
    m.Last();
    m.Delete();
    EXPECT_EQ(m.FieldByName("Codigo").AsString(), "2");   // the last row goes: the one before
    // Lookup returns money as the scaled integer inside Currency, hence the comparison with raw()
    // and not with 3 or 300.
    EXPECT_EQ(m.Lookup("Codigo", "3", "Valor").toLongLong(), Currency::fromInt(3).raw());
    m.EmptyDataSet();
    EXPECT_TRUE(m.IsEmpty());
}

TEST(DatasetModel, ShowsRowsInWindowsAndFollowsTheDataset)
{
    QTemporaryDir dir;
    Database d("Ravavozov");
    ConnectionParams p;
    p.location = dir.filePath("m.db");
    d.configure(p);
    ASSERT_TRUE(d.open());
    const TableDef& t = Schema::add(TableDef("Grade").integer("Numero").money("Valor").date("Dia").primaryKey({"Numero"}));
    ensure(d, {&t});
    Table tab(d, "Grade");
    tab.Open();
    for (int i = 0; i < 250; ++i) {
        tab.Insert();
        tab.FieldByName("Numero").SetAsInteger(i);
        tab.FieldByName("Valor").SetAsString("1234,5");
        tab.FieldByName("Dia").SetAsDate(QDate(2024, 3, 25));
        tab.Post();
    }
    tab.Close();
    tab.Open();
    tab.FieldByName("Numero").DisplayLabel = "Número";
    DatasetModel model(tab);
    EXPECT_EQ(model.rowCount(), DatasetModel::Page);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Número");
    // The text 1234,5 comes back in two forms: the display role adds the thousands dot, the edit
    // role leaves it out, and both show two decimals.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "1.234,50");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toString(), "1234,50");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "25/03/2024");
    while (model.canFetchMore()) model.fetchMore();
    EXPECT_EQ(model.rowCount(), 250);
    // Numero counts from 0 in key order, so model row 180 holds record 180. Here the model moves
    // the table; the Next below moves the model.
    model.setCurrentRow(180);
    EXPECT_EQ(tab.FieldByName("Numero").AsInteger(), 180);
    EXPECT_EQ(model.currentRow(), 180);
    tab.Next();
    EXPECT_EQ(model.currentRow(), 181);
    tab.Delete();   // the grid reloads from the start
    EXPECT_EQ(model.rowCount(), DatasetModel::Page);
    {
        // Qt's own consistency checks (they fetch everything as they go; a
        // reset while attached trips the tester itself, so none here).
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(model.rowCount(), 249);
    }
    tab.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(Ddl, TextPerBackend)
{
    // No primaryKey call is needed: autoIncrement alone makes Id the key. notNull and defaultValue
    // apply to the column declared just before them.
    const TableDef t = TableDef("Cad_Produtos")
                           .autoIncrement("Id")
                           .text("Referencia", 20).notNull()
                           .money("Preco").defaultValue("0")
                           .real("Peso")
                           .date("Cadastro")
                           .dateTime("Alterado")
                           .boolean("Ativo").defaultValue("T")
                           .memo("Obs")
                           .blob("Foto")
                           .uniqueIndex({"Referencia"});
    EXPECT_EQ(ddl::createTable(Backend::ODBC, t).toStdString(),
              "CREATE TABLE Cad_Produtos (Id INTEGER IDENTITY(1,1) NOT NULL, Referencia VARCHAR(20) NOT NULL, "
              "Preco NUMERIC(18,4) DEFAULT 0.0000, Peso FLOAT, Cadastro DATE, Alterado DATETIME, "
              "Ativo VARCHAR(1) DEFAULT 'T', Obs VARCHAR(MAX), Foto VARBINARY(MAX), PRIMARY KEY (Id))");
    EXPECT_EQ(ddl::createTable(Backend::Firebird, t).toStdString(),
              "CREATE TABLE Cad_Produtos (Id INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL, "
              "Referencia VARCHAR(20) NOT NULL, Preco NUMERIC(18,4) DEFAULT 0.0000, Peso DOUBLE PRECISION, "
              "Cadastro DATE, Alterado TIMESTAMP, Ativo VARCHAR(1) DEFAULT 'T', Obs BLOB SUB_TYPE TEXT, "
              "Foto BLOB SUB_TYPE BINARY, PRIMARY KEY (Id))");
    // SQLite accepts AUTOINCREMENT only on an inline INTEGER PRIMARY KEY, so the key moves into
    // the column and the closing PRIMARY KEY clause goes away.
    EXPECT_EQ(ddl::createTable(Backend::SQLite, t).toStdString(),
              "CREATE TABLE Cad_Produtos (Id INTEGER PRIMARY KEY AUTOINCREMENT, Referencia VARCHAR(20) NOT NULL, "
              "Preco REAL DEFAULT 0.0000, Peso REAL, Cadastro TEXT, Alterado TEXT, Ativo VARCHAR(1) DEFAULT 'T', "
              "Obs TEXT, Foto BLOB)");
    EXPECT_EQ(ddl::addColumn(Backend::ODBC, t, *t.column("Peso")).toStdString(), "ALTER TABLE Cad_Produtos ADD Peso FLOAT");
    EXPECT_EQ(ddl::addColumn(Backend::SQLite, t, *t.column("Peso")).toStdString(),
              "ALTER TABLE Cad_Produtos ADD COLUMN Peso REAL");
    // Indexes are addressed from 0 but named from 1, so index 0 ends in _1.
    EXPECT_EQ(ddl::createIndex(Backend::ODBC, t, 0).toStdString(),
              "CREATE UNIQUE INDEX IX_Cad_Produtos_1 ON Cad_Produtos (Referencia)");
    const TableDef longName("Cad_ProdutosFornecedoresAntigos");
    // The table name alone has 31 characters; with IX_ and _1 it would reach 36, so indexName has
    // to shorten it.
    EXPECT_LE(ddl::indexName(TableDef(longName).text("A", 1).index({"A"}), 0).size(), 31);
}

TEST(Ddl, RefusesNamesThatNeedQuoting)
{
    EXPECT_THROW(TableDef("Cad Clientes"), Error);
    EXPECT_THROW(TableDef("Vendas").date("Data").date("Date"), Error);      // reserved word
    // This column name has 32 characters, one more than the 31 that the table name in the test
    // above is allowed.
    EXPECT_THROW(TableDef("Vendas").text("Valor_Com_Um_Nome_Longo_Demais_X", 1), Error);
    // Unquoted SQL names ignore case, so these two would be one column.
    EXPECT_THROW(TableDef("Vendas").text("Nome", 1).text("NOME", 1), Error);
    EXPECT_THROW(TableDef("Vendas").text("Nome", 1).primaryKey({"Codigo"}), Error);
}

}

// A money value may reach the database as a Currency wrapped in a QVariant,
// as cents-scaled integer, text or double: each is stored as the same amount,
// and a value of any other type is refused instead of becoming 0.
TEST(ValorMonetario, CadaFormaChegaAoBancoComOMesmoValor)
{
    // The C++ type decides the scale: a qlonglong is the stored integer with four decimals, so
    // 12345600 / 10000 = 1234.56, while an int counts whole units and 15 stays 15.0.
    const struct { QVariant entrada; double esperado; } casos[] = {
        {QVariant::fromValue(Currency::fromCents(123456)), 1234.56},
        {QVariant(qlonglong(12345600)), 1234.56},
        {QVariant(int(15)), 15.0},
        {QVariant(QStringLiteral("1234,56")), 1234.56},
        {QVariant(1234.56), 1234.56},
    };
    for (const auto& c : casos) {
        for (Backend b : {Backend::SQLite, Backend::Firebird}) {
            const QVariant v = sql::toDb(b, FieldType::Money, c.entrada);
            EXPECT_DOUBLE_EQ(v.toDouble(), c.esperado) << c.entrada.typeName();
        }
    }
    EXPECT_THROW(sql::toDb(Backend::SQLite, FieldType::Money, QVariant::fromValue(QPoint(1, 2))), Error);
}
