#include "tools/ProvasQueda.h"

#include "platform/db/Sql.h"
#include "tools/EstacaoTrabalho.h"

#include <QElapsedTimer>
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
        v << e.message();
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
    QString erro;
    if (!banco.open(&erro)) {
        std::printf("erro %s\n", qPrintable(erro));
        std::fflush(stdout);
        return 2;
    }
    std::mt19937 sorte(qEnvironmentVariableIntValue(VariavelSemente));
    const QString pasta = qEnvironmentVariable(VariavelPasta);
    std::printf("pronto\n");
    std::fflush(stdout);
    try {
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
        std::printf("erro %s\n", qPrintable(e.message()));
        std::fflush(stdout);
        return 3;
    }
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
        filho.start(o.programa, o.argumentos);
        QByteArray saida;
        QElapsedTimer relogio;
        relogio.start();
        while (!saida.contains("pronto\n") && filho.state() != QProcess::NotRunning && relogio.elapsed() < 60000) {
            filho.waitForReadyRead(100);
            saida += filho.readAllStandardOutput();
        }
        if (!saida.contains("pronto\n")) {
            filho.kill();
            filho.waitForFinished(10000);
            r.erros << QStringLiteral("tentativa %1: o filho não ficou pronto: %2").arg(n).arg(QString::fromLocal8Bit(saida + filho.readAllStandardError()));
            ++r.tentativas;
            continue;
        }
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
