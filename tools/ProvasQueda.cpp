#include "tools/ProvasQueda.h"

#include "platform/db/Sql.h"
#include "tools/EstacaoTrabalho.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdio>
#include <random>

namespace provasqueda {

namespace {

db::ConnectionParams parametrosFilho()
{
    db::ConnectionParams p;
    p.backend = qEnvironmentVariable(VariavelFilho) == u"firebird" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = qEnvironmentVariable(VariavelLocal);
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    return p;
}

QStringList verificarProva(const Opcoes& o)
{
    QStringList v;
    db::Database banco(QStringLiteral("ProvaQuedaVerificacao"));
    banco.configure(o.banco);
    QString erro;
    if (!banco.open(&erro)) return {erro};
    try {
        v = estacoes::VerificarInvariantes(banco, o.pastaRetornos);
    } catch (const db::Error& e) {
        v << e.mensagem();
    }
    db::sql::dropCache(banco.connectionName());
    banco.close();
    return v;
}

}

int Filho()
{
    estacoes::DeclararTabelas();
    db::Database banco(QStringLiteral("ProvaQueda"));
    banco.configure(parametrosFilho());
    const auto falha = [](const QString& mensagem, const QString& detalhe, int codigo) {
        std::printf("erro %s%s%s\n", qPrintable(mensagem), detalhe.isEmpty() ? "" : " | ", qPrintable(detalhe));
        std::fflush(stdout);
        return codigo;
    };
    QString erro;
    if (!banco.open(&erro)) return falha(erro, {}, 2);
    std::mt19937 sorte(qEnvironmentVariableIntValue(VariavelSemente));
    const QString pasta = qEnvironmentVariable(VariavelPasta);
    try {
        // Opening a SQLite file touches nothing: the first read is what
        // recovers the log a killed child left, or waits for its locks. The
        // child is ready, and its life counts, only once the database answers.
        {
            db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT COUNT(*) FROM Numeracao"));
            q->next();
            db::sql::checkFetch(*q);
        }
        std::printf("pronto\n");
        std::fflush(stdout);
        for (qint64 i = 0;; ++i) {
            switch (i % 4) {
            case 0: estacoes::LancarDocumento(banco, sorte); break;
            case 1: estacoes::BaixarTitulosAbertos(banco, sorte); break;
            case 2: estacoes::ProcessarRetorno(banco, pasta, sorte); break;
            default: estacoes::TomarNumero(banco); break;
            }
            std::printf("feito %lld\n", i % 4);
            std::fflush(stdout);
        }
    } catch (const db::Error& e) {
        return falha(e.mensagem(), e.detail(), 3);
    }
}

QString ProgramaEmExecucao()
{
    const QString imagem = QStringLiteral("/proc/%1/exe").arg(QCoreApplication::applicationPid());
    return QFileInfo::exists(imagem) ? imagem : QCoreApplication::applicationFilePath();
}

Resultado Executar(const Opcoes& o, const std::function<void(int, const QStringList&)>& progresso)
{
    Resultado r;
    std::mt19937 sorte(o.semente);
    estacoes::DeclararTabelas();
    for (int n = 1; n <= o.tentativas; ++n) {
        QProcess filho;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(VariavelFilho),
                   o.banco.backend == db::Backend::Firebird ? QStringLiteral("firebird") : QStringLiteral("sqlite"));
        env.insert(QString::fromLatin1(VariavelLocal), o.banco.location);
        env.insert(QString::fromLatin1(VariavelPasta), o.pastaRetornos);
        env.insert(QString::fromLatin1(VariavelSemente), QString::number(sorte()));
        filho.setProcessEnvironment(env);
        filho.setProcessChannelMode(QProcess::SeparateChannels);
        filho.start(o.programa.isEmpty() ? ProgramaEmExecucao() : o.programa, o.argumentos);
        QByteArray saida;
        QElapsedTimer relogio;
        relogio.start();
        while (!saida.contains("pronto\n") && filho.state() != QProcess::NotRunning && relogio.elapsed() < o.prontoMs) {
            filho.waitForReadyRead(100);
            saida += filho.readAllStandardOutput();
        }
        if (!saida.contains("pronto\n")) {
            // Not a trial: nothing was killed at a moment of our choosing.
            // Why it failed is kept whole: how long it took, how the child
            // ended (or that it was still running), and what it said.
            const qint64 esperou = relogio.elapsed();
            const bool rodando = filho.state() != QProcess::NotRunning;
            if (rodando) filho.kill();
            filho.waitForFinished(10000);
            saida += filho.readAllStandardOutput();
            QString fim;
            if (rodando) fim = QStringLiteral("ainda rodando, morto");
            else if (filho.error() == QProcess::FailedToStart) fim = QStringLiteral("não iniciou (%1)").arg(filho.errorString());
            else if (filho.exitStatus() == QProcess::CrashExit) fim = QStringLiteral("caiu (%1)").arg(filho.errorString());
            else fim = QStringLiteral("saiu com %1").arg(filho.exitCode());
            r.erros << QStringLiteral("tentativa %1: o filho não ficou pronto em %2 ms, %3: %4")
                           .arg(n)
                           .arg(esperou)
                           .arg(fim, QString::fromLocal8Bit(saida + filho.readAllStandardError()).trimmed());
            ++r.semPronto;
            if (progresso) progresso(n, {});
            // A failed start takes no time: without a pause, a cause that
            // lasts a moment would use up the rest of the series.
            if (n < o.tentativas) QThread::msleep(1000);
            continue;
        }
        r.prontoMaximoMs = qMax(r.prontoMaximoMs, relogio.elapsed());
        r.prontoTotalMs += relogio.elapsed();
        // Its life: a random moment, anywhere inside an action.
        const int vida = o.minimoMs + int(sorte() % unsigned(qMax(1, o.maximoMs - o.minimoMs)));
        relogio.restart();
        while (relogio.elapsed() < vida && filho.state() != QProcess::NotRunning) {
            filho.waitForReadyRead(qMax<qint64>(1, vida - relogio.elapsed()));
            saida += filho.readAllStandardOutput();
        }
        if (filho.state() != QProcess::NotRunning) {
            filho.kill();   // SIGKILL
            ++r.mortos;
        }
        filho.waitForFinished(30000);
        saida += filho.readAllStandardOutput();
        r.acoes += saida.count("feito ");
        if (saida.contains("erro "))
            r.erros << QStringLiteral("tentativa %1: %2").arg(n).arg(QString::fromLocal8Bit(saida.mid(saida.indexOf("erro "))).trimmed());
        ++r.tentativas;

        // A Firebird server may still be finishing the commit the killed
        // client had sent when the check starts: what it reads then can be
        // half before and half after that commit. A state a crash really
        // left stays; so a finding is read again after a pause, and only
        // what is still there counts.
        QStringList v = verificarProva(o);
        if (!v.isEmpty()) {
            QThread::msleep(2000);
            v = verificarProva(o);
        }
        for (const QString& x : v) r.violacoes << QStringLiteral("tentativa %1: %2").arg(n).arg(x);
        if (progresso) progresso(n, v);
    }
    return r;
}

}
