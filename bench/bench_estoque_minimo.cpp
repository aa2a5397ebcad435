// The minimum-stock recomputation and the fiscal stock at a date over 20,000
// products and 3,000,000 stock rows (PRADOMERIS_BENCH_LINHAS sets fewer), on
// SQLite and, when PRADOMERIS_FB_* name a server (as for the tests), on
// Firebird; and the multi-company receivables over 10 SQLite branch files.
//
// Floors (BM_Piso_*): the same statements run plainly with QSqlQuery, with
// no rule, transaction or row reading of ours around them. Targets: the
// update under 30 s, the stock at a date under 10 s, the ten branches
// under 10 s.
#include "core/Tabelas.h"
#include "finance/TitulosMultiEmpresa.h"
#include "platform/db/NamedConnections.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "registrations/TabelasICMS.h"
#include "sales/Periodo.h"
#include "stock/ConexoesFiliais.h"
#include "stock/EstoqueFiscal.h"
#include "stock/EstoqueMinimo.h"
#include "stock/TabelasEstoque.h"

#include "BancoFirebirdBench.h"
#include "GeradorDados.h"
#include "RazaoPiso.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Codes are a 'P' and the number padded to six digits, so they run from P000000 to P019999, and
// the stock rows draw their product from the same range: each stock row names a product that
// exists.
constexpr int Produtos = 20000;
constexpr int Filiais = 10;
constexpr int TitulosPorFilial = 20000;
// The generated dates are counted back from kFim as well, so moving the period moves the data with
// it and the measures keep finding rows.
const QDate kInicio(2026, 1, 1), kFim(2026, 3, 31), kData(2026, 3, 31);

db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;
// Set in main and not owned here. The multi-company measures and percursoBM read it when they run,
// so it has to point to a live object until the last benchmark ends.
db::NamedConnections* conexoes = nullptr;

// The products and the stock rows are made by the server, one statement
// each on SQLite and one block on Firebird, in a single transaction: 3,000,000
// rows take seconds rather than as many round trips. Every row draws its
// type (entry, two exits, production, balance), product, day over the 700
// days up to the end of the period, quantity (an entry or balance brings 10
// to 99, the others take 1 to 19), one row in fifty cancelled and one in two
// fiscal; entries carry a 12% ICMS. On SQLite the draws are columns of the
// row counter, so a draw read twice is the same value.
void gerarLinhas(db::Database& d, int linhas)
{
    const QString dataFim = kFim.toString(Qt::ISODate);
    if (d.backend() == db::Backend::SQLite) {
        QSqlQuery p(d.connection());
        // N counts from 0 to Produtos - 1. Prefixing five zeros and keeping the last six
        // characters pads the code: 0 gives 000000 and 12345 gives 012345. The cost is 1.00 to
        // 49.99, and the division by 100.0 rather than 100 keeps its cents. Ressuprimento is 1 to
        // 29, and the twenty groups take the products in turn.
        p.prepare(QStringLiteral(
            "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I + 1 < ?) "
            "INSERT INTO Cad_Produtos (Produto, Descricao, Custo, Ressuprimento, Grupo, Servico, Inativo, AliquotaIS) "
            "SELECT 'P' || substr('00000' || I, -6), 'PRODUTO ' || I, (100 + abs(random()) % 4900) / 100.0, "
            "1 + abs(random()) % 29, 'G' || (I % 20), 'F', 'F', 1 FROM N"));
        p.addBindValue(Produtos);
        if (!p.exec()) gerador::Falhar(p);
        QSqlQuery q(d.connection());
        // Q is carried as a raw draw because its range depends on the type T: with Q = 100 an
        // entry gets 10 + 100 % 90 = 20 units, and an exit gets -1 - 100 % 19 = -6. The type name,
        // the sign of the quantity and the ICMS all read the same T, so they agree within a row. P
        // stays a number until the last SELECT pads it as the product codes are padded.
        q.prepare(QStringLiteral(
            "WITH RECURSIVE N(I, T, P, D, Q, C, E) AS ("
            "SELECT 0, abs(random()) % 5, abs(random()) % ?, abs(random()) % 700, abs(random()), abs(random()) % 50, "
            "abs(random()) % 2 UNION ALL "
            "SELECT I + 1, abs(random()) % 5, abs(random()) % ?, abs(random()) % 700, abs(random()), abs(random()) % 50, "
            "abs(random()) % 2 FROM N WHERE I + 1 < ?) "
            "INSERT INTO Estoque (Chave1, Data, Tipo, Produto, Quantidade, Cancelado, ER, ICMS, Cliente) "
            "SELECT 'X', date(?, '-' || D || ' days') || ' 10:00:00.000', "
            "CASE T WHEN 0 THEN 'Entrada' WHEN 1 THEN 'Saída' WHEN 2 THEN 'Saída2' WHEN 3 THEN 'Produção' "
            "ELSE 'Balanço' END, 'P' || substr('00000' || P, -6), "
            "CASE WHEN T IN (0, 4) THEN 10.0 + Q % 90 ELSE -1.0 - Q % 19 END, "
            "CASE WHEN C = 0 THEN 'T' ELSE 'F' END, CASE WHEN E = 0 THEN 'T' ELSE 'F' END, "
            "CASE WHEN T = 0 THEN 12.0 ELSE 0.0 END, 'F1' FROM N"));
        // Bound by position: the product count comes twice because both the first row of N and its
        // recursive step draw a product, then the row count, then the day the dates are counted
        // back from.
        for (const QVariant& v : QVariantList{Produtos, Produtos, linhas, dataFim}) q.addBindValue(v);
        if (!q.exec()) gerador::Falhar(q);
        return;
    }
    QSqlQuery q(d.connection());
    q.prepare(QStringLiteral(
        "EXECUTE BLOCK (PRODUTOS INTEGER = ?, N INTEGER = ?, FIM TIMESTAMP = ?) AS "
        "DECLARE I INTEGER = 0; DECLARE T INTEGER; BEGIN "
        "WHILE (I < PRODUTOS) DO BEGIN "
        "INSERT INTO Cad_Produtos (Produto, Descricao, Custo, Ressuprimento, Grupo, Servico, Inativo, AliquotaIS) VALUES ("
        "'P' || LPAD(:I, 6, '0'), 'PRODUTO ' || :I, (100 + FLOOR(RAND() * 4900)) / 100.0, "
        "1 + CAST(FLOOR(RAND() * 29) AS INTEGER), 'G' || MOD(:I, 20), 'F', 'F', 1); "
        "I = I + 1; END "
        "I = 0; "
        "WHILE (I < N) DO BEGIN "
        "T = CAST(FLOOR(RAND() * 5) AS INTEGER); "
        "INSERT INTO Estoque (Chave1, Data, Tipo, Produto, Quantidade, Cancelado, ER, ICMS, Cliente) VALUES ('X', "
        "DATEADD(DAY, -CAST(FLOOR(RAND() * 700) AS INTEGER), :FIM), "
        "DECODE(:T, 0, 'Entrada', 1, 'Saída', 2, 'Saída2', 3, 'Produção', 'Balanço'), "
        "'P' || LPAD(CAST(FLOOR(RAND() * :PRODUTOS) AS INTEGER), 6, '0'), "
        "IIF(:T IN (0, 4), 10 + FLOOR(RAND() * 90), -1 - FLOOR(RAND() * 19)), "
        "IIF(RAND() < 0.02, 'T', 'F'), IIF(RAND() < 0.5, 'T', 'F'), IIF(:T = 0, 12, 0), 'F1'); "
        "I = I + 1; END END"));
    q.addBindValue(Produtos);
    q.addBindValue(linhas);
    // The time is 10:00 because DATEADD takes off whole days and keeps the hour, which gives the
    // same time of day as the text the SQLite branch writes.
    q.addBindValue(QDateTime(kFim, QTime(10, 0)));
    if (!q.exec()) gerador::Falhar(q);
}

// The stock indexes are set aside while the rows go in and built once at
// the end (a sort each), as a bulk load would: SQLite drops and creates
// them again, Firebird turns them off and on. Kept live, the random keys of
// thirteen indexes over 3,000,000 rows make SQLite take minutes.
void gerarEstoque(db::Database& d, int linhas)
{
    // The lookup finds only declared tables, so main has to run the DeclararTabelas calls before
    // any database is prepared.
    const db::TableDef* estoque = db::Schema::find(QStringLiteral("Estoque"));
    const bool fb = d.backend() == db::Backend::Firebird;
    // An index is known by its position in the table definition, and its name is derived from that
    // position. On SQLite the definition is also what recreates the index after the drop, so both
    // passes must walk the same list.
    const auto indices = [&](bool ativos) {
        for (int i = 0; i < estoque->indexes().size(); ++i) {
            const QString nome = db::ddl::indexName(*estoque, i);
            if (fb)
                db::sql::execDirect(d, QStringLiteral("ALTER INDEX %1 %2").arg(nome, ativos ? QStringLiteral("ACTIVE")
                                                                                           : QStringLiteral("INACTIVE")));
            else
                db::sql::execDirect(d, ativos ? db::ddl::createIndex(d.backend(), *estoque, i)
                                              : QStringLiteral("DROP INDEX %1").arg(nome));
        }
    };
    // A large page cache while the rows and their indexes are written; the
    // measures then run with the connection's usual one.
    if (!fb) db::sql::execDirect(d, QStringLiteral("PRAGMA cache_size = -524288"));
    QElapsedTimer relogio;
    relogio.start();
    indices(false);
    {
        // The inner block ends the transaction before the indexes come back, so they are built
        // over committed rows.
        db::Transaction t(d);
        gerarLinhas(d, linhas);
        // F1 is the Cliente written on every generated stock row, and its UF matches the one in
        // the Cad_IcmsSubst row below, so supplier and tax rate can be reached from the stock.
        db::sql::execDirect(d, QStringLiteral("INSERT INTO Cad_Fornecedores (Fornecedor, UF) VALUES ('F1', 'SP')"));
        db::sql::execDirect(d, QStringLiteral("INSERT INTO Cad_IcmsSubst (Chave, UF, Agregacao) VALUES (1, 'SP', 40)"));
        t.commit();
    }
    // No line break here: the second message, after the indexes, completes the line. The timer is
    // not restarted, so that second figure includes this one.
    std::fprintf(stderr, "%s: %d linhas em %.1f s", qPrintable(d.name()), linhas, relogio.elapsed() / 1000.0);
    indices(true);
    if (!fb) {
        // Run after the indexes exist, since the statistics SQLite's planner reads are gathered
        // per index.
        db::sql::execDirect(d, QStringLiteral("ANALYZE"));
        // A negative cache_size is in KiB: -2000 is about 2 MB, SQLite's usual default, against
        // the 512 MB (-524288) used for the load.
        db::sql::execDirect(d, QStringLiteral("PRAGMA cache_size = -2000"));
    }
    std::fprintf(stderr, ", com os índices em %.1f s\n", relogio.elapsed() / 1000.0);
}

// The order is that of the placeholders in SqlRecalcular: the four movement types, the limits of
// the period, then its number of days. The generator writes no 'ProduçãoV' row, so that value
// matches nothing in this data.
QVariantList valoresMinimo(db::Backend b)
{
    QVariantList v{QStringLiteral("Saída"), QStringLiteral("Saída2"), QStringLiteral("Produção"), QStringLiteral("ProduçãoV")};
    v << sales::periodo::Valores(b, kInicio, kFim) << estoqueminimo::Dias(kInicio, kFim);
    return v;
}

// Each measure takes the database through a pointer set in main (the
// SQLite one or the Firebird one).
void BM_Piso_Minimo(benchmark::State& state, db::Database** b)
{
    // The statement text comes from the same module as the routine, so a change to it moves both
    // measures. No transaction is opened here, and the update is committed by the connection's own
    // autocommit.
    for (auto _ : state) {
        QSqlQuery q((*b)->connection());
        q.prepare(estoqueminimo::SqlRecalcular());
        for (const QVariant& v : valoresMinimo((*b)->backend())) q.addBindValue(v);
        if (!q.exec()) gerador::Falhar(q);
    }
}

void BM_Rotina_Minimo(benchmark::State& state, db::Database** b)
{
    for (auto _ : state) estoqueminimo::Recalcular(**b, kInicio, kFim);
}

void BM_Piso_EstoqueData(benchmark::State& state, db::Database** b)
{
    // Only the upper limit of a one-day period is needed, which is the second value of the list.
    // It is worked out before the loop and stays out of the measured time.
    const QVariant ate = sales::periodo::Valores((*b)->backend(), kData, kData).at(1);
    for (auto _ : state) {
        QSqlQuery q((*b)->connection());
        // Has to come before the query is run; it tells the driver that the rows are read once in
        // order, so it need not keep them.
        q.setForwardOnly(true);
        q.prepare(estoquefiscal::SqlEstoqueData((*b)->backend(), estoquefiscal::TipoEstoque::Total, false, false));
        q.addBindValue(QStringLiteral("Entrada"));
        q.addBindValue(ate);
        if (!q.exec()) gerador::Falhar(q);
        // Adding up a column makes the loop fetch every row, and DoNotOptimize keeps the sum from
        // being discarded. The index 6 is a position in the SELECT list of SqlEstoqueData and has
        // to follow changes to it.
        double s = 0;
        while (q.next()) s += q.value(6).toDouble();
        benchmark::DoNotOptimize(s);
    }
}

void BM_Rotina_EstoqueData(benchmark::State& state, db::Database** b)
{
    for (auto _ : state) {
        auto f = estoquefiscal::LerEstoqueData(**b, kData, estoquefiscal::TipoEstoque::Total);
        benchmark::DoNotOptimize(f.rowCount());
    }
}

// ---- ten branches
void gerarFilial(const QString& arquivo, int n)
{
    // Fills one branch file through a connection of its own and closes it, so that only the file
    // remains for the measures to open again. The name carries the branch number to keep the
    // connections distinct.
    db::Database b(QStringLiteral("BenchFilial%1").arg(n));
    db::ConnectionParams p;
    p.location = arquivo;
    b.configure(p);
    if (!gerador::Abrir(b)) std::exit(1);
    // Written by hand rather than through the declared schema, so a column newly read by the
    // branch query must be added here too. Chave2 is an INTEGER PRIMARY KEY, which SQLite numbers
    // by itself: the title INSERT below leaves it out.
    for (const char* t :
         {"CREATE TABLE CAReceber (Chave2 INTEGER PRIMARY KEY, Chave VARCHAR(6), Cliente VARCHAR(5), Documento VARCHAR(15), "
          "Vencimento DATE, Valor REAL, Cancelado VARCHAR(1), Recebimento DATE, Cheque VARCHAR(15), Origem VARCHAR(2), "
          "PP VARCHAR(1), Portador VARCHAR(2))",
          "CREATE INDEX IX_CAR_Venc ON CAReceber (Vencimento)",
          "CREATE TABLE Cad_Clientes (Cliente VARCHAR(5) PRIMARY KEY, Nome VARCHAR(50), UF VARCHAR(2), Fone VARCHAR(30), "
          "Contato VARCHAR(50), Cidade VARCHAR(50), Taxa REAL)",
          "CREATE TABLE Vendas (Chave VARCHAR(6) PRIMARY KEY, Vendedor VARCHAR(2))",
          "CREATE TABLE Cad_Vendedor (Vendedor VARCHAR(2) PRIMARY KEY, Nome VARCHAR(45))",
          "CREATE TABLE Operacoes (Operacao VARCHAR(2) PRIMARY KEY, Descricao VARCHAR(50))",
          "INSERT INTO Operacoes VALUES ('01', 'CARTEIRA')"})
        db::sql::execDirect(b, QString::fromLatin1(t));
    // Groups 42,020 inserts (20 salesmen, 2,000 customers, and a sale and a title 20,000 times)
    // into one commit; without it SQLite would commit each one separately.
    db::Transaction t(b);
    auto* r = QRandomGenerator::global();
    // The codes 00 to 19 here and 00000 to 01999 for the customers are the ranges the titles draw
    // from below, so their joins find a row.
    for (int v = 0; v < 20; ++v)
        db::sql::exec(b, QStringLiteral("INSERT INTO Cad_Vendedor VALUES (?, ?)"), {QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')), QStringLiteral("VENDEDOR %1").arg(v)});
    for (int c = 0; c < 2000; ++c)
        db::sql::exec(b, QStringLiteral("INSERT INTO Cad_Clientes VALUES (?, ?, 'SP', '1', 'X', 'SAO PAULO', 3)"),
                      {QStringLiteral("%1").arg(c, 5, 10, QLatin1Char('0')), QStringLiteral("CLIENTE %1").arg(c)});
    // Each title has its own sale under the same Chave. Due dates go back 0 to 364 days from kFim,
    // that is 2025-04-01 to 2026-03-31, all inside the range both multi-company measures ask for,
    // so the date filter drops none. Values run from 10.00 to 999.99, and Recebimento stays null.
    for (int i = 0; i < TitulosPorFilial; ++i) {
        const QString chave = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        db::sql::exec(b, QStringLiteral("INSERT INTO Vendas VALUES (?, ?)"),
                      {chave, QStringLiteral("%1").arg(int(r->bounded(20)), 2, 10, QLatin1Char('0'))});
        db::sql::exec(b,
                      QStringLiteral("INSERT INTO CAReceber (Chave, Cliente, Documento, Vencimento, Valor, Cancelado, PP, "
                                     "Portador, Origem) VALUES (?, ?, ?, ?, ?, 'F', 'T', '01', 'FT')"),
                      {chave, QStringLiteral("%1").arg(int(r->bounded(2000)), 5, 10, QLatin1Char('0')), chave,
                       kFim.addDays(-int(r->bounded(365))).toString(Qt::ISODate), double(r->bounded(1000, 100000)) / 100});
    }
    t.commit();
    b.close();
}

// Adapts the walk over the branches to the function type that multiempresa::Ler takes: each open
// branch is handed to the reader with its description, and each result, including whether the
// branch was available and its error, is copied into a FilialLida. The reader is captured by
// reference, so the inner lambda must not outlive the call. conexoes is read when the walk runs,
// not when this function returns.
finance::multiempresa::PercorrerFiliais percursoBM()
{
    return [](db::Database& principal, const finance::multiempresa::LerFilial& ler) {
        QList<finance::multiempresa::FilialLida> r;
        for (const filiais::Resultado& res :
             filiais::Percorrer(principal, *conexoes, [&ler](const filiais::Filial& f, db::Database& b) { ler(f.descricao, b); }))
            r.append({res.filial.codigo, res.filial.descricao, res.disponivel, res.erro});
        return r;
    };
}

// The branches are listed, opened and closed inside the loop, so the floor includes the cost of
// connecting as well as that of the query.
void BM_Piso_MultiEmpresa(benchmark::State& state)
{
    for (auto _ : state) {
        double s = 0;
        for (const filiais::Filial& f : filiais::Listar(*sqlite)) {
            db::ConnectionParams p;
            QString erro;
            conexoes->params(f.conexao, &p, &erro);
            // Every branch reuses this connection name, so one has to be closed and destroyed
            // before the next is made, which the scope of the loop body ensures.
            db::Database b(QStringLiteral("PisoFilial"));
            b.configure(p);
            if (!gerador::Abrir(b)) std::exit(1);
            {
                // The query lives in a block of its own so that it is destroyed before b.close():
                // Qt expects no query to be left on a connection that is being removed.
                QSqlQuery q(b.connection());
                q.prepare(finance::multiempresa::SqlTitulosFilial(false));
                q.addBindValue(QStringLiteral("2025-01-01"));
                q.addBindValue(kFim.toString(Qt::ISODate));
                if (!q.exec()) gerador::Falhar(q);
                // Every column read, as the report needs them.
                while (q.next()) {
                    for (int i = 0; i < 15; ++i) benchmark::DoNotOptimize(q.value(i));
                    s += q.value(11).toDouble();
                }
            }
            b.close();
        }
        benchmark::DoNotOptimize(s);
    }
}

void BM_Rotina_MultiEmpresa(benchmark::State& state)
{
    // Built once outside the loop, as it holds no state between passes.
    const finance::multiempresa::PercorrerFiliais p = percursoBM();
    for (auto _ : state) {
        // The same dates as the floor, 2025-01-01 to kFim, so that both read the same titles; the
        // last two fields of the filter are left empty.
        const auto d = finance::multiempresa::Ler(*sqlite, p, {QDate(2025, 1, 1), kFim, {}, {}});
        benchmark::DoNotOptimize(d.titulos.size());
    }
}

// A database with the products and stock rows; false when it cannot be opened.
bool preparar(db::Database& d, const db::ConnectionParams& p, int linhas)
{
    d.configure(p);
    if (!gerador::Abrir(d)) return false;
    // The tables and their indexes must exist before gerarEstoque, which begins by dropping or
    // disabling those indexes by name.
    core::CriarTabelas(d);
    std::fprintf(stderr, "gerando %d linhas de estoque em %s...\n", linhas, qPrintable(d.name()));
    gerarEstoque(d, linhas);
    return true;
}

// The floor and the routine get the same name after their prefixes, which are the two that main
// gives to RazaoPiso: "Minimo" with "/SQLite" becomes BM_Piso_Minimo/SQLite and
// BM_Rotina_Minimo/SQLite. One iteration each, because a single pass already covers the whole
// table.
void registrar(const char* nome, void (*piso)(benchmark::State&, db::Database**),
               void (*rotina)(benchmark::State&, db::Database**), const char* sufixo, db::Database** b)
{
    const std::string n = std::string(nome) + sufixo;
    benchmark::RegisterBenchmark(("BM_Piso_" + n).c_str(), piso, b)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark(("BM_Rotina_" + n).c_str(), rotina, b)->Unit(benchmark::kMillisecond)->Iterations(1);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::DeclararTabelas();
    stock::DeclararTabelas();
    registrations::DeclararTabelasICMS();
    benchmark::Initialize(&argc, argv);
    // A value that is not a number reads as 0. The SQLite generator then still makes one row,
    // since its recursion starts from a first row, while the Firebird loop makes none.
    const int linhas = qEnvironmentVariableIsSet("PRADOMERIS_BENCH_LINHAS")
                           ? qEnvironmentVariableIntValue("PRADOMERIS_BENCH_LINHAS") : 3000000;

    // PRADOMERIS_BENCH_SEM_SQLITE / _SEM_FB leave a back-end out (the
    // branches are SQLite files and go with the SQLite run).
    QTemporaryDir pasta;
    // Declared after the temporary folder and so destroyed before it: the folder is removed once
    // the database in it is no longer in use. It sits outside the if because the benchmarks use it
    // long after that block.
    db::Database d(QStringLiteral("BenchEstoqueMinimo"));
    QFile f(pasta.filePath(QStringLiteral("Conexoes.ini")));
    std::unique_ptr<db::NamedConnections> nc;
    // Any non-empty value leaves the back-end out, even "0".
    if (qEnvironmentVariableIsEmpty("PRADOMERIS_BENCH_SEM_SQLITE")) {
        db::ConnectionParams p;
        p.location = pasta.filePath(QStringLiteral("principal.db"));
        if (!preparar(d, p, linhas)) return 1;
        std::fprintf(stderr, "gerando %d filiais...\n", Filiais);
        QString ini;
        // The connection name ties three things together. For n = 3 the file is filial3.db, the
        // ini section is [FILIAL3] and the Filiais row has code 03 with FILIAL3 in its IP column.
        // The ini gives the file name without a folder, as both lie in the same one.
        for (int n = 1; n <= Filiais; ++n) {
            gerarFilial(pasta.filePath(QStringLiteral("filial%1.db").arg(n)), n);
            ini += QStringLiteral("[FILIAL%1]\nTipo=SQLite\nArquivo=filial%1.db\n").arg(n);
            db::sql::exec(d, QStringLiteral("INSERT INTO Filiais (Filial, Descricao, IP) VALUES (?, ?, ?)"),
                          {QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("FILIAL %1").arg(n),
                           QStringLiteral("FILIAL%1").arg(n)});
        }
        // The count is compared in bytes of UTF-8, and the flush brings out a failed write here
        // instead of at the close, before the connections are read from the file.
        if (!f.open(QIODevice::WriteOnly) || f.write(ini.toUtf8()) != ini.toUtf8().size() || !f.flush()) {
            std::fprintf(stderr, "não foi possível gravar %s: %s\n", qPrintable(f.fileName()), qPrintable(f.errorString()));
            return 1;
        }
        f.close();
        nc = std::make_unique<db::NamedConnections>(d, f.fileName());
        sqlite = &d;
        conexoes = nc.get();
        registrar("Minimo", BM_Piso_Minimo, BM_Rotina_Minimo, "/SQLite", &sqlite);
        registrar("EstoqueData", BM_Piso_EstoqueData, BM_Rotina_EstoqueData, "/SQLite", &sqlite);
        const std::string me = "MultiEmpresa/SQLite";
        // Registered without a database argument: these two take the main database and the
        // connections from the globals set just above.
        benchmark::RegisterBenchmark(("BM_Piso_" + me).c_str(), BM_Piso_MultiEmpresa)->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark(("BM_Rotina_" + me).c_str(), BM_Rotina_MultiEmpresa)->Unit(benchmark::kMillisecond)->Iterations(1);
    }

    db::Database df(QStringLiteral("BenchEstoqueMinimoFB"));
    db::ConnectionParams pf;
    // Kept because the database is deleted at the end whenever it was created, even if preparing
    // it failed. Unlike on SQLite, such a failure only leaves the Firebird measures out.
    const bool criado = qEnvironmentVariableIsEmpty("PRADOMERIS_BENCH_SEM_FB") && benchfb::Criar(QStringLiteral("bench-estoque-minimo"), pf);
    if (criado && preparar(df, pf, linhas)) {
        firebird = &df;
        registrar("Minimo", BM_Piso_Minimo, BM_Rotina_Minimo, "/Firebird", &firebird);
        registrar("EstoqueData", BM_Piso_EstoqueData, BM_Rotina_EstoqueData, "/Firebird", &firebird);
    }
    std::fprintf(stderr, "pronto\n");

    RazaoPiso razoes("BM_Rotina_", "BM_Piso_");
    benchmark::RunSpecifiedBenchmarks(&razoes);
    benchmark::Shutdown();
    // From here no benchmark runs. The named connections were built on d, so they go before it is
    // closed, and the Firebird database is deleted only after its own connection is closed.
    sqlite = firebird = nullptr;
    conexoes = nullptr;
    nc.reset();
    d.close();
    df.close();
    if (criado) benchfb::Apagar(pf);
    return 0;
}
