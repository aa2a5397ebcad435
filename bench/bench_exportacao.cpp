// The accounting export over a year of 120,000 generated cash rows on
// SQLite: the movement file "ExpCont" through the export frame, against its
// floor, the same SELECT read with a plain QSqlQuery and the same lines
// written with plain file writes. The export must stay under 5 s; the ratio
// to the floor is printed.
#include "core/Tabelas.h"
#include "exchange/ExportacaoContabil.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/base/Cp1252.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int LinhasCaixa = 120000;
const QDate kInicioAno(2025, 1, 1);

void gerarCaixa(db::Database& d)
{
    db::inTransaction(d, [&] {
        for (int i = 1; i <= 40; ++i)
            db::sql::exec(d, QStringLiteral("INSERT INTO Despesas (Despesa, Descricao, Codigo) VALUES (?, ?, ?)"),
                          {QStringLiteral("3.%1").arg(i), QStringLiteral("Conta de despesa nº %1").arg(i),
                           QString::number(3100 + i)});
        db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao, CC) VALUES ('01', 'Caixa geral', '1234')"));
        QSqlQuery q(d.connection());
        q.prepare(QStringLiteral("INSERT INTO Caixa (Data, Documento, Historico, Valor, Operacao, Despesa, Debito, "
                                 "Grupo, Origem, Cancelado, ER) VALUES (?, ?, ?, ?, '01', ?, ?, 'ADM', 'CAI', 'F', 'T')"));
        for (int i = 0; i < LinhasCaixa; ++i) {
            const qint64 centavos = (i * 104729LL % 500000) - 150000;
            q.addBindValue(db::sql::toDb(d.backend(), db::FieldType::DateTime,
                                         QDateTime(kInicioAno.addDays(i % 365), QTime(8 + i % 10, 0))));
            q.addBindValue(QStringLiteral("DOC%1").arg(i));
            q.addBindValue(QStringLiteral("Pagamento \"%1\", referente à nota %2").arg(i % 97).arg(i));
            q.addBindValue(double(centavos) / 100.0);
            q.addBindValue(QStringLiteral("3.%1").arg(i % 40 + 1));
            q.addBindValue(centavos < 0 ? QStringLiteral("T") : QStringLiteral("F"));
            if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
        }
    });
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    finance::DeclararTabelas();
    QTemporaryDir dir;
    db::Database d(QStringLiteral("BenchExportacao"));
    db::ConnectionParams p;
    p.location = dir.filePath(QStringLiteral("bench.db"));
    d.configure(p);
    QString erro;
    if (!d.open(&erro)) qFatal("%s", qPrintable(erro));
    core::CriarTabelas(d);
    gerarCaixa(d);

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
    const double piso = relogio.elapsed() / 1000.0;
    QFile f(arquivo);
    const qint64 tamanho = f.size();
    std::printf("SQLite: movement file of %lld cash rows (%lld bytes) in %.2f s (limit 5 s); floor %.3f s; ratio %.1f\n",
                linhas, tamanho, s, piso, piso > 0 ? s / piso : 0.0);
    d.close();
    return s < 5.0 ? 0 : 1;
}
