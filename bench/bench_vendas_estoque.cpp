// The sales and stock consultation (model 02) on 20,000 products, 1,000,000
// stock rows and 200,000 order lines (SQLite): a search (the whole list in
// code order, and a description search) with the figures of its first
// screen, against the floor: the same statements run with plain QSqlQuery.
// Prints the ratio to the floor; each search must answer within 1 s.
#include "core/Tabelas.h"
#include "registrations/TabelasProdutos.h"
#include "stock/ModeloVendasEstoque.h"
#include "stock/TabelasEstoque.h"
#include "stock/VendasEstoque.h"

#include "RazaoPiso.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int kProdutosVE = 20000;
constexpr int kEstoqueVE = 1000000;
constexpr int kPedidosVE = 200000;
// Rows of the first screen: both benchmarks read figures for at most this many products, however
// long the list is.
constexpr int kTelaVE = 100;
// Set by gerarVE and deleted at the end of main; the database file lives inside this directory.
QTemporaryDir* g_dirVE = nullptr;
db::Database* g_dbVE = nullptr;

// Six digits padded with zeros, so 42 gives "000042" and the text order of the codes is their
// numeric order. The stock and order rows use it too, which is how they match a product.
QString codigoVE(int i) { return QStringLiteral("%1").arg(i, 6, 10, QChar('0')); }

// A failed statement ends the process, so no time is ever reported for SQL that did not run.
void executarVE(QSqlQuery& q)
{
    if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
}

// Builds the data once, before any timing. The tables are declared before CriarTabelas is called,
// and the rows go in before ANALYZE.
void gerarVE()
{
    g_dirVE = new QTemporaryDir;
    g_dbVE = new db::Database("Ravavozov");
    db::ConnectionParams p;
    p.location = g_dirVE->filePath("vendasestoque.db");
    g_dbVE->configure(p);
    QString erro;
    if (!g_dbVE->open(&erro)) qFatal("%s", qPrintable(erro));
    core::DeclararTabelas();
    stock::DeclararTabelas();
    registrations::DeclararTabelasProdutos();
    core::CriarTabelas(*g_dbVE);
    static const char* const palavras[] = {"PARAFUSO", "PORCA", "ARRUELA", "CAIXA", "TINTA", "CABO", "FILTRO", "CORREIA"};
    static const char* const cores[] = {"AZUL", "VERDE", "PRETO", "BRANCO", "CINZA", "GRANDE", "PEQUENO", "MÉDIO"};
    // A fixed seed repeats the same sequence of random numbers in each run, which keeps runs
    // comparable.
    std::mt19937 rng(7);
    QSqlQuery q(g_dbVE->connection());
    // One transaction holds all 1,220,000 inserts; without it SQLite would commit each row on its
    // own.
    q.exec("BEGIN IMMEDIATE");
    q.prepare("INSERT INTO Cad_Produtos (Produto, Descricao, Referencia, Grupo, Codigo, Servico, Inativo, Grade, Tabela, "
              "Preco_Tabela, Custo, Aplicacao, Localizacao, Unidade, CodigoBarras) "
              "VALUES (?, ?, ?, ?, ?, 'F', 'F', ?, 'T', ?, ?, ?, ?, 'UN', ?)");
    for (int i = 1; i <= kProdutosVE; ++i) {
        q.bindValue(0, codigoVE(i));
        // Eight words by eight second words give 64 pairs, so about 20,000 / 64 = 312 descriptions
        // hold "PARAFUSO AZUL": more than one screen for the description search.
        q.bindValue(1, QStringLiteral("%1 %2 %3").arg(QLatin1String(palavras[rng() % 8]), QString::fromUtf8(cores[rng() % 8])).arg(i));
        q.bindValue(2, QStringLiteral("R-%1").arg(rng() % 5000));
        q.bindValue(3, QStringLiteral("%1").arg(1 + rng() % 40, 4, 10, QChar('0')));
        q.bindValue(4, QStringLiteral("%1").arg(1 + rng() % 300, 5, 10, QChar('0')));
        q.bindValue(5, i % 100 == 0 ? "P" : "I");
        q.bindValue(6, double(rng() % 10000) / 100);
        q.bindValue(7, double(rng() % 5000) / 100);
        q.bindValue(8, QStringLiteral("Aplicação %1").arg(i));
        q.bindValue(9, QStringLiteral("Prateleira %1").arg(rng() % 200));
        q.bindValue(10, QStringLiteral("789%1").arg(i, 10, 10, QChar('0')));
        executarVE(q);
    }
    q.prepare("INSERT INTO Estoque (Produto, Quantidade, Unidade, Cancelado, Tipo) VALUES (?, ?, 1, ?, 'Saída')");
    for (int i = 0; i < kEstoqueVE; ++i) {
        q.bindValue(0, codigoVE(1 + int(rng() % kProdutosVE)));
        // Quantities run from -8 to 12. The cast comes before the subtraction because the
        // generator's type is unsigned and would wrap below zero.
        q.bindValue(1, double(int(rng() % 21) - 8));
        q.bindValue(2, i % 30 == 0 ? "T" : "F");
        executarVE(q);
    }
    q.prepare("INSERT INTO MovimentoPedidos (Produto, Quantidade, Tipo, Cancelado) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < kPedidosVE; ++i) {
        q.bindValue(0, codigoVE(1 + int(rng() % kProdutosVE)));
        // From -7 to 3, so most order lines are negative; the floor's sum turns the negative
        // "Saída2" ones positive and counts the other "Saída2" ones as 0.
        q.bindValue(1, double(int(rng() % 11) - 7));
        q.bindValue(2, i % 7 == 0 ? QStringLiteral("Entrada") : QStringLiteral("Saída2"));
        q.bindValue(3, i % 20 == 0 ? "T" : "F");
        executarVE(q);
    }
    QSqlQuery(g_dbVE->connection()).exec("COMMIT");
    // Run after the load, so that SQLite's planner has statistics of the filled tables when it
    // picks indexes.
    QSqlQuery(g_dbVE->connection()).exec("ANALYZE");
}

// Case 1 is the description search; any other number leaves the search at its defaults.
vendasestoque::Busca buscaVE(int caso)
{
    vendasestoque::Busca b;
    if (caso == 1) {
        b.modo = b.modoTexto = vendasestoque::Modo::Descricao;
        b.texto = QStringLiteral("parafuso azul");
    }
    return b;
}

// The same statements by hand: the product list, then the grouped sums of
// the first screen's products.
void pisoVE(const vendasestoque::Busca& b)
{
    // The list's SQL comes from the program's own builder, so the floor follows any change to that
    // statement. The grouped sums below are written out by hand.
    const core::ComandoSQL c = vendasestoque::ConsultaModelo02(b);
    QSqlQuery q(g_dbVE->connection());
    q.setForwardOnly(true);
    q.prepare(c.texto());
    for (const QVariant& v : c.valores()) q.addBindValue(v);
    executarVE(q);
    QStringList codigos;
    while (q.next()) {
        // Every row and all 21 columns are read, not just the first screen; DoNotOptimize keeps
        // the compiler from dropping the reads.
        for (int col = 0; col < 21; ++col) benchmark::DoNotOptimize(q.value(col));
        if (codigos.size() < kTelaVE) codigos << q.value(0).toString();
    }
    // One mark for each code, so three codes give "?,?,?". With no codes the list is "IN ()",
    // which SQLite accepts and which matches nothing.
    const QString marcas = QStringList(QList<QString>(codigos.size(), QStringLiteral("?"))).join(u',');
    for (const char* sql :
         {"SELECT Produto, SUM(Quantidade), SUM(Unidade) FROM Estoque WHERE Produto IN (%1) AND Cancelado = 'F' GROUP BY Produto",
          "SELECT Produto, SUM(CASE WHEN Tipo = 'Saída2' AND Quantidade < 0 THEN Quantidade * -1 ELSE 0 END), "
          "SUM(CASE WHEN Tipo = 'Entrada' THEN Quantidade ELSE 0 END) FROM MovimentoPedidos "
          "WHERE Produto IN (%1) AND Cancelado = 'F' GROUP BY Produto",
          "SELECT Formula, SUM(Quantidade) FROM Producao WHERE Formula IN (%1) AND Cancelamento IS NULL "
          "AND Final IS NULL GROUP BY Formula"}) {
        QSqlQuery s(g_dbVE->connection());
        s.setForwardOnly(true);
        s.prepare(QString::fromUtf8(sql).arg(marcas));
        for (const QString& p : codigos) s.addBindValue(p);
        executarVE(s);
        while (s.next()) benchmark::DoNotOptimize(s.value(1).toDouble());
    }
}

void BM_Piso_Consulta(benchmark::State& st)
{
    // Built outside the timed loop; only the statements are measured.
    const vendasestoque::Busca b = buscaVE(int(st.range(0)));
    for (auto _ : st) pisoVE(b);
}

// What the salesperson waits for: the search run and the first screen's
// figures in the grid model.
void BM_VendasEstoque_Consulta(benchmark::State& st)
{
    const vendasestoque::Busca b = buscaVE(int(st.range(0)));
    for (auto _ : st) {
        // A new model in each iteration, so nothing held by one model shortens the next.
        vendasestoque::ModeloConsulta m(*g_dbVE);
        m.DefinirProdutos(vendasestoque::ProdutosModelo02(*g_dbVE, b));
        for (int r = 0; r < qMin(m.rowCount(), kTelaVE); ++r) benchmark::DoNotOptimize(m.FigurasDe(r).saldo());
    }
}

// Without the prefixes given to RazaoPiso in main, both names leave the same "Consulta/0" and
// "Consulta/1"; rename the two together and keep their arguments equal.
BENCHMARK(BM_Piso_Consulta)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VendasEstoque_Consulta)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}

// The application object comes first because Qt's SQL drivers are plugins that need it. The data
// must exist before the benchmarks run, since they use g_dbVE directly.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    gerarVE();
    RazaoPiso rep("BM_VendasEstoque_", "BM_Piso_");
    benchmark::RunSpecifiedBenchmarks(&rep);
    // The database goes before the directory, whose destructor removes the file.
    delete g_dbVE;
    delete g_dirVE;
    return 0;
}
