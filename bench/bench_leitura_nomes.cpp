// Reading rows by column name: 300 rows of eight columns (text, dates,
// money, a float, an integer) read through the layer's named read, against
// its floor: the same rows read by column index. QSqlQuery's own named read
// is measured beside them, as the cost the layer's read takes away (on
// Firebird each of its calls asks the server about the money columns).
// Target: the layer's named read within twice its floor on every back-end.
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLinhas = 300;

db::Database* g_sqlite = nullptr;
db::Database* g_firebird = nullptr;

const QString kSelecao = QStringLiteral(
    "SELECT Chave, Documento, Cliente, Emissao, Vencimento, Valor, Taxa, Parcela FROM BenchNomes ORDER BY Chave");
const QStringList kNomes = {QStringLiteral("Chave"),      QStringLiteral("Documento"), QStringLiteral("Cliente"),
                            QStringLiteral("Emissao"),    QStringLiteral("Vencimento"), QStringLiteral("Valor"),
                            QStringLiteral("Taxa"),       QStringLiteral("Parcela")};

void declarar()
{
    db::Schema::add(db::TableDef("BenchNomes")
                        .integer("Chave").notNull()
                        .text("Documento", 15).text("Cliente", 5)
                        .date("Emissao").date("Vencimento")
                        .money("Valor").real("Taxa").integer("Parcela")
                        .primaryKey({"Chave"}));
}

bool preparar(db::Database& d, const db::ConnectionParams& p)
{
    if (!benchbancos::Abrir(d, p)) return false;
    db::inTransaction(d, [&] {
        for (int i = 0; i < kLinhas; ++i)
            db::sql::exec(d,
                          QStringLiteral("INSERT INTO BenchNomes (Chave, Documento, Cliente, Emissao, Vencimento, Valor, "
                                         "Taxa, Parcela) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {i, QStringLiteral("NF-%1").arg(i), QStringLiteral("%1").arg(i % 97, 5, 10, QLatin1Char('0')),
                           db::sql::toDb(d.backend(), db::FieldType::Date, QDate(2026, 1, 1).addDays(i % 200)),
                           db::sql::toDb(d.backend(), db::FieldType::Date, QDate(2026, 2, 1).addDays(i % 200)),
                           db::sql::toDb(d.backend(), db::FieldType::Money, qlonglong(1234500 + i)), 1.5, i % 12});
    });
    return true;
}

// The floor: each column by its index.
void BM_PorIndice(benchmark::State& st, db::Database** b)
{
    for (auto _ : st) {
        db::sql::Statement q = db::sql::exec(**b, kSelecao);
        while (q->next())
            for (int c = 0; c < 8; ++c) benchmark::DoNotOptimize(q->value(c));
    }
}

// The layer's named read.
void BM_PorNome(benchmark::State& st, db::Database** b)
{
    for (auto _ : st) {
        db::sql::Statement q = db::sql::exec(**b, kSelecao);
        while (q->next())
            for (const QString& n : kNomes) benchmark::DoNotOptimize(q.value(n));
    }
}

// QSqlQuery's own named read, for comparison.
void BM_QtPorNome(benchmark::State& st, db::Database** b)
{
    for (auto _ : st) {
        db::sql::Statement q = db::sql::exec(**b, kSelecao);
        while (q->next())
            for (const QString& n : kNomes) benchmark::DoNotOptimize(q->value(n));
    }
}

void registrar(const char* sufixo, db::Database** banco)
{
    benchbancos::RegistrarMedidas(sufixo, banco,
                                  {{"BM_PorIndice", BM_PorIndice}, {"BM_PorNome", BM_PorNome}, {"BM_QtPorNome", BM_QtPorNome}},
                                  benchbancos::TempoMinimo(0.5));
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    declarar();
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchNomes"), QStringLiteral("nomes.db"), QStringLiteral("bench-nomes"),
                               &g_sqlite, &g_firebird, preparar, registrar},
                              "BM_PorNome", "BM_PorIndice");
}
