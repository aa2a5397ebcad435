// Soak: N workstation processes on one shared SQLite file do a clerk's mix
// of actions (postings, settlements, return files, counters) for a long
// time, while this process watches what a busy day does to the machine:
// the size of the write-ahead log (`-wal`) every half second, and each
// station's resident memory. Prints, per round, the largest log seen and
// the log left after the stations exit (both must stay below the bound),
// each station's memory after the first minute (or after a sixth of a
// shorter run) and at the end, the errors a clerk would have seen (must be
// 0), the invariants checked afterwards, and the machine's load average.
// A station also reports any action that ended with a read still open on
// its connection: such a read keeps the log from starting over.
//
//   bench_soak [stations=3,10] [seconds=600] [bound in MB=64]
#include "platform/db/Sql.h"
#include "tools/EstacaoTrabalho.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QThread>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

db::ConnectionParams parametros(const QString& local)
{
    db::ConnectionParams p;
    p.backend = db::Backend::SQLite;
    p.location = local;
    return p;
}

sqlite3* conexaoSqlite(db::Database& d)
{
    const QVariant h = d.connection().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

const char* const kAcoes[] = {"lancamento", "baixa", "retorno", "contador"};

int estacao(const QString& local, const QString& pasta, int segundos, unsigned semente)
{
    estacoes::DeclararTabelas();
    db::Database d(QStringLiteral("Estacao"));
    d.configure(parametros(local));
    QString erro;
    if (!d.open(&erro)) {
        std::printf("E abrir %s\n", qPrintable(erro));
        return 2;
    }
    sqlite3* h = conexaoSqlite(d);
    std::mt19937 sorte(semente);
    QStringList meus;
    QElapsedTimer total;
    total.start();
    static const int mistura[] = {0, 1, 0, 3, 0, 1, 2, 0, 1, 3};
    for (int i = 0; total.elapsed() < qint64(segundos) * 1000; ++i) {
        const int acao = mistura[(i + int(semente)) % 10];
        try {
            switch (acao) {
            case 0: meus << estacoes::LancarDocumento(d, sorte); break;
            case 1:
                if (!meus.isEmpty()) estacoes::BaixarTitulosAbertos(d, sorte, 3, meus.takeAt(int(sorte() % meus.size())));
                break;
            case 2: estacoes::ProcessarRetorno(d, pasta, sorte); break;
            default: estacoes::TomarNumero(d); break;
            }
            std::printf("A %s\n", kAcoes[acao]);
        } catch (const db::Error& e) {
            std::printf("E %s %s\n", kAcoes[acao], qPrintable(e.mensagem().simplified()));
        }
        if (h && sqlite3_txn_state(h, nullptr) != SQLITE_TXN_NONE) std::printf("L %s\n", kAcoes[acao]);
        if (i % 50 == 0) std::fflush(stdout);
    }
    std::fflush(stdout);
    db::sql::dropCache(d.connectionName());
    d.close();
    return 0;
}

qint64 residenteKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

QString cargaMaquina()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readLine()).section(u' ', 0, 2);
}

// One round; false when a figure breaks its bound.
bool rodada(const QString& pastaBase, int n, int segundos, qint64 limiteMb)
{
    const QString local = pastaBase + QStringLiteral("/soak-%1.sqlite").arg(n);
    const QString wal = local + QStringLiteral("-wal");
    {
        db::Database d(QStringLiteral("Preparo"));
        d.configure(parametros(local));
        QString erro;
        if (!d.open(&erro)) {
            std::fprintf(stderr, "%s\n", qPrintable(erro));
            return false;
        }
        estacoes::PrepararBanco(d);
        db::sql::dropCache(d.connectionName());
        d.close();
    }
    const QString cargaAntes = cargaMaquina();
    QTemporaryDir retornos;
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--estacao"), local, retornos.path(),
                                                           QString::number(segundos), QString::number(i + 1)});
        p->waitForStarted();
        ps.push_back(std::move(p));
    }
    // Memory after the stations have warmed up, and the largest since.
    const qint64 aquecimentoMs = std::min<qint64>(60000, qint64(segundos) * 1000 / 6);
    std::vector<qint64> pids, rssAquecido(size_t(n), -1), rssMax(size_t(n), 0), rssFim(size_t(n), -1);
    for (auto& p : ps) pids.push_back(p->processId());
    qint64 walMax = 0;
    std::vector<QByteArray> saidas(ps.size());
    QElapsedTimer relogio, amostra;
    relogio.start();
    amostra.start();
    for (bool algum = true; algum;) {
        algum = false;
        for (size_t i = 0; i < ps.size(); ++i) {
            if (ps[i]->state() != QProcess::NotRunning) {
                algum = true;
                ps[i]->waitForReadyRead(10);
            }
            saidas[i] += ps[i]->readAllStandardOutput();
        }
        if (amostra.elapsed() >= 500) {
            amostra.restart();
            walMax = std::max(walMax, QFileInfo(wal).size());
            const bool aquecido = relogio.elapsed() >= aquecimentoMs;
            for (size_t i = 0; i < ps.size(); ++i) {
                if (ps[i]->state() == QProcess::NotRunning) continue;
                const qint64 kb = residenteKb(pids[i]);
                if (kb < 0) continue;
                rssFim[i] = kb;
                if (aquecido && rssAquecido[i] < 0) rssAquecido[i] = kb;
                if (aquecido) rssMax[i] = std::max(rssMax[i], kb);
            }
        }
    }
    const double s = relogio.nsecsElapsed() / 1e9;
    qint64 acoes = 0;
    int erros = 0, lidasAbertas = 0;
    QHash<QString, int> porMensagem;
    for (size_t i = 0; i < ps.size(); ++i) {
        saidas[i] += ps[i]->readAllStandardOutput();
        for (const QByteArray& l : saidas[i].split('\n')) {
            if (l.startsWith("A ")) ++acoes;
            else if (l.startsWith("L ")) ++lidasAbertas;
            else if (l.startsWith("E ")) {
                ++erros;
                ++porMensagem[QString::fromUtf8(l.mid(2, 160))];
            }
        }
    }
    walMax = std::max(walMax, QFileInfo(wal).size());
    const qint64 walDepois = QFileInfo(wal).size();
    std::printf("SQLite %d estações, %d s: %lld ações (%.1f/s), carga da máquina %s no início, %s no fim\n", n, segundos,
                qlonglong(acoes), acoes / s, qPrintable(cargaAntes), qPrintable(cargaMaquina()));
    std::printf("  -wal: maior %.1f MB, depois %.1f MB (limite %lld MB); banco %.1f MB\n", walMax / 1048576.0,
                walDepois / 1048576.0, qlonglong(limiteMb), QFileInfo(local).size() / 1048576.0);
    bool ok = walMax < limiteMb * 1048576 && walDepois < limiteMb * 1048576 && erros == 0 && lidasAbertas == 0;
    for (size_t i = 0; i < ps.size(); ++i) {
        // Flat: the largest after the warm-up within 10 % (or 4 MB) of the first.
        const qint64 folga = std::max<qint64>(4096, rssAquecido[i] / 10);
        const bool plano = rssAquecido[i] >= 0 && rssMax[i] <= rssAquecido[i] + folga;
        ok = ok && plano;
        std::printf("  estação %zu: memória %.1f MB após %llds, maior depois %.1f MB, no fim %.1f MB%s\n", i + 1,
                    rssAquecido[i] / 1024.0, qlonglong(aquecimentoMs / 1000), rssMax[i] / 1024.0, rssFim[i] / 1024.0,
                    plano ? "" : "  (CRESCEU)");
    }
    std::printf("  erros mostrados ao usuário %d, ações que deixaram uma leitura aberta %d\n", erros, lidasAbertas);
    for (auto i = porMensagem.begin(); i != porMensagem.end(); ++i)
        std::printf("    %dx %s\n", i.value(), qPrintable(i.key()));
    db::Database d(QStringLiteral("Verificacao"));
    d.configure(parametros(local));
    QString erro;
    if (d.open(&erro)) {
        const QStringList v = estacoes::VerificarInvariantes(d, retornos.path());
        std::printf("  invariantes violadas: %lld\n", qlonglong(v.size()));
        for (const QString& x : v.mid(0, 20)) std::printf("    %s\n", qPrintable(x));
        ok = ok && v.isEmpty();
        db::sql::dropCache(d.connectionName());
        d.close();
    }
    std::printf("  %s\n", ok ? "dentro dos limites" : "FORA DOS LIMITES");
    std::fflush(stdout);
    return ok;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 6 && a[1] == u"--estacao") return estacao(a[2], a[3], a[4].toInt(), a[5].toUInt());
    QList<int> estacoesN;
    for (const QString& n : (a.size() > 1 ? a[1] : QStringLiteral("3,10")).split(u',', Qt::SkipEmptyParts))
        if (n.toInt() > 0) estacoesN << n.toInt();
    const int segundos = a.size() > 2 ? a[2].toInt() : 600;
    const qint64 limiteMb = a.size() > 3 ? a[3].toLongLong() : 64;
    estacoes::DeclararTabelas();
    QTemporaryDir pasta;
    bool ok = true;
    for (int n : estacoesN) ok = rodada(pasta.path(), n, segundos, limiteMb) && ok;
    return ok ? 0 : 1;
}
