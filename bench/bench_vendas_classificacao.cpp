// "Vendas por cliente" and the analytic "Vendas por classificação fiscal"
// over one generated year on SQLite: 30,000 clients, 250,000 documents with
// 500,000 titles, 250,000 stock lines of 500 products in six
// classifications. Each measure reads the report's rows with its grouped
// statement and prepares its layout to PDF; each floor (BM_Piso*) runs the
// same statement through a plain QSqlQuery reading every row and paints as
// many lines with QPdfWriter. Target: each report under 3 s.
#include "PisoRelatorio.h"
#include "BancosBench.h"
#include "RazaoPiso.h"
#include "core/Tabelas.h"
#include "fiscal/URel_VendaClassificacao.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Times two yearly fiscal reports, each against a floor that reads the same statement and paints a
// comparable number of lines. The generator writes clients, products, documents, titles and stock
// lines in one transaction, and the measures then only read. Database and folder are reached
// through global pointers that the runner receives by address, so they must be set before a
// measure starts. The floors take their SQL from the same fiscal modules as the reports, so a
// change to a report's statement reaches its floor as well.
db::Database* bancoClassificacao = nullptr;
QTemporaryDir* pastaClassificacao = nullptr;
const QDate inicioAnoClassificacao(2025, 1, 1);
const QDate fimAnoClassificacao(2025, 12, 31);
const report::DadosEmpresa empresaClassificacao{QStringLiteral("EMPRESA")};

void gerarClassificacao(db::Database& d)
{
    const db::Backend b = d.backend();
    db::Transaction t(d);
    const auto exec = [&](const QString& sql, const QVariantList& v) { db::sql::exec(d, sql, v); };
    exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial) VALUES ('EMPRESA')"), {});
    {
        QSqlQuery q(d.connection());
        q.prepare(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome) VALUES (?, ?)"));
        for (int i = 0; i < 30000; ++i) {
            q.addBindValue(QString::number(i).rightJustified(5, u'0'));
            q.addBindValue(QStringLiteral("CLIENTE %1").arg(i));
            q.exec();
        }
    }
    static const char* const classes[] = {"A", "B", "C", "D", "E", "F"};
    // Ten products, P0, P50 and so on up to P450, get a null classification. The others cycle
    // through the six letters: P1 gets B and P6 gets A.
    for (int i = 0; i < 500; ++i)
        exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, CF) VALUES (?, ?, ?)"),
             {QStringLiteral("P%1").arg(i), QStringLiteral("PRODUTO %1").arg(i),
              i % 50 == 0 ? QVariant() : QVariant(QString::fromLatin1(classes[i % 6]))});
    QSqlQuery venda(d.connection());
    // The three statements are prepared once and run up to 500,000 times. Values are bound by
    // position, so the addBindValue calls below must follow the order of the columns; each exec
    // starts the positions afresh.
    venda.prepare(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Cliente2, Emissao, ER) "
                                 "VALUES (?, ?, ?, ?, ?, 'T')"));
    QSqlQuery titulo(d.connection());
    titulo.prepare(QStringLiteral("INSERT INTO CAReceber (Chave, Documento, Cliente, Emissao, Vencimento, Valor, PP, "
                                  "Criador, Cancelado, Origem) VALUES (?, ?, ?, ?, ?, ?, ?, 'V', 'F', '0')"));
    QSqlQuery linha(d.connection());
    linha.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Tipo, Produto, Quantidade, Preco, PP, Desconto, "
                                 "Documento, Data, ER, Faturado, Cancelado) "
                                 "VALUES (?, 'Saída2', ?, ?, ?, ?, 0, ?, ?, 'T', '1', 'F')"));
    for (int i = 0; i < 250000; ++i) {
        // The number is written in base 36 with five digits, so keys stay six characters long and
        // unique: document 35 gives V0000Z, 36 gives V00010 and the last, 249,999, gives V05CWF.
        const QString chave = QStringLiteral("V%1").arg(i, 5, 36, QLatin1Char('0')).toUpper();
        // Client numbers wrap at 30,000, so each client gets eight or nine documents and none is
        // left without one. The client floor relies on this when it adds lines for 30,000 clients.
        const QString cliente = QString::number(i % 30000).rightJustified(5, u'0');
        // Integer division spreads the documents evenly in date order, about 685 a day: document
        // 684 is still on January 1 and 685 on January 2. The last one gives 364, December 31. The
        // product peaks near 91 million, well within an int.
        const QDate dia = inicioAnoClassificacao.addDays(i * 365 / 250000);
        // The document and its stock line store a date with the time 10:00, while the titles store
        // the date alone, so the two are converted as different field types.
        const QVariant emissao = db::sql::toDb(b, db::FieldType::DateTime, QDateTime(dia, QTime(10, 0)));
        const QVariant emissaoTitulo = db::sql::toDb(b, db::FieldType::Date, dia);
        const QString numero = QString::number(100000 + i);
        venda.addBindValue(chave);
        venda.addBindValue(numero);
        venda.addBindValue(cliente);
        venda.addBindValue(cliente);
        venda.addBindValue(emissao);
        venda.exec();
        for (int p = 0; p < 2; ++p) {
            titulo.addBindValue(chave);
            titulo.addBindValue(numero);
            titulo.addBindValue(cliente);
            titulo.addBindValue(emissaoTitulo);
            // The two titles fall due 30 and 60 days after issue, so titles of late documents are
            // due in the following year.
            titulo.addBindValue(db::sql::toDb(b, db::FieldType::Date, dia.addDays(30 * (p + 1))));
            titulo.addBindValue(50.0 + i % 100);
            // One document in five, starting with document 0, has F here; both its titles share
            // the value.
            titulo.addBindValue(i % 5 ? QStringLiteral("T") : QStringLiteral("F"));
            titulo.exec();
        }
        linha.addBindValue(chave);
        linha.addBindValue(QStringLiteral("P%1").arg(i % 500));
        // Quantities cycle through -1, -2 and -3, negative because the lines are sales leaving
        // stock.
        linha.addBindValue(-1.0 - i % 3);
        linha.addBindValue(10.0 + i % 90);
        linha.addBindValue(10.0 + i % 90);
        linha.addBindValue(numero);
        linha.addBindValue(emissao);
        linha.exec();
    }
    // All rows above are written in this one transaction, which spares SQLite a commit for each of
    // the million or so inserts.
    t.commit();
}

// The count returned is the number of rows read, which the floors use to decide how many lines to
// paint.
int lerTudoClassificacao(const core::ComandoSQL& c) { return pisorel::LerTudo(*bancoClassificacao, c); }

void pdfPisoClassificacao(int linhas, int colunas)
{
    pisorel::Folha folha;
    folha.fonte = report::fontePadrao(8);
    folha.passoColuna = 1500;
    pisorel::Pintar(pastaClassificacao->filePath(QStringLiteral("piso.pdf")), linhas, colunas, 1, folha);
}

void BM_Fiscal_VendasCliente(benchmark::State& state)
{
    for (auto _ : state) {
        report::MemoryDataSource fonte =
            fiscal::clientes::LerVendasCliente(*bancoClassificacao, inicioAnoClassificacao, fimAnoClassificacao);
        // The report is built from the source, so the source is declared first and outlives it.
        TFRel_FiscalVendaCliente rel(fonte, empresaClassificacao, inicioAnoClassificacao, fimAnoClassificacao);
        // A failed export marks the measure as an error, so a report that wrote no PDF is not
        // taken for a fast one.
        if (!rel.exportPdf(pastaClassificacao->filePath(QStringLiteral("clientes.pdf")))) state.SkipWithError("pdf");
        state.counters["paginas"] = rel.pageCount();
        state.counters["linhas"] = fonte.rowCount();
    }
}

void BM_Piso_VendasCliente(benchmark::State& state)
{
    for (auto _ : state) {
        const int n = lerTudoClassificacao(fiscal::clientes::SQLVendasCliente(
            bancoClassificacao->backend(), inicioAnoClassificacao, fimAnoClassificacao));
        // Each row, and a band, its heads and a footer per client.
        pdfPisoClassificacao(n + 3 * 30000, 3);
    }
}

void BM_Fiscal_ClassificacaoAnalitico(benchmark::State& state)
{
    for (auto _ : state) {
        report::MemoryDataSource fonte =
            fiscal::classificacao::LerAnalitico(*bancoClassificacao, inicioAnoClassificacao, fimAnoClassificacao);
        TFRel_VendaClassificacao rel(fonte, empresaClassificacao, inicioAnoClassificacao, fimAnoClassificacao);
        if (!rel.exportPdf(pastaClassificacao->filePath(QStringLiteral("analitico.pdf")))) state.SkipWithError("pdf");
        state.counters["paginas"] = rel.pageCount();
        state.counters["linhas"] = fonte.rowCount();
    }
}

void BM_Piso_ClassificacaoAnalitico(benchmark::State& state)
{
    for (auto _ : state) {
        const int n = lerTudoClassificacao(fiscal::classificacao::SQLAnalitico(
            bancoClassificacao->backend(), inicioAnoClassificacao, fimAnoClassificacao));
        // Three extra lines for each of the six classifications, 18 in all, stand for the group
        // headings and footers.
        pdfPisoClassificacao(n + 3 * 6, 5);
    }
}

}

int main(int argc, char** argv)
{
    // Set before the application object, which picks its platform when it is built; no display is
    // needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    report::ajustarMemoria();   // the floors run under the heap settings the reports use
    // The tables are declared before the runner starts, as the generator inserts into them.
    core::DeclararTabelas();
    stock::DeclararTabelas();
    receivables::DeclararTabelas();
    sales::DeclararTabelas();
    return benchbancos::RodarSQLite(argc, argv,
                                    {QStringLiteral("BenchVendasClassificacao"), QStringLiteral("classificacao.db"),
                                     &bancoClassificacao, &pastaClassificacao, gerarClassificacao,
                                     [] {
                                         // Each measure runs for a single iteration, and each
                                         // floor comes just before its report. The names match
                                         // apart from the two prefixes passed at the end, so a new
                                         // pair should keep the same remainder.
                                         for (const auto& [nome, medida] :
                                              {std::pair{"BM_Piso_VendasCliente/Ano", &BM_Piso_VendasCliente},
                                               std::pair{"BM_Fiscal_VendasCliente/Ano", &BM_Fiscal_VendasCliente},
                                               std::pair{"BM_Piso_ClassificacaoAnalitico/Ano", &BM_Piso_ClassificacaoAnalitico},
                                               std::pair{"BM_Fiscal_ClassificacaoAnalitico/Ano", &BM_Fiscal_ClassificacaoAnalitico}})
                                             benchmark::RegisterBenchmark(nome, medida)->Unit(benchmark::kMillisecond)->Iterations(1);
                                     }},
                                    "BM_Fiscal_", "BM_Piso_");
}
