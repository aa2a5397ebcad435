// Dates and date-times on every back-end. Rows written by each path (a
// dataset, a statement binding QDate and QDateTime, a query, a bound text)
// give the same answers on SQLite as on Firebird to the comparisons the
// windows make: a date-time column against a day is that day at midnight,
// as the server compares a timestamp with a date. On SQLite a column holds
// one text per value, and an older database holding several texts for one
// day is brought to it once, at the schema step, each row keeping what it
// reads as.
#include "Backends.h"

#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace db;

namespace {

const TableDef& momentos()
{
    static const TableDef& t = Schema::add(TableDef("Momentos_Forma")
                                               .autoIncrement("Id")
                                               .text("Caminho", 10)
                                               .date("Dia")
                                               .dateTime("Momento")
                                               .index({"Momento"})
                                               .index({"Dia"}));
    return t;
}

const QDate kDia(2026, 12, 15);

// The moments of each path: the last instant of the day before, the day's
// midnight, a millisecond later, mid-morning, the next midnight. `Dia` is
// the moment's date.
QList<QDateTime> moments()
{
    return {QDateTime(kDia.addDays(-1), QTime(23, 59, 59, 999)), QDateTime(kDia, QTime(0, 0)),
            QDateTime(kDia, QTime(0, 0, 0, 1)), QDateTime(kDia, QTime(10, 0)), QDateTime(kDia.addDays(1), QTime(0, 0))};
}

template <class B>
class DateForms : public dbtest::OnBackend<B> {
protected:
    DateForms() : dbtest::OnBackend<B>({&momentos()}) {}

    // Every moment written by the four paths a window or a rule uses.
    void writeAllPaths()
    {
        Database& d = this->d;
        {
            Table t(d, "Momentos_Forma");
            t.Open();
            for (const QDateTime& m : moments()) {
                t.Insert();
                t.FieldByName("Caminho").SetAsString("dataset");
                t.FieldByName("Dia").SetAsDate(m.date());
                t.FieldByName("Momento").SetAsDateTime(m);
                ASSERT_TRUE(t.Post());
            }
        }
        for (const QDateTime& m : moments()) {
            // A day bound as a QDate, a moment as a QDateTime (at midnight too).
            sql::exec(d, "INSERT INTO Momentos_Forma (Caminho, Dia, Momento) VALUES (?, ?, ?)",
                      {QStringLiteral("statement"), m.date(), m});
            // What the rules bind when they write through toDb.
            sql::exec(d, "INSERT INTO Momentos_Forma (Caminho, Dia, Momento) VALUES (?, ?, ?)",
                      {QStringLiteral("toDb"), sql::toDb(d.backend(), FieldType::Date, m.date()),
                       sql::toDb(d.backend(), FieldType::DateTime, m)});
            Query q(d, "INSERT INTO Momentos_Forma (Caminho, Dia, Momento) VALUES (:C, :D, :M)");
            q.ParamByName("C", QStringLiteral("query"));
            q.ParamByName("D", m.date());
            q.ParamByName("M", m);
            q.ExecSQL();
        }
    }

    qlonglong count(const QString& where, const QVariantList& values)
    {
        sql::Statement q = sql::exec(this->d, "SELECT COUNT(*) FROM Momentos_Forma WHERE " + where, values);
        return q->next() ? q->value(0).toLongLong() : -1;
    }
};
TYPED_TEST_SUITE(DateForms, dbtest::Kinds);

// What each comparison keeps of the five moments of one path, as the
// server answers it; every path must give the same on both back-ends.
TYPED_TEST(DateForms, EveryPathComparesAsTheServer)
{
    this->writeAllPaths();
    const QDateTime meiaNoite(kDia, QTime(0, 0)), manha(kDia, QTime(10, 0));
    struct Caso {
        const char* where;
        QVariantList values;
        qlonglong perPath;
    } casos[] = {
        {"Momento <= ?", {kDia}, 2},                           // the day before and the day's midnight
        {"Momento < ?", {kDia}, 1},
        {"Momento = ?", {kDia}, 1},
        {"Momento >= ?", {kDia}, 4},
        {"Momento > ?", {kDia}, 3},
        {"Momento BETWEEN ? AND ?", {kDia, kDia.addDays(1)}, 4},
        {"Momento >= ? AND Momento < ?", {kDia, kDia.addDays(1)}, 3},   // the whole day
        {"Momento <= ?", {meiaNoite}, 2},
        {"Momento = ?", {meiaNoite}, 1},
        {"Momento < ?", {manha}, 3},
        {"Momento <= ?", {manha}, 4},
        {"Dia <= ?", {kDia}, 4},
        {"Dia = ?", {kDia}, 3},
        {"Dia < ?", {kDia}, 1},
        {"Dia BETWEEN ? AND ?", {kDia.addDays(-1), kDia}, 4},
        {"Dia = ?", {meiaNoite}, 3},
        {"Dia <= ?", {manha}, 4},
        {"Dia > ?", {manha}, 1},
        {"Momento <= Dia", {}, 2},                             // midnights only
        {"Momento > Dia", {}, 3},
    };
    const QStringList caminhos{"dataset", "statement", "toDb", "query"};
    for (const Caso& c : casos)
        for (const QString& caminho : caminhos) {
            QVariantList v = c.values;
            v << caminho;
            EXPECT_EQ(this->count(QString::fromLatin1(c.where) + " AND Caminho = ?", v), c.perPath)
                << c.where << " " << caminho.toStdString();
        }
    // A dataset's filter and a query's parameter take a QDate the same way.
    Table t(this->d, "Momentos_Forma");
    t.SetFilter({Condition{"Momento", Op::Le, kDia}, Condition{"Caminho", Op::Eq, QStringLiteral("dataset")}});
    t.Open();
    EXPECT_EQ(t.RecordCount(), 2);
    Query q(this->d, "SELECT COUNT(*) FROM Momentos_Forma WHERE Momento BETWEEN :Ini AND :Fim AND Caminho = 'query'");
    q.ParamByName("Ini", kDia);
    q.ParamByName("Fim", kDia.addDays(1));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 4);
    // Every row reads back as it was written, and sorts as the moments do.
    sql::Statement st = sql::exec(this->d, "SELECT Dia, Momento FROM Momentos_Forma WHERE Caminho = 'statement' ORDER BY Momento");
    QList<QDateTime> lidos;
    while (st->next()) {
        lidos << sql::fromDb(this->d.backend(), FieldType::DateTime, st->value(1)).toDateTime();
        EXPECT_EQ(sql::fromDb(this->d.backend(), FieldType::Date, st->value(0)).toDate(), lidos.last().date());
    }
    EXPECT_EQ(lidos, moments());
}

// The stored texts on SQLite: a date is its day, a date-time its moment to
// the millisecond, written as its day alone at midnight; every path writes
// the same text for the same value.
TEST(DateFormsText, OneTextPerValue)
{
    struct Caso {
        FieldType tipo;
        QVariant valor;
        const char* texto;
    } casos[] = {
        {FieldType::Date, QDate(2026, 12, 15), "2026-12-15"},
        {FieldType::Date, QDateTime(QDate(2026, 12, 15), QTime(10, 30)), "2026-12-15"},
        {FieldType::Date, QStringLiteral("2026-12-15 00:00:00.000"), "2026-12-15"},
        {FieldType::DateTime, QDateTime(QDate(2026, 12, 15), QTime(0, 0)), "2026-12-15"},
        {FieldType::DateTime, QDate(2026, 12, 15), "2026-12-15"},
        {FieldType::DateTime, QDateTime(QDate(2026, 12, 15), QTime(0, 0, 0, 1)), "2026-12-15 00:00:00.001"},
        {FieldType::DateTime, QDateTime(QDate(2026, 12, 15), QTime(10, 30, 5)), "2026-12-15 10:30:05.000"},
        {FieldType::DateTime, QStringLiteral("2026-12-15T10:30:05"), "2026-12-15 10:30:05.000"},
        {FieldType::DateTime, QStringLiteral("15/12/2026"), "2026-12-15"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(sql::toDb(Backend::SQLite, c.tipo, c.valor).toString(), QLatin1String(c.texto)) << c.texto;
        if (c.valor.typeId() == QMetaType::QString) {
            EXPECT_EQ(sql::storedForm(c.tipo, c.valor.toString()), QLatin1String(c.texto)) << c.texto;
        }
    }
    // A statement's value is bound as its type's column would store it.
    EXPECT_EQ(sql::boundValue(Backend::SQLite, QDate(2026, 12, 15)), QVariant(QStringLiteral("2026-12-15")));
    EXPECT_EQ(sql::boundValue(Backend::SQLite, QDateTime(QDate(2026, 12, 15), QTime(0, 0))),
              QVariant(QStringLiteral("2026-12-15")));
    EXPECT_EQ(sql::boundValue(Backend::SQLite, QDateTime(QDate(2026, 12, 15), QTime(8, 0))),
              QVariant(QStringLiteral("2026-12-15 08:00:00.000")));
    EXPECT_EQ(sql::boundValue(Backend::Firebird, QDate(2026, 12, 15)), QVariant(QDate(2026, 12, 15)));
    EXPECT_EQ(sql::boundValue(Backend::SQLite, QStringLiteral("2026-12-15 00:00:00.000")),
              QVariant(QStringLiteral("2026-12-15 00:00:00.000")));   // text is the caller's own
    // A text that reads as no date is left as it is.
    for (const char* s : {"", "amanhã", "2026-13-40", "2026-02-30 10:00:00.000"})
        EXPECT_EQ(sql::storedForm(FieldType::DateTime, QString::fromUtf8(s)), QString::fromUtf8(s)) << s;
}

// An older SQLite database holding one day in the texts earlier versions
// wrote is brought to the one form by the schema step, once: the rows keep
// what they read as and now compare as the server's; the next step reads
// only its list of columns done, and a column added later is listed as it
// is created.
TEST(DateFormsSQLite, OlderDatabaseIsNormalisedOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Database d("Ravavozov");
    QString err;
    ASSERT_TRUE(bancoteste::Abrir(d, Backend::SQLite, dir, &err)) << err.toStdString();
    // The table as an older version left it: no list of columns done.
    sql::execDirect(d, "CREATE TABLE Momentos_Forma (Id INTEGER PRIMARY KEY AUTOINCREMENT, Caminho VARCHAR(10), "
                       "Dia TEXT, Momento TEXT)");
    sql::execDirect(d, "CREATE INDEX IX_Momentos_Forma_1 ON Momentos_Forma (Momento)");
    struct Antigo {
        const char* dia;
        const char* momento;
        const char* diaNovo;
        const char* momentoNovo;
    } antigos[] = {
        {"2026-12-15", "2026-12-15 00:00:00.000", "2026-12-15", "2026-12-15"},
        {"2026-12-15", "2026-12-15T00:00:00.000", "2026-12-15", "2026-12-15"},
        {"2026-12-15 00:00:00.000", "2026-12-15", "2026-12-15", "2026-12-15"},
        {"2026-12-15", "2026-12-15T10:05:00", "2026-12-15", "2026-12-15 10:05:00.000"},
        {"2026-12-15", "2026-12-15 10:05", "2026-12-15", "2026-12-15 10:05:00.000"},
        {"2026-12-14", "2026-12-14 23:59:59.999", "2026-12-14", "2026-12-14 23:59:59.999"},
        {"15/12/2026", "15/12/2026 10:05:00", "2026-12-15", "2026-12-15 10:05:00.000"},
        {"sem data", "ontem", "sem data", "ontem"},   // read as no date: kept
    };
    for (const Antigo& a : antigos)
        sql::exec(d, "INSERT INTO Momentos_Forma (Caminho, Dia, Momento) VALUES ('antigo', ?, ?)",
                  {QString::fromLatin1(a.dia), QString::fromLatin1(a.momento)});
    sql::exec(d, "INSERT INTO Momentos_Forma (Caminho) VALUES ('vazio')");
    auto lidos = [&] {
        QList<std::pair<QDate, QDateTime>> r;
        sql::Statement q = sql::exec(d, "SELECT Dia, Momento FROM Momentos_Forma ORDER BY Id");
        while (q->next())
            r.append({sql::fromDb(Backend::SQLite, FieldType::Date, q->value(0)).toDate(),
                      sql::fromDb(Backend::SQLite, FieldType::DateTime, q->value(1)).toDateTime()});
        return r;
    };
    const auto antes = lidos();
    // On 2026-12-15 or before: the three midnights of the day and the day before.
    auto ateODia = [&] { return sql::exec(d, "SELECT COUNT(*) FROM Momentos_Forma WHERE Momento <= ?", {kDia}); };
    {
        sql::Statement q = ateODia();
        ASSERT_TRUE(q->next());
        // Two of the midnights are lost among the texts, and a day written
        // dd/MM/yyyy counts whatever its date.
        EXPECT_EQ(q->value(0).toLongLong(), 3);
    }

    QList<std::pair<int, int>> vistos;
    {
        Transaction tx(d);
        ensure(d, {&momentos()}, [&](int feitos, int total) {
            vistos.append({feitos, total});
            return true;
        });
        tx.commit();
    }
    EXPECT_FALSE(vistos.isEmpty());
    EXPECT_EQ(lidos(), antes);
    {
        sql::Statement q = sql::exec(d, "SELECT Dia, Momento FROM Momentos_Forma WHERE Caminho = 'antigo' ORDER BY Id");
        for (const Antigo& a : antigos) {
            ASSERT_TRUE(q->next());
            EXPECT_EQ(q->value(0).toString(), QLatin1String(a.diaNovo)) << a.dia;
            EXPECT_EQ(q->value(1).toString(), QLatin1String(a.momentoNovo)) << a.momento;
        }
        ASSERT_FALSE(q->next());
    }
    {
        sql::Statement c = ateODia();
        ASSERT_TRUE(c->next());
        EXPECT_EQ(c->value(0).toLongLong(), 4);
    }
    // The index the rows were rewritten under was built again, the missing one made.
    {
        sql::Statement c = sql::exec(d, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Momentos_Forma' "
                                        "AND name LIKE 'IX_%' ORDER BY name");
        QStringList nomes;
        while (c->next()) nomes << c->value(0).toString();
        EXPECT_EQ(nomes, (QStringList{"IX_Momentos_Forma_1", "IX_Momentos_Forma_2"}));
    }

    // Done once: a text written around the program afterwards is not looked
    // for again, and the step has nothing to do.
    sql::exec(d, "INSERT INTO Momentos_Forma (Caminho, Momento) VALUES ('depois', '2026-12-15 00:00:00.000')");
    vistos.clear();
    ensure(d, {&momentos()}, [&](int feitos, int total) {
        vistos.append({feitos, total});
        return true;
    });
    EXPECT_TRUE(vistos.isEmpty());
    {
        sql::Statement c = sql::exec(d, "SELECT Momento FROM Momentos_Forma WHERE Caminho = 'depois'");
        ASSERT_TRUE(c->next());
        EXPECT_EQ(c->value(0).toString(), u"2026-12-15 00:00:00.000");
    }
    // A date column added later is created empty and listed at once.
    const TableDef mais = TableDef("Momentos_Forma")
                              .autoIncrement("Id")
                              .text("Caminho", 10)
                              .date("Dia")
                              .dateTime("Momento")
                              .dateTime("Conferido");
    ensure(d, {&mais});
    {
        sql::Statement c = sql::exec(d, "SELECT Tabela, Coluna FROM DatasNormalizadas ORDER BY Coluna");
        QStringList colunas;
        while (c->next()) colunas << c->value(0).toString() + u'.' + c->value(1).toString();
        EXPECT_EQ(colunas, (QStringList{"Momentos_Forma.Conferido", "Momentos_Forma.Dia", "Momentos_Forma.Momento"}));
    }
    d.close();
}

}
