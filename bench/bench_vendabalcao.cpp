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

#include "DadosBalcao.h"
#include "RazaoPiso.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Measures a counter sale through the sale class and through plain SQL on the same database. One
// pair of functions times a single keyed line, the other a whole sale of fifty lines with its
// closing. All four use the global database, which main prepares before running the cases and
// deletes afterwards. The measures write to the stock table as they go, so the floor functions use
// sale keys of their own, 60000 for single lines and 70001 upwards for whole sales, to keep their
// rows apart.
constexpr int kLinhasVenda = 50;
QTemporaryDir* g_dir = nullptr;
db::Database* g_db = nullptr;

sales::CounterSale novaVenda()
{
    sales::CounterSale v(*g_db);
    // Code 00001, the value 2 and BENCH are what the floor statements write as literals in
    // Vendedor, ComissVendedor and Responsavel, so both sides store the same seller data.
    v.Vendedor = {QStringLiteral("00001"), QStringLiteral("BALCAO"), 2};
    v.Responsavel = QStringLiteral("BENCH");
    return v;
}

void BM_Linha_Regra(benchmark::State& s)
{
    // One sale stays open for the whole run, so its lines pile up and each pass times only the
    // next line.
    sales::CounterSale v = novaVenda();
    int i = 0;
    QString m;
    for (auto _ : s)
        if (!v.LancarLinha(balcao::Produto(++i * 37), 1, false, false, &m)) s.SkipWithError("line not keyed");
}

void BM_Linha_Floor(benchmark::State& s)
{
    int i = 0;
    for (auto _ : s) {
        QSqlQuery p(g_db->connection());
        p.prepare(QStringLiteral("SELECT Produto, Descricao, Preco_Tabela, Grosso, Custo FROM Cad_Produtos WHERE Produto = ?"));
        // The increment comes before the multiplication, so the products read are 37, 74, 111 and
        // so on, the same sequence the rule keys.
        p.addBindValue(balcao::Produto(++i * 37));
        if (!p.exec() || !p.next()) s.SkipWithError("floor found no product");
        QSqlQuery e(g_db->connection());
        e.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Documento, Produto, Quantidade, Preco, PCadastro, Custo, "
                                 "Vendedor, ComissVendedor, Tipo, Faturado, Data, Hora, Historico, Desconto, Responsavel) "
                                 "VALUES ('60000', '60000', ?, -1, ?, ?, ?, '00001', 2, 'Saída', '0', "
                                 "'2026-03-10 00:00:00.000', 10, 'PDV - Cliente desconhecido', 0, 'BENCH')"));
        e.addBindValue(p.value(0));
        // The list price, column 2, is bound twice: once as Preco and once as PCadastro. Column 4
        // is the cost.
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
        // The counter runs on across sales, so the first sale takes products 13 to 650 and the
        // second starts at 663.
        for (int l = 0; l < kLinhasVenda; ++l) v.LancarLinha(balcao::Produto(++i * 13), 1, false, false, &m);
        v.EntrarDescontoPercentual(0);
        v.SairDescontoPercentual(5, Currency());
        // The amount paid is copied from the total only after the discount calls, and the cash
        // below takes the same total, so the two agree when the sale is closed.
        v.TotalPago = v.TotalCupom;
        sales::CounterSale::Encerramento e;
        e.percentual = 5;
        e.dinheiro = v.TotalCupom;
        v.Encerrar(e);
    }
}

void BM_Venda50_Floor(benchmark::State& s)
{
    // The first sale gets key 70001, since the number is raised before use.
    int i = 0, venda = 70000;
    for (auto _ : s) {
        const QString k = QString::number(++venda);
        for (int l = 0; l < kLinhasVenda; ++l) {
            QSqlQuery p(g_db->connection());
            p.prepare(QStringLiteral("SELECT Produto, Descricao, Preco_Tabela, Grosso, Custo FROM Cad_Produtos WHERE Produto = ?"));
            p.addBindValue(balcao::Produto(++i * 13));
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
        // The closing update and the takings row share one transaction, and IMMEDIATE takes
        // SQLite's write lock at its start. The fifty line inserts above run before it, each as a
        // statement of its own.
        t.exec(QStringLiteral("BEGIN IMMEDIATE"));
        QSqlQuery u(g_db->connection());
        // The factor 0.95 is the rule's 5 percent discount: a line at 10.00 becomes 9.50. Testing
        // Faturado = '0' keeps a line already closed from being discounted again.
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

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Preparing %d stock rows...\n", balcao::kLinhasEstoque);
    // This has to run before the cases, because they dereference the global database without a
    // check.
    balcao::Preparar(g_dir, g_db);
    RodarCasos("Counter sale, rule / plain statements (target: under 100 ms a key, within 2x):",
               {{"Linha", BM_Linha_Floor, BM_Linha_Regra, 200},
                {"Venda50", BM_Venda50_Floor, BM_Venda50_Regra, 10}});
    // The database goes before the directory, because QTemporaryDir removes its folder when
    // destroyed.
    delete g_db;
    delete g_dir;
    return 0;
}
