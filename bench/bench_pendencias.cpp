// Pending orders and the revenue closing over a year of data on one SQLite
// file: 100,000 documents (their takings rows and titles) and 1,000,000
// stock rows. Cases: a month's "Faturamento" run (the eleven sums and lists)
// against the same eleven statements written plain with literal values; and
// closing, checkout and sending 200 pending lines against the plain
// statements that write the same rows. Prints each time and its ratio to
// the floor (targets: the run under 2 s and within 1.5x; each ending of 200
// lines under 1 s and within 2x).
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "receivables/TabelasReceber.h"
#include "sales/FechamentoFaturamento.h"
#include "sales/Pendencias.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "RazaoPiso.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int kDocumentos = 100000;
constexpr int kLinhasEstoque = 1000000;
constexpr int kLinhasPendentes = 200;
// Both are created by preparar and deleted by main; the cases in between share the one open
// database, so rows written by one case are there for the next.
QTemporaryDir* g_dir = nullptr;
db::Database* g_db = nullptr;

// Day i % 365 of 2025, at ten in the morning. Remainders 151 to 180 fall in June, the measured
// month: of the 100,000 documents 8,220 land there, 274 on each day, and with ten stock rows to a
// document 82,200 stock rows.
QString dataDoAno(int i)
{
    const QDate d = QDate(2025, 1, 1).addDays(i % 365);
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T10:00:00.000");
}

// Stops the program at the first failed row, since times measured on half-filled tables would mean
// nothing.
void executar(QSqlQuery& q)
{
    if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
}

// Builds the data that the cases share, in the order they need it: tables declared, database
// opened, registrations, documents with their titles, stock rows, counters, and the planner
// statistics at the end.
void preparar()
{
    g_dir = new QTemporaryDir;
    g_db = new db::Database(QStringLiteral("Ravavozov"));
    core::DeclararTabelas();
    stock::DeclararTabelas();
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    sales::DeclararTabelas();
    benchbancos::AbrirOuParar(*g_db, g_dir->filePath(QStringLiteral("bench.db")));
    QSqlQuery q(g_db->connection());
    // More than a million inserts go into this one transaction; a commit for each would make the
    // preparation take far longer.
    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    for (int i = 0; i < 20; ++i)
        q.exec(QStringLiteral("INSERT INTO Cad_Vendedor (Vendedor, Nome) VALUES ('%1', 'VENDEDOR %1')").arg(i, 5, 10, QChar('0')));
    // Keys run from '00000' to '00999', which is what i % 1000 yields for titles and stock rows
    // below, so the joins on the client find a row. The 20 salespeople above match i % 20 in the
    // same way.
    for (int i = 0; i < 1000; ++i)
        q.exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, UF, Prazo) VALUES ('%1', 'CLIENTE %1', 'SP', '02')")
                   .arg(i, 5, 10, QChar('0')));
    q.exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Sigla, Prazo01, Prazo02) VALUES ('01', 'DINHEIRO', 'DIN', 0, NULL)"));
    // '02' has two terms, at 0 and 30 days, where '01' has one. The pending receipts and the
    // sending to sales use '02', which is why that floor writes two titles.
    q.exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Sigla, Prazo01, Prazo02) VALUES ('02', 'BOLETO', 'BOL', 0, 30)"));
    q.exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, IPI, ICMS) VALUES ('00001', 'PRODUTO', 5, 18)"));
    q.exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, UF) VALUES ('BENCH', 'SP')"));
    QSqlQuery f(g_db->connection()), c(g_db->connection()), e(g_db->connection());
    f.prepare(QStringLiteral("INSERT INTO Faturamento (Chave, Data, Dinheiro, Cheque, Cartao, Responsavel, Cancelado) "
                             "VALUES (?, ?, 50, 20, 10, ?, 'F')"));
    // Each title has 100 in Valor and 105 in Valor2, so the second floor statement finds 822,000
    // and 41,100 for the 8,220 titles of June.
    c.prepare(QStringLiteral("INSERT INTO CAReceber (Chave, Emissao, Valor, Valor2, Tipo, Origem, Criador, Responsavel, "
                             "Cancelado, Cliente) VALUES (?, ?, 100, 105, ?, '0', ?, ?, 'F', ?)"));
    for (int i = 0; i < kDocumentos; ++i) {
        const QString k = QString::number(i + 1).rightJustified(6, u'0');
        const QString usuario = QStringLiteral("USUARIO%1").arg(i % 5);
        // Values are bound by position, so the order of these calls must follow the question marks
        // of the statement prepared above.
        f.addBindValue(k);
        f.addBindValue(dataDoAno(i));
        f.addBindValue(usuario);
        executar(f);
        c.addBindValue(k);
        // Titles keep the date alone, "2025-06-01", while takings and stock rows keep the time
        // too. The floor has two pairs of limits for that reason.
        c.addBindValue(dataDoAno(i).left(10));
        c.addBindValue(i % 2 ? QStringLiteral("01") : QStringLiteral("02"));
        // Two titles in three get 'V' and the rest 'P'; the statements that filter on Criador
        // accept both where they sum a month's titles.
        c.addBindValue(i % 3 ? QStringLiteral("V") : QStringLiteral("P"));
        c.addBindValue(usuario);
        c.addBindValue(QString::number(i % 1000).rightJustified(5, u'0'));
        executar(c);
    }
    e.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Produto, Quantidade, Preco, IPI, Desconto, Tipo, Faturado, Data, "
                             "Cancelado, Vendedor, Cliente, Responsavel) VALUES (?, '00001', -1, 12.5, 5, 0, ?, ?, ?, 'F', ?, ?, ?)"));
    // The type follows i % 5 and the state (i / 5) % 5, so within 25 rows each type position meets
    // each state position. Row 7 is 'Saída2' with '1', row 19 'Entrada' with '3'. Taking both from
    // i % 5 would tie each type to a fixed state and leave combinations out of the sums.
    const char* tipos[] = {"Saída", "Saída2", "Saída2", "Contrato", "Entrada"};
    const char* faturados[] = {"1", "1", "2", "3", "1"};
    for (int i = 0; i < kLinhasEstoque; ++i) {
        // Ten consecutive rows share a document: rows 0 to 9 go to '000001' and row 999,999 to
        // '100000'. The date below uses the same i / 10, so a stock row has the date of its
        // document.
        e.addBindValue(QString::number(i / 10 + 1).rightJustified(6, u'0'));
        e.addBindValue(QString::fromUtf8(tipos[i % 5]));
        e.addBindValue(QString::fromLatin1(faturados[(i / 5) % 5]));
        e.addBindValue(dataDoAno(i / 10));
        e.addBindValue(QString::number(i % 20).rightJustified(5, u'0'));
        e.addBindValue(QString::number(i % 1000).rightJustified(5, u'0'));
        e.addBindValue(QStringLiteral("USUARIO%1").arg(i % 5));
        executar(e);
    }
    // The Vendas counter is put well above the 100,000 document keys already used, so numbers
    // taken from it don't run into them.
    q.exec(QStringLiteral("UPDATE Numeracao SET Vendas = '200000', Chave = '50000', Chave3 = '50000'"));
    q.exec(QStringLiteral("COMMIT"));
    // Gives SQLite's planner statistics on the full tables. It runs after the load, as figures
    // gathered on empty tables would mislead it, and serves rule and floor alike.
    q.exec(QStringLiteral("ANALYZE"));
    std::printf("%d documents, %d stock rows\n", kDocumentos, kLinhasEstoque);
}

// The last day is given as 30 June, whereas the floor writes the same month as a half-open range,
// from 1 June to before 1 July.
const sales::ParametrosFaturamento kMes{QDate(2025, 6, 1), QDate(2025, 6, 30), {}, sales::TipoFaturamento::Completo};

void BM_Faturamento_Regra(benchmark::State& s)
{
    for (auto _ : s) benchmark::DoNotOptimize(sales::ExecutarFaturamento(*g_db, kMes));
}

void BM_Faturamento_Floor(benchmark::State& s)
{
    // Dates are compared as text, so each limit has the form of its column. A title's '2025-06-01'
    // sorts before '2025-06-01T00:00:00.000', being its beginning, and with the wrong pair the
    // titles of the first day would drop out of the month.
    const QString de = QStringLiteral("'2025-06-01T00:00:00.000'"), ate = QStringLiteral("'2025-07-01T00:00:00.000'");
    const QString dd = QStringLiteral("'2025-06-01'"), da = QStringLiteral("'2025-07-01'");
    // The line's value less discount plus IPI, where the last term takes back the IPI on the
    // discounted part. Outgoing quantities are negative, hence the final -1. A seeded row has -1
    // at 12.5 with 5% IPI: -12.5 - 0.625 = -13.125, giving 13.125. With a 10% discount it would be
    // 11.8125, the same as 12.5 * 0.9 * 1.05.
    const QString v = QStringLiteral("((E.Quantidade * E.Preco) - (E.Quantidade * E.Preco * E.Desconto / 100) + "
                                     "(E.Quantidade * E.Preco * E.IPI / 100) - (E.Quantidade * E.Preco * E.IPI * E.Desconto / 10000)) * -1");
    // The texts are put together once, before the timed loop, so formatting them doesn't weigh on
    // the floor.
    const QStringList sqls = {
        QStringLiteral("SELECT SUM(Dinheiro), SUM(Cartao), SUM(Cheque), SUM(CCorrente), SUM(DifCartao) FROM Faturamento WHERE Data >= %1 AND Data < %2 AND (Cancelado IS NULL OR Cancelado = 'F')").arg(de, ate),
        QStringLiteral("SELECT SUM(Valor), SUM(Valor2 - Valor) FROM CAReceber WHERE Emissao >= %1 AND Emissao < %2 AND Cancelado = 'F' AND Origem <> 'PE' AND (Criador = 'V' OR Criador = 'P')").arg(dd, da),
        QStringLiteral("SELECT V.Vendedor, V.Nome, SUM(%3) FROM Estoque E LEFT JOIN Cad_Vendedor V ON V.Vendedor = E.Vendedor WHERE E.Data >= %1 AND E.Data < %2 AND E.Cancelado = 'F' AND E.Faturado = '1' AND E.Tipo <> 'Entrada' GROUP BY V.Vendedor, V.Nome").arg(de, ate, v),
        QStringLiteral("SELECT SUM(%3) FROM Estoque E WHERE E.Data >= %1 AND E.Data < %2 AND (E.Faturado = '1' OR E.Faturado = '2') AND E.Cancelado = 'F' AND E.Tipo IN ('Saída', 'Saída2', 'Contrato')").arg(de, ate, v),
        QStringLiteral("SELECT SUM(%3) FROM Estoque E WHERE E.Faturado = '3' AND E.Cancelado = 'F' AND E.Chave1 IN (SELECT Chave FROM CAReceber WHERE Criador = 'V' AND Emissao >= %1 AND Emissao < %2) AND E.Tipo IN ('Saída', 'Saída2', 'Contrato')").arg(dd, da, v),
        QStringLiteral("SELECT F.Faturador, F.Descricao, SUM(C.Valor2) FROM CAReceber C JOIN Cad_Faturadores F ON F.Faturador = C.Tipo WHERE C.Emissao >= %1 AND C.Emissao < %2 AND C.Cancelado = 'F' AND C.Origem <> 'PE' AND (C.Criador = 'V' OR C.Criador = 'P') GROUP BY F.Faturador, F.Descricao").arg(dd, da),
        QStringLiteral("SELECT F.Sigla, SUM(C.Valor2) FROM CAReceber C JOIN Cad_Faturadores F ON F.Faturador = C.Tipo WHERE C.Emissao >= %1 AND C.Emissao < %2 AND C.Cancelado = 'F' AND C.Origem <> 'PE' AND (C.Criador = 'V' OR C.Criador = 'P') GROUP BY F.Sigla").arg(dd, da),
        QStringLiteral("SELECT K.Nome, SUM(%3) FROM Estoque E JOIN Cad_Clientes K ON K.Cliente = E.Cliente WHERE E.Data >= %1 AND E.Data < %2 AND E.Faturado = '1' AND E.Cancelado = 'F' AND E.Tipo <> 'Entrada' GROUP BY K.Nome ORDER BY 2 DESC").arg(de, ate, v),
        QStringLiteral("SELECT SUM(Quantidade * Preco * -1) FROM Estoque WHERE Data >= %1 AND Data < %2 AND Tipo = 'Contrato' AND Cancelado = 'F'").arg(de, ate),
        QStringLiteral("SELECT SUM(Quantidade * Preco * -1) FROM Estoque WHERE Data >= %1 AND Data < %2 AND Cancelado = 'F' AND Faturado IN ('2', 'P', '5')").arg(de, ate),
        QStringLiteral("SELECT SUM(Valor) * -1 FROM SuprimentosPDV WHERE Data >= %1 AND Data < %2").arg(de, ate),
    };
    for (auto _ : s) {
        QSqlQuery t(g_db->connection());
        // One transaction round the eleven statements, so they all read the same state of the
        // database and SQLite takes its read lock once.
        t.exec(QStringLiteral("BEGIN"));
        for (const QString& sql : sqls) {
            QSqlQuery q(g_db->connection());
            // SQLite works out rows as they are fetched, so each result is read to its end;
            // executing alone would leave part of the work out of the floor.
            if (!q.exec(sql)) s.SkipWithError(qPrintable(q.lastError().text()));
            while (q.next()) benchmark::DoNotOptimize(q.value(0));
        }
        t.exec(QStringLiteral("COMMIT"));
    }
}

// Raised by every call of linhasPendentes, whichever case makes it, so no two iterations share a
// client. The sending floor also builds its Vendas key from it.
int g_cliente = 0;

// 200 pending lines (with a receipt of their total) of a new client.
QString linhasPendentes()
{
    // The letter keeps these clients apart from the all-digit seeded ones: the first is 'P0001',
    // and a listing by client finds just its own 200 lines.
    const QString cliente = QStringLiteral("P%1").arg(++g_cliente, 4, 10, QChar('0'));
    QSqlQuery t(g_db->connection());
    t.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QSqlQuery e(g_db->connection());
    // All pending lines carry the same Chave1, so the rule and floor cases handle them by the row
    // key Chave2. State '2' is one of the three that the plain listing takes as pending.
    e.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Produto, Quantidade, Preco, Tipo, Faturado, Data, Cancelado, Cliente, "
                             "PCadastro) VALUES ('PENDE', '00001', -1, 10, 'Saída', '2', '2025-06-10T10:00:00.000', 'F', ?, ?)"));
    for (int i = 0; i < kLinhasPendentes; ++i) {
        e.addBindValue(cliente);
        // Each client has a block of 1,000 values of which 200 are used: 9,001,000 to 9,001,199
        // for the first, 9,002,000 onwards for the second. The blocks can't overlap while there
        // are fewer than 1,000 lines to a client.
        e.addBindValue(double(9000000 + g_cliente * 1000 + i));
        executar(e);
    }
    QSqlQuery r(g_db->connection());
    r.prepare(QStringLiteral("INSERT INTO CARPendencias (Chave, Cliente, Valor, Tipo, Documento) VALUES ('P0000', ?, ?, '02', '1')"));
    r.addBindValue(cliente);
    // 200 lines of one unit at 10 make 2,000, so the receipt equals the total of the lines. Change
    // the price above and this has to follow, as do the amounts written in the floors.
    r.addBindValue(10.0 * kLinhasPendentes);
    executar(r);
    t.exec(QStringLiteral("COMMIT"));
    return cliente;
}

// Filters by client alone, the other two fields left empty. The rule cases call it inside the
// timed part because the floors time their own listing as well.
QList<qint64> chavesDe(const QString& cliente) { return sales::LinhasListadas(*g_db, {cliente, {}, {}}); }

void BM_Encerrar200_Regra(benchmark::State& s)
{
    for (auto _ : s) {
        // An ending uses up its pending lines, so each iteration needs a new client; making it is
        // kept out of the time.
        s.PauseTiming();
        sales::ClientePendencia c;
        c.codigo = linhasPendentes();
        s.ResumeTiming();
        const QList<qint64> linhas = chavesDe(c.codigo);
        const Currency total = sales::TotalPendente(*g_db, {c.codigo, {}, {}});
        // A refused closing writes less and would look fast, so it marks the case as failed
        // instead of counting as a result.
        if (!sales::EncerrarPendencia(*g_db, c, linhas, total, QDate(2025, 6, 10)).ok) s.SkipWithError("not closed");
    }
}

void BM_Checkout200_Regra(benchmark::State& s)
{
    for (auto _ : s) {
        s.PauseTiming();
        const QString cliente = linhasPendentes();
        // Timing resumes before chavesDe, so the measured work is the listing together with the
        // move to the checkout.
        s.ResumeTiming();
        sales::EnviarParaCheckout(*g_db, chavesDe(cliente), QDate(2025, 6, 10));
    }
}

void BM_Vendas200_Regra(benchmark::State& s)
{
    for (auto _ : s) {
        s.PauseTiming();
        sales::EnvioVendas e;
        e.cliente.codigo = linhasPendentes();
        e.cliente.uf = QStringLiteral("SP");
        s.ResumeTiming();
        e.linhas = chavesDe(e.cliente.codigo);
        // The total is worked out from the stored lines within the timed part, as in the closing
        // case; the floor has its amounts as literals and does no such query.
        e.totalPendencia = sales::TotalPendente(*g_db, {e.cliente.codigo, {}, {}});
        // The two-term method, matching the two titles of 1,000 in the floor.
        e.tpRecebimento = QStringLiteral("02");
        e.agora = QDateTime(QDate(2025, 6, 10), QTime(10, 0));
        sales::EnviarParaVendas(*g_db, e);
    }
}

// The floors: the listing, then per line the plain statements of each ending.
QList<qint64> listarPlano(const QString& cliente)
{
    QList<qint64> r;
    QSqlQuery q(g_db->connection());
    // The states and the excluded type define what counts as pending here. The keys are copied
    // into a list first, so the ending doesn't change rows while a query is still walking over
    // them.
    q.exec(QStringLiteral("SELECT Chave2 FROM Estoque WHERE Cliente = '%1' AND Faturado IN ('2', 'P', '5') AND Cancelado = 'F' "
                          "AND Tipo <> 'ProduçãoE' ORDER BY Data, Chave1").arg(cliente));
    while (q.next()) r << q.value(0).toLongLong();
    return r;
}

// A floor run: a client's pending lines made anew (not timed), listed, and
// the ending's plain statements run on them in one transaction.
template <class F>
void piso(benchmark::State& s, F&& encerrar)
{
    for (auto _ : s) {
        s.PauseTiming();
        const QString cliente = linhasPendentes();
        s.ResumeTiming();
        const QList<qint64> linhas = listarPlano(cliente);
        QSqlQuery t(g_db->connection());
        // Takes SQLite's write lock at once rather than at the first write. The listing has
        // already run outside the transaction.
        t.exec(QStringLiteral("BEGIN IMMEDIATE"));
        QSqlQuery x(g_db->connection());
        // The ending gets one query object and runs each statement as new text with literal
        // values, so the cost of parsing every statement is part of the floor.
        encerrar(x, cliente, linhas);
        t.exec(QStringLiteral("COMMIT"));
    }
}

void BM_Encerrar200_Floor(benchmark::State& s)
{
    piso(s, [](QSqlQuery& x, const QString& cliente, const QList<qint64>& linhas) {
        // A fixed number is written without reading the counter first. In all this ending takes
        // three statements plus one update a line, 203 for 200 lines.
        x.exec(QStringLiteral("UPDATE Numeracao SET Chave3 = '60000'"));
        x.exec(QStringLiteral("INSERT INTO CAReceber (Chave, Cliente, Valor, Emissao, Origem, Tipo) VALUES ('60000', '%1', 2000, "
                              "'2025-06-10', 'E', '02')").arg(cliente));
        x.exec(QStringLiteral("DELETE FROM CARPendencias WHERE Chave = 'P0000' AND Cliente = '%1'").arg(cliente));
        for (qint64 k : linhas) x.exec(QStringLiteral("UPDATE Estoque SET Faturado = '1', CCadastro = 60000 WHERE Chave2 = %1").arg(k));
    });
}

void BM_Checkout200_Floor(benchmark::State& s)
{
    piso(s, [](QSqlQuery& x, const QString& cliente, const QList<qint64>& linhas) {
        x.exec(QStringLiteral("UPDATE Numeracao SET Chave = '60000'"));
        for (qint64 k : linhas) {
            // The row is copied inside the database from its stock row, so the insert has to come
            // before the delete below. The old Chave1 goes to Documento, and Preco fills both
            // Preco and PCadastro. Two statements a line and the counter make 401.
            x.exec(QStringLiteral("INSERT INTO PDV (Chave1, Produto, Quantidade, Preco, PCadastro, Custo, Cliente, Responsavel, Vendedor, "
                                  "ComissVendedor, ER, Data, Tipo, Historico, Faturado, Documento, Descricao, ICMS) SELECT '60000', "
                                  "Produto, Quantidade, Preco, Preco, Custo, Cliente, Responsavel, Vendedor, ComissVendedor, 'F', "
                                  "'2025-06-10T00:00:00.000', 'Saída', Historico, '3', Chave1, Descricao, ICMS FROM Estoque WHERE Chave2 = %1")
                       .arg(k));
            x.exec(QStringLiteral("DELETE FROM Estoque WHERE Chave2 = %1").arg(k));
        }
    });
}

void BM_Vendas200_Floor(benchmark::State& s)
{
    piso(s, [](QSqlQuery& x, const QString& cliente, const QList<qint64>& linhas) {
        x.exec(QStringLiteral("UPDATE Numeracao SET Vendas = '300000'"));
        // The client counter makes the key differ from one iteration to the next.
        x.exec(QStringLiteral("INSERT INTO Vendas (Chave, Cliente, Documento, Emissao) VALUES ('X%1', '%2', '1', '2025-06-10T00:00:00.000')")
                   .arg(g_cliente)
                   .arg(cliente));
        // Two titles of 1,000 cover the 2,000 of the pending lines.
        for (int i = 1; i <= 2; ++i)
            x.exec(QStringLiteral("INSERT INTO CAReceber (Chave, Cliente, Valor, Emissao, Origem, Criador, Tipo) VALUES ('X', '%1', 1000, "
                                  "'2025-06-10', 'PE', 'V', '02')").arg(cliente));
        x.exec(QStringLiteral("DELETE FROM CARPendencias WHERE Chave = 'P0000' AND Cliente = '%1'").arg(cliente));
        for (qint64 k : linhas) {
            x.exec(QStringLiteral("SELECT Produto, PCadastro FROM Estoque WHERE Chave2 = %1").arg(k));
            x.exec(QStringLiteral("UPDATE Estoque SET Desconto = 0, Faturado = '1', Chave1 = 'X', Tipo = 'Saída2' WHERE "
                                  "Faturado IN ('2', 'P', '5') AND Tipo <> 'ProduçãoE' AND Chave2 = %1").arg(k));
            // The pending lines made here are all 'Saída', so this update has none of them to
            // change, but its search is still paid for each line. With the select and the update
            // above it makes three statements a line, 605 in all.
            x.exec(QStringLiteral("UPDATE Estoque SET Desconto = 0, Faturado = '1', Chave1 = 'X', Tipo = 'ProduçãoV' WHERE "
                                  "Faturado IN ('2', 'P', '5') AND Tipo = 'ProduçãoE' AND PCadastro = %1").arg(k));
        }
    });
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Comes first so that the library takes its own options out of the arguments before the long
    // preparation starts.
    benchmark::Initialize(&argc, argv);
    std::printf("Preparing %d documents and %d stock rows...\n", kDocumentos, kLinhasEstoque);
    preparar();
    // Each entry names the floor before the rule. The endings leave rows dated 10 June, inside the
    // month that Faturamento sums, and Faturamento is listed ahead of them.
    RodarCasos("Rule / plain statements:",
               {{"Faturamento", BM_Faturamento_Floor, BM_Faturamento_Regra, 5},
                {"Encerrar200", BM_Encerrar200_Floor, BM_Encerrar200_Regra, 5},
                {"Checkout200", BM_Checkout200_Floor, BM_Checkout200_Regra, 5},
                {"Vendas200", BM_Vendas200_Floor, BM_Vendas200_Regra, 5}});
    // The database (about 700 MB) goes with its folder.
    delete g_db;
    g_db = nullptr;
    // Deleting the object removes the folder with its contents, so it follows the database, which
    // has its file there; some systems refuse to delete a file that is still open.
    delete g_dir;
    return 0;
}
