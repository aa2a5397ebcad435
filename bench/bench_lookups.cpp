// The client lookup on 50,000 clients (SQLite): the dialog opening, and each
// kind of search its box runs (Enter, query and grid refill), against the floor: a plain prepared SELECT of
// the same rows with the same order, reading the screen the grid shows (100
// rows). Prints each ratio lookup/floor. The lookup must answer within 0.5 s.
#include "core/Tabelas.h"
#include "core/UDataModule1.h"
#include "registrations/Localizar.h"
#include "registrations/UClientes.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Sql.h"

#include "BancosBench.h"

#include "RazaoPiso.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>

namespace {

constexpr int kClientes = 50000;
constexpr int kTela = 100;
QTemporaryDir* g_dir = nullptr;
db::Database* g_db = nullptr;

void gerar()
{
    g_dir = new QTemporaryDir;
    g_db = new db::Database("Ravavozov");
    benchbancos::AbrirOuParar(*g_db, g_dir->filePath("lookups.db"));
    static const char* const nomes[] = {"Silva", "Souza", "Oliveira", "Santos", "Pereira", "Lima", "Costa", "Almeida",
                                        "Ferreira", "Rodrigues", "Gomes", "Martins", "Araújo", "Barbosa", "Ribeiro"};
    static const char* const tipos[] = {"Transportes", "Comércio", "Logística", "Indústria", "Serviços"};
    std::mt19937 rng(7);
    QSqlQuery q(g_db->connection());
    q.exec("BEGIN IMMEDIATE");
    q.prepare("INSERT INTO Cad_Clientes (Cliente, Nome, Endereco, Bairro, CGC, Fone, Tipo, CCorrente, Bloqueio) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < kClientes; ++i) {
        q.bindValue(0, QStringLiteral("%1").arg(i + 1, 5, 10, QChar('0')));
        q.bindValue(1, QStringLiteral("%1 %2 %3 %4").arg(QString::fromUtf8(nomes[rng() % 15]), QString::fromUtf8(nomes[rng() % 15]),
                                                          QString::fromUtf8(tipos[rng() % 5])).arg(i));
        q.bindValue(2, QStringLiteral("Rua %1, %2").arg(QString::fromUtf8(nomes[rng() % 15])).arg(rng() % 2000));
        q.bindValue(3, QStringLiteral("Bairro %1").arg(rng() % 300));
        q.bindValue(4, QStringLiteral("%1.%2.%3/0001-%4").arg(rng() % 100, 2, 10, QChar('0')).arg(rng() % 1000, 3, 10, QChar('0'))
                           .arg(i % 1000, 3, 10, QChar('0')).arg(i % 100, 2, 10, QChar('0')));
        q.bindValue(5, QStringLiteral("(%1) %2-%3").arg(11 + rng() % 80).arg(3000 + rng() % 7000).arg(rng() % 10000, 4, 10, QChar('0')));
        q.bindValue(6, i % 3 ? "J" : "F");
        q.bindValue(7, i % 50 == 0 ? "T" : "F");
        q.bindValue(8, i % 40 == 0 ? "T" : "F");
        if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
    }
    QSqlQuery(g_db->connection()).exec("COMMIT");
    QSqlQuery(g_db->connection()).exec("ANALYZE");
}

// The searches measured: radio button and text typed.
struct Busca { int radio; const char* texto; };
const Busca kBuscas[] = {
    {-1, ""},              // opening: every client by name
    {0, "Ribeiro Lima"},   // name contains (no index can serve "%...%")
    {3, "4321"},           // phone contains, ordered by phone
    {1, "31415"},          // code
    {2, "12.345.678/0001-78"},   // CNPJ (none has it: the whole answer is "no rows")
};

void floorRun(const Busca& b)
{
    localizar::BuscaClientes busca;
    localizar::OrdemClientes ordem = localizar::OrdemClientes::Nome;
    if (b.radio >= 0) {
        ordem = localizar::OrdemClientes(b.radio);
        busca = {true, ordem, QString::fromUtf8(b.texto)};
    }
    // The same statement text and value, by hand, reading the first screen.
    const localizar::Consulta c = localizar::ConsultaClientes(ordem, busca);
    QSqlQuery q(g_db->connection());
    q.setForwardOnly(true);
    QString sql = c.sql;
    sql.replace(QStringLiteral(":Busca"), QStringLiteral("?"));
    q.prepare(sql + " LIMIT 100");
    if (!c.parametros.isEmpty()) q.addBindValue(c.parametros.first());
    q.exec();
    int n = 0;
    while (n < kTela && q.next()) {
        for (int col = 0; col < 7; ++col) benchmark::DoNotOptimize(q.value(col).toString());
        ++n;
    }
}

void BM_Floor(benchmark::State& st)
{
    const Busca& b = kBuscas[st.range(0)];
    for (auto _ : st) floorRun(b);
}

void BM_Lookup(benchmark::State& st)
{
    const Busca& b = kBuscas[st.range(0)];
    if (b.radio < 0) {
        // What the user waits for when the dialog opens: built and shown
        // with its first screen of clients by name.
        for (auto _ : st) {
            TFClientes dlg(g_db);
            dlg.FormShow();
            benchmark::DoNotOptimize(dlg.modelo().rowCount());
        }
        return;
    }
    // What the user waits for after Enter in the search box: the query run
    // again and the grid refilled (the dialog already open, its radio
    // button chosen).
    TFClientes dlg(g_db);
    dlg.FormShow();
    dlg.RadioGroup1Click(b.radio);
    dlg.ELocalizar->setText(QString::fromUtf8(b.texto));
    for (auto _ : st) {
        dlg.ELocalizarEnter();
        benchmark::DoNotOptimize(dlg.modelo().rowCount());
    }
}

BENCHMARK(BM_Floor)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookup)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    gerar();
    TemposMedidos rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    static const char* const nomes[] = {"abrir (nome)", "nome contém", "telefone contém", "código", "CNPJ"};
    std::printf("\nConsulta de clientes, %d clientes (ms por consulta; razão consulta/piso):\n", kClientes);
    for (int i = 0; i < 5; ++i) {
        const double piso = rep.porIteracao["BM_Floor/" + std::to_string(i)];
        const double consulta = rep.porIteracao["BM_Lookup/" + std::to_string(i)];
        std::printf("  %-16s piso %8.3f  consulta %8.3f  razão %6.2f  %s\n", nomes[i], piso, consulta,
                    piso > 0 ? consulta / piso : 0.0, consulta < 500.0 ? "< 0,5 s" : "ACIMA DE 0,5 s");
    }
    delete g_db;
    delete g_dir;
    return 0;
}
