// The register of exits and the SEF file over one generated year on SQLite:
// 60,000 documents (goods sales at one or two ICMS rates and freight
// documents of service lines), 2,000 clients, 5,000 documents a month.
// BM_Analitico rebuilds the year's register under a run of its own and
// prepares the analytic printout to PDF; BM_Sintetico prepares the year's
// synthetic printout to PDF; BM_SEF writes the file of a month. Each floor
// (BM_Piso*) runs the same SELECTs reading every row, inserts as many rows
// with one plain prepared statement where the register does, and writes as
// many lines (PDF cells with QPdfWriter, or text lines with plain file
// writes). Target: at most twice the floor.
#include "core/Tabelas.h"
#include "fiscal/ArquivoSEF.h"
#include "fiscal/LivroFiscal.h"
#include "fiscal/RegistroSaida.h"
#include "fiscal/URel_RegistroSaida.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "PisoRelatorio.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

db::Database* bancoSaida = nullptr;
QTemporaryDir* pastaSaida = nullptr;
const QDate inicioAnoSaida(2025, 1, 1);
const QDate fimAnoSaida(2025, 12, 31);
const QDate inicioMesSaida(2025, 6, 1);
const QDate fimMesSaida(2025, 6, 30);

void gerarSaidas(db::Database& d)
{
    const db::Backend b = d.backend();
    const auto data = [&](int dia) {
        return db::sql::toDb(b, db::FieldType::DateTime, QDateTime(inicioAnoSaida.addDays(dia % 365), QTime(0, 0)));
    };
    db::Transaction t(d);
    const auto exec = [&](const QString& sql, const QVariantList& v) { db::sql::exec(d, sql, v); };
    exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CGC, Inscricao, Cidade, UF, Numero) "
                        "VALUES ('EMPRESA', '12.345.678/0001-95', '110.042.490.114', 'SAO PAULO', 'SP', 10)"),
         {});
    // The number is padded to four digits inside the CGC, so client 7 gets 11.20007/0001-81 and no
    // two clients share one. Odd clients are of type F and even ones J; one in five, 400 in all,
    // has Consumidor T.
    for (int i = 0; i < 2000; ++i)
        exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, UF, Tipo, Consumidor, CGC, Inscricao) "
                            "VALUES (?, ?, 'MG', ?, ?, ?, '123.456.789')"),
             {QString::number(i).rightJustified(5, u'0'), QStringLiteral("CLIENTE %1").arg(i),
              i % 2 ? QStringLiteral("F") : QStringLiteral("J"), i % 5 ? QStringLiteral("F") : QStringLiteral("T"),
              QStringLiteral("11.2%1/0001-81").arg(i, 4, 10, QLatin1Char('0'))});
    // The document loop names these two keys as text: 01 for goods and 02 for freight.
    exec(QStringLiteral("INSERT INTO CFOP (Chave, CFOP, Natureza) VALUES ('01', '5.102', 'Venda')"), {});
    exec(QStringLiteral("INSERT INTO CFOP (Chave, CFOP, Natureza) VALUES ('02', '5.353', 'Frete')"), {});
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao) VALUES ('01', 'A VISTA')"), {});
    exec(QStringLiteral("INSERT INTO Cad_Fornecedores (Fornecedor, RazaoSocial) VALUES ('F1', 'FORNECEDOR')"), {});
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Servico) VALUES ('SRV', 'T')"), {});
    // Odd products hold supplier F1 in Codigo, and even ones hold null there.
    for (int i = 0; i < 500; ++i)
        exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Servico, Codigo) VALUES (?, 'F', ?)"),
             {QStringLiteral("P%1").arg(i), i % 2 ? QVariant(QStringLiteral("F1")) : QVariant()});
    const QString estoque = QStringLiteral(
        "INSERT INTO Estoque (Chave1, Tipo, Produto, Quantidade, Unidade, PP, Desconto, ICMS, IPI, ReducaoBaseICMS) "
        "VALUES (?, 'Saída2', ?, ?, ?, ?, 0, ?, ?, ?)");
    // At 165 documents a day the last one falls on 30 December, and June gets 4,950. A quarter are
    // freight documents, which leaves 45,000 of goods, 30,000 of them with two lines, so Estoque
    // ends with 90,000 rows.
    for (int i = 0; i < 60000; ++i) {
        const QString chave = QStringLiteral("V%1").arg(i);
        const bool frete = i % 4 == 0;
        // The sender is seven clients further on and wraps at 2,000, so it is never the client
        // itself: document 1995 has client 01995 and sender 00002.
        exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Remetente, Emissao, Devolucao, ER, CFOP, "
                            "TpRecebimento, Liquido, ComissVendedor, ICMS, FretePeso, FreteValor, Pedagio, ICMSubstValor) "
                            "VALUES (?, ?, ?, ?, ?, 'F', 'T', ?, '01', 12.5, 2, 12, 100, 20.5, 3, 0)"),
             {chave, QString::number(100000 + i), QString::number(i % 2000).rightJustified(5, u'0'),
              QString::number((i + 7) % 2000).rightJustified(5, u'0'), data(i / 165),
              frete ? QStringLiteral("02") : QStringLiteral("01")});
        // A freight document has one line, of the service product SRV, and must skip the goods
        // lines below.
        if (frete) {
            exec(estoque, {chave, QStringLiteral("SRV"), -1.0, -1.0, 123.45, 12.0, 0.0, 0.0});
            continue;
        }
        exec(estoque, {chave, QStringLiteral("P%1").arg(i % 500), -2.0, -2.0, 10.0 + i % 90, 18.0, 10.0, 0.0});
        // Odd documents get a second line at 12 with a base reduction of 20, beside the first at
        // 18. Since 500 is even, the first product of such a document has an odd number and a
        // Codigo, while the second has an even number and none.
        if (i % 2) exec(estoque, {chave, QStringLiteral("P%1").arg((i + 1) % 500), -1.0, -1.0, 25.0, 12.0, 0.0, 20.0});
    }
    t.commit();
}

// The start comes first and the end second, both at midnight. It reads bancoSaida for the backend,
// so it can be called only once that pointer is set, as it is inside the measures.
QVariantList periodoSaida(const QDate& de, const QDate& ate)
{
    const db::Backend b = bancoSaida->backend();
    return {db::sql::toDb(b, db::FieldType::DateTime, QDateTime(de, QTime(0, 0))),
            db::sql::toDb(b, db::FieldType::DateTime, QDateTime(ate, QTime(0, 0)))};
}

// Runs the SELECTs reading every row; returns the rows read.
int lerTudo(const QStringList& fontes, const QVariantList& p)
{
    // The same values go to each SELECT of the list, so statements that take different values need
    // separate calls, as in BM_PisoSEF.
    int n = 0;
    for (const QString& s : fontes) n += pisorel::LerTudo(*bancoSaida, s, p);
    return n;
}

void pdfPiso(int linhas, int colunas, QPageSize::PageSizeId papel)
{
    pisorel::Pintar(pastaSaida->filePath(QStringLiteral("piso.pdf")), linhas, colunas, 3,
                    {papel, true, fiscal::FonteRegistro(), 40, 700, 200, 200});
}

void BM_Analitico(benchmark::State& state)
{
    size_t linhas = 0;
    for (auto _ : state) {
        fiscal::ExecucaoLivro execucao(*bancoSaida);
        // The register is saved under this pass's run before the report is built, because the
        // report looks its rows up by the run's id.
        execucao.Gravar(fiscal::GerarRegistroSaida(*bancoSaida, inicioAnoSaida, fimAnoSaida,
                                                   fiscal::PessoaRegistro::Todos));
        fiscal::TFRel_RegistroSaida rel(*bancoSaida, report::DadosEmpresa{QStringLiteral("EMPRESA")}, execucao.Id());
        linhas = size_t(rel.Linhas.rowCount());
        if (!rel.exportPdf(pastaSaida->filePath(QStringLiteral("analitico.pdf")))) state.SkipWithError("pdf");
    }
    state.counters["linhas"] = double(linhas);
}

void BM_PisoAnalitico(benchmark::State& state)
{
    const QVariantList p = periodoSaida(inicioAnoSaida, fimAnoSaida);
    for (auto _ : state) {
        // This count drives the rest of the pass: as many rows are inserted and as many lines
        // painted as the two SELECTs returned.
        const int n = lerTudo({fiscal::SQLTotalSaida(), fiscal::SQLRegistroSaida(fiscal::PessoaRegistro::Todos)}, p);
        {
            db::Transaction t(*bancoSaida);
            QSqlQuery q(bancoSaida->connection());
            q.prepare(QStringLiteral("INSERT INTO LivroFiscal (Execucao, Documento, Valor, ICMS) VALUES ('piso', ?, ?, ?)"));
            for (int i = 0; i < n; ++i) {
                q.bindValue(0, QString::number(i));
                q.bindValue(1, 10.5);
                q.bindValue(2, 1.5);
                q.exec();
            }
            t.commit();
        }
        // Reads the inserted rows back in order, standing for the printout's own read of the
        // stored register. The result is not added to n, which would double the lines painted.
        lerTudo({QStringLiteral("SELECT * FROM LivroFiscal WHERE Execucao = 'piso' ORDER BY Documento")}, {});
        pdfPiso(n, 16, QPageSize::Letter);
        // Without this the read above would also return the rows of earlier passes.
        db::sql::exec(*bancoSaida, QStringLiteral("DELETE FROM LivroFiscal WHERE Execucao = 'piso'"));
    }
}

void BM_Sintetico(benchmark::State& state)
{
    size_t linhas = 0;
    for (auto _ : state) {
        // No run is created here: the report takes the two dates directly, and accordingly its
        // floor has neither inserts nor a read-back.
        fiscal::TFRel_RegistroSaida193 rel(*bancoSaida, report::DadosEmpresa{QStringLiteral("EMPRESA")},
                                           inicioAnoSaida, fimAnoSaida);
        linhas = size_t(rel.Linhas.rowCount());
        if (!rel.exportPdf(pastaSaida->filePath(QStringLiteral("sintetico.pdf")))) state.SkipWithError("pdf");
    }
    state.counters["linhas"] = double(linhas);
}

void BM_PisoSintetico(benchmark::State& state)
{
    const QVariantList p = periodoSaida(inicioAnoSaida, fimAnoSaida);
    for (auto _ : state) {
        const int n = lerTudo({fiscal::TFRel_RegistroSaida193::SQLVendas()}, p);
        pdfPiso(n, 14, QPageSize::A4);
    }
}

void BM_SEF(benchmark::State& state)
{
    for (auto _ : state) fiscal::ArquivoSEF(*bancoSaida).Gravar(inicioMesSaida, fimMesSaida, pastaSaida->path());
}

void BM_PisoSEF(benchmark::State& state)
{
    const QVariantList p = periodoSaida(inicioMesSaida, fimMesSaida);
    // The clients SELECT is given the period four times over, so p4 holds eight values: start,
    // end, start, end and so on. It is built before the loop and stays out of the time.
    QVariantList p4;
    for (int i = 0; i < 4; ++i) p4 << p;
    for (auto _ : state) {
        const int n = lerTudo({fiscal::ArquivoSEF::SQLFrete()}, p) + lerTudo({fiscal::ArquivoSEF::SQLClientes()}, p4);
        // Opening with WriteOnly empties the file left by the pass before. The destructor closes
        // it at the end of each pass, so flushing the buffered data is part of the time.
        QFile f(pastaSaida->filePath(QStringLiteral("piso.txt")));
        if (!f.open(QIODevice::WriteOnly)) state.SkipWithError("arquivo");
        // The 155 characters plus CR and LF make 157 bytes a line.
        const QByteArray linha = QByteArray(155, '0') + "\r\n";
        for (int i = 0; i < n + 6; ++i) f.write(linha);
    }
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    core::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    fiscal::DeclararTabelasLivro();
    return benchbancos::RodarSQLite(argc, argv,
                                    {QStringLiteral("BenchRegistroSaida"), QStringLiteral("saida.db"), &bancoSaida, &pastaSaida,
                                     gerarSaidas,
                                     [] {
                                         // The tuples form one initializer list and must therefore
                                         // have the same type: names decay to const char*, the
                                         // measures share one signature and the counts are int.
                                         // Each floor stands right before its measure; a year runs
                                         // once and a month three times.
                                         for (const auto& [nome, medida, iteracoes] :
                                              {std::tuple{"BM_PisoAnalitico/Ano", &BM_PisoAnalitico, 1},
                                               std::tuple{"BM_Analitico/Ano", &BM_Analitico, 1},
                                               std::tuple{"BM_PisoSintetico/Ano", &BM_PisoSintetico, 1},
                                               std::tuple{"BM_Sintetico/Ano", &BM_Sintetico, 1},
                                               std::tuple{"BM_PisoSEF/Mes", &BM_PisoSEF, 3},
                                               std::tuple{"BM_SEF/Mes", &BM_SEF, 3}})
                                             benchmark::RegisterBenchmark(nome, medida)->Unit(benchmark::kMillisecond)->Iterations(iteracoes);
                                     }},
                                    nullptr);
}
