// "DRE mensais" over a chart of 600 accounts and 1,000,000 `Caixa` rows, and
// the "Ficha espelho" summary over 365 days with 20,000 open titles, on
// SQLite and, when PRADOMERIS_FB_* name a server (as for the tests), on
// Firebird.
//
// BM_DreMensais reads the twelve months and lays the whole report out
// (under 5 s); its floor BM_FloorDre runs the same SELECTs as plain
// statements and walks their rows. BM_FichaEspelho reads the year's daily
// sums through the day list and lays the report out (under 5 s); its floor
// BM_FloorEspelho runs the same grouped SELECTs as plain statements. The
// ratios are printed after the run.
#include "core/Tabelas.h"
#include "finance/FichaEspelho.h"
#include "finance/JurosDespesasMensais.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/UPar_FichaEspelho.h"
#include "finance/URel_DespesasMensais.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "GeradorDados.h"
#include "RazaoPiso.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

constexpr int Contas = 600;
// PRADOMERIS_BENCH_FICHAS_CAIXA sets fewer rows for a quick run on a busy machine.
const int LinhasCaixa = qEnvironmentVariableIntValue("PRADOMERIS_BENCH_FICHAS_CAIXA") > 0
                            ? qEnvironmentVariableIntValue("PRADOMERIS_BENCH_FICHAS_CAIXA")
                            : 1000000;
constexpr int TitulosAbertos = 20000;

db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;
const QDate hojeFichas = QDate::currentDate();

QStringList codigosContas()
{
    // 20 groups of 5 subgroups of 6 posting accounts: "1".."20", "1.1", "1.1.1"...
    QStringList r;
    for (int g = 1; r.size() < Contas; ++g) {
        r << QString::number(g);
        for (int s = 1; s <= 5 && r.size() < Contas; ++s) {
            r << QStringLiteral("%1.%2").arg(g).arg(s);
            for (int c = 1; c <= 6 && r.size() < Contas; ++c) r << QStringLiteral("%1.%2.%3").arg(g).arg(s).arg(c);
        }
    }
    return r;
}

// The cash rows are made by the server in one statement (a row per step of
// a counter), so a million rows take seconds rather than a million round
// trips: dates over the last 400 days at whole hours, expenses of one
// cent to 500.00, operations "01" to "05", one row in ten without an
// account and one in a hundred cancelled. The accounts are the posting
// accounts "g.s.c" of the first 16 groups, all of them in the chart.
void gerarCaixa(db::Database& d)
{
    if (d.backend() == db::Backend::SQLite) {
        QSqlQuery q(d.connection());
        q.prepare(QStringLiteral(
            "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I + 1 < ?) "
            "INSERT INTO Caixa (Data, Documento, Historico, Valor, Operacao, Despesa, Cancelado, Debito) "
            "SELECT datetime(?, '-' || (abs(random()) % 400) || ' days', '+' || (abs(random()) % 24) || ' hours') || '.000', "
            "'DOC' || I, 'Despesa do mês', -((abs(random()) % 50000) + 1) / 100.0, "
            "'0' || (abs(random()) % 5 + 1), "
            "CASE WHEN abs(random()) % 10 = 0 THEN NULL ELSE (abs(random()) % 16 + 1) || '.' || (abs(random()) % 5 + 1) "
            "|| '.' || (abs(random()) % 6 + 1) END, "
            "CASE WHEN abs(random()) % 100 = 0 THEN 'T' ELSE 'F' END, 'T' FROM N"));
        q.addBindValue(LinhasCaixa);
        q.addBindValue(hojeFichas.toString(Qt::ISODate));
        gerador::Executar(q);
        return;
    }
    // Firebird: the same rows from a block run on the server.
    QSqlQuery q(d.connection());
    q.prepare(QStringLiteral(
        "EXECUTE BLOCK (N INTEGER = ?, HOJE TIMESTAMP = ?) AS DECLARE I INTEGER = 0; BEGIN "
        "WHILE (I < N) DO BEGIN "
        "INSERT INTO Caixa (Data, Documento, Historico, Valor, Operacao, Despesa, Cancelado, Debito) VALUES ("
        "DATEADD(HOUR, CAST(FLOOR(RAND() * 24) AS INTEGER), DATEADD(DAY, -CAST(FLOOR(RAND() * 400) AS INTEGER), :HOJE)), "
        "'DOC' || :I, 'Despesa do mês', -(FLOOR(RAND() * 50000) + 1) / 100.0, "
        "'0' || CAST(FLOOR(RAND() * 5) + 1 AS INTEGER), "
        "CASE WHEN RAND() < 0.1 THEN NULL ELSE CAST(FLOOR(RAND() * 16) + 1 AS INTEGER) || '.' || "
        "CAST(FLOOR(RAND() * 5) + 1 AS INTEGER) || '.' || CAST(FLOOR(RAND() * 6) + 1 AS INTEGER) END, "
        "CASE WHEN RAND() < 0.01 THEN 'T' ELSE 'F' END, 'T'); "
        "I = I + 1; END END"));
    q.addBindValue(LinhasCaixa);
    q.addBindValue(QDateTime(hojeFichas, QTime(0, 0)));
    gerador::Executar(q);
}

void gerar(db::Database& d)
{
    auto* r = QRandomGenerator::global();
    const db::Backend b = d.backend();
    const QStringList contas = codigosContas();
    db::Transaction t(d);
    QSqlQuery c(d.connection());
    c.prepare(QStringLiteral("INSERT INTO Despesas (Despesa, Descricao, Movimento, TipoDespesa, Limite) VALUES (?, ?, ?, 'T', ?)"));
    for (const QString& conta : contas) {
        const bool lancavel = conta.count(u'.') == 2;
        c.bindValue(0, conta);
        c.bindValue(1, QStringLiteral("Conta %1").arg(conta));
        c.bindValue(2, lancavel ? QStringLiteral("T") : QStringLiteral("F"));
        c.bindValue(3, db::sql::toDb(b, db::FieldType::Money, QVariant(qlonglong(Currency::fromInt(1000).raw()))));
        gerador::Executar(c);
    }
    gerarCaixa(d);
    // Open titles of every kind due over the next year.
    const auto titulo = [&](const QString& sql, db::FieldType tipo, int n) {
        QSqlQuery x(d.connection());
        x.prepare(sql);
        for (int i = 0; i < n; ++i) {
            const QDate venc = hojeFichas.addDays(int(r->bounded(365)));
            x.bindValue(0, tipo == db::FieldType::Date ? db::sql::toDb(b, tipo, venc)
                                                       : db::sql::toDb(b, tipo, QDateTime(venc, QTime(0, 0))));
            x.bindValue(1, db::sql::toDb(b, db::FieldType::Money, QVariant(qlonglong(Currency::fromCents(qint64(r->bounded(90000)) + 100).raw()))));
            gerador::Executar(x);
        }
    };
    titulo(QStringLiteral("INSERT INTO CAReceber (Vencimento, Valor, Cancelado, Portador) VALUES (?, ?, 'F', '04')"), db::FieldType::Date,
           TitulosAbertos * 2 / 5);
    titulo(QStringLiteral("INSERT INTO CAPagar (Vencimento, Valor, Cancelado) VALUES (?, ?, 'F')"), db::FieldType::Date,
           TitulosAbertos / 5);
    titulo(QStringLiteral("INSERT INTO Orcamento (Vencimento, Valor) VALUES (?, ?)"), db::FieldType::DateTime, TitulosAbertos / 5);
    titulo(QStringLiteral("INSERT INTO Contratos (Vencimento, Valor) VALUES (?, ?)"), db::FieldType::Date, TitulosAbertos / 10);
    titulo(QStringLiteral("INSERT INTO CARPedidos (Vencimento, Valor, Origem, Cancelado) VALUES (?, ?, '0', 'F')"),
           db::FieldType::Date, TitulosAbertos / 20);
    titulo(QStringLiteral("INSERT INTO CAPPedidos (Vencimento, Valor) VALUES (?, ?)"), db::FieldType::Date, TitulosAbertos / 20);
    t.commit();
}

void BM_DreMensais(benchmark::State& state, db::Database** b)
{
    int paginas = 0;
    for (auto _ : state) {
        const finance::despesasmensais::Tabela t = finance::despesasmensais::Ler(**b, hojeFichas);
        finance::TFRel_DespesasMensais r(t, report::DadosEmpresa{});
        paginas = r.prepare();
    }
    state.counters["paginas"] = paginas;
}

// The statements the report runs, plainly: the twelve grouped months and
// the chart of accounts.
void BM_FloorDre(benchmark::State& state, db::Database** b)
{
    db::Database& d = **b;
    const auto meses = finance::despesasmensais::Meses(hojeFichas);
    for (auto _ : state) {
        qint64 n = 0;
        for (const auto& m : meses) {
            QSqlQuery q(d.connection());
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT Caixa.Despesa, SUM(Caixa.Valor) FROM Caixa WHERE Caixa.Cancelado = 'F' "
                                     "AND Caixa.Despesa IS NOT NULL AND Caixa.Data >= ? AND Caixa.Data < ? GROUP BY Caixa.Despesa"));
            q.bindValue(0, db::sql::toDb(d.backend(), db::FieldType::DateTime, QDateTime(m.inicio, QTime(0, 0))));
            q.bindValue(1, db::sql::toDb(d.backend(), db::FieldType::DateTime, QDateTime(m.fim.addDays(1), QTime(0, 0))));
            q.exec();
            while (q.next()) n += q.value(1).toLongLong();
        }
        QSqlQuery c(d.connection());
        c.setForwardOnly(true);
        c.exec(QStringLiteral("SELECT Despesa, Descricao, Movimento, Limite FROM Despesas WHERE TipoDespesa = 'T' "
                              "AND Despesa <> 'AU' ORDER BY Despesa"));
        while (c.next()) n += c.value(0).toString().size();
        benchmark::DoNotOptimize(n);
    }
}

void BM_FichaEspelho(benchmark::State& state, db::Database** b)
{
    const QDate fim = hojeFichas.addDays(364);
    int paginas = 0;
    for (auto _ : state) {
        const Currency saldo = finance::fichaespelho::SaldoInicial(**b, hojeFichas);
        report::MemoryDataSource dias = finance::fichaespelho::LerSintetico(**b, hojeFichas, fim, hojeFichas, saldo);
        finance::TFRel_FichaEspelho r(dias, report::DadosEmpresa{}, {hojeFichas, fim, saldo});
        paginas = r.prepare();
    }
    state.counters["paginas"] = paginas;
}

// The grouped SELECTs of the summary (the bearer columns and the titles
// settled later included) and the opening balance, plainly.
void BM_FloorEspelho(benchmark::State& state, db::Database** b)
{
    db::Database& d = **b;
    const db::Backend be = d.backend();
    const QVariant i = db::sql::toDb(be, db::FieldType::Date, hojeFichas), f = db::sql::toDb(be, db::FieldType::Date, hojeFichas.addDays(365));
    const QVariant iT = db::sql::toDb(be, db::FieldType::DateTime, QDateTime(hojeFichas, QTime(0, 0)));
    const QVariant fT = db::sql::toDb(be, db::FieldType::DateTime, QDateTime(hojeFichas.addDays(365), QTime(0, 0)));
    QList<QPair<QString, QVariantList>> sqls{
        {QStringLiteral("SELECT SUM(Caixa.Valor) FROM Caixa INNER JOIN Operacoes ON Operacoes.Operacao = Caixa.Operacao "
                        "WHERE Caixa.Data < ? AND Caixa.Cancelado <> 'T'"), {fT}},
        {QStringLiteral("SELECT Vencimento, SUM(Valor) FROM CAReceber WHERE (Recebimento IS NULL OR Recebimento > ?) AND "
                        "DataVendaCredito IS NULL AND Cancelado = 'F' AND Vencimento >= ? AND Vencimento < ? GROUP BY Vencimento"), {i, i, f}},
        {QStringLiteral("SELECT Vencimento, SUM(Valor) FROM Contratos WHERE (Recebimento IS NULL OR Recebimento > ?) AND "
                        "Vencimento >= ? AND Vencimento < ? GROUP BY Vencimento"), {i, i, f}},
        {QStringLiteral("SELECT Vencimento, SUM(Valor) FROM CARPedidos WHERE Origem = '0' AND Cancelado = 'F' AND "
                        "Vencimento >= ? AND Vencimento < ? GROUP BY Vencimento"), {i, f}},
        {QStringLiteral("SELECT Vencimento, SUM(Valor) FROM CAPagar WHERE Pagamento IS NULL AND Cancelado = 'F' AND "
                        "Vencimento >= ? AND Vencimento < ? GROUP BY Vencimento"), {i, f}},
        {QStringLiteral("SELECT Vencimento, SUM(Valor) FROM Orcamento WHERE Pagamento IS NULL AND "
                        "Vencimento >= ? AND Vencimento < ? GROUP BY Vencimento"), {iT, fT}},
        {QStringLiteral("SELECT Vencimento, SUM(Valor) FROM CAPPedidos WHERE Vencimento >= ? AND Vencimento < ? "
                        "GROUP BY Vencimento"), {i, f}},
        {QStringLiteral("SELECT Vencimento, SUM(Valor) FROM CAReceber WHERE Cancelado <> 'T' AND Recebimento > ? AND "
                        "Vencimento >= ? AND Vencimento < ? GROUP BY Vencimento"), {i, i, f}}};
    // The bearer columns: one grouped statement per bearer operation.
    for (const finance::fichaespelho::Portador& p : finance::fichaespelho::Portadores())
        sqls.append({QStringLiteral("SELECT Vencimento, SUM(Valor) FROM CAReceber WHERE (Recebimento IS NULL OR Recebimento > ?) "
                                    "AND Cancelado = 'F' AND Portador IN (SELECT Operacao FROM Operacoes WHERE Operacao = ?) "
                                    "AND Vencimento >= ? AND Vencimento < ? GROUP BY Vencimento"),
                     {i, p.operacao, i, f}});
    for (auto _ : state) {
        qint64 n = 0;
        for (const auto& [sql, valores] : sqls) {
            QSqlQuery q(d.connection());
            q.setForwardOnly(true);
            q.prepare(sql);
            for (int k = 0; k < valores.size(); ++k) q.bindValue(k, valores[k]);
            q.exec();
            while (q.next()) n += q.value(q.record().count() - 1).toLongLong();
        }
        benchmark::DoNotOptimize(n);
    }
}

bool preparar(db::Database& d, const db::ConnectionParams& p)
{
    if (!benchbancos::Abrir(d, p)) return false;
    finance::CriarLinhasIniciais(d);
    for (int i = 1; i <= 9; ++i)
        db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES (?, ?)"),
                      {QString::number(i).rightJustified(2, u'0'), QStringLiteral("Conta %1").arg(i)});
    // A large page cache while the indexes of a million rows are built;
    // the measures then run with the connection's usual one.
    if (d.backend() == db::Backend::SQLite) QSqlQuery(d.connection()).exec(QStringLiteral("PRAGMA cache_size = -524288"));
    QElapsedTimer relogio;
    relogio.start();
    gerar(d);
    std::fprintf(stderr, "%d linhas de caixa em %.1f s\n", LinhasCaixa, relogio.elapsed() / 1000.0);
    if (d.backend() == db::Backend::SQLite) QSqlQuery(d.connection()).exec(QStringLiteral("PRAGMA cache_size = -2000"));
    return true;
}

void registrar(const char* sufixo, db::Database** b)
{
    benchbancos::RegistrarMedidas(sufixo, b,
                                  {{"BM_FloorDre", BM_FloorDre},
                                   {"BM_DreMensais", BM_DreMensais},
                                   {"BM_FloorEspelho", BM_FloorEspelho},
                                   {"BM_FichaEspelho", BM_FichaEspelho}},
                                  benchbancos::TempoMinimo(2.0));
}

// Prints both ratios: "DRE mensais" to its floor and the ficha espelho to its own.
class RazoesFichas : public RazaoPiso {
public:
    RazoesFichas() : RazaoPiso("BM_DreMensais", "BM_FloorDre") {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        RazaoPiso::ReportRuns(runs);
        for (const Run& r : runs) m_tempos[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        RazaoPiso::Finalize();
        for (const auto& [nome, t] : m_tempos) {
            if (nome.rfind("BM_FichaEspelho", 0) != 0) continue;
            const std::string piso = "BM_FloorEspelho" + nome.substr(std::string("BM_FichaEspelho").size());
            if (auto it = m_tempos.find(piso); it != m_tempos.end() && it->second > 0)
                std::printf("%-32s %8.2f x %s\n", nome.c_str(), t / it->second, piso.c_str());
        }
    }

private:
    std::map<std::string, double> m_tempos;
};

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    core::DeclararTabelas();
    finance::DeclararTabelas();
    receivables::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    RazoesFichas razoes;
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchFichas"), QStringLiteral("fichas.db"), QStringLiteral("bench-fichas"),
                               &sqlite, &firebird, preparar, registrar},
                              &razoes);
}
