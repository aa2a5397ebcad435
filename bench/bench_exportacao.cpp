// The accounting export over a year of 120,000 generated cash rows on
// SQLite: the movement file "ExpCont" through the export frame, against its
// floor, the same SELECT read with a plain QSqlQuery and the same lines
// written with plain file writes; then the lot file, the dBASE table, the
// daily movement file and the paid and received files (half of the cash
// rows settle 60,000 receivable titles, the other half 60,000 payable ones),
// each against the plain SELECT of its rows and the plain write of the same
// bytes. Each must stay under 5 s; the ratios to the floors are printed.
#include "core/Tabelas.h"
#include "exchange/ArquivoDiario.h"
#include "exchange/ArquivoLote.h"
#include "exchange/ArquivosPagasRecebe.h"
#include "exchange/TabelaMovto.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/base/Cp1252.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDir>
#include <functional>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// An even count, so halving it in gerarTitulos leaves no row without a title. It is also far above
// one day's share of rows, since i % 365 puts 328 or 329 of them on each day.
constexpr int LinhasCaixa = 120000;
// 2025 has 365 days, so adding i % 365 days reaches 31 December at the latest and no generated row
// falls into 2026.
const QDate kInicioAno(2025, 1, 1);

// Fills the accounts, the one operation and the cash rows. The values follow from the row number
// alone, so each run exports the same data. Every row satisfies the joins and filters of the
// export SELECTs: its account and operation exist, ER is 'T', Cancelado is 'F' and the account is
// never 'AU'.
void gerarCaixa(db::Database& d)
{
    // One transaction around all the inserts. Committed one by one, 120,000 rows on SQLite would
    // pay for a commit each.
    db::inTransaction(d, [&] {
        // Accounts 3.1 to 3.40 get the codes 3101 to 3140. The cash rows below pick among exactly
        // these with i % 40 + 1.
        for (int i = 1; i <= 40; ++i)
            db::sql::exec(d, QStringLiteral("INSERT INTO Despesas (Despesa, Descricao, Codigo) VALUES (?, ?, ?)"),
                          {QStringLiteral("3.%1").arg(i), QStringLiteral("Conta de despesa nº %1").arg(i),
                           QString::number(3100 + i)});
        // Each cash row carries operation '01', and the SELECTs reach Operacoes by an inner join,
        // so without this row they would return nothing.
        db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao, CC) VALUES ('01', 'Caixa geral', '1234')"));
        QSqlQuery q(d.connection());
        q.prepare(QStringLiteral("INSERT INTO Caixa (Data, Documento, Historico, Valor, Operacao, Despesa, Debito, "
                                 "Grupo, Origem, Cancelado, ER) VALUES (?, ?, ?, ?, '01', ?, ?, 'ADM', 'CAI', 'F', 'T')"));
        for (int i = 0; i < LinhasCaixa; ++i) {
            // Spreads the amounts between -150000 and 349999 cents: i = 0 gives -1500.00 and i = 1
            // gives 104729 - 150000, or -452.71. The LL matters, because the product passes 12
            // thousand million for the last rows and would overflow an int.
            const qint64 centavos = (i * 104729LL % 500000) - 150000;
            q.addBindValue(db::sql::toDb(d.backend(), db::FieldType::DateTime,
                                         QDateTime(kInicioAno.addDays(i % 365), QTime(8 + i % 10, 0))));
            q.addBindValue(QStringLiteral("DOC%1").arg(i));
            // The quotation marks, the comma and the accented letter are there to be handled: the
            // marks have to be doubled inside a quoted field, and the accent goes through the
            // Windows-1252 encoding.
            q.addBindValue(QStringLiteral("Pagamento \"%1\", referente à nota %2").arg(i % 97).arg(i));
            q.addBindValue(double(centavos) / 100.0);
            q.addBindValue(QStringLiteral("3.%1").arg(i % 40 + 1));
            // Debito follows the sign of the amount, so a negative row is a debit and zero is not.
            q.addBindValue(centavos < 0 ? QStringLiteral("T") : QStringLiteral("F"));
            // A failed insert ends the program, so nothing is timed on a partly filled table.
            if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
        }
    });
}

// Half of the cash rows settle a receivable title, the other half a payable one.
void gerarTitulos(db::Database& d)
{
    db::inTransaction(d, [&] {
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CGC, UF, Sigla) VALUES ('Transportadora', "
                                        "'12.345.678/0001-95', 'SP', 'TR')"));
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome) VALUES ('00001', 'Cliente, um')"));
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Fornecedores (Fornecedor, RazaoSocial) VALUES ('00001', 'Fornecedor')"));
        const int metade = LinhasCaixa / 2;
        // The pairing rests on Chave running from 1 to 120,000 in insertion order. Rows 1 to
        // 60,000 keep their own number as Chave3; the rest subtract 60,000, so row 60,001 points
        // at payable 1. Each Chave3 therefore occurs twice, and only Origem tells the receivable
        // side from the payable one.
        db::sql::exec(d, QStringLiteral("UPDATE Caixa SET Origem = 'CAR', Chave3 = Chave WHERE Chave <= ?"), {metade});
        db::sql::exec(d, QStringLiteral("UPDATE Caixa SET Origem = 'CAP', Chave3 = Chave - ? WHERE Chave > ?"), {metade, metade});
        QSqlQuery r(d.connection()), p(d.connection());
        r.prepare(QStringLiteral("INSERT INTO CAReceber (Chave2, Documento, Cliente, Emissao, Recebimento, Valor, PlanoContas, "
                                 "Criador, Cancelado) VALUES (?, ?, '00001', ?, ?, ?, '1.1.2.01', 'V', 'F')"));
        p.prepare(QStringLiteral("INSERT INTO CAPagar (Chave2, Documento, Fornecedor, Emissao, Pagamento, Valor, PlanoContas, "
                                 "Criador, Cancelado) VALUES (?, ?, '00001', ?, ?, ?, '2.1.1.01', 'A', 'F')"));
        for (int i = 1; i <= metade; ++i) {
            // The same day serves as issue and settlement date, so a title falls in the period
            // whichever of the two a layout filters on.
            const QString dia = kInicioAno.addDays(i % 365).toString(Qt::ISODate);
            // Both statements take their five values in the same order, so one set of binds fills
            // a receivable and a payable with the same number.
            for (QSqlQuery* q : {&r, &p}) {
                q->addBindValue(i);
                q->addBindValue(QStringLiteral("T%1").arg(i));
                q->addBindValue(dia);
                q->addBindValue(dia);
                q->addBindValue(double(i % 50000) / 10.0);
                if (!q->exec()) qFatal("%s", qPrintable(q->lastError().text()));
            }
        }
    });
}

// The floor of a layout: the plain SELECT of its rows read whole, and the
// bytes it wrote written again with a plain file write.
double pisoLeiaute(db::Database& d, const QStringList& selects, const QDate& fimExclusivo, const QStringList& arquivos,
                   const QString& pasta)
{
    QElapsedTimer relogio;
    relogio.start();
    for (const QString& sql : selects) {
        QSqlQuery q(d.connection());
        // Forward only keeps Qt from caching the rows already read, which would add memory and
        // time to the floor.
        q.setForwardOnly(true);
        q.prepare(sql);
        q.addBindValue(QStringLiteral("2025-01-01"));
        // The end is the first day outside the period. Rows with a time of day on the last day are
        // then kept, as 17:00 on 31 December comes before 2026-01-01.
        q.addBindValue(fimExclusivo.toString(Qt::ISODate));
        q.exec();
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c) q.value(c);
    }
    QByteArray bytes;
    for (const QString& a : arquivos) {
        QFile f(a);
        f.open(QIODevice::ReadOnly);
        // The export's own output is the source of the bytes, so the floor also includes the time
        // to read them back.
        bytes = f.readAll();
        QFile piso(QDir(pasta).filePath(QStringLiteral("piso.bin")));
        // Opening for writing truncates, so piso.bin holds one file's copy at a time. It is closed
        // at the end of each pass, which flushes it before the clock is read.
        piso.open(QIODevice::WriteOnly);
        // Written in lines, as the layouts write them.
        for (qsizetype i = 0; i < bytes.size(); i += 128) piso.write(bytes.constData() + i, qMin<qsizetype>(128, bytes.size() - i));
    }
    return relogio.elapsed() / 1000.0;
}

}

// Times the movement file on the plain cash rows first, then adds the titles and times the other
// layouts in a loop. The exit code is 0 only when every timed export stays under the limit; the
// ratios are printed and do not affect it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    finance::DeclararTabelas();
    receivables::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    // Declared before the database, so it is destroyed after it and the directory is removed only
    // once the database object is gone.
    QTemporaryDir dir;
    db::Database d(QStringLiteral("BenchExportacao"));
    benchbancos::AbrirOuParar(d, dir.filePath(QStringLiteral("bench.db")));
    gerarCaixa(d);

    // The last day itself, 31 December 2025. The exports take this date, while the SELECTs written
    // here take the day after with a strict comparison.
    const QDate fim = kInicioAno.addDays(364);
    exportacao::Destino destino;
    destino.pasta = dir.path();
    QElapsedTimer relogio;
    relogio.start();
    const QString arquivo = exportacao::ExportarMovimento(d, d, {kInicioAno, fim}, false, destino);
    const double s = relogio.elapsed() / 1000.0;

    // The floor: the same SELECT and the same lines, written by hand.
    relogio.restart();
    qint64 linhas = 0;
    {
        QFile piso(dir.filePath(QStringLiteral("piso.txt")));
        piso.open(QIODevice::WriteOnly);
        QSqlQuery q(d.connection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT Caixa.Data, Caixa.Documento, Caixa.Historico, Caixa.Valor, Despesas.Codigo, Despesas.Descricao "
            "FROM Caixa INNER JOIN Despesas ON Caixa.Despesa = Despesas.Despesa "
            "INNER JOIN Operacoes ON Caixa.Operacao = Operacoes.Operacao "
            "WHERE Caixa.Data >= ? AND Caixa.Data < ? AND Caixa.Despesa <> 'AU' AND Caixa.ER = 'T' "
            "AND Caixa.Cancelado = 'F' ORDER BY Caixa.Data, Caixa.Chave"));
        q.addBindValue(QStringLiteral("2025-01-01"));
        q.addBindValue(QStringLiteral("2026-01-01"));
        q.exec();
        while (q.next()) {
            const double v = q.value(3).toDouble();
            const QString codigo = q.value(4).toString();
            QString historico = q.value(2).toString();
            historico.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            // The seven texts go in through a single arg call, so a percent sign inside one of
            // them is not taken for a placeholder. Row i = 1 gives
            // "","3102","","02/01/2025","452,71","Conta de despesa nº 2","Pagamento ""1"",
            // referente à nota 1","DOC1". The code goes to the second field for a negative amount
            // and to the third otherwise, and the amount is written without its sign.
            const QString linha = QStringLiteral("\"\",\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"%6\",\"%7\"\r\n")
                                      .arg(v < 0 ? codigo : QString(), v < 0 ? QString() : codigo,
                                           QDate::fromString(q.value(0).toString().left(10), Qt::ISODate)
                                               .toString(QStringLiteral("dd/MM/yyyy")),
                                           QString::number(qAbs(v), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')),
                                           q.value(5).toString(), historico, q.value(1).toString());
            piso.write(cp1252::encode(linha));
            ++linhas;
        }
    }
    // Read after the block above has closed piso.txt, so the final flush counts.
    const double piso = relogio.elapsed() / 1000.0;
    QFile f(arquivo);
    const qint64 tamanho = f.size();
    std::printf("SQLite: movement file of %lld cash rows (%lld bytes) in %.2f s (limit 5 s); floor %.3f s; ratio %.1f\n",
                linhas, tamanho, s, piso, piso > 0 ? s / piso : 0.0);
    bool dentro = s < 5.0;

    // Runs after the movement file is measured because it rewrites Origem and Chave3 on all the
    // cash rows.
    gerarTitulos(d);
    const QString selectCaixa = QStringLiteral(
        "SELECT Caixa.Operacao, Caixa.Chave, Caixa.Data, Caixa.Documento, Caixa.Historico, Caixa.Valor, Caixa.Despesa, "
        "Despesas.Codigo, Caixa.Origem, Operacoes.CC, Operacoes.Descricao, Despesas.Descricao, Caixa.Debito, Caixa.Grupo FROM Caixa INNER JOIN Despesas ON Caixa.Despesa = Despesas.Despesa "
        "INNER JOIN Operacoes ON Caixa.Operacao = Operacoes.Operacao WHERE Caixa.Data >= ? AND Caixa.Data < ? "
        "AND Caixa.Despesa <> 'AU' AND Caixa.ER = 'T' AND Caixa.Cancelado = 'F' ORDER BY Caixa.Data, Caixa.Chave");
    // Without the test on Origem each title would join two cash rows, its own and the one that
    // settles the payable of the same number.
    const QString selectReceber = QStringLiteral(
        "SELECT CAReceber.Documento, CAReceber.Recebimento, CAReceber.Valor, CAReceber.Cliente, Cad_Clientes.Nome, "
        "Caixa.Documento FROM CAReceber INNER JOIN Caixa ON CAReceber.Chave2 = Caixa.Chave3 "
        "INNER JOIN Cad_Clientes ON CAReceber.Cliente = Cad_Clientes.Cliente WHERE CAReceber.Recebimento >= ? "
        "AND CAReceber.Recebimento < ? AND Caixa.Origem = 'CAR'");
    const QString selectPagar = QStringLiteral(
        "SELECT CAPagar.Documento, CAPagar.Pagamento, CAPagar.Valor, CAPagar.Fornecedor, Cad_Fornecedores.RazaoSocial, "
        "Caixa.Documento FROM CAPagar INNER JOIN Caixa ON CAPagar.Chave2 = Caixa.Chave3 "
        "INNER JOIN Cad_Fornecedores ON CAPagar.Fornecedor = Cad_Fornecedores.Fornecedor WHERE CAPagar.Pagamento >= ? "
        "AND CAPagar.Pagamento < ? AND Caixa.Origem = 'CAP'");
    const exportacao::ParametrosExportacao ano{kInicioAno, fim};
    struct Leiaute {
        const char* nome;
        // Returns the paths written, since a layout may produce several files; pisoLeiaute copies
        // exactly those.
        std::function<QStringList()> executar;
        QStringList selects;
        // The day after the whole year, for the layouts that give no end of their own.
        QDate fimExclusivo = QDate(2026, 1, 1);
    };
    // The lot's five-digit sequence holds 99,998 rows: ten months of them.
    const exportacao::ParametrosExportacao dezMeses{kInicioAno, QDate(2025, 10, 27)};
    // The lot covers 300 days, 280 with 329 rows and 20 with 328, so 98,680 rows fit its sequence.
    // Its floor ends on 28 October, the day after its last day, so that both read the same rows.
    const Leiaute leiautes[] = {
        {"lot file (ten months)",
         [&] { return QStringList{exportacao::ExportarLote(d, d, dezMeses, QStringLiteral("1"), destino)}; }, {selectCaixa},
         QDate(2025, 10, 28)},
        {"dBASE table", [&] { return QStringList{exportacao::ExportarMovto(d, ano, QStringLiteral("MOVTO"), destino, {})}; },
         {selectCaixa}},
        {"daily movement file", [&] { return QStringList{exportacao::ExportarDiario(d, ano, destino)}; },
         {QStringLiteral("SELECT CAReceber.Emissao, CAReceber.Documento, CAReceber.PlanoContas, Cad_Clientes.Nome, "
                         "CAReceber.Valor FROM CAReceber INNER JOIN Cad_Clientes ON CAReceber.Cliente = "
                         "Cad_Clientes.Cliente WHERE CAReceber.Emissao >= ? AND CAReceber.Emissao < ?"),
          QStringLiteral("SELECT CAPagar.Emissao, CAPagar.Documento, CAPagar.PlanoContas, Cad_Fornecedores.RazaoSocial, "
                         "CAPagar.Valor FROM CAPagar INNER JOIN Cad_Fornecedores ON "
                         "CAPagar.Fornecedor = Cad_Fornecedores.Fornecedor WHERE CAPagar.Emissao >= ? AND CAPagar.Emissao < ?")}},
        {"paid, received and services files", [&] { return exportacao::ExportarPagasRecebe(d, d, ano, destino); },
         {selectReceber, selectPagar}},
    };
    for (const Leiaute& l : leiautes) {
        // Once untimed: the first read after the bulk update fills the page cache.
        l.executar();
        relogio.restart();
        // The list comes from the timed run, and the clock is read before the floor starts.
        const QStringList arquivos = l.executar();
        const double t = relogio.elapsed() / 1000.0;
        const double p = pisoLeiaute(d, l.selects, l.fimExclusivo, arquivos, dir.path());
        std::printf("SQLite: %s of a year in %.2f s (limit 5 s); floor %.3f s; ratio %.1f\n", l.nome, t, p,
                    p > 0 ? t / p : 0.0);
        // One slow layout makes the result false for good, but the loop goes on so that all the
        // figures are printed.
        dentro = dentro && t < 5.0;
    }
    d.close();
    return dentro ? 0 : 1;
}
