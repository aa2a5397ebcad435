// Load: N workstation processes on one database post freight documents with
// their instalments, settle the titles they posted, read bank return files
// and take counters, for a fixed time, on one SQLite file and on one
// Firebird server (when PRADOMERIS_FB_* name one), for each number of
// stations asked (1, 5, 10 and 20 by default). Prints the actions per
// second, p50/p99 of each action, the errors a user would have seen (must be
// 0: a wait ends in the busy message only when a lock is really held that
// long), numbers handed out twice, the invariants checked afterwards
// (documents whole, instalments, cash rows, returns, document keys without
// gaps), and per back-end how much the p99 of each action grows from one
// station to ten. Each round also prints the machine's load average at its
// start and end: figures from a machine shared with other jobs are compared
// only with figures taken under the same load.
//
//   bench_carga [stations=1,5,10,20] [seconds=60]
#include "platform/db/Sql.h"
#include "tools/EstacaoTrabalho.h"

#include "BancoFirebirdBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

db::ConnectionParams parametrosCarga(const QString& tipo, const QString& local)
{
    db::ConnectionParams p;
    p.backend = tipo == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = local;
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    return p;
}

const char* const kAcoes[] = {"lancamento", "baixa", "retorno", "contador"};

// A station: for `segundos`, one action after another as a clerk's day
// mixes them (4 postings, 3 settlements of its own documents, 2 counters,
// 1 return file in 10), each line "A <action> <microseconds>", "N <number>"
// or "E <action> <message>".
int estacaoCarga(const QString& tipo, const QString& local, const QString& pasta, int segundos, unsigned semente)
{
    estacoes::DeclararTabelas();
    db::Database d(QStringLiteral("Estacao"));
    d.configure(parametrosCarga(tipo, local));
    QString erro;
    if (!d.open(&erro)) {
        std::printf("E abrir %s\n", qPrintable(erro));
        return 2;
    }
    std::mt19937 sorte(semente);
    QStringList meus;
    QElapsedTimer total, t;
    total.start();
    static const int mistura[] = {0, 1, 0, 3, 0, 1, 2, 0, 1, 3};
    for (int i = 0; total.elapsed() < qint64(segundos) * 1000; ++i) {
        const int acao = mistura[(i + int(semente)) % 10];
        t.start();
        try {
            switch (acao) {
            case 0: meus << estacoes::LancarDocumento(d, sorte); break;
            case 1:
                if (!meus.isEmpty()) estacoes::BaixarTitulosAbertos(d, sorte, 3, meus.takeAt(int(sorte() % meus.size())));
                break;
            case 2: estacoes::ProcessarRetorno(d, pasta, sorte); break;
            default: std::printf("N %s\n", qPrintable(estacoes::TomarNumero(d))); break;
            }
            std::printf("A %s %lld\n", kAcoes[acao], t.nsecsElapsed() / 1000);
        } catch (const db::Error& e) {
            std::printf("E %s %s\n", kAcoes[acao], qPrintable(e.mensagem().simplified()));
        }
    }
    std::fflush(stdout);
    db::sql::dropCache(d.connectionName());
    d.close();
    return 0;
}

bool prepararCarga(const QString& tipo, const QString& local)
{
    db::Database d(QStringLiteral("Preparo"));
    d.configure(parametrosCarga(tipo, local));
    QString erro;
    if (!d.open(&erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return false;
    }
    estacoes::PrepararBanco(d);
    db::sql::dropCache(d.connectionName());
    d.close();
    return true;
}

// The 1, 5 and 15 minute load averages, as uptime shows them.
QString cargaMaquina()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readLine()).section(u' ', 0, 2);
}

qint64 percentil(std::vector<qint64>& v, int p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * size_t(p) / 100)];
}

// p99 in microseconds per action of one round.
using P99s = std::map<QString, qint64>;

P99s rodadaCarga(const QString& tipo, const QString& local, int estacoesN, int segundos)
{
    P99s r;
    if (!prepararCarga(tipo, local)) return r;
    const QString cargaAntes = cargaMaquina();
    QTemporaryDir pasta;
    QElapsedTimer relogio;
    relogio.start();
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < estacoesN; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--estacao"), tipo, local, pasta.path(),
                                                           QString::number(segundos), QString::number(i + 1)});
        p->waitForStarted();
        ps.push_back(std::move(p));
    }
    std::map<QString, std::vector<qint64>> tempos;
    QHash<QString, int> errosPorMensagem;
    QSet<QString> numeros;
    int erros = 0, duplicados = 0;
    // Every station's output read as it comes, so none blocks on a full pipe.
    std::vector<QByteArray> saidas(ps.size());
    for (bool algum = true; algum;) {
        algum = false;
        for (size_t i = 0; i < ps.size(); ++i) {
            if (ps[i]->state() != QProcess::NotRunning) {
                algum = true;
                ps[i]->waitForReadyRead(20);
            }
            saidas[i] += ps[i]->readAllStandardOutput();
        }
    }
    for (size_t i = 0; i < ps.size(); ++i) {
        saidas[i] += ps[i]->readAllStandardOutput();
        for (const QByteArray& l : saidas[i].split('\n')) {
            const QString linha = QString::fromUtf8(l);
            if (linha.startsWith(u"A ")) {
                const QStringList c = linha.split(u' ');
                tempos[c.value(1)].push_back(c.value(2).toLongLong());
            } else if (linha.startsWith(u"N ")) {
                if (numeros.contains(linha)) ++duplicados;
                numeros.insert(linha);
            } else if (linha.startsWith(u"E ")) {
                ++erros;
                ++errosPorMensagem[linha.section(u' ', 1)];
            }
        }
    }
    const double s = relogio.nsecsElapsed() / 1e9;
    qint64 acoes = 0;
    for (auto& [_, v] : tempos) acoes += qint64(v.size());
    std::printf("%-8s %d estações, %d s: %.1f ações/s (carga da máquina %s no início, %s no fim)\n",
                tipo == u"fb" ? "Firebird" : "SQLite", estacoesN, segundos, acoes / s, qPrintable(cargaAntes),
                qPrintable(cargaMaquina()));
    for (auto& [acao, v] : tempos) {
        const size_t n = v.size();
        const qint64 p50 = percentil(v, 50), p99 = percentil(v, 99);
        r[acao] = p99;
        std::printf("  %-11s %6zu  %6.1f/s  p50 %7.2f ms  p99 %8.2f ms\n", qPrintable(acao), n, n / s, p50 / 1000.0,
                    p99 / 1000.0);
    }
    std::printf("  erros mostrados ao usuário %d, números repetidos %d\n", erros, duplicados);
    for (auto i = errosPorMensagem.begin(); i != errosPorMensagem.end(); ++i)
        std::printf("    %dx %s\n", i.value(), qPrintable(i.key().left(160)));
    db::Database d(QStringLiteral("Verificacao"));
    d.configure(parametrosCarga(tipo, local));
    QString erro;
    if (d.open(&erro)) {
        const QStringList v = estacoes::VerificarInvariantes(d, pasta.path());
        std::printf("  invariantes violadas: %lld\n", qlonglong(v.size()));
        for (const QString& x : v.mid(0, 20)) std::printf("    %s\n", qPrintable(x));
        db::sql::dropCache(d.connectionName());
        d.close();
    } else {
        std::printf("  verificação: %s\n", qPrintable(erro));
    }
    std::fflush(stdout);
    return r;
}

// Rounds for every number of stations, each on a database of its own, and
// the growth of the p99 from one station to ten.
void rodadasCarga(const QString& tipo, const std::function<bool(QString&)>& criar, const std::function<void()>& apagar,
                  const QList<int>& estacoesN, int segundos)
{
    std::map<int, P99s> p99;
    for (int n : estacoesN) {
        QString local;
        if (!criar(local)) {
            std::printf("%s: banco não criado, rodada de %d estações pulada\n", qPrintable(tipo), n);
            continue;
        }
        p99[n] = rodadaCarga(tipo, local, n, segundos);
        apagar();
    }
    if (!p99.count(1) || !p99.count(10)) return;
    std::printf("%-8s p99 com 10 estações / p99 com 1:", tipo == u"fb" ? "Firebird" : "SQLite");
    for (const auto& [acao, dez] : p99[10]) {
        const qint64 um = p99[1].count(acao) ? p99[1][acao] : 0;
        if (um > 0) std::printf("  %s %.1fx", qPrintable(acao), double(dez) / double(um));
    }
    std::printf("\n");
    std::fflush(stdout);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 7 && a[1] == u"--estacao")
        return estacaoCarga(a[2], a[3], a[4], a[5].toInt(), a[6].toUInt());
    QList<int> estacoesN;
    for (const QString& n : (a.size() > 1 ? a[1] : QStringLiteral("1,5,10,20")).split(u',', Qt::SkipEmptyParts))
        if (n.toInt() > 0) estacoesN << n.toInt();
    const int segundos = a.size() > 2 ? a[2].toInt() : 60;
    estacoes::DeclararTabelas();

    QTemporaryDir pasta;
    int rodada = 0;
    QString arquivo;
    rodadasCarga(
        QStringLiteral("sqlite"),
        [&](QString& local) {
            arquivo = local = pasta.filePath(QStringLiteral("carga-%1.sqlite").arg(++rodada));
            return true;
        },
        [&] { QFile::remove(arquivo); }, estacoesN, segundos);

    if (qEnvironmentVariable("PRADOMERIS_FB_HOST").isEmpty()) {
        std::printf("Firebird: PRADOMERIS_FB_* não definidos, rodadas puladas\n");
        return 0;
    }
    db::ConnectionParams fb;
    rodadasCarga(
        QStringLiteral("fb"),
        [&](QString& local) {
            if (!benchfb::Criar(QStringLiteral("bench-carga"), fb)) return false;
            local = fb.location;
            return true;
        },
        [&] { benchfb::Apagar(fb); }, estacoesN, segundos);
    return 0;
}
