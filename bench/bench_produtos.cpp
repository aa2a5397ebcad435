// The product lookup on 20,000 products, 3,000,000 stock rows and 200,000
// order lines (SQLite): opening the dialog and showing its first screen
// with the stock and reservations of the products on it, against the floor:
// the same list statement read for one screen by hand plus one plain
// grouped SELECT of the stock and one of the reservations of those
// products. Prints the ratio lookup/floor; the dialog must open within 1 s.
#include "core/Tabelas.h"
#include "registrations/ConsultaProdutos.h"
#include "registrations/TabelasProdutos.h"
#include "registrations/UProdutos2.h"
#include "stock/TabelasEstoque.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Sql.h"

#include "GeradorDados.h"
#include "RazaoPiso.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int kProdutos = 20000;
constexpr int kEstoque = 3000000;
constexpr int kPedidos = 200000;
constexpr int kTela = 100;
QTemporaryDir* g_dir = nullptr;
db::Database* g_db = nullptr;

QString codigo(int i) { return QStringLiteral("%1").arg(i, 6, 10, QChar('0')); }

void executar(QSqlQuery& q)
{
    if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
}

void gerar()
{
    g_dir = new QTemporaryDir;
    g_db = new db::Database("Ravavozov");
    db::ConnectionParams p;
    p.location = g_dir->filePath("produtos.db");
    g_db->configure(p);
    QString erro;
    if (!g_db->open(&erro)) qFatal("%s", qPrintable(erro));
    core::DeclararTabelas();
    stock::DeclararTabelas();
    registrations::DeclararTabelasProdutos();
    core::CriarTabelas(*g_db);
    static const char* const palavras[] = {"PARAFUSO", "PORCA", "ARRUELA", "CAIXA", "TINTA", "CABO", "FILTRO",
                                           "CORREIA", "ROLAMENTO", "LAMPADA", "FUSIVEL", "MANGUEIRA"};
    static const char* const cores[] = {"AZUL", "VERDE", "PRETO", "BRANCO", "CINZA", "GRANDE", "PEQUENO", "MEDIO"};
    std::mt19937 rng(11);
    QSqlQuery q(g_db->connection());
    q.exec("BEGIN IMMEDIATE");
    for (int g = 1; g <= 40; ++g) {
        q.prepare("INSERT INTO Cad_Grupos (Grupo, Descricao, SuperGrupo) VALUES (?, ?, ?)");
        q.addBindValue(QStringLiteral("%1").arg(g, 4, 10, QChar('0')));
        q.addBindValue(QStringLiteral("Grupo %1").arg(g));
        q.addBindValue(QStringLiteral("%1").arg(g % 5, 2, 10, QChar('0')));
        executar(q);
    }
    q.prepare("INSERT INTO Cad_Produtos (Produto, Descricao, Referencia, Grupo, Codigo, Servico, Inativo, Grade, Tabela, "
              "Preco_Tabela, PrecoTabela01, Minimo, Aplicacao, Localizacao, Unidade) "
              "VALUES (?, ?, ?, ?, ?, 'F', ?, ?, ?, ?, ?, ?, ?, ?, 'UN')");
    for (int i = 1; i <= kProdutos; ++i) {
        q.bindValue(0, codigo(i));
        q.bindValue(1, QStringLiteral("%1 %2 %3").arg(QLatin1String(palavras[rng() % 12]), QLatin1String(cores[rng() % 8])).arg(i));
        q.bindValue(2, QStringLiteral("R-%1").arg(rng() % 5000));
        q.bindValue(3, QStringLiteral("%1").arg(1 + rng() % 40, 4, 10, QChar('0')));
        q.bindValue(4, QStringLiteral("%1").arg(1 + rng() % 300, 5, 10, QChar('0')));
        q.bindValue(5, i % 50 == 0 ? "T" : "F");
        q.bindValue(6, i % 100 == 0 ? "P" : "I");
        q.bindValue(7, i % 10 == 0 ? "F" : "T");
        q.bindValue(8, double(rng() % 10000) / 100);
        q.bindValue(9, double(rng() % 10000) / 100);
        q.bindValue(10, double(rng() % 20));
        q.bindValue(11, QStringLiteral("Aplicação do produto %1").arg(i));
        q.bindValue(12, QStringLiteral("Prateleira %1").arg(rng() % 200));
        executar(q);
    }
    QSqlQuery(g_db->connection()).exec("COMMIT");
    // Three million stock rows and the orders' lines go in with their
    // indexes set aside and rebuilt once at the end (same rows, same order of
    // draws): loaded with every index live, the data alone took ten minutes.
    gerador::SemIndices(*g_db, {QStringLiteral("Estoque"), QStringLiteral("MovimentoPedidos")}, [&] {
        q.exec("BEGIN IMMEDIATE");
        q.prepare("INSERT INTO Estoque (Produto, Quantidade, Unidade, Cancelado, Tipo) VALUES (?, ?, 1, ?, 'Saída')");
        for (int i = 0; i < kEstoque; ++i) {
            q.bindValue(0, codigo(1 + int(rng() % kProdutos)));
            q.bindValue(1, double(int(rng() % 21) - 8));
            q.bindValue(2, i % 30 == 0 ? "T" : "F");
            executar(q);
        }
        q.prepare("INSERT INTO MovimentoPedidos (Produto, Quantidade, Tipo, Cancelado) VALUES (?, ?, ?, ?)");
        for (int i = 0; i < kPedidos; ++i) {
            q.bindValue(0, codigo(1 + int(rng() % kProdutos)));
            q.bindValue(1, double(int(rng() % 11) - 7));
            q.bindValue(2, i % 7 == 0 ? QStringLiteral("Entrada") : QStringLiteral("Saída2"));
            q.bindValue(3, i % 20 == 0 ? "T" : "F");
            executar(q);
        }
        QSqlQuery(g_db->connection()).exec("COMMIT");
    });
    QSqlQuery(g_db->connection()).exec("ANALYZE");
}

// Plain statements of the same first screen.
void floorRun()
{
    const core::ComandoSQL c = produtos::ConsultaProdutos({});
    QSqlQuery q(g_db->connection());
    q.setForwardOnly(true);
    q.prepare(c.texto() + QStringLiteral(" LIMIT %1").arg(kTela));
    for (const QVariant& v : c.valores()) q.addBindValue(v);
    executar(q);
    QStringList codigos;
    while (q.next()) {
        for (int col = 0; col < 40; ++col) benchmark::DoNotOptimize(q.value(col));
        codigos << q.value(4).toString();
    }
    const QString marcas = QStringList(QList<QString>(codigos.size(), QStringLiteral("?"))).join(u',');
    for (const char* sql : {"SELECT Produto, SUM(Quantidade) FROM Estoque WHERE Produto IN (%1) AND Cancelado = 'F' GROUP BY Produto",
                            "SELECT Produto, SUM(Quantidade * (-1)) FROM MovimentoPedidos WHERE Produto IN (%1) "
                            "AND Cancelado = 'F' AND Quantidade < 0 AND Tipo <> 'Entrada' GROUP BY Produto"}) {
        QSqlQuery s(g_db->connection());
        s.setForwardOnly(true);
        s.prepare(QString::fromLatin1(sql).arg(marcas));
        for (const QString& p : codigos) s.addBindValue(p);
        executar(s);
        while (s.next()) benchmark::DoNotOptimize(s.value(1).toDouble());
    }
}

void BM_Floor(benchmark::State& st)
{
    for (auto _ : st) floorRun();
}

void BM_Lookup(benchmark::State& st)
{
    // What the user waits for: the dialog built with its first screen of
    // products, their stock and reservations.
    // (Closing it is not part of the wait.)
    for (auto _ : st) {
        auto dlg = std::make_unique<TFProdutos2>(true, g_db);
        auto& m = dlg->modelo();
        const int linhas = m.rowCount();
        for (int r = 0; r < qMin(linhas, kTela); ++r)
            benchmark::DoNotOptimize(m.index(r, m.columnCount() - 1).data());
        st.PauseTiming();
        dlg.reset();
        st.ResumeTiming();
    }
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookup)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    gerar();
    TemposMedidos rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    const double piso = rep.porIteracao["BM_Floor"], consulta = rep.porIteracao["BM_Lookup"];
    std::printf("\nLocalizar produtos, %d produtos, %d linhas de estoque, %d linhas de pedidos:\n", kProdutos, kEstoque,
                kPedidos);
    std::printf("  piso %8.3f ms  diálogo %8.3f ms  razão %6.2f  %s\n", piso, consulta, piso > 0 ? consulta / piso : 0.0,
                consulta < 1000.0 ? "< 1 s" : "ACIMA DE 1 s");
    delete g_db;
    delete g_dir;
    return 0;
}
