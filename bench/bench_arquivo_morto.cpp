// The archive of old records on a database of three years: 2,000,000
// `Estoque` rows (5,000 products, a third of them in lots), 600,000 `Caixa`
// rows (20 operations, 2,000 current accounts), 400,000 `CAReceber` rows and
// the purchases, payables, documents, takings, production orders and counts
// around them, on SQLite. Two years are archived.
//
// BM_ArquivoMorto is one run of the routine; its floor, BM_FloorArquivoMorto,
// does the same balances, deletions and inserts as plain statements (one
// transaction, values bound). Each iteration starts from a fresh copy of the
// generated file, outside the timed part; the ratio is printed at the end.
#include "core/ArquivoMorto.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "GeradorDados.h"
#include "RazaoPiso.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int LinhasEstoque = 2000000;
constexpr int LinhasCaixa = 600000;
constexpr int LinhasReceber = 400000;
constexpr int Produtos = 5000;
constexpr int Clientes = 2000;
// Three spans of 365 days. diaSql takes row numbers modulo this, so generated dates run over
// offsets 0 to 1094 from the first day.
constexpr int Dias = 1095;
// The same first day is written out as text inside diaSql; change both together, since the limit
// below is counted from this one.
const QDate Inicio(2023, 1, 1);
// 2024 is a leap year, so 730 days after 2023-01-01 is 2024-12-31. This is the last day archived,
// not the first one kept.
const QDate Limite = Inicio.addDays(730);

// Both paths are set in main, inside its temporary folder, before a benchmark runs.
QString g_modelo;   // the generated database
QString g_copia;    // the copy each iteration works on

// Ends the whole process when a statement fails, printing the driver's error and the first 300
// characters of the SQL, so callers need no result to check.
void executarArquivo(QSqlDatabase c, const QString& sql)
{
    QSqlQuery q(c);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "falha: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(300)));
        std::exit(1);
    }
}

// A day of the three years for row i, as the column stores it.
QString diaSql(const char* i, bool comHora)
{
    // The two-text arg fills %1 and %2 in one pass and leaves %3 for the day count. With "i * 31"
    // and i = 40, 1240 % 1095 is 145, giving 2023-05-26. Modulos in these templates keep a space
    // after the percent sign, because "%20" would be taken as a placeholder by a later arg.
    return QStringLiteral("strftime('%Y-%m-%d%1', '2023-01-01', '+' || ((%2) % %3) || ' days')")
        .arg(comHora ? QStringLiteral(" 00:00:00.000") : QString(), QLatin1String(i))
        .arg(Dias);
}

// Yields i from 0 to n - 1: the recursion adds a row only while i is below n - 1, so serie(3)
// gives 0, 1, 2. The trailing space lets the SELECT be appended directly.
QString serie(int n) { return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n - 1); }

// The rows of three years, in one transaction.
void preencherArquivo(QSqlDatabase c)
{
    // One transaction spares SQLite a commit to disk for each INSERT below.
    executarArquivo(c, QStringLiteral("BEGIN"));
    // Codes are padded to two digits, '01' to '20', the same form the Caixa rows build with
    // substr, so that the two tables join.
    for (int i = 1; i <= 20; ++i)
        executarArquivo(c, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('%1', 'Conta %1')")
                               .arg(i, 2, 10, QLatin1Char('0')));
    // Clients are '00000' to '01999'. Caixa and CAReceber rebuild the same five-digit codes from i
    // modulo the number of clients.
    executarArquivo(c, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome) ") + serie(Clientes)
                           + QStringLiteral("SELECT substr('00000' || i, -5), 'Cliente ' || i FROM n"));
    executarArquivo(c, QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Custo) ") + serie(Produtos)
                           + QStringLiteral("SELECT 'P' || substr('000000' || i, -6), 'Produto ' || i, 1 + (i % 97) FROM n"));
    // Row 4, for example, falls on account '00004' and operation '05', dated 2023-05-05, with
    // 31676 / 100.0 - 1500 = -1183.24. Dividing by 100.0 rather than 100 keeps the cents. Three
    // rows in four go to 'AUTO' and one in fifty is cancelled, so the balance queries have rows to
    // leave out.
    executarArquivo(c, QStringLiteral("INSERT INTO Caixa (Data, Historico, Valor, Operacao, CCorrente, Debito, Cancelado) ")
                           + serie(LinhasCaixa)
                           + QStringLiteral("SELECT %1, 'Movimento', ((i * 7919) % 300000) / 100.0 - 1500, "
                                            "substr('0' || (1 + i % 20), -2), "
                                            "CASE WHEN i % 4 = 0 THEN substr('00000' || (i % %2), -5) ELSE 'AUTO' END, "
                                            "'F', CASE WHEN i % 50 = 0 THEN 'T' ELSE 'F' END FROM n")
                                 .arg(diaSql("i * 31", true))
                                 .arg(Clientes));
    // Entries bring in 2 to 6 units and exits take out 2 or 3. The lot depends on the product
    // number: products divisible by 3 have lots 'L0' to 'L3', the others NULL. Row 3 is an entry
    // of 5 units of P000003, lot L3, on 2023-02-09.
    executarArquivo(c, QStringLiteral("INSERT INTO Estoque (Chave1, Data, Tipo, Produto, Lote, Quantidade, Preco, Cancelado) ")
                           + serie(LinhasEstoque)
                           + QStringLiteral("SELECT substr('00000' || (i % 99999), -5), %1, "
                                            "CASE i % 3 WHEN 0 THEN 'Entrada' ELSE 'Saída' END, "
                                            "'P' || substr('000000' || (i % %2), -6), "
                                            "CASE WHEN (i % %2) % 3 = 0 THEN 'L' || (i % 4) ELSE NULL END, "
                                            "CASE i % 3 WHEN 0 THEN 2 + (i % 5) ELSE -1 - (i % 3) END, 10, "
                                            "CASE WHEN i % 40 = 0 THEN 'T' ELSE 'F' END FROM n")
                                 .arg(diaSql("i * 13", true))
                                 .arg(Produtos));
    // Dates here carry no time. One row in three has no receipt date and so stays open; the rest
    // are received 20 days after issue, counted modulo the three years. Row 1 is issued on
    // 2023-01-18 and received on 2023-02-07.
    executarArquivo(c, QStringLiteral("INSERT INTO CAReceber (Chave, Cliente, Emissao, Vencimento, Recebimento, Valor) ")
                           + serie(LinhasReceber)
                           + QStringLiteral("SELECT substr('000000' || i, -6), substr('00000' || (i % %1), -5), %2, %2, "
                                            "CASE WHEN i % 3 = 0 THEN NULL ELSE %3 END, 100 FROM n")
                                 .arg(Clientes)
                                 .arg(diaSql("i * 17", false), diaSql("i * 17 + 20", false)));
    executarArquivo(c, QStringLiteral("INSERT INTO CAPagar (Chave, Emissao, Pagamento, Valor) ") + serie(100000)
                           + QStringLiteral("SELECT substr('000000' || i, -6), %1, CASE WHEN i % 4 = 0 THEN NULL ELSE %1 END, 50 FROM n")
                                 .arg(diaSql("i * 11", false)));
    executarArquivo(c, QStringLiteral("INSERT INTO Compras (Chave, Emissao) ") + serie(50000)
                           + QStringLiteral("SELECT substr('000000' || i, -6), %1 FROM n").arg(diaSql("i * 7", true)));
    executarArquivo(c, QStringLiteral("INSERT INTO Vendas (Chave, Emissao) ") + serie(150000)
                           + QStringLiteral("SELECT substr('000000' || i, -6), %1 FROM n").arg(diaSql("i * 5", true)));
    executarArquivo(c, QStringLiteral("INSERT INTO Faturamento (Chave, Data) ") + serie(30000)
                           + QStringLiteral("SELECT substr('000000' || i, -6), %1 FROM n").arg(diaSql("i * 3", true)));
    executarArquivo(c, QStringLiteral("INSERT INTO Producao (Producao, Data) ") + serie(20000)
                           + QStringLiteral("SELECT substr('000000' || i, -6), %1 FROM n").arg(diaSql("i * 3", true)));
    // With one count a day and no wrap-around, counts 0 to 730 fall within the archived period.
    executarArquivo(c, QStringLiteral("INSERT INTO BalancoFisico (Chave, Data) ") + serie(1000)
                           + QStringLiteral("SELECT substr('000000' || i, -6), %1 FROM n").arg(diaSql("i", true)));
    // Keys repeat modulo 1000, so each count above gets 50 product lines.
    executarArquivo(c, QStringLiteral("INSERT INTO BalancoProdutos (Chave, Produto) ") + serie(50000)
                           + QStringLiteral("SELECT substr('000000' || (i % 1000), -6), 'P' || substr('000000' || (i % %1), -6) FROM n")
                                 .arg(Produtos));
    executarArquivo(c, QStringLiteral("COMMIT"));
}

// Returns false only when the database can't be opened; a failing statement in executarArquivo
// ends the process instead.
bool gerarArquivo(const QString& arquivo)
{
    db::Database d(QStringLiteral("BenchArquivoGerar"));
    db::ConnectionParams p;
    p.location = arquivo;
    d.configure(p);
    if (!gerador::Abrir(d)) return false;
    core::CriarTabelas(d);
    std::fprintf(stderr, "gerando dados...\n");
    {
        // Released before the connection closes.
        QSqlDatabase c = d.connection();
        const QStringList grandes{QStringLiteral("Estoque"), QStringLiteral("Caixa"), QStringLiteral("CAReceber"),
                                  QStringLiteral("CAPagar"), QStringLiteral("Vendas"), QStringLiteral("Compras")};
        gerador::SemIndices(d, grandes, [&] { preencherArquivo(c); });
        // Run after the load so that the planner's statistics describe the full tables. SQLite
        // stores them in the file, so each copy brings them along.
        executarArquivo(c, QStringLiteral("ANALYZE"));
    }
    // copiaNova copies the main file alone. Closing the last connection makes SQLite fold a
    // write-ahead log back into that file, so the copy holds all the rows.
    d.close();
    return true;
}

// A fresh copy of the generated database, opened on `d`.
void copiaNova(db::Database& d)
{
    d.close();
    // QFile::copy doesn't overwrite, so the old copy must go first. Its side files go too, since a
    // leftover log or journal belongs to the previous database and not to the new one.
    for (const char* sufixo : {"", "-wal", "-shm", "-journal"}) QFile::remove(g_copia + QLatin1String(sufixo));
    if (!QFile::copy(g_modelo, g_copia)) {
        std::fprintf(stderr, "falha ao copiar o banco\n");
        std::exit(1);
    }
    db::ConnectionParams p;
    p.location = g_copia;
    d.configure(p);
    if (!gerador::Abrir(d)) std::exit(1);
}

void BM_ArquivoMorto(benchmark::State& state)
{
    db::Database d(QStringLiteral("BenchArquivo"));
    for (auto _ : state) {
        // The routine deletes what it archives, so a second run on the same file would find little
        // to do; copying and opening stay out of the measured time.
        state.PauseTiming();
        copiaNova(d);
        state.ResumeTiming();
        const arquivomorto::Resultado r = arquivomorto::Arquivar(d, Limite);
        benchmark::DoNotOptimize(r.estoques);
    }
    d.close();
}

// Follows the order balances, deletions, inserts. The sums must be read while the old rows still
// exist, and the balance rows written only after their table has been cleared.
void BM_FloorArquivoMorto(benchmark::State& state)
{
    db::Database d(QStringLiteral("BenchArquivoPiso"));
    // An exclusive bound, midnight of the day after the limit: "Data < 2025-01-01 00:00:00.000"
    // takes in all of 2024-12-31. Comparing as text works because ISO dates sort in time order.
    const QString ate = QStringLiteral("%1 00:00:00.000").arg(Limite.addDays(1).toString(Qt::ISODate));
    // The same bound without a time, for the payment and receipt columns, which hold dates only.
    const QString ateDia = Limite.addDays(1).toString(Qt::ISODate);
    // Balance rows are dated on the limit day itself, which lies below the bound used for
    // deleting.
    const QString limite = QStringLiteral("%1 00:00:00.000").arg(Limite.toString(Qt::ISODate));
    for (auto _ : state) {
        state.PauseTiming();
        copiaNova(d);
        state.ResumeTiming();
        // Declared inside the loop so that this handle is released before copiaNova or the final
        // close shuts the connection.
        QSqlDatabase c = d.connection();
        // The page cache the routine takes for its run.
        executarArquivo(c, QStringLiteral("PRAGMA cache_size = -524288"));
        // Takes the write lock at once, so the sums and the deletions work on the same state of
        // the data.
        executarArquivo(c, QStringLiteral("BEGIN EXCLUSIVE"));
        QSqlQuery q(c);
        // One balance: a is the account, operation or product, b the lot (left empty for accounts
        // and operations), v the sum.
        struct Linha {
            QString a, b;
            double v;
        };
        QList<Linha> contas, operacoes, estoques;
        q.prepare(QStringLiteral("SELECT Cad_Clientes.Cliente, SUM(Caixa.Valor) FROM Cad_Clientes INNER JOIN Caixa "
                                 "ON Cad_Clientes.Cliente = Caixa.CCorrente WHERE Caixa.Data < ? AND Caixa.CCorrente <> 'AUTO' "
                                 "AND Caixa.Cancelado = 'F' GROUP BY Cad_Clientes.Cliente, Cad_Clientes.Nome ORDER BY Cad_Clientes.Nome"));
        q.addBindValue(ate);
        q.exec();
        while (q.next()) contas.append({q.value(0).toString(), {}, q.value(1).toDouble()});
        // Takes in rows on current accounts as well, so a movement on an account counts once in
        // its account's balance and once in its operation's.
        q.prepare(QStringLiteral("SELECT Operacoes.Operacao, SUM(Caixa.Valor) FROM Operacoes INNER JOIN Caixa "
                                 "ON Operacoes.Operacao = Caixa.Operacao WHERE Caixa.Data < ? AND Caixa.Cancelado = 'F' "
                                 "GROUP BY Operacoes.Operacao, Operacoes.Descricao"));
        q.addBindValue(ate);
        q.exec();
        while (q.next()) operacoes.append({q.value(0).toString(), {}, q.value(1).toDouble()});
        // GROUP BY puts NULL lots into one group per product; toString turns that NULL into an
        // empty text.
        q.prepare(QStringLiteral("SELECT Produto, Lote, SUM(Quantidade) FROM Estoque WHERE Data < ? AND Cancelado <> 'T' "
                                 "GROUP BY Produto, Lote"));
        q.addBindValue(ate);
        q.exec();
        while (q.next()) estoques.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()});
        QHash<QString, double> custos;
        q.exec(QStringLiteral("SELECT Produto, Custo FROM Cad_Produtos"));
        while (q.next()) custos.insert(q.value(0).toString(), q.value(1).toDouble());

        // Each call has its own query, destroyed on return, so no deletion is left active at the
        // COMMIT.
        const auto apagar = [&](const QString& sql, const QString& valor) {
            QSqlQuery x(c);
            x.prepare(sql);
            x.addBindValue(valor);
            x.exec();
        };
        // Must come before the next deletion, because the subquery finds the old counts through
        // BalancoFisico.
        apagar(QStringLiteral("DELETE FROM BalancoProdutos WHERE Chave IN (SELECT Chave FROM BalancoFisico WHERE Data < ?)"), ate);
        apagar(QStringLiteral("DELETE FROM BalancoFisico WHERE Data < ?"), ate);
        apagar(QStringLiteral("DELETE FROM Caixa WHERE Data < ?"), ate);
        QSqlQuery ins(c);
        // Prepared once and used for both kinds of balance. Values are bound by position, so the
        // lists below must keep this column order.
        ins.prepare(QStringLiteral("INSERT INTO Caixa (Data, Conciliacao, Historico, Valor, Operacao, CCorrente, Debito, Cancelado) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, 'F')"));
        for (const Linha& l : contas) {
            // An account with a zero balance gets no row, whereas operations below are written
            // even at zero.
            if (l.v == 0) continue;
            // Valor keeps its sign and Debito repeats it: a balance of -250.50 is stored as
            // -250.50 with 'T'. The operation is 'AM', not one of the generated codes.
            for (const QVariant& v : QVariantList{limite, limite, QStringLiteral("Saldo Inicial - Arquivo morto"), l.v,
                                                  QStringLiteral("AM"), l.a, l.v > 0 ? QStringLiteral("F") : QStringLiteral("T")})
                ins.addBindValue(v);
            ins.exec();
        }
        for (const Linha& l : operacoes) {
            // The account stays NULL here, which keeps this row out of the account balances. Zero
            // counts as 'F'.
            for (const QVariant& v : QVariantList{limite, limite, QStringLiteral("Saldo inicial - arquivo morto"), l.v, l.a,
                                                  QVariant(), l.v >= 0 ? QStringLiteral("F") : QStringLiteral("T")})
                ins.addBindValue(v);
            ins.exec();
        }
        // Unpaid rows stay: their date is NULL, and a comparison with NULL is never true in SQL.
        // The same holds for receipts below.
        apagar(QStringLiteral("DELETE FROM CAPagar WHERE Pagamento < ?"), ateDia);
        apagar(QStringLiteral("DELETE FROM CAReceber WHERE Recebimento < ?"), ateDia);
        apagar(QStringLiteral("DELETE FROM Compras WHERE Emissao < ?"), ate);
        // Must precede the inserts below, whose date would also satisfy this condition.
        apagar(QStringLiteral("DELETE FROM Estoque WHERE Data < ?"), ate);
        QSqlQuery est(c);
        est.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Data, Produto, Lote, Quantidade, Custo, Preco, Tipo, Historico, "
                                   "Cancelado) VALUES ('AMort', ?, ?, ?, ?, ?, ?, 'AMorto', 'Quantidade final - Arquivo morto', 'F')"));
        for (const Linha& l : estoques) {
            // A product absent from the map gives 0. The cost is written to both Custo and Preco.
            const double custo = custos.value(l.a);
            // Turns the empty text back into NULL, so stock without a lot is stored the way the
            // generated rows have it.
            for (const QVariant& v : QVariantList{limite, l.a, l.b.isEmpty() ? QVariant() : QVariant(l.b), l.v, custo, custo})
                est.addBindValue(v);
            est.exec();
        }
        apagar(QStringLiteral("DELETE FROM Faturamento WHERE Data < ?"), ate);
        apagar(QStringLiteral("DELETE FROM Producao WHERE Data < ?"), ate);
        apagar(QStringLiteral("DELETE FROM Vendas WHERE Emissao < ?"), ate);
        // Resets the three statements so that none is still active when the transaction commits.
        q.finish();
        ins.finish();
        est.finish();
        executarArquivo(c, QStringLiteral("COMMIT"));
    }
    d.close();
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The tables are declared before gerarArquivo calls CriarTabelas.
    core::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    receivables::DeclararTabelas();
    benchmark::Initialize(&argc, argv);

    // Deletes the folder with both databases when main returns, so it has to outlive the benchmark
    // run.
    QTemporaryDir pasta;
    g_modelo = pasta.filePath(QStringLiteral("modelo.db"));
    g_copia = pasta.filePath(QStringLiteral("copia.db"));
    QElapsedTimer geracao;
    geracao.start();
    if (!gerarArquivo(g_modelo)) return 1;
    std::fprintf(stderr, "pronto: dados gerados em %.1f s\n", geracao.elapsed() / 1000.0);
    // The part after the prefix, "/SQLite" and the suffixes the library adds for these options,
    // must be the same in both registrations, since RazaoPiso finds the floor by swapping the
    // prefix. Real time is used so that waiting on the disk counts.
    benchmark::RegisterBenchmark("BM_FloorArquivoMorto/SQLite", BM_FloorArquivoMorto)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    benchmark::RegisterBenchmark("BM_ArquivoMorto/SQLite", BM_ArquivoMorto)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

    // Floor names don't start with the first prefix, so they are not taken for measures. A run of
    // 3000 ms against a floor of 2000 ms prints as 1.50 x.
    RazaoPiso razoes("BM_ArquivoMorto", "BM_FloorArquivoMorto");
    benchmark::RunSpecifiedBenchmarks(&razoes);
    benchmark::Shutdown();
    return 0;
}
