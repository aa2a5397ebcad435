// Stock of the products of one screen (50 products) over 1,000,000 stock
// rows of 20,000 products, on SQLite and, when PRADOMERIS_FB_* name a
// server (as for the tests), on Firebird.
//
// The floor, BM_Floor: the plain grouped SELECT of those products written by
// hand with QSqlQuery. BM_Servico (the stock service that the data module's
// stock lookup uses) should stay within 2x of it. BM_UmaPorLinha, one
// statement per product as a lookup run row by row would, is shown for
// comparison.
#include "core/SaldoEstoque.h"
#include "core/Tabelas.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "GeradorDados.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Produtos = 20000;
constexpr int Movimentos = 1000000;
constexpr int PorTela = 50;

db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;

QString produto(int i) { return QStringLiteral("P%1").arg(i % Produtos, 6, 10, QLatin1Char('0')); }

void gerar(db::Database& d)
{
    auto* r = QRandomGenerator::global();
    const QDate hoje = QDate::currentDate();
    gerador::Inserir(
        d,
        QStringLiteral("INSERT INTO Estoque (Chave1, Data, Tipo, Produto, Quantidade, Unidade, Preco, Cancelado, "
                       "Faturado, ER, Lote) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '1', ?, ?)"),
        Movimentos, [&](int i) {
            const bool entrada = r->bounded(4) == 0;
            return QVariantList{QString::number(i / 5 % 100000).rightJustified(5, u'0'),
                                gerador::DataHora(d, QDateTime(hoje.addDays(-int(r->bounded(1500))), QTime(0, 0))),
                                entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída"),
                                produto(int(r->bounded(Produtos))),
                                entrada ? double(r->bounded(10, 100)) : -double(r->bounded(1, 20)),
                                entrada ? 1.0 : -1.0,
                                double(r->bounded(100, 10000)) / 100.0,
                                r->bounded(50) == 0 ? QStringLiteral("T") : QStringLiteral("F"),
                                r->bounded(2) ? QStringLiteral("T") : QStringLiteral("F"),
                                QStringLiteral("L%1").arg(r->bounded(20))};
        });
}

// The products of the screen shown at this iteration.
QStringList tela(int n)
{
    const int inicio = (n * 977) % (Produtos - PorTela);
    QStringList r;
    for (int i = 0; i < PorTela; ++i) r << produto(inicio + i);
    return r;
}

void BM_Floor(benchmark::State& state, db::Database** b)
{
    db::Database* banco = *b;
    int n = 0;
    for (auto _ : state) {
        const QStringList p = tela(n++);
        QStringList marcas;
        for (int i = 0; i < p.size(); ++i) marcas << QStringLiteral("?");
        QSqlQuery q(banco->connection());
        q.prepare(QStringLiteral("SELECT Produto, SUM(Quantidade), SUM(Unidade) FROM Estoque WHERE Produto IN (%1) "
                                 "AND Cancelado = 'F' GROUP BY Produto")
                      .arg(marcas.join(u',')));
        for (int i = 0; i < p.size(); ++i) q.bindValue(i, p[i]);
        q.exec();
        double s = 0;
        while (q.next()) s += q.value(1).toDouble();
        benchmark::DoNotOptimize(s);
    }
}

void BM_Servico(benchmark::State& state, db::Database** b)
{
    db::Database* banco = *b;
    int n = 0;
    for (auto _ : state) {
        const QHash<QString, estoque::Saldo> s = estoque::SaldosProdutos(*banco, tela(n++));
        benchmark::DoNotOptimize(s.size());
    }
}

void BM_UmaPorLinha(benchmark::State& state, db::Database** b)
{
    db::Database* banco = *b;
    int n = 0;
    for (auto _ : state) {
        double s = 0;
        for (const QString& p : tela(n++)) s += estoque::SaldoProduto(*banco, p).quantidade;
        benchmark::DoNotOptimize(s);
    }
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::DeclararTabelas();
    stock::DeclararTabelas();
    return benchbancos::Rodar(
        argc, argv,
        {QStringLiteral("BenchEstoque"), QStringLiteral("estoque.db"), QStringLiteral("bench-estoque"), &sqlite, &firebird,
         benchbancos::Gerando(gerar),
         benchbancos::Registrando({{"BM_Floor", BM_Floor}, {"BM_Servico", BM_Servico}, {"BM_UmaPorLinha", BM_UmaPorLinha}},
                                  benchbancos::TempoMinimo(2.0, benchmark::kMicrosecond))},
        nullptr);
}
