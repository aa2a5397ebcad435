// Two financial reports prepared to PDF on SQLite, each against a target of
// 5 s:
// - "Previsões", "Por vencimento": 365 days of 120,000 generated open
//   forecasts over 600 accounts and 20 cost centres;
// - "Posição do cliente", "Posição completa": one client with 5,000 titles
//   (2,500 open, 2,500 received in the period) among 60,000 titles of other
//   clients.
//
// Each floor (BM_Floor...) runs the same SELECTs as plain statements and
// writes one text line per row with QPdfWriter directly; the ratios are
// printed after the run.
#include "core/RelatorioParametros.h"
#include "core/Tabelas.h"
#include "finance/PosicaoParte.h"
#include "finance/PrevisoesRelatorio.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/UPar_DespesasPagar.h"
#include "finance/URelPosicao.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "RazaoPiso.h"
#include "platform/report/EscritorPdf.h"
#include "GeradorDados.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// At 365 days this gives 328 or 329 forecasts a day, because the step of 13 in gerarPP shares no
// factor with 365 and so visits every day evenly.
constexpr int PrevisoesPP = 120000;
constexpr int ContasPP = 600;
constexpr int GruposPP = 20;
constexpr int DiasPP = 365;
constexpr int TitulosClientePP = 5000;
constexpr int TitulosOutrosPP = 60000;
const QDate inicioPP(2026, 1, 1);
// A fixed "today" handed to the position report, so that its result does not change with the day
// of the run.
const QDate hojePP(2026, 7, 1);

// Both pointers are handed by address to benchbancos::RodarSQLite in main, and the benchmark
// functions dereference them without a check. They must be set before any of these runs.
db::Database* bancoPP = nullptr;
QTemporaryDir* pastaPP = nullptr;

// Fills the book in one transaction, with prepared statements that are bound again for each row.
// Everything derives from the row number, so each run gets the same data. Parents go in before the
// rows that refer to them: centres, accounts, forecasts, then clients, sales and titles.
void gerarPP(db::Database& d)
{
    db::Transaction t(d);
    const db::Backend b = d.backend();
    // These three converters write values in the form the backend stores. The floors bind their
    // period limits through the same db::sql::toDb, so limits and columns compare alike.
    const auto data = [b](const QDate& dia) { return db::sql::toDb(b, db::FieldType::Date, dia); };
    const auto momento = [b](const QDate& dia) { return db::sql::toDb(b, db::FieldType::DateTime, QDateTime(dia, QTime(0, 0))); };
    const auto dinheiro = [b](qint64 centavos) {
        return db::sql::toDb(b, db::FieldType::Money, QVariant(qlonglong(Currency::fromCents(centavos).raw())));
    };
    db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial) VALUES ('EMPRESA DE TESTE')"));
    QSqlQuery g(d.connection());
    g.prepare(QStringLiteral("INSERT INTO Cad_GruposDespesas (Grupo, Descricao) VALUES (?, ?)"));
    for (int i = 0; i < GruposPP; ++i) {
        g.bindValue(0, QString::number(i + 1).rightJustified(4, u'0'));
        g.bindValue(1, QStringLiteral("Centro de custos %1").arg(i + 1));
        if (!g.exec()) gerador::Falhar(g);
    }
    QSqlQuery c(d.connection());
    c.prepare(QStringLiteral("INSERT INTO Despesas (Despesa, Descricao, Movimento, TipoDespesa, Grupo) VALUES (?, ?, 'T', 'T', ?)"));
    for (int i = 0; i < ContasPP; ++i) {
        // The width of 2 is a minimum, so the codes run from 2.1.01 through 2.1.100 to 2.6.100.
        // The forecasts below rebuild the code with the same expression; if the two differed, the
        // INNER JOIN on `Despesas` would drop their rows.
        c.bindValue(0, QStringLiteral("2.%1.%2").arg(i / 100 + 1).arg(i % 100 + 1, 2, 10, QChar(u'0')));
        c.bindValue(1, QStringLiteral("Despesa número %1").arg(i + 1));
        c.bindValue(2, QString::number(i % GruposPP + 1).rightJustified(4, u'0'));
        if (!c.exec()) gerador::Falhar(c);
    }
    QSqlQuery o(d.connection());
    o.prepare(QStringLiteral("INSERT INTO Orcamento (Chave, Emissao, Vencimento, Documento, Valor, Historico, Observacoes, "
                             "Despesa, Grupo, ER) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < PrevisoesPP; ++i) {
        // Every due date falls inside the period of filtrosPP, and `Pagamento` is not filled in,
        // so both the report and its floor read all the forecasts.
        const QDate venc = inicioPP.addDays(i * 13 % DiasPP);
        const int conta = i % ContasPP;
        // Keys wrap after 99999, so the last 20,001 rows repeat earlier ones. That is why the
        // floor breaks ties by `Chave2` and not by `Chave`.
        o.bindValue(0, QString::number(i % 99999 + 1).rightJustified(5, u'0'));
        o.bindValue(1, momento(venc.addDays(-20)));
        o.bindValue(2, momento(venc));
        o.bindValue(3, QString::number(i + 1));
        // Amounts are in cents. Row 0 is worth 5.00 and the last row 1,204.99, as i stays below
        // the modulus.
        o.bindValue(4, dinheiro(500 + i % 250000));
        o.bindValue(5, QStringLiteral("Previsão de pagamento %1").arg(i + 1));
        o.bindValue(6, i % 5 ? QString() : QStringLiteral("Observação"));
        o.bindValue(7, QStringLiteral("2.%1.%2").arg(conta / 100 + 1).arg(conta % 100 + 1, 2, 10, QChar(u'0')));
        // Since 600 is a multiple of 20, this is also the centre given to the row's account above:
        // row 625 uses account index 25, and both give 0006.
        o.bindValue(8, QString::number(i % GruposPP + 1).rightJustified(4, u'0'));
        o.bindValue(9, i % 3 ? QStringLiteral("T") : QStringLiteral("F"));
        if (!o.exec()) gerador::Falhar(o);
    }

    db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Sigla) VALUES ('01', 'Boleto', 'BOL')"));
    db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('02', 'Banco')"));
    QSqlQuery cl(d.connection());
    cl.prepare(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Fone, Taxa, Endereco, Cidade, UF) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < 1000; ++i) {
        cl.bindValue(0, QString::number(i + 1).rightJustified(5, u'0'));
        cl.bindValue(1, QStringLiteral("Cliente %1").arg(i + 1));
        cl.bindValue(2, QStringLiteral("11 3333-0000"));
        cl.bindValue(3, 3.0);
        cl.bindValue(4, QStringLiteral("Rua das Flores, 100"));
        cl.bindValue(5, QStringLiteral("São Paulo"));
        cl.bindValue(6, QStringLiteral("SP"));
        if (!cl.exec()) gerador::Falhar(cl);
    }
    QSqlQuery v(d.connection());
    v.prepare(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Pedido) VALUES (?, ?, ?, ?)"));
    QSqlQuery r(d.connection());
    r.prepare(QStringLiteral("INSERT INTO CAReceber (Chave, Cliente, Documento, Emissao, Vencimento, Recebimento, Valor, "
                             "VLOriginal, Tipo, Portador, PP, Cancelado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '01', '02', 'F', 'F')"));
    // The first 5,000 rows belong to client 00001 and the rest to the others. Both counts are
    // multiples of 5, so no sale is shared between the two groups.
    const int total = TitulosClientePP + TitulosOutrosPP;
    for (int i = 0; i < total; ++i) {
        const bool doCliente = i < TitulosClientePP;
        // The remainder plus 2 runs from 2 to 1000, so the other titles never land on client 00001
        // and always name a client inserted above.
        const QString cliente = doCliente ? QStringLiteral("00001") : QString::number(i % 999 + 2).rightJustified(5, u'0');
        const QString chave = QString::number(i / 5 + 1).rightJustified(6, u'0');
        // Five titles share one sale, and the sale goes in with the first of them. Rows 0 to 4 use
        // key 000001 and documents 1/1 to 1/5. Without the sale, the INNER JOIN on `Vendas` would
        // hide its titles.
        if (i % 5 == 0) {
            v.bindValue(0, chave);
            v.bindValue(1, QString::number(i / 5 + 1));
            v.bindValue(2, cliente);
            v.bindValue(3, QString::number(i / 5 + 1));
            if (!v.exec()) gerador::Falhar(v);
        }
        const QDate venc = inicioPP.addDays(i * 7 % DiasPP);
        // Odd rows are received, even rows stay open, which splits the 5,000 titles of client
        // 00001 in half.
        const bool recebido = i % 2 == 1;
        r.bindValue(0, chave);
        r.bindValue(1, cliente);
        r.bindValue(2, QStringLiteral("%1/%2").arg(i / 5 + 1).arg(i % 5 + 1));
        r.bindValue(3, data(venc.addDays(-30)));
        r.bindValue(4, data(venc));
        // Receipt comes three days after the due date, so a title due on 2026-12-31 is received on
        // 2027-01-03, past the end of periodoPP and outside the received list. The empty QVariant
        // stores NULL, which is how a title counts as open.
        r.bindValue(5, recebido ? data(venc.addDays(3)) : QVariant());
        r.bindValue(6, dinheiro(1000 + i % 90000));
        r.bindValue(7, dinheiro(1000 + i % 90000));
        if (!r.exec()) gerador::Falhar(r);
    }
    t.commit();
}

finance::previsoesrel::Filtros filtrosPP()
{
    finance::previsoesrel::Filtros f;
    f.inicio = inicioPP;
    // The end is inclusive: 364 days after 2026-01-01 is 2026-12-31. The floor adds one day to it
    // for its exclusive bound.
    f.fim = inicioPP.addDays(DiasPP - 1);
    return f;
}

// What the window does for "Por vencimento": rows read, layout prepared, PDF.
void BM_JanelaPrevisoes(benchmark::State& state)
{
    db::Database& d = *bancoPP;
    const QString pdf = pastaPP->filePath(QStringLiteral("previsoes.pdf"));
    // Reading, company data, layout and PDF are all repeated in each pass, so the time is that of
    // the whole request. The PDF path stays the same from pass to pass.
    for (auto _ : state) {
        const finance::previsoesrel::Filtros f = filtrosPP();
        report::MemoryDataSource linhas = finance::previsoesrel::Ler(d, finance::previsoesrel::PorVencimento, f);
        const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(d);
        finance::TFRel_DespesaPagar r(linhas, empresa, {f.inicio, f.fim, {}});
        r.exportPdf(pdf);
        // The value is overwritten in each pass, so the result shows the page count of the last
        // one.
        state.counters["paginas"] = r.pageCount();
    }
}

// One text line per row painted with QPdfWriter; `colunas` values a line.
void pintarPP(QSqlQuery& q, QPdfWriter& w, QPainter& p, int colunas, int& y)
{
    const int linha = 53;   // 4.5 mm at 300 dpi
    // A page ends when the next baseline, y + linha, would pass the bottom. With a height of 530
    // the limit is 477: the tenth line still fits at 530, then y becomes 530 and a new page
    // starts. The caller keeps y, so a second query can go on below the first.
    const int limite = w.height() - linha;
    while (q.next()) {
        QString texto;
        for (int i = 0; i < colunas; ++i) texto += q.value(i).toString() + u' ';
        p.drawText(0, y + linha, texto);
        y += linha;
        if (y > limite) {
            w.newPage();
            y = 0;
        }
    }
}

void BM_FloorPrevisoes(benchmark::State& state)
{
    db::Database& d = *bancoPP;
    const QString pdf = pastaPP->filePath(QStringLiteral("piso-previsoes.pdf"));
    const db::Backend b = d.backend();
    for (auto _ : state) {
        const finance::previsoesrel::Filtros f = filtrosPP();
        QSqlQuery q(d.connection());
        q.setForwardOnly(true);
        // The INNER JOIN requires an account for each forecast, while the LEFT JOIN keeps those
        // without a cost centre. The query returns 11 columns, the number passed to pintarPP;
        // change both together.
        q.prepare(QStringLiteral(
            "SELECT Orcamento.Vencimento, Orcamento.Emissao, Orcamento.Documento, Orcamento.Valor, Orcamento.Historico, "
            "Orcamento.Observacoes, Orcamento.Despesa, Despesas.Descricao AS DescricaoDespesa, Orcamento.Grupo, "
            "Cad_GruposDespesas.Descricao AS DescricaoGrupo, Orcamento.ER FROM Orcamento "
            "INNER JOIN Despesas ON Despesas.Despesa = Orcamento.Despesa "
            "LEFT JOIN Cad_GruposDespesas ON Cad_GruposDespesas.Grupo = Orcamento.Grupo "
            "WHERE Orcamento.Pagamento IS NULL AND Orcamento.Vencimento >= ? AND Orcamento.Vencimento < ? "
            "ORDER BY Orcamento.Vencimento, Orcamento.Chave2"));
        q.bindValue(0, db::sql::toDb(b, db::FieldType::DateTime, QDateTime(f.inicio, QTime(0, 0))));
        // The column holds date and time, so the limit is midnight of the day after the period,
        // excluded by the < in the query.
        q.bindValue(1, db::sql::toDb(b, db::FieldType::DateTime, QDateTime(f.fim.addDays(1), QTime(0, 0))));
        q.exec();
        QPdfWriter w(pdf);
        w.setPageSize(QPageSize(QPageSize::A4));
        // Resolution and page size are set before the painter opens the page. The line height of
        // 53 in pintarPP is counted in dots at this resolution and has to change with it.
        w.setResolution(300);
        QPainter p(&w);
        p.setFont(report::fontePadrao(7.5));
        int y = 0;
        pintarPP(q, w, p, 11, y);
        // Closes the document inside the loop, so finishing the PDF counts in the floor's time as
        // well.
        p.end();
    }
}

finance::posicao::Periodo periodoPP() { return {inicioPP, inicioPP.addDays(DiasPP - 1), hojePP}; }

// What the client window does for "Posição completa".
void BM_JanelaPosicaoCompleta(benchmark::State& state)
{
    namespace ps = finance::posicao;
    db::Database& d = *bancoPP;
    const QString pdf = pastaPP->filePath(QStringLiteral("posicao.pdf"));
    for (auto _ : state) {
        const ps::Periodo p = periodoPP();
        // If the code is not found, a default ps::Cliente is used and the lists below are read
        // with its codigo and taxa.
        const ps::Cliente cli = ps::LerClientePorCodigo(d, QStringLiteral("00001")).value_or(ps::Cliente{});
        finance::CabecalhoPosicao cab;
        cab.inicio = p.inicio;
        cab.fim = p.fim;
        cab.parte = {{QStringLiteral("Cliente:"), cli.codigo + QStringLiteral(" - ") + cli.nome},
                     {QStringLiteral("Fone:"), cli.fone},
                     {QStringLiteral("Endereço:"), cli.endereco[0] + QStringLiteral(" - ") + cli.endereco[1]}};
        auto abertos = ps::LerCliente(d, ps::ListaCliente::AbertosCompleto, cli.codigo, cli.taxa, p);
        auto recebidos = ps::LerCliente(d, ps::ListaCliente::RecebidosCompleto, cli.codigo, cli.taxa, p);
        // Receives the addresses of the two lists, so both have to be alive here; they are locals
        // of the same pass.
        auto j = finance::JuntarListas(
            {{QStringLiteral("Títulos em aberto:"), &abertos}, {QStringLiteral("Títulos recebidos:"), &recebidos}});
        const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(d);
        finance::TFRel_PosicaoClienteCompleta r(j, empresa, cab);
        r.exportPdf(pdf);
        state.counters["paginas"] = r.pageCount();
    }
}

void BM_FloorPosicaoCompleta(benchmark::State& state)
{
    db::Database& d = *bancoPP;
    const QString pdf = pastaPP->filePath(QStringLiteral("piso-posicao.pdf"));
    const db::Backend b = d.backend();
    // Common start of both title queries. It ends in an open WHERE, so each use must append its
    // own conditions beginning with AND, then the ORDER BY. The client is the first placeholder in
    // both, and the 14 columns match the count given to pintarPP.
    const QString select = QStringLiteral(
        "SELECT CAReceber.Cliente, CAReceber.Emissao, CAReceber.Vencimento, CAReceber.Recebimento, "
        "CAReceber.Documento, CAReceber.Documento2, CAReceber.Valor, CAReceber.VlOriginal, CAReceber.Cheque, "
        "CAReceber.PP, CAReceber.Origem, Vendas.Pedido, Cad_Faturadores.Descricao AS DescricaoRecebimento, "
        "Operacoes.Descricao AS DescricaoPortador "
        "FROM CAReceber INNER JOIN Vendas ON Vendas.Chave = CAReceber.Chave "
        "LEFT JOIN Cad_Faturadores ON Cad_Faturadores.Faturador = CAReceber.Tipo "
        "LEFT JOIN Operacoes ON Operacoes.Operacao = CAReceber.Portador "
        "WHERE CAReceber.Cliente = ? AND (CAReceber.Cancelado IS NULL OR CAReceber.Cancelado <> 'T') ");
    for (auto _ : state) {
        const finance::posicao::Periodo p = periodoPP();
        // The row is fetched and left unused: it stands for the client lookup that the report also
        // makes.
        QSqlQuery cli(d.connection());
        cli.prepare(QStringLiteral("SELECT Cliente, Nome, Fone, Endereco, Cidade, Taxa FROM Cad_Clientes WHERE Cliente = ?"));
        cli.bindValue(0, QStringLiteral("00001"));
        cli.exec();
        cli.next();
        QSqlQuery a(d.connection());
        a.setForwardOnly(true);
        // The IS NULL test is needed because NOT IN gives NULL for a NULL `Origem` and the row
        // would be dropped. The generated titles do not fill `Origem`, so without it they would
        // not pass.
        a.prepare(select + QStringLiteral("AND CAReceber.Recebimento IS NULL AND (CAReceber.Origem IS NULL OR "
                                          "CAReceber.Origem NOT IN ('PA', 'UA', 'JU')) ORDER BY CAReceber.Vencimento, CAReceber.Chave2"));
        a.bindValue(0, QStringLiteral("00001"));
        a.exec();
        QSqlQuery r(d.connection());
        r.setForwardOnly(true);
        // The last condition drops a title with `Unificado` filled in unless its `Origem` is 'UN'.
        // The generator fills in neither column, so here the receipt dates decide.
        r.prepare(select + QStringLiteral(
                      "AND CAReceber.Recebimento >= ? AND CAReceber.Recebimento <= ? "
                      "AND (CAReceber.Origem IS NULL OR CAReceber.Origem NOT IN ('PA', 'CD')) "
                      "AND NOT ((CAReceber.Origem IS NULL OR CAReceber.Origem <> 'UN') AND CAReceber.Unificado IS NOT NULL) "
                      "ORDER BY CAReceber.Documento, CAReceber.Chave2"));
        r.bindValue(0, QStringLiteral("00001"));
        r.bindValue(1, db::sql::toDb(b, db::FieldType::Date, p.inicio));
        // Receipts are stored as plain dates, so the last day is included with <=, unlike the
        // date-time limits of the forecasts.
        r.bindValue(2, db::sql::toDb(b, db::FieldType::Date, p.fim));
        r.exec();
        QPdfWriter w(pdf);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setResolution(300);
        QPainter pt(&w);
        pt.setFont(report::fontePadrao(7.5));
        // One y serves both calls, so the received titles continue right below the open ones on
        // the same page.
        int y = 0;
        pintarPP(a, w, pt, 14, y);
        pintarPP(r, w, pt, 14, y);
        pt.end();
    }
}

}

int main(int argc, char** argv)
{
    // The platform plugin is chosen when QApplication is built, so this must come first. With
    // "offscreen" the run needs no display, and a value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // PDF_PELO_PINTOR=1: the reports paint their PDFs through QPdfWriter, for comparison.
    if (qEnvironmentVariableIsSet("PDF_PELO_PINTOR")) report::pdfPeloPintor(true);
    core::DeclararTabelas();
    finance::DeclararTabelas();
    receivables::DeclararTabelas();
    sales::DeclararTabelas();
    stock::DeclararTabelas();
    // Takes over the run: it receives the two pointers to fill, the generator and the function
    // that registers the benchmarks. The last two arguments are the prefixes in which the names of
    // each pair differ; a new pair needs the same text after them, as in "Previsoes/SQLite".
    return benchbancos::RodarSQLite(argc, argv,
                                    {QStringLiteral("BenchPosicaoPrevisoes"), QStringLiteral("posicao.db"), &bancoPP, &pastaPP,
                                     gerarPP,
                                     [] {
                                         // std::pair turns each literal into a const char*, so all
                                         // four entries have one type and the braced list can be
                                         // looped over.
                                         for (const auto& [nome, medida] :
                                              {std::pair{"BM_FloorPrevisoes/SQLite", &BM_FloorPrevisoes},
                                               std::pair{"BM_JanelaPrevisoes/SQLite", &BM_JanelaPrevisoes},
                                               std::pair{"BM_FloorPosicaoCompleta/SQLite", &BM_FloorPosicaoCompleta},
                                               std::pair{"BM_JanelaPosicaoCompleta/SQLite", &BM_JanelaPosicaoCompleta}})
                                             benchmark::RegisterBenchmark(nome, medida)->Unit(benchmark::kMillisecond)->MinTime(1.0);
                                     }},
                                    "BM_Janela", "BM_Floor");
}
