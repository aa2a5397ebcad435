// A counter sale over 1,000,000 stock rows on one SQLite file: each line
// keyed (product read, line row written) and a 50-line sale from its first
// key to its closing with a percentage discount (the lines updated one by
// one, the takings row written). The floor writes and reads the same rows
// with plain statements: the product read and the line insert per line, one
// update of the sale's lines and the takings insert. Prints each time and its
// ratio to the floor (target: under 100 ms a key press, within 2x the floor).
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "receivables/TabelasReceber.h"
#include "sales/CounterSale.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int kLinhasEstoque = 1000000;
constexpr int kProdutos = 5000;
constexpr int kLinhasVenda = 50;
QTemporaryDir* g_dir = nullptr;
db::Database* g_db = nullptr;

QString produto(int i) { return QStringLiteral("%1").arg(i % kProdutos + 1, 5, 10, QChar('0')); }

void preparar()
{
    g_dir = new QTemporaryDir;
    g_db = new db::Database(QStringLiteral("Ravavozov"));
    db::ConnectionParams p;
    p.location = g_dir->filePath(QStringLiteral("bench.db"));
    g_db->configure(p);
    QString erro;
    if (!g_db->open(&erro)) qFatal("%s", qPrintable(erro));
    core::DeclararTabelas();
    stock::DeclararTabelas();
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    sales::DeclararTabelas();
    core::CriarTabelas(*g_db);
    QSqlQuery q(g_db->connection());
    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QSqlQuery pr(g_db->connection()), e(g_db->connection());
    pr.prepare(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
                              "VALUES (?, ?, 12.5, 10, 6, '01', 'F')"));
    for (int i = 0; i < kProdutos; ++i) {
        pr.addBindValue(produto(i));
        pr.addBindValue(QStringLiteral("PRODUTO %1").arg(i));
        if (!pr.exec()) qFatal("insert Cad_Produtos");
    }
    e.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Produto, Quantidade, Preco, PCadastro, Tipo, Faturado, Data, "
                             "Cancelado) VALUES (?, ?, ?, 12.5, 12.5, ?, '1', ?, 'F')"));
    for (int i = 0; i < kLinhasEstoque; ++i) {
        e.addBindValue(QStringLiteral("%1").arg(i / 20, 5, 10, QChar('0')));
        e.addBindValue(produto(i));
        e.addBindValue(i % 7 == 0 ? 10.0 : -1.0);
        e.addBindValue(i % 7 == 0 ? QStringLiteral("Entrada") : QStringLiteral("Saída"));
        e.addBindValue(QStringLiteral("2026-%1-01 00:00:00.000").arg(i % 12 + 1, 2, 10, QChar('0')));
        if (!e.exec()) qFatal("insert Estoque");
    }
    q.exec(QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, Promocao) VALUES ('01', 'GERAL', 'Não')"));
    q.exec(QStringLiteral("INSERT INTO Cad_Vendedor (Vendedor, Nome, Comissao) VALUES ('00001', 'BALCAO', 2)"));
    q.exec(QStringLiteral("UPDATE ECF SET DescontoMaximo = 10"));
    // New sales take keys after those of the stored rows, as they do in use.
    q.exec(QStringLiteral("UPDATE Numeracao SET Chave = '50000'"));
    q.exec(QStringLiteral("COMMIT"));
    q.exec(QStringLiteral("ANALYZE"));
    std::printf("%d stock rows, %d products\n", kLinhasEstoque, kProdutos);
}

sales::CounterSale novaVenda()
{
    sales::CounterSale v(*g_db);
    v.Vendedor = {QStringLiteral("00001"), QStringLiteral("BALCAO"), 2};
    v.Responsavel = QStringLiteral("BENCH");
    return v;
}

void BM_Linha_Regra(benchmark::State& s)
{
    sales::CounterSale v = novaVenda();
    int i = 0;
    QString m;
    for (auto _ : s)
        if (!v.LancarLinha(produto(++i * 37), 1, false, false, &m)) s.SkipWithError("line not keyed");
}

void BM_Linha_Floor(benchmark::State& s)
{
    int i = 0;
    for (auto _ : s) {
        QSqlQuery p(g_db->connection());
        p.prepare(QStringLiteral("SELECT Produto, Descricao, Preco_Tabela, Grosso, Custo FROM Cad_Produtos WHERE Produto = ?"));
        p.addBindValue(produto(++i * 37));
        if (!p.exec() || !p.next()) s.SkipWithError("floor found no product");
        QSqlQuery e(g_db->connection());
        e.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Documento, Produto, Quantidade, Preco, PCadastro, Custo, "
                                 "Vendedor, ComissVendedor, Tipo, Faturado, Data, Hora, Historico, Desconto, Responsavel) "
                                 "VALUES ('60000', '60000', ?, -1, ?, ?, ?, '00001', 2, 'Saída', '0', "
                                 "'2026-03-10 00:00:00.000', 10, 'PDV - Cliente desconhecido', 0, 'BENCH')"));
        e.addBindValue(p.value(0));
        e.addBindValue(p.value(2));
        e.addBindValue(p.value(2));
        e.addBindValue(p.value(4));
        if (!e.exec()) s.SkipWithError("floor insert failed");
    }
}

void BM_Venda50_Regra(benchmark::State& s)
{
    int i = 0;
    for (auto _ : s) {
        sales::CounterSale v = novaVenda();
        QString m;
        for (int l = 0; l < kLinhasVenda; ++l) v.LancarLinha(produto(++i * 13), 1, false, false, &m);
        v.EntrarDescontoPercentual(0);
        v.SairDescontoPercentual(5, Currency());
        v.TotalPago = v.TotalCupom;
        sales::CounterSale::Encerramento e;
        e.percentual = 5;
        e.dinheiro = v.TotalCupom;
        v.Encerrar(e);
    }
}

void BM_Venda50_Floor(benchmark::State& s)
{
    int i = 0, venda = 70000;
    for (auto _ : s) {
        const QString k = QString::number(++venda);
        for (int l = 0; l < kLinhasVenda; ++l) {
            QSqlQuery p(g_db->connection());
            p.prepare(QStringLiteral("SELECT Produto, Descricao, Preco_Tabela, Grosso, Custo FROM Cad_Produtos WHERE Produto = ?"));
            p.addBindValue(produto(++i * 13));
            if (!p.exec() || !p.next()) s.SkipWithError("floor found no product");
            QSqlQuery e(g_db->connection());
            e.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Documento, Produto, Quantidade, Preco, PCadastro, Custo, "
                                     "Vendedor, ComissVendedor, Tipo, Faturado, Data, Hora, Historico, Desconto, Responsavel) "
                                     "VALUES (?, ?, ?, -1, ?, ?, ?, '00001', 2, 'Saída', '0', "
                                     "'2026-03-10 00:00:00.000', 10, 'PDV - Cliente desconhecido', 0, 'BENCH')"));
            e.addBindValue(k);
            e.addBindValue(k);
            e.addBindValue(p.value(0));
            e.addBindValue(p.value(2));
            e.addBindValue(p.value(2));
            e.addBindValue(p.value(4));
            if (!e.exec()) s.SkipWithError("floor insert failed");
        }
        QSqlQuery t(g_db->connection());
        t.exec(QStringLiteral("BEGIN IMMEDIATE"));
        QSqlQuery u(g_db->connection());
        u.prepare(QStringLiteral("UPDATE Estoque SET Faturado = '1', Preco = Preco * 0.95 WHERE Chave1 = ? AND Faturado = '0'"));
        u.addBindValue(k);
        u.exec();
        QSqlQuery f(g_db->connection());
        f.prepare(QStringLiteral("INSERT INTO Faturamento (Chave, Data, Dinheiro, Cheque, CCorrente, Responsavel, Vendedor) "
                                 "VALUES (?, '2026-03-10 00:00:00.000', 600, 0, 0, 'BENCH', '00001')"));
        f.addBindValue(k);
        f.exec();
        t.exec(QStringLiteral("COMMIT"));
    }
}

BENCHMARK(BM_Linha_Floor)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Linha_Regra)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Venda50_Floor)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Venda50_Regra)->Unit(benchmark::kMillisecond)->Iterations(10);

class RazoesBalcao : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> porIteracao;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.iterations > 0) porIteracao[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Preparing %d stock rows...\n", kLinhasEstoque);
    preparar();
    RazoesBalcao r;
    benchmark::RunSpecifiedBenchmarks(&r);
    std::printf("\nCounter sale, rule / plain statements (target: under 100 ms a key, within 2x):\n");
    for (const char* caso : {"Linha", "Venda50"}) {
        const std::string f = std::string("BM_") + caso + "_Floor", g = std::string("BM_") + caso + "_Regra";
        if (r.porIteracao.count(f) && r.porIteracao.count(g))
            std::printf("  %-8s %8.2f ms / %8.2f ms = %.3f\n", caso, r.porIteracao[g], r.porIteracao[f],
                        r.porIteracao[g] / r.porIteracao[f]);
    }
    delete g_db;
    delete g_dir;
    return 0;
}
