// The cash flow of one bank account for a year: 30,000 `Caixa` rows of the
// account among 120,000 rows of other operations, on SQLite and, when
// PRADOMERIS_FB_* name a server (as for the tests), on Firebird.
//
// BM_FluxoPrimeiraPagina reads the rows, lays the report out and draws its
// first page, as the preview shows it (under 2 s). BM_FluxoPdf writes the
// whole report to PDF (under 10 s). Its floor, BM_FloorPdf, reads the same
// rows with plain QSqlQuery and writes the same lines with QPdfWriter and
// QPainter; the ratio is printed after the run.
#include "core/Tabelas.h"
#include "finance/FluxoCaixa.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/URelCaixa.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include "BancosBench.h"
#include "GeradorDados.h"
#include "RazaoPiso.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

// The generator gives row indexes below this count to the account and the rest to other
// operations.
constexpr int LinhasConta = 30000;
constexpr int LinhasOutras = 120000;
// Must be one of the codes "01" to "20" that preparar inserts, and must stay outside the "03" to
// "20" range that gerar draws for the other rows.
const QString Conta = QStringLiteral("02");

// The benchmarks receive the address of these pointers and dereference it only when they run.
db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;
// Points at a local of main, so it is valid only while main runs and must be set before the
// benchmarks start.
QTemporaryDir* pastaPdf = nullptr;
const QDate fimAno = QDate::currentDate();
// Both ends count: a year ending 2025-03-10 starts on 2024-03-11, which is 365 days, or 366 when a
// 29 February falls inside. It is computed from fimAno, which therefore has to be declared first.
const QDate inicioAno = fimAno.addYears(-1).addDays(1);

void gerar(db::Database& d)
{
    // The global generator is seeded differently in each process, so amounts and dates change
    // whenever the data is generated.
    auto* r = QRandomGenerator::global();
    static const QStringList historicos{QStringLiteral("Depósito de cobrança"), QStringLiteral("Tarifa bancária"),
                                        QStringLiteral("Pagamento a fornecedor - duplicata 1234/1"),
                                        QStringLiteral("Transferência entre contas"), QStringLiteral("Combustível")};
    gerador::Inserir(
        d,
        QStringLiteral("INSERT INTO Caixa (Data, Competencia, Documento, Historico, Valor, Operacao, CCorrente, "
                       "Despesa, Conciliacao, Cancelado) VALUES (?, ?, ?, ?, ?, ?, 'AUTO', ?, ?, ?)"),
        LinhasConta + LinhasOutras, [&](int i) {
            // The account's rows spread over the year; the others over two.
            const bool daConta = i < LinhasConta;
            // bounded(365) yields 0 to 364 days back, so the account's rows all land between
            // inicioAno and fimAno, at midnight.
            const QDateTime data(fimAno.addDays(-int(r->bounded(daConta ? 365 : 730))), QTime(0, 0));
            // Gives -1800.00 to 2199.99, so about 45% of the rows are debits; only those get a
            // "3.n" expense account below, the others a null.
            const qint64 centavos = qint64(r->bounded(400000)) - 180000;
            return QVariantList{gerador::DataHora(d, data),
                                gerador::DataHora(d, data),
                                QStringLiteral("DOC%1").arg(i),
                                historicos[int(r->bounded(historicos.size()))],
                                gerador::Dinheiro(d, Currency::fromCents(centavos)),
                                daConta ? Conta : QString::number(r->bounded(18) + 3).rightJustified(2, u'0'),
                                centavos < 0 ? QVariant(QStringLiteral("3.%1").arg(r->bounded(40))) : QVariant(),
                                r->bounded(2) ? gerador::DataHora(d, data.addDays(2)) : QVariant(),
                                r->bounded(100) == 0 ? QStringLiteral("T") : QStringLiteral("F")};
        });
}

finance::fluxo::Parametros parametros()
{
    finance::fluxo::Parametros p;
    p.operacao = Conta;
    p.data = finance::fluxo::DataPeriodo::Data;
    p.inicio = inicioAno;
    p.fim = fimAno;
    return p;
}

void BM_FluxoPrimeiraPagina(benchmark::State& state, db::Database** b)
{
    // Read once outside the loop, so its cost is not in the measured time.
    const finance::fluxo::DadosOperacao op = finance::fluxo::LerOperacao(**b, Conta);
    int paginas = 0;
    for (auto _ : state) {
        // Read again in every iteration, so that the query counts in the time along with the
        // layout.
        finance::fluxo::Fluxo f = finance::fluxo::Ler(**b, parametros());
        TFRel_Caixa r(f, report::DadosEmpresa{}, parametros(), op);
        paginas = r.prepare();
        benchmark::DoNotOptimize(r.renderPage(0, 96));
    }
    state.counters["paginas"] = paginas;
}

void BM_FluxoPdf(benchmark::State& state, db::Database** b)
{
    const finance::fluxo::DadosOperacao op = finance::fluxo::LerOperacao(**b, Conta);
    // Every iteration writes to this same path.
    const QString caminho = pastaPdf->filePath(QStringLiteral("fluxo.pdf"));
    for (auto _ : state) {
        finance::fluxo::Fluxo f = finance::fluxo::Ler(**b, parametros());
        TFRel_Caixa r(f, report::DadosEmpresa{}, parametros(), op);
        if (!r.exportPdf(caminho)) state.SkipWithError("falha ao gravar o PDF");
    }
}

// Goes through the same conversion gerar uses for the stored dates, so the period bounds are
// compared in the form the rows were written in.
QVariant diaBancoFluxo(db::Database& d, const QDate& dia)
{
    return gerador::DataHora(d, QDateTime(dia, QTime(0, 0)));
}

// The same lines read with a plain statement and drawn straight on a PDF:
// date, document, history, current account, account, credit, debit,
// running balance and reconciliation, 60 lines a page.
void BM_FloorPdf(benchmark::State& state, db::Database** b)
{
    db::Database& d = **b;
    const QString caminho = pastaPdf->filePath(QStringLiteral("piso.pdf"));
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    for (auto _ : state) {
        // Opening balance: strictly before inicioAno, the complement of the >= in the main SELECT,
        // so no row counts twice. The generated rows of the account all fall inside the year and
        // add nothing here.
        QSqlQuery ant(d.connection());
        ant.prepare(QStringLiteral("SELECT SUM(Valor) FROM Caixa WHERE Operacao = ? AND Data < ? AND Cancelado = 'F'"));
        ant.bindValue(0, Conta);
        ant.bindValue(1, diaBancoFluxo(d, inicioAno));
        ant.exec();
        // Money arrives as an integer in ten-thousandths: 12345000 is 1234.50.
        double saldo = ant.next() ? db::sql::fromDb(d.backend(), db::FieldType::Money, ant.value(0)).toLongLong() / 10000.0 : 0;
        QSqlQuery q(d.connection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT Data, Documento, Historico, CCorrente, Despesa, Valor, Conciliacao FROM Caixa "
                                 "WHERE Operacao = ? AND Data >= ? AND Data < ? AND Cancelado = 'F' ORDER BY Data"));
        q.bindValue(0, Conta);
        q.bindValue(1, diaBancoFluxo(d, inicioAno));
        // The upper bound is the midnight after the last day, exclusive, so a row at any hour of
        // fimAno is included.
        q.bindValue(2, diaBancoFluxo(d, fimAno.addDays(1)));
        q.exec();
        QPdfWriter pdf(caminho);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // The coordinates below are in dots at this resolution. An A4 sheet is about 2480 by 3508,
        // so the last column at 2070 and 60 lines of 40 (2400) fit; 7 point type is about 29 dots
        // high, less than the line step. Set it before the painter opens the device.
        pdf.setResolution(300);
        QPainter p(&pdf);
        QFont fonte(QStringLiteral("Arial"));
        fonte.setPointSizeF(7);
        p.setFont(fonte);
        // Nine column positions, matched by index with textos and the limit of the drawing loop;
        // change all three together.
        const int altura = 40, xs[] = {0, 200, 450, 1000, 1130, 1330, 1570, 1810, 2070};
        int y = 0;
        while (q.next()) {
            // Tested before drawing, so a page is opened only when a row is waiting for it: row 61
            // finds y at 2400 and starts the second page, while exactly 60 rows leave no blank
            // page behind.
            if (y >= 60 * altura) {
                pdf.newPage();
                y = 0;
            }
            const double valor = db::sql::fromDb(d.backend(), db::FieldType::Money, q.value(5)).toLongLong() / 10000.0;
            saldo += valor;
            // Zero counts as a credit. A row without reconciliation has an invalid date, which
            // formats as an empty string.
            const QString textos[] = {q.value(0).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
                                      q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                      q.value(4).toString(), valor >= 0 ? br.toString(valor, 'f', 2) : QString(),
                                      valor < 0 ? br.toString(-valor, 'f', 2) : QString(), br.toString(saldo, 'f', 2),
                                      q.value(6).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"))};
            // drawText places the baseline at y, so adding altura keeps the first line from being
            // cut off at the top edge.
            for (int k = 0; k < 9; ++k) p.drawText(xs[k], y + altura, textos[k]);
            y += altura;
        }
        p.end();
    }
}

bool preparar(db::Database& d, const db::ConnectionParams& p)
{
    // When the database does not open, nothing is generated and the caller gets false.
    if (!benchbancos::Abrir(d, p)) return false;
    finance::CriarLinhasIniciais(d);
    // Creates the codes "01" to "20", which cover every operation gerar writes to Caixa, before
    // those rows go in.
    for (int i = 1; i <= 20; ++i)
        db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao, Agencia, CC) VALUES (?, ?, ?, ?)"),
                      {QString::number(i).rightJustified(2, u'0'), QStringLiteral("Conta %1").arg(i),
                       QStringLiteral("1234-5"), QStringLiteral("98765-%1").arg(i)});
    gerar(d);
    return true;
}

void registrar(const char* sufixo, db::Database** b)
{
    benchbancos::RegistrarMedidas(sufixo, b,
                                  {{"BM_FluxoPrimeiraPagina", BM_FluxoPrimeiraPagina},
                                   {"BM_FloorPdf", BM_FloorPdf},
                                   {"BM_FluxoPdf", BM_FluxoPdf}},
                                  benchbancos::TempoMinimo(2.0));
}

}

int main(int argc, char** argv)
{
    // Fonts and the PDF writer need a GUI application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The table declarations come before Rodar, which is handed preparar to open and fill the
    // databases.
    core::DeclararTabelas();
    finance::DeclararTabelas();
    // Deletes the folder and the PDFs in it when main returns, after Rodar has finished.
    QTemporaryDir pasta;
    pastaPdf = &pasta;
    // The last two names are the measure and the floor it is divided by.
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchFluxo"), QStringLiteral("fluxo.db"), QStringLiteral("bench-fluxo"), &sqlite,
                               &firebird, preparar, registrar},
                              "BM_FluxoPdf", "BM_FloorPdf");
}
