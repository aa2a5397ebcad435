// The presumed ICMS credit over 1,000,000 generated stock rows of 10,000
// products on SQLite (200,000 entries from 200 suppliers, 800,000 exits in
// a year), and the workbook copy of 10,000 titles received. Floors: the
// credit's same statements through plain QSqlQuery in one transaction; the
// same sheet XML written with plain file writes. Targets: the credit within
// a few seconds, the workbook under 2 s.
#include "GeradorDados.h"
#include "RazaoPiso.h"
#include "core/Configuracao.h"
#include "core/Tabelas.h"
#include "fiscal/CreditoPresumido.h"
#include "fiscal/URel_TitulosRecebidosFiscal.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/office/PlanilhaXlsx.h"
#include "registrations/TabelasICMS.h"
#include "sales/Periodo.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>

namespace {

// Both point at locals of main, which outlive the measures. The functions passed to the benchmark
// library take only the state, so the database and the folder reach them this way.
db::Database* bancoCredito = nullptr;
QTemporaryDir* pastaCredito = nullptr;
// The period has exactly 365 days, the same number the generator uses to spread its dates, so
// every generated row falls inside it.
const QDate inicioCredito(2025, 1, 1);
const QDate fimCredito(2025, 12, 31);

// Fills the registers first, then the credit tables, then the million stock rows. The codes are
// computed again in each loop, so the moduli and paddings of one loop must agree with those of the
// others.
void gerarCredito(db::Database& d)
{
    const db::Backend b = d.backend();
    db::Transaction t(d);
    const auto exec = [&](const QString& sql, const QVariantList& v = {}) { db::sql::exec(d, sql, v); };
    const char* ufs[] = {"SP", "MG", "PR", "SC", "RS"};
    // State goes by i % 5 and manufacturer by i % 2, so all ten combinations occur, with 20
    // suppliers each: F0000 is SP and F, F0001 is MG and T.
    for (int i = 0; i < 200; ++i)
        exec(QStringLiteral("INSERT INTO Cad_Fornecedores (Fornecedor, RazaoSocial, UF, Fabricante) VALUES (?, ?, ?, ?)"),
             {QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("FORNECEDOR %1").arg(i),
              QString::fromLatin1(ufs[i % 5]), i % 2 ? QStringLiteral("T") : QStringLiteral("F")});
    // One product in fifty is a service, 200 in all, which the credit statement below leaves out.
    // Rates alternate between 12 and 18, the two exit rates of the credit table.
    for (int i = 0; i < 10000; ++i)
        exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico, ICMS) VALUES (?, ?, ?, ?)"),
             {QStringLiteral("P%1").arg(i), QStringLiteral("PRODUTO %1").arg(i),
              i % 50 ? QStringLiteral("F") : QStringLiteral("T"), i % 2 ? 18.0 : 12.0});
    // Purchase i belongs to supplier i % 200, and the stock entries below repeat that rule. One
    // purchase in ten has ER 'F'; as 200 is a multiple of ten, these always fall on the same
    // suppliers, F0000, F0010 and so on.
    for (int i = 0; i < 20000; ++i)
        exec(QStringLiteral("INSERT INTO Compras (Chave, Fornecedor, ER) VALUES (?, ?, ?)"),
             {QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("F%1").arg(i % 200, 4, 10, QLatin1Char('0')),
              i % 10 ? QStringLiteral("T") : QStringLiteral("F")});
    // Twelve rows, one for each mix of entry rate, exit rate and manufacturer flag. The credit is
    // a quarter of the entry rate: 7 gives 1.75, 12 gives 3 and 18 gives 4.5.
    for (double e : {7.0, 12.0, 18.0})
        for (double s : {12.0, 18.0})
            for (const char* f : {"T", "F"})
                exec(QStringLiteral("INSERT INTO CreditoPresumidoEntrada (AliquotaEntrada, AliquotaSaida, Fabricante, Credito) "
                                    "VALUES (?, ?, ?, ?)"),
                     {e, s, QString::fromLatin1(f), e / 4});
    // One row for each state and manufacturer flag, so each supplier matches exactly one. Only two
    // different credits exist, 3.0 and 1.5, so grouping by credit yields two rows at most.
    for (const char* uf : ufs)
        for (const char* f : {"T", "F"})
            exec(QStringLiteral("INSERT INTO CreditoPresumidoSaida (UF, Fabricante, Credito) VALUES (?, ?, ?)"),
                 {QString::fromLatin1(uf), QString::fromLatin1(f), *f == 'T' ? 3.0 : 1.5});
    // Prepared once and executed a million times, in place of the helper used above for the small
    // tables.
    QSqlQuery linha(d.connection());
    linha.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Tipo, Produto, Quantidade, Preco, PP, ICMS, Cliente, Data, ER, "
                                 "Faturado, Cancelado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'T', ?, 'F')"));
    for (int i = 0; i < 1000000; ++i) {
        // Rows go in groups of five, an entry followed by four exits, which gives 200,000 entries
        // and 800,000 exits.
        const bool entrada = i % 5 == 0;
        // The purchases are gone through ten times over the 200,000 entries: rows 0 and 100,000
        // both belong to C00000. The product steps by 7 per group, and as 7 shares no factor with
        // 10,000 each product gets 20 entries and 80 exits.
        const int compra = (i / 5) % 20000;
        const QDateTime data(inicioCredito.addDays(i % 365), QTime(10, 0));
        linha.addBindValue(entrada ? QStringLiteral("C%1").arg(compra, 5, 10, QLatin1Char('0')) : QStringLiteral("V%1").arg(i % 99999));
        linha.addBindValue(entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída2"));
        // Each purchase row and the four exits after it share a product, so
        // every product bought also sells.
        linha.addBindValue(QStringLiteral("P%1").arg((i / 5 * 7) % 10000));
        // Entries add ten units; exits take one to three, stored as negatives. Row 1 is -2, row 3
        // is -1.
        linha.addBindValue(entrada ? 10.0 : -1.0 - i % 3);
        linha.addBindValue(10.0 + i % 40);
        // Always 2.5 above Preco. This is the column the billed value is summed from.
        linha.addBindValue(12.5 + i % 40);
        linha.addBindValue(i % 3 == 0 ? 7.0 : 12.0);
        // The same column holds the supplier on an entry and the client on an exit. The supplier
        // must be the one of the purchase, hence compra % 200. Exit codes are five digits and
        // never equal a supplier code, which starts with F.
        linha.addBindValue(entrada ? QStringLiteral("F%1").arg(compra % 200, 4, 10, QLatin1Char('0'))
                                   : QString::number(i % 5000).rightJustified(5, u'0'));
        linha.addBindValue(db::sql::toDb(b, db::FieldType::DateTime, data));
        // One row in seven gets '3', which the billing sum leaves out, as it takes only '1' and
        // '2'.
        linha.addBindValue(i % 7 ? QStringLiteral("1") : QStringLiteral("3"));
        linha.exec();
    }
    t.commit();
}

void BM_Credito_Calcular(benchmark::State& state)
{
    for (auto _ : state) {
        fiscal::credito::Resultado r = fiscal::credito::Calcular(*bancoCredito, inicioCredito, fimCredito);
        // Same counter name as in the floor, so the two row counts can be compared in the results.
        state.counters["linhas"] = r.entrada.rowCount() + r.saida.rowCount();
    }
}

// Binds the values in order, reads every row and returns how many there were. Reading to the end
// matters because SQLite produces rows as they are fetched, so stopping early would measure less
// work.
int lerPisoCredito(const QString& texto, const QVariantList& v)
{
    QSqlQuery q(bancoCredito->connection());
    // Set before exec, so Qt need not keep the rows already read.
    q.setForwardOnly(true);
    q.prepare(texto);
    for (int i = 0; i < v.size(); ++i) q.bindValue(i, v[i]);
    q.exec();
    int n = 0;
    while (q.next()) {
        benchmark::DoNotOptimize(q.value(0));
        ++n;
    }
    return n;
}

// The same statements, plain: the work rows in one statement, both parts
// read, the rows deleted, in one transaction.
void BM_Piso_Calcular(benchmark::State& state)
{
    const db::Backend b = bancoCredito->backend();
    for (auto _ : state) {
        // A QSqlDatabase is a handle: this copy shares the connection, and its transaction covers
        // the queries opened in lerPisoCredito.
        QSqlDatabase c = bancoCredito->connection();
        c.transaction();
        // Marks the work rows of this pass; the second reading and the final DELETE select by it.
        const QString execucao = fiscal::credito::NovaExecucao();
        {
            // The block ends the life of this query before the readings begin.
            QSqlQuery q(c);
            // U finds the latest entry of each product that is not a service, by its highest
            // Chave2; joining E and F then gives the supplier, state and manufacturer flag. S sums
            // the sales of the period, where the minus sign turns an exit of -2 at 12.50 into
            // 25.00. The LEFT JOIN keeps products without sales, with a null Faturamento.
            q.prepare(QStringLiteral(
                "INSERT INTO CreditoPresumidoExecutar (Execucao, Produto, Chave2, Fornecedor, UF, Fabricante, Faturamento) "
                "SELECT ?, U.Produto, U.Chave2, E.Cliente, F.UF, F.Fabricante, S.Valor "
                "FROM (SELECT Estoque.Produto AS Produto, MAX(Estoque.Chave2) AS Chave2 FROM Estoque "
                "INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto "
                "INNER JOIN Cad_Fornecedores ON Estoque.Cliente = Cad_Fornecedores.Fornecedor "
                "WHERE Estoque.Tipo = 'Entrada' AND Cad_Produtos.Servico = 'F' GROUP BY Estoque.Produto) U "
                "INNER JOIN Estoque E ON E.Chave2 = U.Chave2 INNER JOIN Cad_Fornecedores F ON E.Cliente = F.Fornecedor "
                "LEFT JOIN (SELECT Produto, SUM(-Quantidade * PP) AS Valor FROM Estoque WHERE Data >= ? AND Data < ? "
                "AND Tipo IN ('Saída', 'Saída2', 'Saída3') AND Cancelado = 'F' AND Faturado IN ('1', '2') AND ER = 'T' "
                "GROUP BY Produto) S ON S.Produto = U.Produto"));
            // Bound first because its placeholder is in the outer SELECT, ahead of the two dates
            // inside the subquery. The end date is compared with "less than", so the bounds must
            // come from Valores in that order.
            q.addBindValue(execucao);
            for (const QVariant& v : sales::periodo::Valores(b, inicioCredito, fimCredito)) q.addBindValue(v);
            q.exec();
        }
        // Text and values come from the module itself, so the entry part of the floor reads
        // exactly the statement it provides.
        const core::ComandoSQL entrada = fiscal::credito::SQLEntrada(b, inicioCredito, fimCredito);
        int n = lerPisoCredito(entrada.texto(), entrada.valores());
        // Groups the work rows by the exit credit of their state and flag: 1,000.00 billed at 3.0
        // gives 30.00. Products without sales are dropped by the null test.
        n += lerPisoCredito(QStringLiteral("SELECT S.Credito, SUM(W.Faturamento), SUM(W.Faturamento * S.Credito / 100.0) "
                                           "FROM CreditoPresumidoSaida S INNER JOIN CreditoPresumidoExecutar W "
                                           "ON W.UF = S.UF AND W.Fabricante = S.Fabricante WHERE W.Execucao = ? "
                                           "AND W.Faturamento IS NOT NULL GROUP BY S.Credito ORDER BY S.Credito"),
                            {execucao});
        // Clears the pass inside the same transaction, so the next one starts from an equal table.
        QSqlQuery apagar(c);
        apagar.prepare(QStringLiteral("DELETE FROM CreditoPresumidoExecutar WHERE Execucao = ?"));
        apagar.addBindValue(execucao);
        apagar.exec();
        c.commit();
        state.counters["linhas"] = n;
    }
}

// ---- the workbook

report::MemoryDataSource titulosPlanilha()
{
    // The names set the order of the values in addRow. UF is a column here, but the floor does not
    // write it.
    report::MemoryDataSource t({QStringLiteral("ClienteReal"), QStringLiteral("Cidade"), QStringLiteral("UF"),
                                QStringLiteral("Emissao"), QStringLiteral("Vencimento"), QStringLiteral("Documento"),
                                QStringLiteral("Valor"), QStringLiteral("Recebimento"), QStringLiteral("Descontos"),
                                QStringLiteral("Juros"), QStringLiteral("CGC")});
    // The & in the names makes both writers escape their text. Dates stay QDate and amounts
    // Currency, because the floor chooses its format by type. The first row is document 100000/1
    // with 100.50.
    for (int i = 0; i < 10000; ++i)
        t.addRow({QStringLiteral("CLIENTE %1 & FILHOS").arg(i), QStringLiteral("CURITIBA"), QStringLiteral("PR"),
                  QDate(2025, 1, 1).addDays(i % 300), QDate(2025, 2, 1).addDays(i % 300), QStringLiteral("%1/1").arg(100000 + i),
                  QVariant::fromValue(Currency::fromDouble(100.5 + i)), QDate(2025, 2, 5).addDays(i % 300),
                  QVariant::fromValue(Currency::fromDouble(i % 3)), QVariant::fromValue(Currency::fromDouble(i % 5 * 1.25)),
                  QStringLiteral("11.111.111/0001-11")});
    return t;
}

void escreverParteBench(zip_t* z, const char* nome, const QByteArray& dados)
{
    // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so the
    // bytes must stay alive and unchanged until then.
    zip_source_t* s = zip_source_buffer(z, dados.constData(), zip_uint64_t(dados.size()), 0);
    zip_file_add(z, nome, s, ZIP_FL_OVERWRITE);
}

// A template as an installation keeps it: headings in rows 4 and 5.
void gerarModelo(const QString& caminho)
{
    // These are static, so their bytes outlast the zip_close below. Together they form a minimal
    // workbook: the relationships lead from the package to the workbook and, through rId1, to its
    // single sheet.
    static const QByteArray tipos(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>");
    static const QByteArray rels(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    static const QByteArray livro(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"T\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    static const QByteArray livroRels(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    // The headings are inline strings, which saves a shared strings part. The rows end at 5, so
    // the titles can start at row 6.
    static const QByteArray folha(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<dimension ref=\"A1:J5\"/><sheetData><row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>Período</t></is></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>Cliente</t></is></c><c r=\"B5\" t=\"inlineStr\"><is><t>Cidade</t></is></c></row>"
        "</sheetData></worksheet>");
    int erro = 0;
    // ZIP_TRUNCATE discards an existing file, so the template always has just these five parts.
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    escreverParteBench(z, "[Content_Types].xml", tipos);
    escreverParteBench(z, "_rels/.rels", rels);
    escreverParteBench(z, "xl/workbook.xml", livro);
    escreverParteBench(z, "xl/_rels/workbook.xml.rels", livroRels);
    escreverParteBench(z, "xl/worksheets/sheet1.xml", folha);
    // The archive is written to disk only here.
    zip_close(z);
}

void BM_Credito_Planilha10000(benchmark::State& state)
{
    // Built once outside the loop, so generating the titles is not timed.
    report::MemoryDataSource t = titulosPlanilha();
    const report::DadosEmpresa empresa{QStringLiteral("EMPRESA"), QStringLiteral("RUA A"), QStringLiteral("CENTRO"),
                                       QStringLiteral("CURITIBA"), QStringLiteral("PR"), QStringLiteral("12.345.678/0001-95"), {}, {}};
    for (auto _ : state) {
        QString erro;
        const QString copia = fiscal::recebidos::ExportarPlanilha(empresa, t, &erro);
        // An empty path means the export failed; the benchmark is then reported with the export's
        // own message and not as a time.
        if (copia.isEmpty()) state.SkipWithError(erro.toStdString().c_str());
        // The copy is deleted in each pass so that copies do not pile up; the deletion is on the
        // clock.
        QFile::remove(copia);
    }
}

// The same sheet XML, each cell written by hand to a plain file.
void BM_Piso_Planilha10000(benchmark::State& state)
{
    report::MemoryDataSource t = titulosPlanilha();
    for (auto _ : state) {
        // The same file is used in every pass; opening it WriteOnly empties it first.
        QFile f(pastaCredito->filePath(QStringLiteral("sheet1.xml")));
        f.open(QIODevice::WriteOnly);
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<dimension ref=\"A1:J10005\"/><sheetData>");
        // Incremented before use, so the titles fill rows 6 to 10005, in agreement with the
        // dimension written above.
        int linha = 5;
        // first() rewinds the source, which the previous pass left at its end.
        for (t.first(); !t.eof(); t.next()) {
            ++linha;
            f.write(QStringLiteral("<row r=\"%1\">").arg(linha).toUtf8());
            int col = 0;
            // Ten of the eleven columns, which gives the cells A to J.
            for (const char* campo : {"ClienteReal", "Cidade", "Emissao", "Vencimento", "Documento", "Valor",
                                      "Recebimento", "Descontos", "Juros", "CGC"}) {
                const QVariant v = t.value(QString::fromLatin1(campo));
                // Dates are written as month/day/year and amounts as plain numbers; the rest is
                // text already. All of them go out as inline strings.
                const QString texto = v.metaType() == QMetaType::fromType<QDate>() ? v.toDate().toString(QStringLiteral("MM/dd/yyyy"))
                                      : v.metaType() == QMetaType::fromType<Currency>() ? QString::number(v.value<Currency>().toDouble())
                                                                                         : v.toString();
                // The text is put in by the last arg, so a percent sign and digit inside it cannot
                // be taken for a placeholder. Escaping turns the & of the names into an entity.
                f.write(QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                            .arg(office::LetrasColuna(++col)).arg(linha).arg(texto.toHtmlEscaped())
                            .toUtf8());
            }
            f.write("</row>");
        }
        f.write("</sheetData></worksheet>");
    }
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The tables have to be declared before CriarTabelas is called below.
    core::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    registrations::DeclararTabelasICMS();
    fiscal::credito::DeclararTabelas();
    benchmark::Initialize(&argc, argv);

    QTemporaryDir pasta;
    // One temporary folder holds the template, the database and the floor's sheet. It is declared
    // before the database, so it is removed after it.
    pastaCredito = &pasta;
    // The template goes into the folder that becomes the work folder on the next line, under the
    // name the export uses.
    gerarModelo(QDir(pasta.path()).filePath(fiscal::recebidos::ArquivoModelo));
    config::DefinirPastaTrabalho(pasta.path());
    // Replaces the function that opens files with one that only reports success, so the measure
    // does not start a spreadsheet program.
    office::AbridorArquivos() = [](const QString&) { return true; };
    db::Database d(QStringLiteral("BenchCreditoPresumido"));
    db::ConnectionParams p;
    p.location = pasta.filePath(QStringLiteral("credito.db"));
    d.configure(p);
    // Leaves with an error code before anything is generated.
    if (!gerador::Abrir(d)) return 1;
    core::CriarTabelas(d);
    // A large page cache while the indexes of a million rows are built;
    // the measures then run with the connection's usual one.
    QSqlQuery(d.connection()).exec(QStringLiteral("PRAGMA cache_size = -524288"));
    gerarCredito(d);
    // A negative size counts in KiB: the load ran with 512 MiB, and from here on the cache is
    // about 2 MB.
    QSqlQuery(d.connection()).exec(QStringLiteral("PRAGMA cache_size = -2000"));
    bancoCredito = &d;
    // Within each pair the floor runs first. Three fixed iterations keep the run short with a
    // million rows.
    benchmark::RegisterBenchmark("BM_Piso_Calcular/Ano", BM_Piso_Calcular)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_Credito_Calcular/Ano", BM_Credito_Calcular)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_Piso_Planilha10000", BM_Piso_Planilha10000)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_Credito_Planilha10000", BM_Credito_Planilha10000)->Unit(benchmark::kMillisecond)->Iterations(3);
    // The two measures of a pair have the same name after these prefixes, such as Calcular/Ano, so
    // a rename must be made on both.
    RazaoPiso razoes("BM_Credito_", "BM_Piso_");
    benchmark::RunSpecifiedBenchmarks(&razoes);
    benchmark::Shutdown();
    // Cleared before closing, so the pointer never refers to a closed database.
    bancoCredito = nullptr;
    d.close();
    return 0;
}
