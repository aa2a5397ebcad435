// The balances window ("Saldos das posições financeiras") over 1,000,000
// generated `Caixa` rows of 20 operations, on SQLite and, when
// PRADOMERIS_FB_* name a server, on Firebird: one click of "Executar
// consulta" (both grouped queries, the grid filled and the total).
//
// Its floor, BM_FloorSaldos, runs the same two grouped SELECTs as plain
// statements with QSqlQuery. The window should stay under 1 s and within a
// small ratio of its floor; the ratio is printed after the run.
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/USaldos.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include "BancosBench.h"
#include "GeradorDados.h"
#include "RazaoPiso.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

constexpr int LinhasSaldos = 1000000;
constexpr int OperacoesSaldos = 20;
constexpr int DiasSaldos = 1100;

db::Database* sqliteSaldos = nullptr;
db::Database* firebirdSaldos = nullptr;
const QDate hojeSaldos = QDate::currentDate();

QString operacaoSaldos(int i) { return QString::number(i % OperacoesSaldos + 1).rightJustified(2, u'0'); }

void gerarSaldos(db::Database& d)
{
    gerador::Inserir(
        d,
        QStringLiteral("INSERT INTO Caixa (Data, Competencia, Documento, Historico, Valor, Operacao, Conciliacao, "
                       "Cancelado) VALUES (?, ?, ?, 'Lançamento', ?, ?, ?, ?)"),
        LinhasSaldos, [&](int i) {
            const QDateTime data(hojeSaldos.addDays(-(i * 7 % DiasSaldos)), QTime(0, 0));
            const QVariant dia = gerador::DataHora(d, data);
            const Currency valor = Currency::fromCents((i * 104729LL % 500000) - 150000);
            return QVariantList{dia, dia, QStringLiteral("DOC%1").arg(i),
                                gerador::Dinheiro(d, valor),
                                operacaoSaldos(i * 31), i % 3 == 0 ? QVariant() : dia,
                                i % 50 == 0 ? QStringLiteral("T") : QStringLiteral("F")};
        });
}

bool prepararSaldos(db::Database& d, const db::ConnectionParams& p)
{
    if (!benchbancos::Abrir(d, p)) return false;
    finance::CriarLinhasIniciais(d);
    gerador::Contas(d, OperacoesSaldos);
    gerador::SemIndices(d, {QStringLiteral("Caixa")}, [&] { gerarSaldos(d); });
    return true;
}

// The two grouped statements, written by hand: the floor.
int saldosSimples(db::Database& d)
{
    const QVariant ate = gerador::DataHora(d, QDateTime(hojeSaldos.addDays(-200), QTime(0, 0)));
    int n = 0;
    for (const char* sql : {"SELECT Operacao, SUM(Valor) FROM Caixa WHERE Conciliacao < ? AND Cancelado <> 'T' GROUP BY Operacao",
                            "SELECT Caixa.Operacao, Operacoes.Descricao, SUM(Caixa.Valor) FROM Caixa INNER JOIN Operacoes ON "
                            "Operacoes.Operacao = Caixa.Operacao WHERE Caixa.Data < ? AND Caixa.Cancelado <> 'T' "
                            "GROUP BY Caixa.Operacao, Operacoes.Descricao"}) {
        QSqlQuery q(d.connection());
        q.setForwardOnly(true);
        q.prepare(QString::fromUtf8(sql));
        q.bindValue(0, ate);
        q.exec();
        while (q.next()) ++n;
    }
    return n;
}

void BM_FloorSaldos(benchmark::State& state, db::Database** b)
{
    for (auto _ : state) benchmark::DoNotOptimize(saldosSimples(**b));
}

void BM_JanelaSaldos(benchmark::State& state, db::Database** b)
{
    TFSaldos janela(**b);
    janela.DTPData->setDate(hojeSaldos.addDays(-201));
    for (auto _ : state) janela.SpeedButton1Click();
}

void registrarSaldos(const char* sufixo, db::Database** b)
{
    benchbancos::RegistrarMedidas(sufixo, b, {{"BM_FloorSaldos", BM_FloorSaldos}, {"BM_JanelaSaldos", BM_JanelaSaldos}},
                                  benchbancos::TempoMinimo(1.0));
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    core::DeclararTabelas();
    finance::DeclararTabelas();
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchSaldos"), QStringLiteral("saldos.db"), QStringLiteral("bench-saldos"),
                               &sqliteSaldos, &firebirdSaldos, prepararSaldos, registrarSaldos},
                              "BM_Janela", "BM_Floor");
}
