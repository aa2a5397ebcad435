// The forecasts list over 120,000 generated `Orcamento` rows, on SQLite and,
// when PRADOMERIS_FB_* name a server, on Firebird: the first screen and the
// total when the window opens, with a due-date period, and with a search of
// the description and of the amount, as the window reads them through its
// list (finance::ListaPrevisoes).
//
// Each BM_Previsoes* has its floor, the BM_Floor* of the same name: the same
// statements (first screen and total) run with plain QSqlQuery. Each should
// stay under 0.5 s; the ratio to its floor is printed after the run.
#include "core/Tabelas.h"
#include "finance/Previsoes.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include "BancosBench.h"
#include "GeradorDados.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

constexpr int Linhas = 120000;
constexpr int PorTela = 50;

// The benchmarks receive the addresses of these pointers and follow them when they run, so
// registration does not depend on the database being open already.
db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;
const QDate base(2024, 1, 1);

// Gives amounts from 1.00 to 5000.99 that depend on i alone, so valorPasso can work out an amount
// that is in the table. For i = 1 it is 104729 + 100 = 104829 cents. The LL keeps the product in
// 64 bits; near row 120,000 it passes 12 billion, too much for an int.
qint64 centavosPrev(int i) { return (i * 104729LL % 500000) + 100; }

// The function given to Inserir returns nine values in the order of the nine placeholders; the
// last three columns are constants in the statement. Changing the column list means changing both
// together.
void gerar(db::Database& d)
{
    static const QStringList historicos{QStringLiteral("Conta de agua"), QStringLiteral("Aluguel do galpão"),
                                        QStringLiteral("Combustível"), QStringLiteral("Manutenção de frota"),
                                        QStringLiteral("Seguro")};
    gerador::Inserir(
        d,
        QStringLiteral("INSERT INTO Orcamento (Chave, Emissao, Vencimento, Documento, Valor, Pagamento, Historico, "
                       "Despesa, Grupo, Origem, Criador, Custo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '0', 'P', 'Não')"),
        Linhas, [&](int i) {
            // Due dates cover 1,000 days from the base date, with 120 rows on each day.
            const QDateTime venc(base.addDays(i % 1000), QTime(0, 0));
            // Keys run from 00001 to 99999 and then start over, so the last 20,001 rows repeat
            // earlier keys. Two rows in three have a null Pagamento. The text cycles by 5 and its
            // number by 97, which share no factor, so every pairing of text and number occurs.
            return QVariantList{QStringLiteral("%1").arg(i % 99999 + 1, 5, 10, QLatin1Char('0')),
                                gerador::DataHora(d, venc.addDays(-10)),
                                gerador::DataHora(d, venc),
                                QStringLiteral("NF%1").arg(i),
                                gerador::Dinheiro(d, Currency::fromCents(centavosPrev(i))),
                                i % 3 == 0 ? gerador::DataHora(d, venc) : QVariant(),
                                historicos[i % historicos.size()] + QStringLiteral(" %1").arg(i % 97),
                                QStringLiteral("3.%1").arg(i % 40),
                                QStringLiteral("%1").arg(i % 12, 4, 10, QLatin1Char('0'))};
        });
}

// What the window does to its list before each measure.
using Passo = std::function<void(finance::ConsultaPrevisoes&, int n)>;

void abrirPasso(finance::ConsultaPrevisoes&, int) {}
// The start moves 37 days per iteration and stays below day 900, so the 30 days that follow still
// fall inside the 1,000 days of data. For n = 1 the period is 2024-02-07 to 2024-03-08.
void periodoPasso(finance::ConsultaPrevisoes& c, int n)
{
    const QDate ini = base.addDays(n * 37 % 900);
    c.FiltrarData(finance::CampoDataPrevisao::Vencimento, ini, ini.addDays(30));
}
// The search text starts in the middle of the description, as in "Conta de agua 12", and its
// number uses the same modulus as gerar, so there are rows to find.
void historicoPasso(finance::ConsultaPrevisoes& c, int n)
{
    c.Ordenar(QStringLiteral("Historico"));
    c.Buscar(QStringLiteral("Historico"), QStringLiteral("agua %1").arg(n % 97));
}
// Takes the amount of an existing row: n = 1 picks row 131, whose 219599 cents are searched as
// 2195.99.
void valorPasso(finance::ConsultaPrevisoes& c, int n)
{
    c.Ordenar(QStringLiteral("Valor"));
    c.Buscar(QStringLiteral("Valor"), Currency::fromCents(centavosPrev(n * 131 % Linhas)).toPlainString(2));
}

// The window's list: first screen and total.
void BM_Previsoes(benchmark::State& state, db::Database** b, Passo passo)
{
    finance::ListaPrevisoes lista(**b, bd::TipoBanco::Standard);
    // The counter restarts at 0 in each call, here and in BM_Floor, so list and floor go through
    // the same sequence of criteria, and these change between iterations so that one search is not
    // simply repeated.
    int n = 0;
    for (auto _ : state) {
        passo(lista.Consulta, n++);
        // The step has changed the criteria in Consulta; they are applied while the list is
        // closed, and Open then reads with them.
        lista.Close();
        lista.AplicarConsulta();
        lista.Open();
        int linhas = 0;
        // Stops at 50 rows or at the end of the list, whichever comes first, so the rest of a long
        // result is not walked.
        for (; linhas < PorTela && !lista.Eof(); lista.Next()) ++linhas;
        benchmark::DoNotOptimize(linhas);
        benchmark::DoNotOptimize(lista.Consulta.Total(**b));
    }
}

// The same statements with plain QSqlQuery.
void BM_Floor(benchmark::State& state, db::Database** b, Passo passo)
{
    // The floor takes its text and values from the same query class as the list, so a change to
    // the statements reaches both and the ratio measures the list's own cost.
    finance::ConsultaPrevisoes c((*b)->backend(), bd::TipoBanco::Standard);
    int n = 0;
    for (auto _ : state) {
        passo(c, n++);
        // Both statements are bound with the same values, so the list text and the total text must
        // have their placeholders in the same order.
        const auto rodar = [&](const QString& texto, int limite) {
            QSqlQuery q((*b)->connection());
            // Forward-only spares Qt from caching the rows already passed, which this loop does
            // not go back to.
            q.setForwardOnly(true);
            q.prepare(texto);
            const QVariantList v = c.Valores();
            for (int i = 0; i < v.size(); ++i) q.bindValue(i, v[i]);
            q.exec();
            int k = 0;
            while (k < limite && q.next()) ++k;
            return k;
        };
        benchmark::DoNotOptimize(rodar(c.Texto(), PorTela));
        // The total is read as a single row, hence the limit of 1.
        benchmark::DoNotOptimize(rodar(c.TextoTotal(), 1));
    }
}

class RazoesPrevisoes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) tempos[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    // Finalize runs after the last benchmark, when the times of both sides are known, so the
    // ratios do not depend on the order of the runs.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [nome, t] : tempos) {
            if (nome.rfind("BM_Previsoes", 0) != 0) continue;
            // The prefix BM_Previsoes has 12 characters; what follows it, from the step's name to
            // the suffixes, is the same for the floor, so BM_PrevisoesAbrir is paired with
            // BM_FloorAbrir.
            const std::string piso = "BM_Floor" + nome.substr(12);
            if (auto it = tempos.find(piso); it != tempos.end() && it->second > 0)
                std::printf("%-36s %8.1f x %s\n", nome.c_str(), t / it->second, piso.c_str());
        }
    }
    std::map<std::string, double> tempos;
};

// Registers four steps, each as floor and as list, for one database; the suffix keeps the names of
// the two databases apart in the reporter's map.
void registrar(const char* sufixo, db::Database** b)
{
    const std::pair<const char*, Passo> passos[] = {
        {"Abrir", abrirPasso}, {"Periodo", periodoPasso}, {"Historico", historicoPasso}, {"Valor", valorPasso}};
    for (const auto& [nome, passo] : passos) {
        for (const char* tipo : {"BM_Floor", "BM_Previsoes"}) {
            const bool lista = std::string(tipo) == "BM_Previsoes";
            // The step and the pointer are captured by value because the array of steps is gone
            // when this function returns, before the benchmarks run.
            benchmark::RegisterBenchmark((std::string(tipo) + nome + sufixo).c_str(),
                                         [b, passo, lista](benchmark::State& s) {
                                             lista ? BM_Previsoes(s, b, passo) : BM_Floor(s, b, passo);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
    }
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::DeclararTabelas();
    finance::DeclararTabelas();
    RazoesPrevisoes razoes;
    // The tables are declared before Rodar is given the generator and the registration function.
    // The reporter is a local of main, so it outlives the run that uses its address.
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchPrevisoes"), QStringLiteral("previsoes.db"),
                               QStringLiteral("bench-previsoes"), &sqlite, &firebird, benchbancos::Gerando(gerar), registrar},
                              &razoes);
}
