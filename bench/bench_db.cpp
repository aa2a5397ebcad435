// The dataset layer against plain QSqlQuery (the floor) on a table of
// 1,000,000 rows: open and read the first screen, locate by an indexed key,
// post 10,000 rows in one transaction; and the positioned locate of a query
// over 500,000 receivable titles (read in keyset windows) against one plain
// statement and against reading forward to the row. Runs on a SQLite file and, when
// PRADOMERIS_FB_* are set, on a Firebird database made for the run (dropped
// at the end). Prints each ratio layer/floor.
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include "BancoFirebirdBench.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>

namespace {

// Rows are numbered 0 to kRows - 1, so a search key drawn as rng() % kRows is always in the table.
constexpr int kRows = 1000000;

// The static reference registers the definition on the first call, and later calls return the same
// one. The unique index on Codigo is what the Locate benchmarks search by; without it they would
// time a scan of the table.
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

// The columns of Bench without the unique index on Codigo, so posting does not pay for its upkeep.
// It stays apart from Bench because it is emptied after every pass.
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

constexpr int kTitulos = 500000;

// Recebimento is left out of the inserts in fillTitulos, so it is null in every row and the
// query's filter lets all 500,000 titles through. Vencimento has only 730 different dates, about
// 685 titles each, so the unique Chave2 is needed to make the order total.
const db::TableDef& titulosTable()
{
    static const db::TableDef& t = db::Schema::add(db::TableDef("BenchTitulos")
                                                       .integer("Chave2").notNull()
                                                       .text("Cliente", 5)
                                                       .text("Documento", 15)
                                                       .date("Vencimento")
                                                       .date("Recebimento")
                                                       .money("Valor")
                                                       .primaryKey({"Chave2"})
                                                       // The whole order of the window: Firebird walks it
                                                       // instead of sorting every title after the one sought.
                                                       .index({"Vencimento", "Chave2"}));
    return t;
}

// Holds 1,000 clients, "00000" to "00999". The primary key serves the join made for each title.
const db::TableDef& clientesTable()
{
    static const db::TableDef& t = db::Schema::add(db::TableDef("BenchClientes")
                                                       .text("Cliente", 5).notNull()
                                                       .text("Nome", 40)
                                                       .primaryKey({"Cliente"}));
    return t;
}

// The receivables window's kind of query: open titles with their client.
const char* kTitulosSql = "SELECT t.Chave2, t.Vencimento, t.Documento, t.Valor, c.Nome FROM BenchTitulos t "
                          "LEFT JOIN BenchClientes c ON c.Cliente = t.Cliente WHERE t.Recebimento IS NULL";

// Pads with zeros to the ten characters of Codigo: code(42) is "0000000042". The Firebird fill
// builds the same text with LPAD, so one search key works on both databases.
QString code(int i) { return QStringLiteral("%1").arg(i, 10, 10, QChar('0')); }

// For the preparation statements sent to Firebird: a failure ends the process through qFatal,
// since timings on a half-filled table would mean nothing.
void execOrDie(db::Database& d, const QString& sql)
{
    QSqlQuery q(d.connection());
    if (!q.exec(sql)) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Copied by value into g_backends, so copies share the one Database, which tearDown deletes. An
// empty firebird.location tells tearDown that there is no server database to drop.
struct Backend {
    QString name;
    db::Database* db = nullptr;
    db::ConnectionParams firebird;   // set for the Firebird database made for the run
};
std::vector<Backend> g_backends;
// On the heap so that tearDown decides when the folder goes, which must be after the SQLite
// database inside it is closed.
QTemporaryDir* g_dir = nullptr;

// Both branches must generate the same rows, or the two databases would be timed on different
// data. Keys run from 1 to kTitulos, and the client is the key modulo 1,000, so every title finds
// its client.
void fillTitulos(Backend& b)
{
    db::ensure(*b.db, {&titulosTable(), &clientesTable()});
    if (b.db->backend() == db::Backend::Firebird) {
        execOrDie(*b.db, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 1000) DO BEGIN "
            "INSERT INTO BenchClientes (Cliente, Nome) VALUES (LPAD(:i, 5, '0'), 'Cliente ' || :i); i = i + 1; END END"));
        execOrDie(*b.db, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
            "INSERT INTO BenchTitulos (Chave2, Cliente, Documento, Vencimento, Valor) VALUES (:i, LPAD(MOD(:i, 1000), 5, '0'), "
            "'NF ' || :i, DATEADD(MOD(:i * 7919, 730) DAY TO DATE '2024-01-01'), MOD(:i, 5000) / 10.0); i = i + 1; END END")
                             .arg(kTitulos));
        return;
    }
    QSqlQuery q(b.db->connection());
    // One transaction around all the inserts: otherwise SQLite would commit each row separately,
    // which is far slower.
    q.exec("BEGIN IMMEDIATE");
    q.prepare("INSERT INTO BenchClientes (Cliente, Nome) VALUES (?, ?)");
    for (int i = 0; i < 1000; ++i) {
        q.bindValue(0, QStringLiteral("%1").arg(i, 5, 10, QChar('0')));
        q.bindValue(1, QStringLiteral("Cliente %1").arg(i));
        q.exec();
    }
    q.prepare("INSERT INTO BenchTitulos (Chave2, Cliente, Documento, Vencimento, Valor) VALUES (?, ?, ?, ?, ?)");
    for (int i = 1; i <= kTitulos; ++i) {
        q.bindValue(0, i);
        q.bindValue(1, QStringLiteral("%1").arg(i % 1000, 5, 10, QChar('0')));
        q.bindValue(2, QStringLiteral("NF %1").arg(i));
        // The multiplier scatters neighbouring keys over the dates: key 1 falls 619 days after
        // 2024-01-01, key 2 508 days and key 3 397. It shares no factor with 730, so two titles
        // have the same date only when their keys differ by a multiple of 730. The qint64 is
        // needed because 500,000 * 7919 is 3,959,500,000, beyond a 32-bit int.
        q.bindValue(3, QDate(2024, 1, 1).addDays((qint64(i) * 7919) % 730).toString(Qt::ISODate));
        q.bindValue(4, (i % 5000) / 10.0);
        q.exec();
    }
    QSqlQuery(b.db->connection()).exec("COMMIT");
}

// ensure runs before the inserts because they need the tables. As in fillTitulos, the server block
// and the client loop have to produce the same rows, so a change to one formula must be made in
// both.
void fill(Backend& b)
{
    fillTitulos(b);
    db::ensure(*b.db, {&benchTable(), &postTable()});
    if (b.db->backend() == db::Backend::Firebird) {
        // Generated on the server: a million round trips would only time the network.
        execOrDie(*b.db, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
            "INSERT INTO Bench (Codigo, Nome, Valor, Data) VALUES (LPAD(:i, 10, '0'), 'Cliente número ' || :i, "
            "MOD(:i, 100000) / 100.0, DATEADD(MOD(:i, 28) DAY TO DATE '2024-01-01')); i = i + 1; END END").arg(kRows));
        return;
    }
    QSqlQuery q(b.db->connection());
    q.exec("BEGIN IMMEDIATE");
    q.prepare("INSERT INTO Bench (Codigo, Nome, Valor, Data) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < kRows; ++i) {
        q.bindValue(0, code(i));
        q.bindValue(1, QStringLiteral("Cliente número %1").arg(i));
        // The values repeat in cycles: Valor runs from 0.00 to 999.99 every 100,000 rows, and the
        // day goes from 01 to 28, so row 27 gets 2024-01-28 and row 28 is back on 2024-01-01.
        q.bindValue(2, (i % 100000) / 100.0);
        q.bindValue(3, QStringLiteral("2024-01-%1").arg(1 + i % 28, 2, 10, QChar('0')));
        q.exec();
    }
    QSqlQuery(b.db->connection()).exec("COMMIT");
}

// Chooses the databases first, then opens and fills each one, so all the data is ready before a
// benchmark is registered.
void setUp()
{
    g_dir = new QTemporaryDir;
    {
        Backend b{"SQLite", new db::Database("Ravavozov"), {}};
        db::ConnectionParams p;
        p.location = g_dir->filePath("bench.db");
        b.db->configure(p);
        g_backends.push_back(b);
    }
    {
        Backend b{"Firebird", new db::Database("Ravavozov"), {}};
        // Criar fills b.firebird, so b is copied into the list only afterwards; a copy made
        // earlier would lack the parameters that tearDown needs to drop the database.
        if (benchfb::Criar(QStringLiteral("bench"), b.firebird)) {
            b.db->configure(b.firebird);
            g_backends.push_back(b);
        } else {
            // Without a configured host the run goes on with SQLite silently; the message is for
            // someone who asked for Firebird and did not get it.
            if (!qEnvironmentVariable("PRADOMERIS_FB_HOST").isEmpty())
                std::printf("Firebird database could not be created; SQLite only.\n");
            delete b.db;
        }
    }
    for (Backend& b : g_backends) {
        QString err;
        if (!b.db->open(&err)) qFatal("%s", qPrintable(err));
        std::printf("Preparing %d rows on %s...\n", kRows, qPrintable(b.name));
        // Flushed because the fill takes long and stdout may be buffered.
        std::fflush(stdout);
        fill(b);
    }
}

// Each Database is deleted before its storage is removed: first the connection, then the Firebird
// database or, last of all, the folder with the SQLite file.
void tearDown()
{
    for (Backend& b : g_backends) {
        delete b.db;
        if (!b.firebird.location.isEmpty()) benchfb::Apagar(b.firebird);
    }
    delete g_dir;
}

// ---- open a 1,000,000-row table and read its first 50 rows

void First50_Floor(benchmark::State& st, db::Database* d)
{
    // The query is built inside the loop, so preparing and executing it count in the time, as
    // opening the table does in First50_Layer.
    for (auto _ : st) {
        QSqlQuery q(d->connection());
        // Forward only, so that QSqlQuery need not keep the rows already passed.
        q.setForwardOnly(true);
        q.exec("SELECT Id, Codigo, Nome, Valor, Data FROM Bench ORDER BY Id");
        int n = 0;
        // The count is tested before next(), so no 51st row is fetched.
        while (n < 50 && q.next()) {
            // A row read is every column of it, as a dataset holds them.
            for (int c = 0; c < 5; ++c) benchmark::DoNotOptimize(q.value(c));
            benchmark::DoNotOptimize(q.value(2).toString());
            benchmark::DoNotOptimize(q.value(3).toDouble());
            ++n;
        }
    }
}

// The table is built and opened in every iteration, because the time to the first screen includes
// the opening.
void First50_Layer(benchmark::State& st, db::Database* d)
{
    for (auto _ : st) {
        db::Table t(*d, "Bench");
        t.Open();
        // Open stands on the first row: 49 moves read the screen.
        for (int n = 0; n < 50 && !t.Eof(); ++n) {
            benchmark::DoNotOptimize(t.FieldByName("Nome").AsString());
            benchmark::DoNotOptimize(t.FieldByName("Valor").AsCurrency());
            // The last row read is not followed by a move, which would fetch a 51st row that the
            // floor does not read.
            if (n < 49) t.Next();
        }
    }
}

// ---- locate by an indexed key

void Locate_Floor(benchmark::State& st, db::Database* d)
{
    // The three Locate benchmarks use the same seed, so they search for the same sequence of keys.
    std::mt19937 rng(1);
    QSqlQuery q(d->connection());
    q.setForwardOnly(true);
    // Prepared once outside the loop: this is the lowest floor, paying only for binding, executing
    // and fetching.
    q.prepare("SELECT Id, Codigo, Nome, Valor, Data FROM Bench WHERE Codigo = ?");
    for (auto _ : st) {
        q.bindValue(0, code(int(rng() % kRows)));
        q.exec();
        if (!q.next()) st.SkipWithError("not found");
        benchmark::DoNotOptimize(q.value(2).toString());
        // Releases the result before the next search binds and executes the same statement again.
        q.finish();
    }
}

// A statement kept prepared reads Firebird through one snapshot transaction
// that never ends (it would not see other workstations' rows); code that must
// see them makes a query per search, as this floor does.
void Locate_FloorFresh(benchmark::State& st, db::Database* d)
{
    std::mt19937 rng(1);
    for (auto _ : st) {
        QSqlQuery q(d->connection());
        q.setForwardOnly(true);
        // Preparing inside the loop is the cost that sets this floor apart from Locate_Floor. main
        // prints a second ratio against it.
        q.prepare("SELECT Id, Codigo, Nome, Valor, Data FROM Bench WHERE Codigo = ?");
        q.bindValue(0, code(int(rng() % kRows)));
        q.exec();
        if (!q.next()) st.SkipWithError("not found");
        benchmark::DoNotOptimize(q.value(2).toString());
    }
}

// The table is opened once, outside the timing, so each iteration measures only a Locate from
// wherever the previous one left the cursor, plus one field read.
void Locate_Layer(benchmark::State& st, db::Database* d)
{
    std::mt19937 rng(1);
    db::Table t(*d, "Bench");
    t.Open();
    for (auto _ : st) {
        if (!t.Locate("Codigo", code(int(rng() % kRows)))) st.SkipWithError("not found");
        benchmark::DoNotOptimize(t.FieldByName("Nome").AsString());
    }
}

// ---- positioned locate in a query over 500,000 titles, then its screen of 50 rows

// The floor: one statement for the row sought and one for the screen after it.
void LocateTitulo_Floor(benchmark::State& st, db::Database* d)
{
    // The same seed in the three LocateTitulo benchmarks makes them look for the same titles.
    std::mt19937 rng(2);
    const QString nulls = d->backend() == db::Backend::Firebird ? QStringLiteral(" NULLS FIRST") : QString();
    // Firebird limits rows with FIRST right after SELECT and SQLite with LIMIT at the end, so only
    // one of the two is filled in for a given database.
    const QString first = d->backend() == db::Backend::Firebird ? QStringLiteral("FIRST 50 ") : QString();
    const QString limit = d->backend() == db::Backend::Firebird ? QString() : QStringLiteral(" LIMIT 50");
    for (auto _ : st) {
        // Chave2 starts at 1, hence the 1 +, which gives keys from 1 to kTitulos.
        const int key = 1 + int(rng() % kTitulos);
        QSqlQuery q(d->connection());
        q.setForwardOnly(true);
        // kTitulosSql ends in its WHERE clause, so a condition or an ORDER BY can be appended
        // directly; the other two LocateTitulo benchmarks rely on this text too.
        q.prepare(QString::fromLatin1(kTitulosSql) + " AND t.Chave2 = ?");
        q.bindValue(0, key);
        q.exec();
        if (!q.next()) st.SkipWithError("not found");
        const QVariant venc = q.value(1);
        QSqlQuery s(d->connection());
        s.setForwardOnly(true);
        // Takes the rows after the one sought in the order Vencimento, Chave2: the same date with
        // a higher key, then later dates. After key 1 comes key 731, which has the same date. The
        // first comparison adds nothing to the result, but gives the index on those columns a
        // plain lower bound to start from. Near the end of the order fewer than 50 rows come back.
        s.prepare(QStringLiteral("SELECT %1t.Chave2, t.Vencimento, t.Documento, t.Valor, c.Nome FROM BenchTitulos t "
                                 "LEFT JOIN BenchClientes c ON c.Cliente = t.Cliente WHERE t.Recebimento IS NULL "
                                 "AND t.Vencimento >= ? AND (t.Vencimento > ? OR t.Chave2 > ?) ORDER BY t.Vencimento%2, t.Chave2%3")
                      .arg(first, nulls, limit));
        s.bindValue(0, venc);
        s.bindValue(1, venc);
        s.bindValue(2, key);
        s.exec();
        while (s.next()) benchmark::DoNotOptimize(s.value(4).toString());
    }
}

// The query is opened once and each iteration repositions it. The keyset order is set before Open
// and ends in Chave2, since titles sharing a date could not be told apart by Vencimento alone.
void LocateTitulo_Layer(benchmark::State& st, db::Database* d)
{
    std::mt19937 rng(2);
    db::Query q(*d, QString::fromLatin1(kTitulosSql));
    q.SetKeysetOrder("Vencimento;Chave2");
    q.Open();
    for (auto _ : st) {
        if (!q.Locate("Chave2", 1 + int(rng() % kTitulos))) st.SkipWithError("not found");
        // Locate already stands on the first row of the screen, so 49 moves reach the fiftieth.
        // Eof ends the loop early when the title sought is near the end.
        for (int n = 0; n < 49 && !q.Eof(); ++n) {
            benchmark::DoNotOptimize(q.FieldByName("Nome").AsString());
            q.Next();
        }
    }
}

// What the locate did before: read forward through the rows before it.
void LocateTitulo_Forward(benchmark::State& st, db::Database* d)
{
    std::mt19937 rng(2);
    for (auto _ : st) {
        // Built again in each iteration so that every search starts at the first row. No keyset
        // order is set here; the ORDER BY gives the same sequence. The cost depends on where the
        // title lies, on average about half of the 500,000 rows in, so main runs just three
        // iterations.
        db::Query q(*d, QString::fromLatin1(kTitulosSql) + " ORDER BY t.Vencimento, t.Chave2");
        q.Open();
        if (!q.Locate("Chave2", 1 + int(rng() % kTitulos))) st.SkipWithError("not found");
        benchmark::DoNotOptimize(q.FieldByName("Nome").AsString());
    }
}

// ---- post 10,000 rows in one transaction

void clearPosts(db::Database* d) { QSqlQuery(d->connection()).exec("DELETE FROM BenchPost"); }

void Post10k_Floor(benchmark::State& st, db::Database* d)
{
    // The two databases differ in how the transaction starts, how the new key is read back and how
    // the date is bound; the rows are otherwise the same as in Post10k_Layer.
    const bool lite = d->backend() == db::Backend::SQLite;
    for (auto _ : st) {
        QSqlDatabase c = d->connection();
        // IMMEDIATE takes SQLite's write lock at the start instead of at the first insert.
        if (lite) QSqlQuery(c).exec("BEGIN IMMEDIATE");
        else c.transaction();
        {
            QSqlQuery q(c);
            // Firebird returns the generated Id as a result row of the insert, while SQLite gives
            // it through lastInsertId. Reading it back belongs in the floor because the layer has
            // the Id after Post too.
            q.prepare(lite ? "INSERT INTO BenchPost (Codigo, Nome, Valor, Data) VALUES (?, ?, ?, ?)"
                           : "INSERT INTO BenchPost (Codigo, Nome, Valor, Data) VALUES (?, ?, ?, ?) RETURNING Id");
            for (int i = 0; i < 10000; ++i) {
                q.bindValue(0, code(i));
                q.bindValue(1, QStringLiteral("Cliente número %1").arg(i));
                q.bindValue(2, i / 100.0);
                q.bindValue(3, lite ? QVariant(QStringLiteral("2024-03-25")) : QVariant(QDate(2024, 3, 25)));
                q.exec();
                if (lite) benchmark::DoNotOptimize(q.lastInsertId());
                else if (q.next()) benchmark::DoNotOptimize(q.value(0));
            }
        }
        // The inner block has already destroyed q, so no statement is still open at the commit.
        if (lite) QSqlQuery(c).exec("COMMIT");
        else c.commit();
        // Emptying the table is not timed, and it makes every pass insert into an empty one
        // instead of a table growing by 10,000 rows each time.
        st.PauseTiming();
        clearPosts(d);
        st.ResumeTiming();
    }
}

// Opening the table is part of the time, and so is the single commit for all 10,000 rows.
void Post10k_Layer(benchmark::State& st, db::Database* d)
{
    for (auto _ : st) {
        db::Table t(*d, "BenchPost");
        t.Open();
        db::Transaction tx(*d);
        for (int i = 0; i < 10000; ++i) {
            t.Insert();
            t.FieldByName("Codigo").SetAsString(code(i));
            t.FieldByName("Nome").SetAsString(QStringLiteral("Cliente número %1").arg(i));
            // The same amounts as the floor's i / 100.0: row 1234 gets 12.34.
            t.FieldByName("Valor").SetAsCurrency(Currency::fromCents(i));
            t.FieldByName("Data").SetAsDate(QDate(2024, 3, 25));
            t.Post();
            // Reads the key generated for the row just posted, to match the floor.
            benchmark::DoNotOptimize(t.FieldByName("Id").AsInteger());
        }
        tx.commit();
        st.PauseTiming();
        clearPosts(d);
        st.ResumeTiming();
    }
}

// Keeps the time per iteration of every run to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by database and case, such as "SQLite/Locate_Layer", which is how main looks the times
    // up.
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With --benchmark_repetitions the median stands for the run.
        for (const Run& r : runs) {
            // A failed run leaves no entry, and main then prints no ratio for it.
            if (r.error_occurred || r.iterations <= 0) continue;
            // Mean, deviation and other aggregates are passed over. The median is reported after
            // the single repetitions, so it overwrites the time they stored under the same name.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            // function_name leaves out suffixes such as the minimum time, which would break the
            // lookup. The time is in the benchmark's own unit, so a floor and its layer must be
            // registered with the same unit for their ratio to hold.
            perIteration[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The benchmark flags are read before setUp, so asking for the help text does not wait for the
    // data to be generated.
    benchmark::Initialize(&argc, argv);
    setUp();
    using Fn = void (*)(benchmark::State&, db::Database*);
    // The names carry meaning: the endings _Floor, _Layer and _FloorFresh pair the times for the
    // ratios, and "Post" at the start or "_Forward" at the end selects the unit and run length
    // below. Renaming a case can silently drop its ratio.
    const std::vector<std::pair<const char*, Fn>> cases = {
        {"First50_Floor", First50_Floor}, {"First50_Layer", First50_Layer}, {"Locate_Floor", Locate_Floor},
        {"Locate_FloorFresh", Locate_FloorFresh}, {"Locate_Layer", Locate_Layer},   {"Post10k_Floor", Post10k_Floor}, {"Post10k_Layer", Post10k_Layer},
        {"LocateTitulo_Floor", LocateTitulo_Floor}, {"LocateTitulo_Layer", LocateTitulo_Layer},
        {"LocateTitulo_Forward", LocateTitulo_Forward},
    };
    for (Backend& b : g_backends)
        for (auto& [name, fn] : cases) {
            // Registered at run time, because the Database pointers and the list of databases
            // exist only after setUp.
            auto* r = benchmark::RegisterBenchmark((b.name.toStdString() + "/" + name).c_str(), fn, b.db);
            if (QByteArray(name).startsWith("Post")) r->Unit(benchmark::kMillisecond)->MinTime(2);
            else if (QByteArray(name).endsWith("_Forward")) r->Unit(benchmark::kMillisecond)->Iterations(3);
            else r->Unit(benchmark::kMicrosecond);
        }
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\nLayer / plain QSqlQuery (target < 1.5):\n");
    for (Backend& b : g_backends)
        for (const char* op : {"First50", "Locate", "Post10k", "LocateTitulo"}) {
            const std::string p = b.name.toStdString() + "/" + op;
            // Both times are checked first, since a filter on the command line can leave either
            // one out and operator[] would then insert a zero. With 3 µs for the layer and 2 µs
            // for the floor it prints 1.50.
            if (rep.perIteration.count(p + "_Floor") && rep.perIteration.count(p + "_Layer"))
                std::printf("  %-9s %-8s %.2f\n", qPrintable(b.name), op,
                            rep.perIteration[p + "_Layer"] / rep.perIteration[p + "_Floor"]);
            // Only Locate has a _FloorFresh case, so the other operations get a single line.
            if (rep.perIteration.count(p + "_FloorFresh") && rep.perIteration.count(p + "_Layer"))
                std::printf("  %-9s %-8s %.2f  (against a fresh QSqlQuery per search)\n", qPrintable(b.name), op,
                            rep.perIteration[p + "_Layer"] / rep.perIteration[p + "_FloorFresh"]);
        }
    // Comes after the last run because the registered benchmarks hold raw pointers to the
    // databases deleted here.
    tearDown();
    return 0;
}
