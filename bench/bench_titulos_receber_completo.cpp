// "Títulos a receber / recebidos", list "Vencimento (completo)", over 365
// days with 20,000 open titles (and 5,000 received ones) of 2,000 clients,
// on SQLite: the run's days written, the rows read with their interest, the
// layout prepared and written as PDF. Target: under 5 s.
//
// Its floor, BM_FloorCompleto, runs the same SELECT as a plain statement and
// writes one text line per title with QPdfWriter directly. The ratio is
// printed after the run.
#include "core/DatasPeriodo.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/TitulosReceber.h"
#include "finance/URelTitulos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "RazaoPiso.h"
#include "GeradorDados.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Times a year's report of titles against a hand-written read and print of the same rows. The
// generator fills the database once, and both measures then reach it through two global pointers
// whose addresses main hands to the runner, so they cannot run before these are set. Each pass
// writes its days under an execution number, reads the titles joined to those days, writes a PDF
// and releases the days again. Both take their period from one filter function, so they cover the
// same rows.
constexpr int AbertosCompleto = 20000;
constexpr int RecebidosCompleto = 5000;
constexpr int ClientesCompleto = 2000;
constexpr int DiasCompleto = 365;
const QDate inicioCompleto(2026, 1, 1);
const QDate hojeCompleto(2026, 7, 1);

db::Database* bancoCompleto = nullptr;
QTemporaryDir* pastaCompleto = nullptr;

void gerarCompleto(db::Database& d)
{
    db::Transaction t(d);
    QSqlQuery c(d.connection());
    c.prepare(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Fone, Taxa, UF) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < ClientesCompleto; ++i) {
        c.bindValue(0, QString::number(i + 1).rightJustified(5, u'0'));
        c.bindValue(1, QStringLiteral("Cliente %1").arg(i + 1));
        c.bindValue(2, QStringLiteral("11 3333-%1").arg(i % 10000, 4, 10, QChar(u'0')));
        c.bindValue(3, double(i % 4));
        c.bindValue(4, i % 2 ? QStringLiteral("SP") : QStringLiteral("MG"));
        c.exec();
    }
    // Code '01' is the Tipo the titles below carry, so the join on Cad_Faturadores finds a
    // description for them.
    db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Sigla) VALUES ('01', 'Boleto', 'BOL')"));
    gerador::InserirSemTransacao(
        d,
        QStringLiteral("INSERT INTO CAReceber (Chave, Cliente, Documento, Emissao, Vencimento, Recebimento, Valor, Tipo, "
                       "Portador, PP, Cancelado) VALUES (?, ?, ?, ?, ?, ?, ?, '01', '01', ?, 'F')"),
        AbertosCompleto + RecebidosCompleto, [&](int i) {
            // Seven shares no factor with 365, so 365 consecutive rows fall once on each day: row
            // 52 lands on offset 364 and row 53 wraps to 371 % 365 = 6. The 20,000 open rows
            // therefore leave at least 54 open titles on each day.
            const QDate venc = inicioCompleto.addDays(i * 7 % DiasCompleto);
            // Rows 20,000 to 24,999 are received two days after they fall due. The earlier ones
            // keep a null Recebimento, which is how the floor's statement recognises an open
            // title.
            const bool recebido = i >= AbertosCompleto;
            // Row 2000 wraps back to client 00001, so each title points at a client inserted
            // above. Values run from 10.00 at row 0 to 259.99 at row 24,999.
            return QVariantList{QString::number(i % 999999).rightJustified(6, u'0'),
                                QString::number(i % ClientesCompleto + 1).rightJustified(5, u'0'),
                                QStringLiteral("%1/1").arg(i),
                                gerador::Data(d, venc.addDays(-30)),
                                gerador::Data(d, venc),
                                recebido ? gerador::Data(d, venc.addDays(2)) : QVariant(),
                                gerador::Dinheiro(d, Currency::fromCents(1000 + i % 90000)),
                                i % 3 ? QStringLiteral("F") : QStringLiteral("T")};
        });
    t.commit();
}

finance::titulosreceber::Filtros filtrosCompleto()
{
    finance::titulosreceber::Filtros f;
    f.inicio = inicioCompleto;
    // The end day is included, hence the minus one: 364 days after 2026-01-01 is 2026-12-31.
    f.fim = inicioCompleto.addDays(DiasCompleto - 1);
    // A fixed day instead of the clock keeps the result independent of when the benchmark runs.
    f.hoje = hojeCompleto;
    return f;
}

void BM_JanelaCompleto(benchmark::State& state)
{
    db::Database& d = *bancoCompleto;
    const QString pdf = pastaCompleto->filePath(QStringLiteral("completo.pdf"));
    for (auto _ : state) {
        finance::titulosreceber::Filtros f = filtrosCompleto();
        // The number returned here ties the written days to this pass. It has to be in the filter
        // before the rows are read, and the same number releases the days at the end.
        f.execucao = core::PreencherDatas(d, f.inicio, f.fim);
        report::MemoryDataSource linhas = finance::titulosreceber::Ler(d, finance::titulosreceber::Completo, f);
        finance::TFCAR_PeriodoCompleto r(linhas, {}, {f.inicio, f.fim, {}}, false);
        r.exportPdf(pdf);
        core::LiberarDatas(d, f.execucao);
        state.counters["paginas"] = r.pageCount();
    }
}

// The same rows read by a plain statement and printed as plain text lines.
void BM_FloorCompleto(benchmark::State& state)
{
    db::Database& d = *bancoCompleto;
    const QString pdf = pastaCompleto->filePath(QStringLiteral("piso.pdf"));
    for (auto _ : state) {
        const finance::titulosreceber::Filtros f = filtrosCompleto();
        const qint64 execucao = core::PreencherDatas(d, f.inicio, f.fim);
        QSqlQuery q(d.connection());
        q.setForwardOnly(true);
        // The join on Datas limits the titles to this execution's days, and EXISTS keeps a day
        // only if it has an open title that is not cancelled. Received titles of such a day are
        // read too, so with the generated data all 25,000 rows come back.
        q.prepare(QStringLiteral(
            "SELECT Cad_Clientes.Nome, Cad_Clientes.Fone, Cad_Faturadores.Descricao, CAReceber.Cheque, CAReceber.Documento, "
            "CAReceber.Valor, CAReceber.Recebimento, CAReceber.PP, CAReceber.Vencimento, Cad_Clientes.Taxa "
            "FROM CAReceber INNER JOIN Datas ON Datas.Data = CAReceber.Vencimento "
            "LEFT JOIN Cad_Clientes ON Cad_Clientes.Cliente = CAReceber.Cliente "
            "LEFT JOIN Cad_Faturadores ON Cad_Faturadores.Faturador = CAReceber.Tipo "
            "WHERE Datas.Execucao = ? AND CAReceber.Cancelado = 'F' AND EXISTS (SELECT 1 FROM CAReceber Aberto "
            "WHERE Aberto.Vencimento = Datas.Data AND Aberto.Recebimento IS NULL AND Aberto.Cancelado <> 'T') "
            "ORDER BY CAReceber.Vencimento, CAReceber.Documento"));
        q.bindValue(0, execucao);
        q.exec();
        QPdfWriter w(pdf);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setResolution(300);
        QPainter p(&w);
        p.setFont(report::fontePadrao(7.5));
        const int linha = 53;   // 4.5 mm at 300 dpi
        // A page is turned once y passes this limit. Text is drawn one line below y, so the last
        // baseline still falls within the page height.
        const int limite = w.height() - linha;
        int y = 0;
        while (q.next()) {
            QString texto;
            // Taxa, the tenth column, is fetched but not printed.
            for (int i = 0; i < 9; ++i) texto += q.value(i).toString() + u' ';
            p.drawText(0, y + linha, texto);
            y += linha;
            if (y > limite) {
                w.newPage();
                y = 0;
            }
        }
        p.end();
        core::LiberarDatas(d, execucao);
    }
}

}

int main(int argc, char** argv)
{
    // Qt reads this variable when the application object is built, so it is set first. A platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    report::ajustarMemoria();   // the floors run under the heap settings the reports use
    core::DeclararTabelas();
    finance::DeclararTabelas();
    receivables::DeclararTabelas();
    sales::DeclararTabelas();
    stock::DeclararTabelas();
    return benchbancos::RodarSQLite(argc, argv,
                                    {QStringLiteral("BenchCompleto"), QStringLiteral("completo.db"), &bancoCompleto,
                                     &pastaCompleto, gerarCompleto,
                                     [] {
                                         // The two names differ only in the prefixes given as the
                                         // last arguments; keep the rest identical when renaming.
                                         benchmark::RegisterBenchmark("BM_FloorCompleto/SQLite", BM_FloorCompleto)
                                             ->Unit(benchmark::kMillisecond)->MinTime(1.0);
                                         benchmark::RegisterBenchmark("BM_JanelaCompleto/SQLite", BM_JanelaCompleto)
                                             ->Unit(benchmark::kMillisecond)->MinTime(1.0);
                                     }},
                                    "BM_Janela", "BM_Floor");
}
