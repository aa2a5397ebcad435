// Kill trials by hand:
//   pradomeris-provas-queda [trials=1000] [sqlite|firebird] [min ms=20] [max ms=400]
// A fresh database (a file in a temporary folder; on Firebird a database
// created on the server PRADOMERIS_FB_* name), then the trials; prints a
// line every 50 trials, every violation, and the totals. Exit 1 when any
// invariant was broken or a child failed or never got ready.
#include "tools/EstacaoTrabalho.h"
#include "tools/ProvasQueda.h"

#include "platform/db/Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>

namespace {

// Runs a script through Firebird's command-line tool. True needs a normal exit with code 0, and a
// tool that cannot be started gives false.
bool isqlProvas(const QString& script)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    if (!p.waitForStarted(10000)) return false;
    p.write(script.toUtf8());
    // End of input is what makes the tool finish; with the channel left open it would wait for
    // more commands until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Executar starts this same program without arguments, as `programa` stays empty. Tested any
    // later, the child would begin a series of its own.
    if (qEnvironmentVariableIsSet(provasqueda::VariavelFilho)) return provasqueda::Filho();
    const QStringList a = app.arguments();
    provasqueda::Opcoes o;
    o.tentativas = a.size() > 1 ? a[1].toInt() : 1000;
    const bool firebird = a.size() > 2 && a[2] == u"firebird";
    // The upper bound is exclusive: 20 and 400 give lives of 20 to 399 ms, and a maximum not above
    // the minimum gives the minimum every time.
    if (a.size() > 3) o.minimoMs = a[3].toInt();
    if (a.size() > 4) o.maximoMs = a[4].toInt();
    // Deleted with its contents when main returns, so it must outlive every trial: the return
    // files, and on SQLite the database, live in it.
    QTemporaryDir pasta;
    o.pastaRetornos = pasta.filePath(QStringLiteral("retornos"));
    QDir().mkpath(o.pastaRetornos);
    o.banco.backend = firebird ? db::Backend::Firebird : db::Backend::SQLite;
    if (firebird) {
        const QString host = qEnvironmentVariable("PRADOMERIS_FB_HOST"), dir = qEnvironmentVariable("PRADOMERIS_FB_DIR");
        if (host.isEmpty() || dir.isEmpty()) {
            std::fprintf(stderr, "Firebird não configurado (PRADOMERIS_FB_HOST, PRADOMERIS_FB_DIR ...)\n");
            return 2;
        }
        // Twelve random hex digits keep runs on the same server from meeting in one database.
        o.banco.location = QStringLiteral("%1:%2/provas-%3.fdb").arg(host, dir, QUuid::createUuid().toString(QUuid::Id128).left(12));
        o.banco.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
        o.banco.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
        if (!isqlProvas(QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' DEFAULT CHARACTER SET UTF8;\n")
                            .arg(o.banco.location, o.banco.user, o.banco.password))) {
            std::fprintf(stderr, "não foi possível criar %s\n", qPrintable(o.banco.location));
            return 2;
        }
    } else {
        o.banco.location = pasta.filePath(QStringLiteral("provas.db"));
    }
    {
        // The scope ends the preparing connection before the first child starts.
        db::Database banco(QStringLiteral("ProvaQuedaPreparo"));
        banco.configure(o.banco);
        QString erro;
        if (!banco.open(&erro)) {
            std::fprintf(stderr, "%s\n", qPrintable(erro));
            return 2;
        }
        estacoes::PrepararBanco(banco);
        db::sql::dropCache(banco.connectionName());
        banco.close();
    }
    QElapsedTimer t;
    t.start();
    // `n` counts every attempt, also those whose child never got ready, which arrive with an empty
    // list.
    const provasqueda::Resultado r = provasqueda::Executar(o, [&](int n, const QStringList& v) {
        for (const QString& x : v) std::printf("tentativa %d: %s\n", n, qPrintable(x));
        if (n % 50 == 0) std::printf("%d tentativas, %.0f s\n", n, t.elapsed() / 1000.0);
        std::fflush(stdout);
    });
    for (const QString& e : r.erros) std::printf("%s\n", qPrintable(e));
    // The mean divides by the trials that got ready, the same ones summed in prontoTotalMs; with
    // none it prints 0.
    std::printf("%s: %d tentativas, %d filhos que não ficaram prontos, %d filhos mortos em ação, %lld ações concluídas, "
                "%lld invariantes violadas, %lld erros de filho, pronto em %.0f ms em média e %lld ms no pior, %.0f s\n",
                firebird ? "Firebird" : "SQLite", r.tentativas, r.semPronto, r.mortos, r.acoes,
                qlonglong(r.violacoes.size()), qlonglong(r.erros.size()),
                r.tentativas ? double(r.prontoTotalMs) / r.tentativas : 0.0, r.prontoMaximoMs, t.elapsed() / 1000.0);
    // The temporary folder does not cover a server database, so it is dropped here; the outcome
    // leaves the exit code alone.
    if (firebird)
        isqlProvas(QStringLiteral("CONNECT '%1' USER '%2' PASSWORD '%3';\nDROP DATABASE;\n")
                       .arg(o.banco.location, o.banco.user, o.banco.password));
    // Children that never got ready are in `erros` too, so semPronto needs no test.
    return r.violacoes.isEmpty() && r.erros.isEmpty() ? 0 : 1;
}
