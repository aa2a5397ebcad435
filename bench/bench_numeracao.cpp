// Counters under contention: 8 processes take 2,000 numbers each from one
// counter (core::ProximoNumero, each in a transaction of its own as a
// posting takes it), on SQLite and, when PRADOMERIS_FB_* name a server, on
// Firebird. Prints calls per second, the 99th percentile of one call, and
// the errors, duplicates and gaps found (all three must be 0). Its floor is
// one process taking the same numbers alone.
//
//   bench_numeracao [processes] [numbers]
#include "core/Numeracao.h"
#include "core/Tabelas.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include "BancoFirebirdBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {

// Used by parent and child alike. Only the kind and the location travel on the command line; user
// and password are read from the environment, which the child processes inherit. Any kind other
// than "fb" means SQLite.
db::ConnectionParams parametros(const QString& tipo, const QString& local)
{
    db::ConnectionParams p;
    p.backend = tipo == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = local;
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    return p;
}

// Child: takes `n` numbers and prints each with the microseconds it took.
int filho(const QString& tipo, const QString& local, int n)
{
    db::Database d(QStringLiteral("Contador"));
    d.configure(parametros(tipo, local));
    QString erro;
    if (!d.open(&erro)) {
        std::cerr << erro.toStdString() << std::endl;
        // The parent doesn't read this code. A child that stops here prints no "E" line, and its
        // share shows up as gaps: with 8 processes of 2,000, the other seven reach 14,000 and
        // 2,000 numbers are counted as gaps.
        return 2;
    }
    QElapsedTimer t;
    for (int i = 0; i < n; ++i) {
        t.start();
        try {
            QString numero;
            // The number is printed only after the transaction has returned, so one whose
            // transaction failed is never reported as taken. The time covers the whole
            // transaction, not just the call.
            db::inTransaction(d, [&] { numero = core::ProximoNumero(d, QStringLiteral("Numeracao"), QStringLiteral("Vendas")); });
            std::printf("N %s %lld\n", qPrintable(numero), t.nsecsElapsed() / 1000);
        } catch (const db::Error& e) {
            // A failed call isn't tried again, so the run ends short of its total and the gap
            // count shows it too.
            std::printf("E %s\n", e.what());
        }
    }
    std::fflush(stdout);
    d.close();
    return 0;
}

bool preparar(const QString& tipo, const QString& local)
{
    db::Database d(QStringLiteral("Preparo"));
    d.configure(parametros(tipo, local));
    QString erro;
    if (!d.open(&erro)) {
        std::cerr << erro.toStdString() << std::endl;
        return false;
    }
    core::CriarTabelas(d);
    // Rounds on one backend share a database, and rodada looks for the numbers from 1 up. Without
    // the reset, a second round after one of 2,000 would start at 2,001 and report 2,000 gaps.
    db::sql::exec(d, QStringLiteral("UPDATE Numeracao SET Vendas = NULL"));
    d.close();
    return true;
}

void rodada(const QString& tipo, const QString& local, int processos, int numeros)
{
    if (!preparar(tipo, local)) return;
    QElapsedTimer relogio;
    // Started before the processes, so calls per second include their start and the opening of
    // their connections; the percentiles don't.
    relogio.start();
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < processos; ++i) {
        auto p = std::make_unique<QProcess>();
        // Runs this same program again; main recognises a child by exactly these four arguments
        // after the program name.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--filho"), tipo, local, QString::number(numeros)});
        p->waitForStarted();
        ps.push_back(std::move(p));
    }
    std::vector<qint64> tempos;
    QSet<int> vistos;
    int erros = 0, duplicados = 0;
    for (auto& p : ps) {
        // -1 lifts the default time limit of QProcess, since a contended round may take long.
        p->waitForFinished(-1);
        for (const QByteArray& l : p->readAllStandardOutput().split('\n')) {
            if (l.startsWith("E ")) ++erros;
            if (!l.startsWith("N ")) continue;
            const QList<QByteArray> c = l.split(' ');
            // A line "N 000123 850" gives number 123, leading zeros dropped, and 850 microseconds.
            const int n = c.value(1).toInt();
            if (vistos.contains(n)) ++duplicados;
            vistos.insert(n);
            tempos.push_back(c.value(2).toLongLong());
        }
    }
    const double segundos = relogio.nsecsElapsed() / 1e9;
    int lacunas = 0;
    const int total = processos * numeros;
    for (int n = 1; n <= total; ++n)
        if (!vistos.contains(n)) ++lacunas;
    std::sort(tempos.begin(), tempos.end());
    // With 16,000 times the index is 15,840. The empty case is tested first because size() - 1 is
    // unsigned and would wrap round to a huge value.
    const qint64 p99 = tempos.empty() ? 0 : tempos[std::min(tempos.size() - 1, tempos.size() * 99 / 100)];
    const qint64 p50 = tempos.empty() ? 0 : tempos[tempos.size() / 2];
    std::printf("%-8s %d x %5d: %8.0f chamadas/s  p50 %6.2f ms  p99 %7.2f ms  erros %d  duplicados %d  lacunas %d\n",
                tipo == u"fb" ? "Firebird" : "SQLite", processos, numeros, tempos.size() / segundos, p50 / 1000.0,
                p99 / 1000.0, erros, duplicados, lacunas);
    std::fflush(stdout);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Must come before the rounds: a child that went past this point would start rounds and
    // children of its own.
    if (a.size() == 5 && a[1] == u"--filho") return filho(a[2], a[3], a[4].toInt());
    const int processos = a.size() > 1 ? a[1].toInt() : 8;
    const int numeros = a.size() > 2 ? a[2].toInt() : 2000;
    core::DeclararTabelas();

    QTemporaryDir pasta;
    const QString sqlite = pasta.filePath(QStringLiteral("contador.sqlite"));
    rodada(QStringLiteral("sqlite"), sqlite, 1, numeros);   // the floor: no contention
    rodada(QStringLiteral("sqlite"), sqlite, processos, numeros);

    db::ConnectionParams fb;
    // Having no Firebird server isn't a failure: the SQLite results stand and the program ends
    // with 0.
    if (!benchfb::Criar(QStringLiteral("bench-contador"), fb)) {
        std::printf("Firebird: PRADOMERIS_FB_* não definidos ou banco não criado, rodada pulada\n");
        return 0;
    }
    rodada(QStringLiteral("fb"), fb.location, 1, numeros);
    rodada(QStringLiteral("fb"), fb.location, processos, numeros);
    benchfb::Apagar(fb);
    return 0;
}
