// Posting a freight document with 12 instalments on one SQLite file holding
// a mid-size carrier's year (100,000 documents, 100,000 stock rows, 500,000
// receivable titles): the posting rule (NF-e sums, stock row, stored values,
// check of the old instalments, delete and 12 new ones, the document row)
// against its floor, the same rows written with plain prepared statements
// in one transaction; and the window's post of the edited document (its
// row through the table, the rule in the same transaction). Prints the
// times and the ratios; the target is under 20 ms a posting.
#include "core/Direitos.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "receivables/TabelasReceber.h"
#include "platform/db/Table.h"
#include "sales/DocumentoFrete.h"
#include "sales/FreightPosting.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Keys are padded to five digits, so 100,000 documents fill exactly the range 00000 to 99999; a
// larger count would give keys of six digits.
constexpr int kDocumentos = 100000;
constexpr int kTitulosPorDocumento = 5;
QTemporaryDir* g_dir = nullptr;
db::Database* g_db = nullptr;
// The three benchmarks post this same document, so a posting also has to replace the instalments
// left by the one before it. Its key is the one chave() gives for i = 50000, about the middle of
// the load.
const QString kChave = QStringLiteral("50000");

QString chave(int i) { return QStringLiteral("%1").arg(i, 5, 10, QChar('0')); }

// A failed statement ends the program here, so a run cannot go on to report times for rows that
// were never written.
void executar(QSqlQuery& q)
{
    if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
}

// The tables are declared before the database is opened, and the inserts need them to exist. main
// calls this ahead of the run, so loading the year is not part of any measured time.
void preparar()
{
    g_dir = new QTemporaryDir;
    g_db = new db::Database(QStringLiteral("Ravavozov"));
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    benchbancos::AbrirOuParar(*g_db, g_dir->filePath(QStringLiteral("bench.db")));

    QSqlQuery q(g_db->connection());
    // One transaction covers the whole load of more than 800,000 rows. Without it SQLite would
    // commit each insert separately, which would make the load far slower.
    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // The twelve terms run from 30 to 360 in steps of 30. The generated documents carry this row's
    // code, '12', in TpRecebimento, and BM_Lancamento12_Regra reports an error unless 12
    // instalments come out.
    q.exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01, Prazo02, Prazo03, Prazo04, Prazo05, "
                          "Prazo06, Prazo07, Prazo08, Prazo09, Prazo10, Prazo11, Prazo12) "
                          "VALUES ('12', 'DOZE VEZES', 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360)"));
    q.exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Portador) VALUES ('00001', 'DESTINO LTDA', '01')"));
    q.exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('FRETE', 'Frete', 'T')"));
    q.exec(QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('01', 'CAIXA')"));
    QSqlQuery v(g_db->connection()), e(g_db->connection()), c(g_db->connection()), n(g_db->connection());
    v.prepare(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, FretePorConta, TpRecebimento, UF, Emissao, "
                             "ICMS, AdValorem, SecCat, Outros) VALUES (?, ?, '00001', 'Destinatário', '12', 'T', "
                             "'2026-06-01 00:00:00.000', 12, 0.3, 10, 5)"));
    e.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Tipo, Produto, Quantidade, Preco, PCadastro, Semana, Cancelado, "
                             "Data) VALUES (?, 'Saída2', 'FRETE', -1, 100, 2, 50, 'F', '2026-06-01 00:00:00.000')"));
    // Five titles of 20 add up to the 100 stored as Preco in the document's stock row.
    c.prepare(QStringLiteral("INSERT INTO CAReceber (Chave, Documento, Valor, Criador, Origem, Cliente, Vencimento, "
                             "Cancelado) VALUES (?, ?, 20, 'V', '0', '00001', '2026-07-01', 'F')"));
    n.prepare(QStringLiteral("INSERT INTO NFVenda (Chave, NF, Peso, Valor) VALUES (?, ?, 120, 3000)"));
    for (int i = 0; i < kDocumentos; ++i) {
        const QString k = chave(i);
        // After an exec, addBindValue starts again at the first placeholder, so the statements are
        // prepared once and the values must be added in the order of their question marks.
        v.addBindValue(k); v.addBindValue(k); executar(v);
        e.addBindValue(k); executar(e);
        // The four leading digits plus the index padded to 40 give a value of 44 characters that
        // differs from document to document.
        n.addBindValue(k); n.addBindValue(QStringLiteral("3526%1").arg(i, 40, 10, QChar('0'))); executar(n);
        for (int t = 1; t <= kTitulosPorDocumento; ++t) {
            c.addBindValue(k); c.addBindValue(k + QStringLiteral("P%1/%2").arg(t).arg(kTitulosPorDocumento));
            executar(c);
        }
    }
    q.exec(QStringLiteral("COMMIT"));
}

// The count from the last iteration is checked after the loop, where the clock has stopped, so the
// check adds nothing to the measured time.
void BM_Lancamento12_Regra(benchmark::State& st)
{
    int parcelas = 0;
    for (auto _ : st) parcelas = sales::GravarLancamento(*g_db, kChave).parcelas;
    if (parcelas != 12) st.SkipWithError("a posting did not make 12 instalments");
}

// The window's "Gravar": the document being edited posted through its table.
void BM_Lancamento12_Janela(benchmark::State& st)
{
    // Opening the table and finding the document happen before the loop, so the times cover the
    // edit and the post, not the search. If the key is missing, SkipWithError makes the loop run
    // zero times and no other row is edited.
    db::Table vendas(*g_db, QStringLiteral("Vendas"));
    vendas.Open();
    if (!vendas.Locate(QStringLiteral("Chave"), kChave)) st.SkipWithError("documento não encontrado");
    // The posting rule is handed to GravarDocumento as a callback that works on the dataset being
    // posted, where BM_Lancamento12_Regra calls GravarLancamento with just the key.
    const auto regras = [](db::Dataset& v) { sales::LancarNoDataset(*g_db, v, nullptr, QStringLiteral("12")); };
    int i = 0;
    for (auto _ : st) {
        vendas.Edit();
        // Within one call the amount goes 6, 5, 6, 5, so each post after the first carries a value
        // different from the one before it. With a constant amount the edit would change nothing.
        vendas.FieldByName(QStringLiteral("Outros")).SetAsCurrency(Currency::fromInt(5 + (++i % 2)));
        if (!sales::GravarDocumento(*g_db, vendas, regras)) st.SkipWithError("post recusado");
    }
}

// The statements are prepared outside the loop, so an iteration pays for binding, execution and
// the commit. The amounts agree with each other: 12 instalments of 45.5 make the 546 written to
// the stock row, and 12% of 546 is the 65.52 written to the document.
void BM_Lancamento12_Floor(benchmark::State& st)
{
    QSqlQuery q(g_db->connection()), del(g_db->connection()), ins(g_db->connection()), est(g_db->connection()),
        ven(g_db->connection());
    // On the generated data this removes the document's five titles; in later iterations it
    // removes the twelve inserted by the previous one, so the number of rows stays steady.
    del.prepare(QStringLiteral("DELETE FROM CAReceber WHERE Chave = ? AND Criador = 'V'"));
    ins.prepare(QStringLiteral("INSERT INTO CAReceber (Chave, Tipo, Documento, Dias, Emissao, Vencimento, Valor, Valor2, "
                               "VLOriginal, Cliente, Responsavel, Portador, Origem, Criador, PP, TaxaBoleto, "
                               "ComissVendedor, Cancelado) VALUES (?, '12', ?, ?, '2026-06-01', '2026-07-01', 45.5, 45.5, "
                               "45.5, '00001', 'BENCH', '01', '0', 'V', 'F', 0, 0, 'F')"));
    est.prepare(QStringLiteral("UPDATE Estoque SET Hora = 10, Data = '2026-06-01 00:00:00.000', Preco = 546, PP = 546, "
                               "Semana = 120, Historico = 'DESTINO LTDA', Responsavel = 'BENCH' WHERE Chave2 = ?"));
    ven.prepare(QStringLiteral("UPDATE Vendas SET ValorNF = 3000, Pedido = ?, FretePeso = 240, FreteValor = 0, "
                               "ICMSubstValor = 65.52 WHERE Chave = ?"));
    for (auto _ : st) {
        // The transaction is opened and committed inside the loop, because a posting is one
        // transaction and the cost of its commit belongs to the floor.
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        del.addBindValue(kChave); executar(del);
        for (int i = 1; i <= 12; ++i) {
            // For i = 1 this binds document 50000P1/12 and 30 days, for i = 12 document
            // 50000P12/12 and 360 days. The due date is a constant in the statement.
            ins.addBindValue(kChave); ins.addBindValue(kChave + QStringLiteral("P%1/12").arg(i)); ins.addBindValue(30 * i);
            executar(ins);
        }
        // Keys start at 00000, so document 50000 was the 50,001st stock row loaded; the update
        // looks the row up by that number in Chave2, not by the document's key.
        est.addBindValue(50001); executar(est);
        ven.addBindValue(QStringLiteral("chave")); ven.addBindValue(kChave); executar(ven);
        q.exec(QStringLiteral("COMMIT"));
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Milliseconds per iteration by function name. Reading a name that is absent yields 0, which
    // is why main tests for values above zero before dividing.
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // function_name is the bare name, without the minimum-time suffix that MinTime adds to the
        // full one, so main can look it up with the plain string. Runs that ended in an error are
        // left out.
        for (const Run& r : runs)
            if (r.iterations > 0 && !r.error_occurred) ms[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}

// The benchmarks share one file and one document, so each starts from the rows its predecessor
// left. All three use milliseconds, the unit main prints.
BENCHMARK(BM_Lancamento12_Floor)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Lancamento12_Regra)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Lancamento12_Janela)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    preparar();
    // The document is dated in the past: the clerk posting it from the window holds the right to change it.
    direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // A benchmark left out by a command-line filter, or one that failed, gives 0 here, and its
    // line of the summary is then not printed.
    const double regra = rep.ms["BM_Lancamento12_Regra"], piso = rep.ms["BM_Lancamento12_Floor"],
                 janela = rep.ms["BM_Lancamento12_Janela"];
    if (regra > 0 && piso > 0)
        std::printf("\nPosting with 12 instalments: %.2f ms (target < 20 ms); plain statements %.2f ms; ratio %.2f\n",
                    regra, piso, regra / piso);
    if (janela > 0 && piso > 0)
        std::printf("The window's post of the document: %.2f ms; ratio %.2f\n", janela, janela / piso);
    // The database is closed and deleted before the temporary folder, whose destructor removes the
    // file the connection was using.
    g_db->close();
    delete g_db;
    delete g_dir;
    return 0;
}
