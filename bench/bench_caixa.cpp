// The cash book over 1,000,000 generated `Caixa` rows (20 operations, three
// years of days), on SQLite and, when PRADOMERIS_FB_* name a server (as for
// the tests), on Firebird: opening on the first screen, the filter by
// operation and period, and the exact searches by document and by amount,
// as the cash book runs them through its table dataset.
//
// Each BM_Caixa* has its floor, the BM_Floor* of the same name: the plain
// SELECT of one screen (50 rows) in the same order written by hand with
// QSqlQuery. Each should stay well under 1 s and within a small ratio of its
// floor; the ratio is printed after the run.
#include "core/Tabelas.h"
#include "finance/RegrasCaixa.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include "BancosBench.h"
#include "GeradorDados.h"
#include "RazaoPiso.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

// Also bounds the searches: they take row n * 131 % Linhas, so each value they look for is one
// that gerar computed for a row.
constexpr int Linhas = 1000000;
constexpr int Operacoes = 20;
// Must stay above the 729 days that the filter measures reach back (at most 699 for the end of the
// period plus 30 for its start), or some periods would fall before the oldest row.
constexpr int Dias = 1100;
constexpr int PorTela = 50;

// main passes the addresses of these pointers on, and each measure dereferences its db::Database**
// only when it runs.
db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;
// Read once, so the generated dates and the filter periods count back from the same day even when
// the run passes midnight.
const QDate hoje = QDate::currentDate();

// Codes run from "01" to "20" and wrap: 0 gives "01", 19 gives "20" and 20 gives "01" again.
QString operacao(int i) { return QString::number(i % Operacoes + 1).rightJustified(2, u'0'); }
QString documento(int i) { return QStringLiteral("DOC%1").arg(i * 7919 % Linhas, 7, 10, QLatin1Char('0')); }
// Amounts in cents, many repeated as real cash books have them.
qint64 centavos(int i) { return (i * 104729LL % 500000) - 150000; }

// Document and amount depend only on the row number, so the searches can work them out again
// without reading the table. Date, operation and the other varied columns are drawn at random and
// differ between runs and between the two databases.
void gerar(db::Database& d)
{
    auto* r = QRandomGenerator::global();
    static const QStringList historicos{QStringLiteral("Faturamento em dinheiro"), QStringLiteral("Tarifa bancária"),
                                        QStringLiteral("Aluguel"), QStringLiteral("NF 100 - Cliente"),
                                        QStringLiteral("Combustível")};
    static const QStringList origens{QStringLiteral("CAI"), QStringLiteral("CAR"), QStringLiteral("PRE"),
                                     QStringLiteral("FAT"), QString()};
    // The list returned for each row must follow the order of the ten placeholders. CCorrente,
    // Auditoria, Cancelado and ER are literals in the statement and have no entry in it.
    gerador::Inserir(
        d,
        QStringLiteral("INSERT INTO Caixa (Data, Competencia, Documento, Historico, Valor, Operacao, CCorrente, "
                       "Despesa, Debito, Auditoria, Conciliacao, Origem, Cancelado, ER) "
                       "VALUES (?, ?, ?, ?, ?, ?, 'AUTO', ?, ?, 'BENCH', ?, ?, 'F', 'F')"),
        Linhas, [&](int i) {
            // bounded(Dias) gives 0 to 1099, so the newest row is dated today. The time is
            // midnight, which lets whole-day bounds select whole days.
            const QDateTime data(hoje.addDays(-int(r->bounded(Dias))), QTime(0, 0));
            // The sign also decides Debito: row 0 is worth -1500.00 and gets 'T', row 2 is worth
            // 594.58 and gets 'F'. Over the million rows each amount occurs exactly twice.
            const Currency valor = Currency::fromCents(centavos(i));
            return QVariantList{gerador::DataHora(d, data),
                                gerador::DataHora(d, data),
                                documento(i),
                                historicos[int(r->bounded(historicos.size()))],
                                gerador::Dinheiro(d, valor),
                                operacao(int(r->bounded(Operacoes))),
                                QStringLiteral("3.%1").arg(r->bounded(40)),
                                valor < Currency() ? QStringLiteral("T") : QStringLiteral("F"),
                                r->bounded(3) == 0 ? QVariant() : gerador::DataHora(d, data),
                                origens[int(r->bounded(origens.size()))]};
        });
}

const QString colunas = QStringLiteral(
    "Data, Chave, Chave2, Chave3, Documento, Historico, Historico2, Valor, Operacao, CCorrente, Despesa, Grupo, Debito, "
    "Auditoria, Conciliacao, Origem, Cancelado, ER, Competencia, Saldo, Juros, Semana, Obra, Placa");

// One screen read with a plain statement: the floor of each measure.
int telaSimples(db::Database& d, const QString& onde, const QString& ordem, const QVariantList& valores)
{
    const bool fb = d.backend() == db::Backend::Firebird;
    QSqlQuery q(d.connection());
    q.setForwardOnly(true);
    // Opening gives "SELECT FIRST 50 ... ORDER BY Data, Chave" on Firebird and "SELECT ... ORDER
    // BY Data, Chave LIMIT 50" on SQLite. The condition is pasted in as text, with its ? marks
    // left for the binding below.
    q.prepare(QStringLiteral("SELECT %1%2 FROM Caixa %3 ORDER BY %4%5")
                  .arg(fb ? QStringLiteral("FIRST %1 ").arg(PorTela) : QString(), colunas, onde, ordem,
                       fb ? QString() : QStringLiteral(" LIMIT %1").arg(PorTela)));
    // Values bind by position, so they must come in the order of the ? marks in the condition.
    for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
    q.exec();
    int n = 0;
    while (q.next()) ++n;
    return n;
}

// The first screen of the dataset as the grid reads it.
int telaDataset(db::Dataset& ds)
{
    int n = 0;
    // Starts at the current record, so after a search it reads from the row found. The fiftieth
    // pass also calls Next, which leaves the cursor past the screen.
    for (int i = 0; i < PorTela && !ds.Eof(); ++i, ds.Next()) ++n;
    return n;
}

QVariant dataBanco(db::Database& d, const QDate& dia)
{
    // The same midnight and the same conversion as in gerar, so the bounds compare with the stored
    // dates in one format.
    return gerador::DataHora(d, QDateTime(dia, QTime(0, 0)));
}

void BM_FloorAbrir(benchmark::State& state, db::Database** b)
{
    for (auto _ : state) benchmark::DoNotOptimize(telaSimples(**b, {}, QStringLiteral("Data, Chave"), {}));
}

void BM_CaixaAbrir(benchmark::State& state, db::Database** b)
{
    for (auto _ : state) {
        // Built inside the loop, so creating and destroying the dataset are timed along with
        // opening it.
        finance::TabelaCaixa caixa(**b);
        caixa.SetIndexFieldNames(QStringLiteral("Data;Chave"));
        caixa.Open();
        benchmark::DoNotOptimize(telaDataset(caixa));
    }
}

void BM_FloorFiltro(benchmark::State& state, db::Database** b)
{
    int n = 0;
    for (auto _ : state) {
        const QDate fim = hoje.addDays(-(n * 37 % 700));
        // Raised before the operation is chosen: the first pass takes today and operation "02",
        // the second ends 37 days back with "03". BM_CaixaFiltro must step the same way to ask for
        // the same rows.
        ++n;
        // The upper bound is the day after the end, exclusive, so 31 days are covered. At about 45
        // rows per operation and day that is some 1,400 rows, well over one screen.
        benchmark::DoNotOptimize(telaSimples(**b, QStringLiteral("WHERE Operacao = ? AND Data >= ? AND Data < ?"),
                                             QStringLiteral("Data, Chave"),
                                             {operacao(n), dataBanco(**b, fim.addDays(-30)), dataBanco(**b, fim.addDays(1))}));
    }
}

void BM_CaixaFiltro(benchmark::State& state, db::Database** b)
{
    finance::TabelaCaixa caixa(**b);
    caixa.SetIndexFieldNames(QStringLiteral("Data;Chave"));
    // Opened before the loop and so not timed; each pass changes the filter on the dataset already
    // open.
    caixa.Open();
    int n = 0;
    for (auto _ : state) {
        const QDate fim = hoje.addDays(-(n * 37 % 700));
        ++n;
        finance::FiltrosCaixa f;
        f.porOperacao = true;
        f.operacao = operacao(n);
        f.porPeriodo = true;
        f.inicio = fim.addDays(-30);
        // The last day itself, where the floor binds the following day.
        f.fim = fim;
        caixa.SetFilter(finance::CondicoesFiltro(f));
        benchmark::DoNotOptimize(telaDataset(caixa));
    }
}

// Uses >= rather than = so that a full screen is read from the document onwards, like the dataset
// walking on after FindKey.
void BM_FloorDocumento(benchmark::State& state, db::Database** b)
{
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(telaSimples(**b, QStringLiteral("WHERE Documento >= ?"), QStringLiteral("Documento, Chave"),
                                             {documento(n++ * 131 % Linhas)}));
}

void BM_CaixaDocumento(benchmark::State& state, db::Database** b)
{
    finance::TabelaCaixa caixa(**b);
    caixa.SetIndexFieldNames(QStringLiteral("Documento"));
    caixa.Open();
    int n = 0;
    for (auto _ : state) {
        // A miss marks the measure as failed, so the time of a search that found nothing is not
        // taken for a result.
        if (!caixa.FindKey({documento(n++ * 131 % Linhas)})) state.SkipWithError("documento não encontrado");
        benchmark::DoNotOptimize(telaDataset(caixa));
    }
}

void BM_FloorValor(benchmark::State& state, db::Database** b)
{
    int n = 0;
    for (auto _ : state) {
        // Pass n = 1 takes row 131, whose amount is 694.99.
        const Currency v = Currency::fromCents(centavos(n++ * 131 % Linhas));
        benchmark::DoNotOptimize(telaSimples(**b, QStringLiteral("WHERE Valor >= ?"), QStringLiteral("Valor, Chave"),
                                             {db::sql::toDb((*b)->backend(), db::FieldType::Money, QVariant(qlonglong(v.raw())))}));
    }
}

void BM_CaixaValor(benchmark::State& state, db::Database** b)
{
    finance::TabelaCaixa caixa(**b);
    caixa.SetIndexFieldNames(QStringLiteral("Valor"));
    caixa.Open();
    int n = 0;
    for (auto _ : state) {
        const Currency v = Currency::fromCents(centavos(n++ * 131 % Linhas));
        // Takes the raw integer of the Currency, not a decimal number; the floor passes the same
        // integer through toDb first.
        if (!caixa.Locate(QStringLiteral("Valor"), QVariant(qlonglong(v.raw())))) state.SkipWithError("valor não encontrado");
        benchmark::DoNotOptimize(telaDataset(caixa));
    }
}

// Returns false before generating anything when the database cannot be opened.
bool preparar(db::Database& d, const db::ConnectionParams& p)
{
    if (!benchbancos::Abrir(d, p)) return false;
    finance::CriarLinhasIniciais(d);
    gerador::Contas(d, Operacoes);
    gerador::SemIndices(d, {QStringLiteral("Caixa")}, [&] { gerar(d); });
    return true;
}

void registrar(const char* sufixo, db::Database** b)
{
    // Each pair shares the ending after BM_Floor or BM_Caixa, the two prefixes main passes to
    // Rodar; rename both together or the ratio loses its floor.
    benchbancos::RegistrarMedidas(sufixo, b,
                                  {{"BM_FloorAbrir", BM_FloorAbrir},
                                   {"BM_CaixaAbrir", BM_CaixaAbrir},
                                   {"BM_FloorFiltro", BM_FloorFiltro},
                                   {"BM_CaixaFiltro", BM_CaixaFiltro},
                                   {"BM_FloorDocumento", BM_FloorDocumento},
                                   {"BM_CaixaDocumento", BM_CaixaDocumento},
                                   {"BM_FloorValor", BM_FloorValor},
                                   {"BM_CaixaValor", BM_CaixaValor}},
                                  benchbancos::TempoMinimo(1.0));
}

}

int main(int argc, char** argv)
{
    // Qt needs the application object before it can load SQL drivers, and the tables are declared
    // before Rodar is given preparar, which fills them.
    QCoreApplication app(argc, argv);
    core::DeclararTabelas();
    finance::DeclararTabelas();
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchCaixa"), QStringLiteral("caixa.db"), QStringLiteral("bench-caixa"), &sqlite,
                               &firebird, preparar, registrar},
                              "BM_Caixa", "BM_Floor");
}
