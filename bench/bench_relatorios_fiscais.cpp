// The fiscal reports by CFOP and the total of exits over one generated year
// on SQLite: 100,000 documents, 250,000 stock lines, 5,000 clients, 500
// products, 20 CFOPs. Each measure reads the report's rows and prepares its
// layout to PDF; each floor (BM_Piso*) runs the same statements through a
// plain QSqlQuery reading every row and paints as many lines with
// QPdfWriter. Target: each report under 5 s.
#include "PisoRelatorio.h"
#include "BancosBench.h"
#include "RazaoPiso.h"
#include "core/Tabelas.h"
#include "fiscal/URel_CFOPVendas.h"
#include "fiscal/URel_TotalSaidas.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "registrations/TabelasICMS.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"
#include "platform/report/EscritorPdf.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

db::Database* bancoFiscal = nullptr;
QTemporaryDir* pastaFiscal = nullptr;
const QDate inicioAnoFiscal(2025, 1, 1);
const QDate fimAnoFiscal(2025, 12, 31);
const report::DadosEmpresa empresaFiscal{QStringLiteral("EMPRESA")};

void gerarFiscal(db::Database& d)
{
    const db::Backend b = d.backend();
    db::Transaction t(d);
    const auto exec = [&](const QString& sql, const QVariantList& v) { db::sql::exec(d, sql, v); };
    exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CSLL) VALUES ('EMPRESA', 1)"), {});
    // The first digit alternates between 5 and 6: key 03 gets 6.103 and key 04 gets 5.104.
    for (int i = 0; i < 20; ++i)
        exec(QStringLiteral("INSERT INTO CFOP (Chave, CFOP, Natureza) VALUES (?, ?, ?)"),
             {QString::number(i).rightJustified(2, u'0'), QStringLiteral("%1.%2").arg(5 + i % 2).arg(100 + i),
              QStringLiteral("NATUREZA %1").arg(i)});
    for (int i = 0; i < 5000; ++i)
        exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, CCorrente) VALUES (?, ?, 'F')"),
             {QString::number(i).rightJustified(5, u'0'), QStringLiteral("CLIENTE %1").arg(i)});
    for (int i = 0; i < 500; ++i)
        exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico, ICMS, PIS, Cofins, CF, AliquotaIS, Grupo) "
                            "VALUES (?, ?, 'F', 18, 1.65, 7.6, '1006.10', ?, 'G1')"),
             {QStringLiteral("P%1").arg(i), QStringLiteral("PRODUTO %1").arg(i), i % 3});
    // Both statements are prepared once and then executed 100,000 and 250,000 times, which spares
    // parsing their text for each row.
    QSqlQuery venda(d.connection());
    venda.prepare(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Emissao, Devolucao, ER, CFOP) "
                                 "VALUES (?, ?, ?, ?, 'F', 'T', ?)"));
    QSqlQuery linha(d.connection());
    linha.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Tipo, Produto, Quantidade, Preco, PP, Desconto, IPI, ICMS, "
                                 "Cliente, Data, ER, Faturado, Cancelado) VALUES (?, 'Saída2', ?, ?, ?, ?, ?, 5, ?, ?, ?, 'T', ?, 'F')"));
    int linhas = 0;
    for (int i = 0; i < 100000; ++i) {
        // Base 36 in five digits keeps the key at six characters: document 99,999 becomes V0255R.
        // The letters come out of arg in lower case, hence toUpper.
        const QString chave = QStringLiteral("V%1").arg(i, 5, 36, QLatin1Char('0')).toUpper();
        const QString cliente = QString::number(i % 5000).rightJustified(5, u'0');
        // Spreads the documents evenly over the year: the last falls on day 364, 31 December, and
        // the largest product, 36,499,635, still fits an int. The hour is 10:00, so a bound at
        // midnight of the last day would leave that day's documents out.
        const QVariant data = db::sql::toDb(b, db::FieldType::DateTime,
                                            QDateTime(inicioAnoFiscal.addDays(i * 365 / 100000), QTime(10, 0)));
        // Values are taken in the order of these calls, and the position starts over after exec.
        // Moving one of them would put its value in another column.
        venda.addBindValue(chave);
        venda.addBindValue(QString::number(100000 + i));
        venda.addBindValue(cliente);
        venda.addBindValue(data);
        // i % 20 has the parity of i, so documents with a 5.1xx code have two lines and those with
        // a 6.1xx code have three.
        venda.addBindValue(QString::number(i % 20).rightJustified(2, u'0'));
        venda.exec();
        // Two or three lines a document: 250,000 in all.
        for (int l = 0; l < (i % 2 ? 3 : 2); ++l, ++linhas) {
            linha.addBindValue(chave);
            // The products of a document follow one another, so they differ: document 1 has P3, P4
            // and P5.
            linha.addBindValue(QStringLiteral("P%1").arg((i * 3 + l) % 500));
            linha.addBindValue(-1.0 - l);
            linha.addBindValue(10.0 + i % 90);
            linha.addBindValue(10.0 + i % 90);
            // The second line has a discount of 10. The third, found in odd documents alone, has
            // ICMS 12 in place of 18, so even documents hold a single rate.
            linha.addBindValue(l == 1 ? 10.0 : 0.0);
            linha.addBindValue(l == 2 ? 12.0 : 18.0);
            linha.addBindValue(cliente);
            linha.addBindValue(data);
            // The lines of one document in seven, 14,286 documents in all, get Faturado 3 and the
            // others 1.
            linha.addBindValue(i % 7 ? QStringLiteral("1") : QStringLiteral("3"));
            linha.exec();
        }
    }
    t.commit();
    // Printed on stderr, the count stays apart from results on standard output. It reads 250000
    // while the loops above stay as they are.
    std::fprintf(stderr, "%d linhas de estoque\n", linhas);
}

int lerTudoFiscal(const core::ComandoSQL& c) { return pisorel::LerTudo(*bancoFiscal, c); }

// The floors share one file name, so each pass writes over the last one. Apart from the font, the
// sheet keeps the defaults of Folha.
void pdfPisoFiscal(int linhas, int colunas)
{
    pisorel::Folha folha;
    folha.fonte = report::fontePadrao(8);
    pisorel::Pintar(pastaFiscal->filePath(QStringLiteral("piso.pdf")), linhas, colunas, 1, folha);
}

void BM_Fiscal_CFOPSintetico(benchmark::State& state)
{
    for (auto _ : state) {
        // The report gets the database and the dates, not rows, so building it inside the loop
        // brings its reading into the time along with the layout and the PDF.
        TFRel_CFOPVendas rel(*bancoFiscal, empresaFiscal, inicioAnoFiscal, fimAnoFiscal, {});
        if (!rel.exportPdf(pastaFiscal->filePath(QStringLiteral("sintetico.pdf")))) state.SkipWithError("pdf");
        state.counters["paginas"] = rel.pageCount();
    }
}

void BM_Piso_CFOPSintetico(benchmark::State& state)
{
    const db::Backend b = bancoFiscal->backend();
    for (auto _ : state) {
        int n = 0;
        // The keys are collected to be counted: each adds three lines to the printout below, so if
        // the SELECT returns all 20 CFOPs they bring 60 lines on top of the rows read.
        QStringList chaves;
        {
            QSqlQuery q(bancoFiscal->connection());
            const core::ComandoSQL m = fiscal::cfop::SQLCFOPsDoPeriodo(b, inicioAnoFiscal, fimAnoFiscal, {});
            q.prepare(m.texto());
            const QVariantList v = m.valores();
            // The command lists its values in the order of its placeholders, so the index is also
            // the position to bind.
            for (int i = 0; i < v.size(); ++i) q.bindValue(i, v[i]);
            q.exec();
            while (q.next()) chaves << q.value(0).toString();
        }
        n += lerTudoFiscal(fiscal::cfop::SQLVendasPorCFOP(b, inicioAnoFiscal, fimAnoFiscal, {})) + 3 * int(chaves.size());
        pdfPisoFiscal(n, 8);
    }
}

void BM_Fiscal_CFOPAnalitico(benchmark::State& state)
{
    for (auto _ : state) {
        // The rows are read into fonte first and the layout is built over them. Being declared
        // first, fonte also outlives rel.
        report::MemoryDataSource fonte = fiscal::cfop::LerVendasAnalitico(*bancoFiscal, inicioAnoFiscal, fimAnoFiscal, {});
        TFRel_CFOPVendasAnalitico rel(fonte, empresaFiscal, inicioAnoFiscal, fimAnoFiscal);
        if (!rel.exportPdf(pastaFiscal->filePath(QStringLiteral("analitico.pdf")))) state.SkipWithError("pdf");
        state.counters["paginas"] = rel.pageCount();
    }
}

void BM_Piso_CFOPAnalitico(benchmark::State& state)
{
    for (auto _ : state) {
        // The 100,000 below repeats the number of documents gerarFiscal makes, so the two must
        // change together. With one row for each stock line, 250,000 rows and 200,000 headers and
        // footers make 450,000 lines.
        const int n = lerTudoFiscal(
            fiscal::cfop::SQLVendasAnalitico(bancoFiscal->backend(), inicioAnoFiscal, fimAnoFiscal, {}));
        // Each line, and a header and a footer per document.
        pdfPisoFiscal(n + 2 * 100000, 5);
    }
}

void BM_Fiscal_TotalSaidas(benchmark::State& state)
{
    for (auto _ : state) {
        TFRel_TotalSaidas rel(*bancoFiscal, empresaFiscal, inicioAnoFiscal, fimAnoFiscal);
        if (!rel.exportPdf(pastaFiscal->filePath(QStringLiteral("saidas.pdf")))) state.SkipWithError("pdf");
        state.counters["paginas"] = rel.pageCount();
    }
}

void BM_Piso_TotalSaidas(benchmark::State& state)
{
    const db::Backend b = bancoFiscal->backend();
    for (auto _ : state) {
        // The two calls differ in their last flag alone, and the rows of both are painted in one
        // printout.
        const int n = lerTudoFiscal(fiscal::saidas::SQLBloco(b, inicioAnoFiscal, fimAnoFiscal, true))
                      + lerTudoFiscal(fiscal::saidas::SQLBloco(b, inicioAnoFiscal, fimAnoFiscal, false));
        pdfPisoFiscal(n, 9);
    }
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // PDF_PELO_PINTOR=1: the reports paint their PDFs through QPdfWriter, for comparison.
    if (qEnvironmentVariableIsSet("PDF_PELO_PINTOR")) report::pdfPeloPintor(true);
    report::ajustarMemoria();   // the floors run under the heap settings the reports use
    core::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    registrations::DeclararTabelasICMS();
    // The prefixes given as the last two arguments are those of the names registered here. A
    // report and its floor must differ in nothing else, as BM_Fiscal_TotalSaidas/Ano and
    // BM_Piso_TotalSaidas/Ano do.
    return benchbancos::RodarSQLite(argc, argv,
                                    {QStringLiteral("BenchRelatoriosFiscais"), QStringLiteral("fiscal.db"), &bancoFiscal,
                                     &pastaFiscal, gerarFiscal,
                                     [] {
                                         // Each name goes through two chains of conditions whose
                                         // last branch is TotalSaidas. A new name without a branch
                                         // of its own in both would run the TotalSaidas functions
                                         // under its label.
                                         for (const char* nome : {"CFOPSintetico", "CFOPAnalitico", "TotalSaidas"}) {
                                             const std::string n(nome);
                                             // The joined name is a temporary that lives until the
                                             // end of the statement, so the pointer from c_str
                                             // holds during the call.
                                             benchmark::RegisterBenchmark(("BM_Piso_" + n + "/Ano").c_str(),
                                                                          n == "CFOPSintetico"   ? BM_Piso_CFOPSintetico
                                                                          : n == "CFOPAnalitico" ? BM_Piso_CFOPAnalitico
                                                                                                 : BM_Piso_TotalSaidas)
                                                 ->Unit(benchmark::kMillisecond)->Iterations(1);
                                             benchmark::RegisterBenchmark(("BM_Fiscal_" + n + "/Ano").c_str(),
                                                                          n == "CFOPSintetico"   ? BM_Fiscal_CFOPSintetico
                                                                          : n == "CFOPAnalitico" ? BM_Fiscal_CFOPAnalitico
                                                                                                 : BM_Fiscal_TotalSaidas)
                                                 ->Unit(benchmark::kMillisecond)->Iterations(1);
                                         }
                                     }},
                                    "BM_Fiscal_", "BM_Piso_");
}
