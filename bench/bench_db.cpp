// The dataset layer against plain QSqlQuery (the floor) on one SQLite file of
// 1,000,000 rows: open and read the first screen, locate by an indexed key,
// post 10,000 rows in one transaction. Prints each ratio layer/floor.
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>

namespace {

constexpr int kRows = 1000000;
QTemporaryDir* g_dir = nullptr;
db::Database* g_db = nullptr;

const db::TableDef& benchTable()
{
    static const db::TableDef& t = db::Schema::add(db::TableDef("Bench")
                                                       .autoIncrement("Id")
                                                       .text("Codigo", 10).notNull()
                                                       .text("Nome", 40)
                                                       .money("Valor")
                                                       .date("Data")
                                                       .uniqueIndex({"Codigo"}));
    return t;
}

const db::TableDef& postTable()
{
    static const db::TableDef& t = db::Schema::add(db::TableDef("BenchPost")
                                                       .autoIncrement("Id")
                                                       .text("Codigo", 10).notNull()
                                                       .text("Nome", 40)
                                                       .money("Valor")
                                                       .date("Data"));
    return t;
}

QString code(int i) { return QStringLiteral("%1").arg(i, 10, 10, QChar('0')); }

void setUp()
{
    g_dir = new QTemporaryDir;
    g_db = new db::Database("Ravavozov");
    db::ConnectionParams p;
    p.location = g_dir->filePath("bench.db");
    g_db->configure(p);
    QString err;
    if (!g_db->open(&err)) qFatal("%s", qPrintable(err));
    db::ensure(*g_db, {&benchTable(), &postTable()});
    QSqlQuery q(g_db->connection());
    q.exec("BEGIN IMMEDIATE");
    q.prepare("INSERT INTO Bench (Codigo, Nome, Valor, Data) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < kRows; ++i) {
        q.bindValue(0, code(i));
        q.bindValue(1, QStringLiteral("Cliente número %1").arg(i));
        q.bindValue(2, (i % 100000) / 100.0);
        q.bindValue(3, QStringLiteral("2024-01-%1").arg(1 + i % 28, 2, 10, QChar('0')));
        q.exec();
    }
    QSqlQuery(g_db->connection()).exec("COMMIT");
}

// ---- open a 1,000,000-row table and read its first 50 rows

void BM_First50_Floor(benchmark::State& st)
{
    for (auto _ : st) {
        QSqlQuery q(g_db->connection());
        q.setForwardOnly(true);
        q.exec("SELECT Id, Codigo, Nome, Valor, Data FROM Bench ORDER BY Id");
        int n = 0;
        while (n < 50 && q.next()) {
            // A row read is every column of it, as a dataset holds them.
            for (int c = 0; c < 5; ++c) benchmark::DoNotOptimize(q.value(c));
            benchmark::DoNotOptimize(q.value(2).toString());
            benchmark::DoNotOptimize(q.value(3).toDouble());
            ++n;
        }
    }
}

void BM_First50_Layer(benchmark::State& st)
{
    for (auto _ : st) {
        db::Table t(*g_db, "Bench");
        t.Open();
        // Open stands on the first row: 49 moves read the screen.
        for (int n = 0; n < 50 && !t.Eof(); ++n) {
            benchmark::DoNotOptimize(t.FieldByName("Nome").AsString());
            benchmark::DoNotOptimize(t.FieldByName("Valor").AsCurrency());
            if (n < 49) t.Next();
        }
    }
}

// ---- locate by an indexed key

void BM_Locate_Floor(benchmark::State& st)
{
    std::mt19937 rng(1);
    QSqlQuery q(g_db->connection());
    q.setForwardOnly(true);
    q.prepare("SELECT Id, Codigo, Nome, Valor, Data FROM Bench WHERE Codigo = ?");
    for (auto _ : st) {
        q.bindValue(0, code(int(rng() % kRows)));
        q.exec();
        if (!q.next()) st.SkipWithError("not found");
        benchmark::DoNotOptimize(q.value(2).toString());
        q.finish();
    }
}

void BM_Locate_Layer(benchmark::State& st)
{
    std::mt19937 rng(1);
    db::Table t(*g_db, "Bench");
    t.Open();
    for (auto _ : st) {
        if (!t.Locate("Codigo", code(int(rng() % kRows)))) st.SkipWithError("not found");
        benchmark::DoNotOptimize(t.FieldByName("Nome").AsString());
    }
}

// ---- post 10,000 rows in one transaction

void clearPosts()
{
    QSqlQuery(g_db->connection()).exec("DELETE FROM BenchPost");
}

void BM_Post10k_Floor(benchmark::State& st)
{
    for (auto _ : st) {
        QSqlQuery q(g_db->connection());
        q.exec("BEGIN IMMEDIATE");
        q.prepare("INSERT INTO BenchPost (Codigo, Nome, Valor, Data) VALUES (?, ?, ?, ?)");
        for (int i = 0; i < 10000; ++i) {
            q.bindValue(0, code(i));
            q.bindValue(1, QStringLiteral("Cliente número %1").arg(i));
            q.bindValue(2, i / 100.0);
            q.bindValue(3, QStringLiteral("2024-03-25"));
            q.exec();
            benchmark::DoNotOptimize(q.lastInsertId());
        }
        QSqlQuery(g_db->connection()).exec("COMMIT");
        st.PauseTiming();
        clearPosts();
        st.ResumeTiming();
    }
}

void BM_Post10k_Layer(benchmark::State& st)
{
    for (auto _ : st) {
        db::Table t(*g_db, "BenchPost");
        t.Open();
        db::Transaction tx(*g_db);
        for (int i = 0; i < 10000; ++i) {
            t.Insert();
            t.FieldByName("Codigo").SetAsString(code(i));
            t.FieldByName("Nome").SetAsString(QStringLiteral("Cliente número %1").arg(i));
            t.FieldByName("Valor").SetAsCurrency(Currency::fromCents(i));
            t.FieldByName("Data").SetAsDate(QDate(2024, 3, 25));
            t.Post();
            benchmark::DoNotOptimize(t.FieldByName("Id").AsInteger());
        }
        tx.commit();
        st.PauseTiming();
        clearPosts();
        st.ResumeTiming();
    }
}

BENCHMARK(BM_First50_Floor);
BENCHMARK(BM_First50_Layer);
BENCHMARK(BM_Locate_Floor);
BENCHMARK(BM_Locate_Layer);
BENCHMARK(BM_Post10k_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Post10k_Layer)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every run to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.iterations > 0) perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Preparing %d rows...\n", kRows);
    setUp();
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\nLayer / plain QSqlQuery (target < 1.5):\n");
    for (const char* op : {"First50", "Locate", "Post10k"}) {
        const std::string f = std::string("BM_") + op + "_Floor", l = std::string("BM_") + op + "_Layer";
        if (rep.perIteration.count(f) && rep.perIteration.count(l))
            std::printf("  %-8s %.2f\n", op, rep.perIteration[l] / rep.perIteration[f]);
    }
    delete g_db;
    delete g_dir;
    return 0;
}
