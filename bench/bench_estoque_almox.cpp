// The warehouse stock report ("Total de estoque") at two dates over 300,000
// `EstoqueAlmoxarifado` rows of 5,000 items, on SQLite and, when
// PRADOMERIS_FB_* name a server (as for the tests), on Firebird. It should
// stay under 5 s.
//
// The floor, BM_Floor: the same grouped SELECTs (stock up to the previous
// date; entries and exits between the dates) and the items' SELECT run
// plainly with QSqlQuery. BM_Relatorio is the report's reader and layout
// prepared page by page; the ratio to the floor is printed after the run.
#include "core/Tabelas.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "stock/RelatoriosAlmoxarifado.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "GeradorDados.h"
#include "RazaoPiso.h"

#include <QApplication>
#include <QDate>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Itens = 5000;
constexpr int Movimentos = 300000;
const QDate Atual(2026, 6, 30);
const QDate Anterior(2026, 5, 31);

db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;

QVariant limite(db::Database& d, const QDate& dia)
{
    return db::sql::toDb(d.backend(), db::FieldType::DateTime, QDateTime(dia, QTime(0, 0)));
}

void gerar(db::Database& d)
{
    gerador::Almoxarifado(d, Itens, Movimentos,
                          QStringLiteral("INSERT INTO ProdutosAlmoxarifado (Produto, Descricao, Custo, Servico, Unidade, Minimo) "
                                         "VALUES (?, ?, ?, 'F', 'UN', 5)"),
                          [&](QRandomGenerator* r) { return limite(d, Atual.addDays(90 - int(r->bounded(720)))); });
}

void BM_Floor(benchmark::State& state, db::Database** b)
{
    db::Database& d = **b;
    for (auto _ : state) {
        QHash<QString, double> antes, entradas, saidas;
        {
            QSqlQuery s(d.connection());
            s.prepare(QStringLiteral("SELECT Produto, SUM(Quantidade), COUNT(*) FROM EstoqueAlmoxarifado "
                                     "WHERE Cancelado = 'F' AND Data < ? GROUP BY Produto"));
            gerador::Executar(s, {limite(d, Anterior.addDays(1))});
            while (s.next()) antes.insert(s.value(0).toString(), s.value(1).toDouble());
        }
        {
            QSqlQuery s(d.connection());
            s.prepare(QStringLiteral("SELECT Produto, SUM(CASE WHEN Quantidade > 0 THEN Quantidade ELSE 0 END), "
                                     "SUM(CASE WHEN Quantidade < 0 THEN Quantidade ELSE 0 END), COUNT(*) "
                                     "FROM EstoqueAlmoxarifado WHERE Cancelado = 'F' AND Data < ? AND Data >= ? GROUP BY Produto"));
            gerador::Executar(s, {limite(d, Atual.addDays(1)), limite(d, Anterior.addDays(1))});
            while (s.next()) {
                entradas.insert(s.value(0).toString(), s.value(1).toDouble());
                saidas.insert(s.value(0).toString(), s.value(2).toDouble());
            }
        }
        double total = 0;
        QSqlQuery s(d.connection());
        s.prepare(QStringLiteral("SELECT Produto, Descricao, Unidade, Minimo, Custo FROM ProdutosAlmoxarifado "
                                 "WHERE Servico = 'F' ORDER BY Descricao, Produto"));
        gerador::Executar(s, {});
        while (s.next()) {
            const QString p = s.value(0).toString();
            total += antes.value(p) + entradas.value(p) + saidas.value(p);
        }
        benchmark::DoNotOptimize(total);
    }
}

void BM_Relatorio(benchmark::State& state, db::Database** b)
{
    db::Database& d = **b;
    for (auto _ : state) {
        const auto linhas = almoxarifado::LerTotalEstoque(d, Atual, Anterior, almoxarifado::GruposNenhum, false);
        TFRel_EstoqueAlmoxarifado r({}, Anterior, Atual, linhas, false);
        benchmark::DoNotOptimize(r.prepare());
    }
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);   // the layout measures its texts with fonts
    core::DeclararTabelas();
    stock::DeclararTabelas();
    return benchbancos::Rodar(
        argc, argv,
        {QStringLiteral("BenchEstoqueAlmox"), QStringLiteral("estoque.db"), QStringLiteral("bench-estoque-almox"), &sqlite,
         &firebird, benchbancos::Gerando(gerar),
         benchbancos::Registrando({{"BM_Floor", BM_Floor}, {"BM_Relatorio", BM_Relatorio}}, benchbancos::Iteracoes(3))},
        "BM_Relatorio", "BM_Floor");
}
