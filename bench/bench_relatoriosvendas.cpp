// The sales reports over a year of 500,000 stock rows (100,000 freight
// documents with their stock rows and 200,000 instalments, counter sales,
// production and entries; 30,000 cash rows), on SQLite and, when
// PRADOMERIS_FB_* name a server, on Firebird:
// - the monthly billing of the year (figures and the prepared layout),
// - the weekly mirror of the year (sums per week and the prepared chart),
// - the billing by state of one month,
// - the commission rewrite of one seller over one month.
// Each has its floor: the same statements run plainly through QSqlQuery,
// reading every value (the rewrite: its five updates in one transaction;
// the monthly billing: BM_MensalPorMesPiso, its per-product-and-month sum;
// BM_MensalPiso, one row per product with twelve month columns joined to
// every stock row, is shown for comparison). Each should stay under 5 s and
// within 2x its floor; the ...Relatorio runs add the prepared layout.
#include "core/SaldoEstoque.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "sales/Comissao.h"
#include "sales/EspelhoSemana.h"
#include "sales/FaturamentoMensal.h"
#include "sales/FaturamentoUF.h"
#include "sales/Periodo.h"
#include "sales/TabelasVendas.h"
#include "sales/UGra_EspelhoSemana.h"
#include "sales/URel_FaturamentoMensal.h"
#include "sales/URel_FaturamentoResumidoUF.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "GeradorDados.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The generator's dates and the benchmarks' periods derive from this year. The date helper works
// on 365 days, so a leap year here would leave 31 December without rows.
constexpr int Ano = 2025;
// The number becomes a six-digit key shared by Vendas, Estoque and CAReceber, so 0 to 99,999 keeps
// its width. With OutrasLinhas it makes the 500,000 stock rows. Day numbers come from i * 365 /
// count in int arithmetic: 399,999 * 365 is about 146 million and fits, while a count near six
// million would overflow.
constexpr int Documentos = 100000;
constexpr int OutrasLinhas = 400000;
constexpr int Produtos = 2000;
constexpr int Clientes = 2000;
constexpr int Vendedores = 20;
constexpr int LinhasCaixa = 30000;
// Both are days of the month itself. sales::periodo::Valores turns them into the two values bound
// to ">= ?" and "< ?".
const QDate MesInicio(Ano, 6, 1), MesFim(Ano, 6, 30);

// Both start null. The benchmarks receive the address of the pointer and dereference it when they
// run, so a pointer must be set before its benchmarks start, not before they are registered.
db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;

// The width counts the digits without the prefix: codigo("P", 7, 5) gives "P00007". A number
// longer than the width is kept whole, so codigo("", 123, 2) gives "123". Keys match across tables
// just because each insert uses the same width for the same kind of code.
QString codigo(const char* prefixo, int i, int largura)
{
    return QString::fromLatin1(prefixo) + QString::number(i).rightJustified(largura, u'0');
}

// Fills the tables in one transaction. Each lambda returns the values of row i in the order of the
// placeholders of its statement, so a column added to one must be added to the other at the same
// position.
void gerar(db::Database& d)
{
    // The global generator is seeded by the system, so the random columns differ from run to run
    // and between the two databases. A report is comparable with its floor on the same database,
    // where both read the same rows.
    auto* r = QRandomGenerator::global();
    const db::Backend b = d.backend();
    // Day n of the year at midnight, in the form the backend stores: 0 is 1 January, 364 is 31
    // December. With the time fixed at midnight, grouping by Data gives one group per day.
    const auto dia = [&](int n) {
        return db::sql::toDb(b, db::FieldType::DateTime, QDateTime(QDate(Ano, 1, 1).addDays(n % 365), QTime(0, 0)));
    };
    const QStringList ufs = {"SP", "RJ", "MG", "PR", "SC", "RS", "MT", "GO", "BA", "PE"};
    db::Transaction t(d);
    // The company's state matters: the floor of the billing by state books counter sales without a
    // client under it.
    db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, UF) VALUES ('BENCH', 'MT')"));
    // 40 groups in four super groups of ten. The four-digit code must stay as the products below
    // write it: product 45 belongs to group "0005".
    gerador::InserirSemTransacao(d, QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, SuperGrupo) VALUES (?, ?, ?)"), 40,
                  [](int i) { return QVariantList{codigo("", i, 4), codigo("GRUPO ", i, 2), codigo("", i % 4, 2)}; });
    gerador::InserirSemTransacao(d, QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Grupo) VALUES (?, ?, ?)"), Produtos,
                  [](int i) { return QVariantList{codigo("P", i, 5), codigo("PRODUTO ", i, 5), codigo("", i % 40, 4)}; });
    // The ten states take turns, 200 clients each; client 13 gets ufs[3], "PR".
    gerador::InserirSemTransacao(d, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, UF, CCorrente) VALUES (?, ?, ?, 'F')"),
                  Clientes, [&](int i) { return QVariantList{codigo("", i, 5), codigo("CLIENTE ", i, 5), ufs[i % ufs.size()]}; });
    // Two-digit codes "00" to "19". The commission benchmarks rely on "03" being among them.
    gerador::InserirSemTransacao(d, QStringLiteral("INSERT INTO Cad_Vendedor (Vendedor, Nome) VALUES (?, ?)"), Vendedores,
                  [](int i) { return QVariantList{codigo("", i, 2), codigo("VENDEDOR ", i, 2)}; });
    // Documents are spread evenly over the year. The second seller is seven places after the
    // first, so the two never coincide: seller "03" is first on documents 3, 23, 43 and second on
    // 16, 36, 56. June, days 151 to 180, holds about 8,219 documents, some 411 of them with "03"
    // as first seller. One document in ten, on average, is not marked as billed.
    gerador::InserirSemTransacao(d, QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Emissao, Vendedor, Vendedor2, "
                                    "TpRecebimento, Faturamento, FretePeso, FreteValor) VALUES (?, ?, ?, ?, ?, ?, '01', ?, ?, ?)"),
                  Documentos, [&](int i) {
                      return QVariantList{codigo("", i, 6), codigo("", i, 6), codigo("", int(r->bounded(Clientes)), 5),
                                          dia(i * 365 / Documentos), codigo("", i % Vendedores, 2),
                                          codigo("", (i + 7) % Vendedores, 2),
                                          r->bounded(10) ? QStringLiteral("T") : QStringLiteral("F"), 100.0, 20.0};
                  });
    const QString estoque = QStringLiteral(
        "INSERT INTO Estoque (Chave1, Data, Tipo, Produto, Quantidade, Preco, Custo, Desconto, IPI, Cliente, Vendedor, "
        "Vendedor2, Faturado, Cancelado, Hora) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // One stock row per document, with the key, date and sellers of its Vendas row, so the join on
    // Chave1 finds one row for each. The client is drawn again and may differ from that of Vendas.
    // Sales leave with a negative quantity, which the mirror's sums turn round: -1 * 120 * (-1) is
    // 120 of revenue, and less the cost of 80 leaves 40.
    gerador::InserirSemTransacao(d, estoque, Documentos, [&](int i) {
        return QVariantList{codigo("", i, 6), dia(i * 365 / Documentos), QStringLiteral("Saída2"),
                            codigo("P", int(r->bounded(Produtos)), 5), -1.0, 120.0, 80.0, 0.0, 0.0,
                            codigo("", int(r->bounded(Clientes)), 5), codigo("", i % Vendedores, 2),
                            codigo("", (i + 7) % Vendedores, 2), QStringLiteral("1"),
                            r->bounded(50) ? QStringLiteral("F") : QStringLiteral("T"), double(r->bounded(8, 19))};
    });
    // The constant key "PDV" matches no document, which keeps these rows out of the joins with
    // Vendas. They also carry no seller, so the commission updates pass them by.
    gerador::InserirSemTransacao(d, estoque, OutrasLinhas, [&](int i) {
        // Draws 0 to 5 are sales, 6 and 7 entries, 8 and 9 production: about 240,000, 80,000 and
        // 80,000 rows. Only the sales get a negative quantity.
        const int k = int(r->bounded(10));
        const QString tipo = k < 6 ? QStringLiteral("Saída") : k < 8 ? QStringLiteral("Entrada") : QStringLiteral("Produção");
        // One row in five has no client. Among the sales these feed the third part of the floor by
        // state, which accepts an empty as well as a null client.
        const bool semCliente = r->bounded(5) == 0;
        return QVariantList{QStringLiteral("PDV"), dia(i * 365 / OutrasLinhas), tipo,
                            codigo("P", int(r->bounded(Produtos)), 5),
                            tipo == QStringLiteral("Saída") ? -double(r->bounded(1, 10)) : double(r->bounded(1, 10)),
                            double(r->bounded(100, 10000)) / 100, double(r->bounded(50, 5000)) / 100,
                            double(r->bounded(0, 10)), double(r->bounded(0, 5)),
                            semCliente ? QString() : codigo("", int(r->bounded(Clientes)), 5), QString(), QString(),
                            r->bounded(3) ? QStringLiteral("1") : QStringLiteral("2"),
                            r->bounded(50) ? QStringLiteral("F") : QStringLiteral("T"), double(r->bounded(8, 19))};
    });
    // Two instalments of 60 per document: i / 2 maps rows 6 and 7 to document "000003", with that
    // document's issue date. The commission update filters titles and documents by the same
    // period, so the dates have to agree.
    gerador::InserirSemTransacao(d, QStringLiteral("INSERT INTO CAReceber (Chave, Documento, Emissao, Valor, ComissVendedor) "
                                    "VALUES (?, ?, ?, 60, 1)"),
                  2 * Documentos, [&](int i) {
                      return QVariantList{codigo("", i / 2, 6), codigo("", i, 7),
                                          db::sql::toDb(b, db::FieldType::Date, QDate(Ano, 1, 1).addDays((i / 2) * 365 / Documentos))};
                  });
    // Values are negative, from -1.00 to -999.99. About three rows in four carry an expense code
    // from "3.00" to "3.29"; the rest are "AU", which the mirror's cash sum leaves out.
    gerador::InserirSemTransacao(d, QStringLiteral("INSERT INTO Caixa (Data, Valor, Despesa) VALUES (?, ?, ?)"), LinhasCaixa, [&](int i) {
        return QVariantList{dia(i * 365 / LinhasCaixa), -double(r->bounded(100, 100000)) / 100,
                            r->bounded(4) ? codigo("3.", int(r->bounded(30)), 2) : QStringLiteral("AU")};
    });
    t.commit();
}

// Reads every value of a plain statement.
double lerTudo(db::Database& d, const QString& sql, const QVariantList& valores)
{
    // The sum has no meaning of its own; it gives the caller something to hand to DoNotOptimize. A
    // statement that fails prints its error and returns 0, so a floor's time counts only if no
    // such line appeared.
    QSqlQuery q(d.connection());
    // Must be set before exec: the driver then need not keep rows already read, and the floor does
    // not pay for a cache.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (int k = 0; k < valores.size(); ++k) q.bindValue(k, valores[k]);
    if (!q.exec()) std::fprintf(stderr, "falha: %s\n", qPrintable(q.lastError().text()));
    double s = 0;
    // Taken once, outside the row loop. Texts that are no number and nulls add 0, but their values
    // are still fetched.
    const int colunas = q.record().count();
    while (q.next())
        for (int c = 0; c < colunas; ++c) s += q.value(c).toDouble();
    return s;
}

// ---- monthly billing
QString sqlMensal(db::Backend b, QVariantList& v)
{
    namespace fm = sales::faturamentomensal;
    const QString valor = estoque::ExpressaoValorVenda(false, QStringLiteral("Estoque"));
    QString sql = QStringLiteral("SELECT Cad_Grupos.Grupo, Cad_produtos.Produto");
    // Each month adds one column with two placeholders. A June row counts in the sixth column and
    // gives null in the other eleven, so twelve conditions are tested per stock row.
    for (int m = 1; m <= 12; ++m) {
        sql += QStringLiteral(", SUM(CASE WHEN Estoque.Data >= ? AND Estoque.Data < ? THEN ") + valor + QStringLiteral(" END)");
        v += sales::periodo::Valores(b, fm::InicioMes(Ano, m), fm::FimMes(Ano, m));
    }
    sql += QStringLiteral(" FROM Estoque INNER JOIN Cad_produtos ON (Cad_produtos.Produto = Estoque.Produto)"
                          " INNER JOIN Cad_Grupos ON (Cad_produtos.Grupo = Cad_Grupos.Grupo)"
                          " WHERE (Estoque.Faturado = '1' OR Estoque.Faturado = '2')"
                          " AND (Estoque.Tipo = ? OR Estoque.Tipo = ?) AND Estoque.Cancelado <> 'T'"
                          " AND Estoque.Data >= ? AND Estoque.Data < ?"
                          " GROUP BY Cad_Grupos.Grupo, Cad_produtos.Produto");
    // Binding is by position: the 24 month bounds come first, as their columns stand in the
    // SELECT, then the two types and the two bounds of the year, 28 values in all.
    v << QStringLiteral("Saída") << QStringLiteral("Saída2");
    v += sales::periodo::Valores(b, QDate(Ano, 1, 1), QDate(Ano, 12, 31));
    return sql;
}

void BM_MensalPiso(benchmark::State& state, db::Database** banco)
{
    // The statement and its values are built before the loop, so the timing covers preparing,
    // running and reading it.
    QVariantList v;
    const QString sql = sqlMensal((*banco)->backend(), v);
    for (auto _ : state) benchmark::DoNotOptimize(lerTudo(**banco, sql, v));
}

// One row per product and month, the month taken from the date.
void BM_MensalPorMesPiso(benchmark::State& state, db::Database** banco)
{
    const db::Backend b = (*banco)->backend();
    // SQLite holds the date as text, where characters 6 and 7 are the month: "2025-06-15" gives
    // "06", cast to 6. Firebird has a real date and needs EXTRACT.
    const QString mes = b == db::Backend::Firebird ? QStringLiteral("EXTRACT(MONTH FROM Estoque.Data)")
                                                   : QStringLiteral("CAST(SUBSTR(Estoque.Data, 6, 2) AS INTEGER)");
    // The month expression stands in both SELECT and GROUP BY, and one arg call fills the two
    // places. Months without sales yield no row here, unlike the twelve fixed columns of the other
    // form.
    const QString sql = QStringLiteral("SELECT Estoque.Produto, %1, SUM(%2) FROM Estoque WHERE (Estoque.Faturado = '1' OR "
                                       "Estoque.Faturado = '2') AND (Estoque.Tipo = ? OR Estoque.Tipo = ?) AND "
                                       "Estoque.Cancelado <> 'T' AND Estoque.Data >= ? AND Estoque.Data < ? "
                                       "GROUP BY Estoque.Produto, %1")
                            .arg(mes, estoque::ExpressaoValorVenda(false, QStringLiteral("Estoque")));
    const QVariantList v = QVariantList{QStringLiteral("Saída"), QStringLiteral("Saída2")}
                           + sales::periodo::Valores(b, QDate(Ano, 1, 1), QDate(Ano, 12, 31));
    for (auto _ : state) benchmark::DoNotOptimize(lerTudo(**banco, sql, v));
}

void BM_Mensal(benchmark::State& state, db::Database** banco)
{
    // The last argument is a fixed date after the end of the year, not the system's, so the call
    // is the same whenever the benchmark runs.
    for (auto _ : state)
        benchmark::DoNotOptimize(sales::faturamentomensal::Calcular(**banco, Ano, {}, QDate(Ano + 1, 3, 1)).produtos.size());
}

void BM_MensalRelatorio(benchmark::State& state, db::Database** banco)
{
    // Calculates again in each pass, so the cost of the layout is the difference from BM_Mensal.
    for (auto _ : state) {
        const auto r = sales::faturamentomensal::Calcular(**banco, Ano, {}, QDate(Ano + 1, 3, 1));
        TFRel_FaturamentoMensal rel(r, Ano, {});
        benchmark::DoNotOptimize(rel.prepare());
    }
}

// ---- weekly mirror
void BM_EspelhoPiso(benchmark::State& state, db::Database** banco)
{
    const db::Backend b = (*banco)->backend();
    // Seven types in the order of the placeholders: a pair for revenue, a pair for margin, a pair
    // for production, and the one type the WHERE excludes. The two dates must follow them.
    QVariantList v = {QStringLiteral("Saída"), QStringLiteral("Saída2"), QStringLiteral("Saída"), QStringLiteral("Saída2"),
                      QStringLiteral("Produção"), QStringLiteral("Balanço"), QStringLiteral("Entrada")};
    // Kept apart because the cash statement takes these two values alone.
    const QVariantList periodo = sales::periodo::Valores(b, QDate(Ano, 1, 1), QDate(Ano, 12, 31));
    v += periodo;
    // Sums per day, at most 365 rows; joining days into weeks is not part of the floor.
    const QString estoque = QStringLiteral(
        "SELECT Data, SUM(CASE WHEN (Tipo = ? OR Tipo = ?) AND Cancelado <> 'T' THEN Quantidade * Preco * (-1) END), "
        "SUM(CASE WHEN (Tipo = ? OR Tipo = ?) AND Cancelado <> 'T' THEN ((Quantidade * Preco) - (Quantidade * Custo)) * (-1) END), "
        "SUM(CASE WHEN (Tipo = ? OR Tipo = ?) THEN Quantidade * Preco END) "
        "FROM Estoque WHERE Tipo <> ? AND Data >= ? AND Data < ? GROUP BY Data ORDER BY Data");
    const QString caixa = QStringLiteral("SELECT Data, SUM(CASE WHEN Despesa <> 'AU' AND Despesa <> '' THEN Valor * (-1) END) "
                                         "FROM Caixa WHERE Data >= ? AND Data < ? GROUP BY Data ORDER BY Data");
    for (auto _ : state) benchmark::DoNotOptimize(lerTudo(**banco, estoque, v) + lerTudo(**banco, caixa, periodo));
}

void BM_Espelho(benchmark::State& state, db::Database** banco)
{
    for (auto _ : state) {
        // Sums and chart are timed together, so the figure holds both the queries and the layout.
        const auto semanas = sales::semanas::Somas(**banco, QDate(Ano, 1, 1), QDate(Ano, 12, 31));
        TFGra_EspelhoSemana g(semanas, {}, QDate(Ano, 1, 1), QDate(Ano, 12, 31));
        benchmark::DoNotOptimize(g.prepare());
    }
}

// ---- billing by state (one month)
void BM_PorUFPiso(benchmark::State& state, db::Database** banco)
{
    const db::Backend b = (*banco)->backend();
    const QString valor = estoque::ExpressaoValorVenda(true, QStringLiteral("Estoque"));
    const QVariantList p = sales::periodo::Valores(b, MesInicio, MesFim);
    // Three sources in one result: freight documents through Vendas, counter sales with a client,
    // and counter sales without one. The NULL and 0 columns keep nine columns in each part, as
    // UNION ALL requires, and the order is state, date, document. MAX(UF) makes the company a
    // single row, so that join cannot multiply sales. The generator gives Estoque no Documento, so
    // the third part comes down to one row per day.
    const QString sql = QStringLiteral(
        "SELECT Cad_Clientes.UF, Vendas.Documento, Vendas.Pedido, Vendas.Cliente, Cad_Clientes.Nome, Vendas.TpRecebimento, "
        "Vendas.Emissao, Vendas.ICMSubstValor, SUM(%1) FROM Vendas INNER JOIN Estoque ON (Vendas.Chave = Estoque.Chave1) "
        "INNER JOIN Cad_Clientes ON (Vendas.Cliente = Cad_Clientes.Cliente) WHERE Estoque.Tipo = ? AND Estoque.Cancelado = 'F' "
        "AND Vendas.Faturamento = 'T' AND Vendas.Emissao >= ? AND Vendas.Emissao < ? GROUP BY Vendas.Chave, Cad_Clientes.UF, "
        "Vendas.Documento, Vendas.Pedido, Vendas.Cliente, Cad_Clientes.Nome, Vendas.TpRecebimento, Vendas.Emissao, "
        "Vendas.ICMSubstValor "
        "UNION ALL SELECT Cad_Clientes.UF, Estoque.Documento, NULL, Estoque.Cliente, Cad_Clientes.Nome, NULL, Estoque.Data, 0, "
        "SUM(%1) FROM Estoque INNER JOIN Cad_Clientes ON (Estoque.Cliente = Cad_Clientes.Cliente) WHERE Estoque.Tipo = ? "
        "AND Estoque.Cancelado = 'F' AND Estoque.Data >= ? AND Estoque.Data < ? GROUP BY Estoque.Data, Estoque.Documento, "
        "Estoque.Cliente, Cad_Clientes.UF, Cad_Clientes.Nome "
        "UNION ALL SELECT Empresa.UF, Estoque.Documento, NULL, NULL, NULL, NULL, Estoque.Data, 0, SUM(%1) FROM Estoque "
        "INNER JOIN (SELECT MAX(UF) AS UF FROM Cad_Empresa) Empresa ON 1 = 1 WHERE Estoque.Tipo = ? "
        "AND (Estoque.Cliente = '' OR Estoque.Cliente IS NULL) AND Estoque.Cancelado = 'F' AND Estoque.Data >= ? "
        "AND Estoque.Data < ? GROUP BY Estoque.Data, Estoque.Documento, Empresa.UF ORDER BY 1, 7, 2").arg(valor);
    // Each part takes its type and then the two dates; the order of the three groups follows the
    // parts of the UNION.
    const QVariantList v = QVariantList{QStringLiteral("Saída2")} + p + QVariantList{QStringLiteral("Saída")} + p
                           + QVariantList{QStringLiteral("Saída")} + p;
    for (auto _ : state) benchmark::DoNotOptimize(lerTudo(**banco, sql, v));
}

void BM_PorUF(benchmark::State& state, db::Database** banco)
{
    for (auto _ : state) benchmark::DoNotOptimize(sales::faturamentouf::Ler(**banco, MesInicio, MesFim).rowCount());
}

void BM_PorUFRelatorio(benchmark::State& state, db::Database** banco)
{
    // Reading and layout are repeated in each pass; the difference from BM_PorUF is the layout.
    for (auto _ : state) {
        report::MemoryDataSource f = sales::faturamentouf::Ler(**banco, MesInicio, MesFim);
        TFRel_FaturamentoResumidoUF rel(f, {}, MesInicio, MesFim);
        benchmark::DoNotOptimize(rel.prepare());
    }
}

// ---- commission rewrite (one seller, one month)
void BM_ComissaoPiso(benchmark::State& state, db::Database** banco)
{
    db::Database& d = **banco;
    const QVariantList p = sales::periodo::Valores(d.backend(), MesInicio, MesFim);
    const QString vendedor = QStringLiteral("03");
    for (auto _ : state) {
        // One transaction per pass, so the time includes one commit for the five updates. The
        // first pass changes the rates; later ones write the same 2.5 to the same rows.
        db::Transaction t(d);
        const auto exec = [&d](const QString& sql, const QVariantList& v) {
            QSqlQuery q(d.connection());
            q.prepare(sql);
            for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
            q.exec();
        };
        // Here the seller comes before the dates, while the updates of Vendas and CAReceber have
        // it last. The value lists follow each statement's own order.
        exec(QStringLiteral("UPDATE Estoque SET ComissVendedor = ? WHERE Vendedor = ? AND (Tipo = ? OR Tipo = ?) AND Data >= ? AND Data < ?"),
             QVariantList{2.5, vendedor, QStringLiteral("Saída"), QStringLiteral("Saída2")} + p);
        exec(QStringLiteral("UPDATE Estoque SET ComissVendedor2 = ? WHERE Vendedor2 = ? AND (Tipo = ? OR Tipo = ?) AND Data >= ? AND Data < ?"),
             QVariantList{2.5, vendedor, QStringLiteral("Saída"), QStringLiteral("Saída2")} + p);
        exec(QStringLiteral("UPDATE Vendas SET ComissVendedor = ? WHERE Emissao >= ? AND Emissao < ? AND Vendedor = ?"),
             QVariantList{2.5} + p + QVariantList{vendedor});
        // The titles are found through the keys of the seller's documents. The period is bound
        // twice, once for the titles and once for the documents. At two instalments each, some 411
        // documents in June give about 822 titles.
        exec(QStringLiteral("UPDATE CAReceber SET ComissVendedor = ? WHERE Emissao >= ? AND Emissao < ? AND CAReceber.Chave IN "
                            "(SELECT Chave FROM Vendas WHERE Vendas.Emissao >= ? AND Vendas.Emissao < ? AND Vendas.Vendedor = ?)"),
             QVariantList{2.5} + p + p + QVariantList{vendedor});
        exec(QStringLiteral("UPDATE Vendas SET ComissVendedor2 = ? WHERE Emissao >= ? AND Emissao < ? AND Vendedor2 = ?"),
             QVariantList{2.5} + p + QVariantList{vendedor});
        t.commit();
    }
}

void BM_Comissao(benchmark::State& state, db::Database** banco)
{
    // Same seller, rate and month as BM_ComissaoPiso. That one is registered first, so the rows
    // normally hold 2.5 already when this one starts.
    for (auto _ : state)
        benchmark::DoNotOptimize(sales::comissao::Alterar(**banco, QStringLiteral("03"), 2.5, MesInicio, MesFim).parcelas);
}

// The order is fixed: the inserts of gerar need the tables to be in place. Returns false, with
// nothing generated, when the database does not open.
bool preparar(db::Database& d, const db::ConnectionParams& p)
{
    if (!benchbancos::Abrir(d, p)) return false;
    db::ensure(d);
    gerar(d);
    return true;
}

// Called with a suffix that tells the databases apart in the benchmark names.
void registrar(const char* sufixo, db::Database** d)
{
    // A few runs of each: the slow ones take seconds.
    const auto r = [&](const char* nome, void (*f)(benchmark::State&, db::Database**)) {
        // A fixed count of three passes replaces the library's own search for a number of
        // iterations. The reported time is the mean per pass.
        benchmark::RegisterBenchmark((std::string(nome) + sufixo).c_str(), f, d)
            ->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(1);
    };
    // Floors stand before the runs they are compared with. The two commission benchmarks come last
    // because they are the ones that write; the reports before them read the rows as generated.
    r("BM_MensalPiso", BM_MensalPiso);
    r("BM_MensalPorMesPiso", BM_MensalPorMesPiso);
    r("BM_Mensal", BM_Mensal);
    r("BM_MensalRelatorio", BM_MensalRelatorio);
    r("BM_EspelhoPiso", BM_EspelhoPiso);
    r("BM_Espelho", BM_Espelho);
    r("BM_PorUFPiso", BM_PorUFPiso);
    r("BM_PorUF", BM_PorUF);
    r("BM_PorUFRelatorio", BM_PorUFRelatorio);
    r("BM_ComissaoPiso", BM_ComissaoPiso);
    r("BM_Comissao", BM_Comissao);
}

}

int main(int argc, char** argv)
{
    // The charts are widgets: an application without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to come after the variable is set, since the platform plugin is chosen when the
    // application is constructed.
    QApplication app(argc, argv);
    // The declarations must precede Rodar, which is given preparar and with it the step that needs
    // the declared tables.
    core::DeclararTabelas();
    stock::DeclararTabelas();
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    sales::DeclararTabelas();
    // Passes the addresses of the two pointers along with the callbacks, so the benchmarks that
    // registrar sets up see whatever database is stored there later.
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchRelatoriosVendas"), QStringLiteral("vendas.db"),
                               QStringLiteral("bench-relatoriosvendas"), &sqlite, &firebird, preparar, registrar},
                              nullptr);
}
