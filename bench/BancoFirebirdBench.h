#pragma once
// A throwaway Firebird database for a benchmark, on the server the test
// settings name (PRADOMERIS_FB_*). isql-fb reads the script on its standard
// input, so the password never stands on a command line.
#include "platform/db/Database.h"

#include <QProcess>
#include <QString>
#include <QUuid>

namespace benchfb {

inline bool isql(const QString& script)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    if (!p.waitForStarted(10000)) return false;
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Creates an empty UTF-8 database named after `prefixo` and fills `p` with
// its connection; false when the settings are absent or the server refused.
inline bool Criar(const QString& prefixo, db::ConnectionParams& p)
{
    const QString host = qEnvironmentVariable("PRADOMERIS_FB_HOST"), dir = qEnvironmentVariable("PRADOMERIS_FB_DIR");
    if (host.isEmpty() || dir.isEmpty()) return false;
    p.backend = db::Backend::Firebird;
    p.location = QStringLiteral("%1:%2/%3-%4.fdb").arg(host, dir, prefixo, QUuid::createUuid().toString(QUuid::Id128).left(12));
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    return isql(QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' DEFAULT CHARACTER SET UTF8;\n")
                    .arg(p.location, p.user, p.password));
}

// Switches the server's synchronous page writes of the database `p` on or
// off. A generator turns them off while it writes millions of rows and
// builds their indexes (waiting for each page to reach the disk left the
// server idle most of the time) and back on before anything is measured.
// gfix reads the user and password from its environment, never from a
// command line.
inline bool EscritaForcada(const db::ConnectionParams& p, bool ligada)
{
    QProcess g;
    g.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ISC_USER"), p.user);
    ambiente.insert(QStringLiteral("ISC_PASSWORD"), p.password);
    g.setProcessEnvironment(ambiente);
    g.start(QStringLiteral("gfix"), {QStringLiteral("-write"), ligada ? QStringLiteral("sync") : QStringLiteral("async"), p.location});
    if (!g.waitForStarted(10000)) return false;
    g.waitForFinished(120000);
    return g.exitStatus() == QProcess::NormalExit && g.exitCode() == 0;
}

inline void Apagar(const db::ConnectionParams& p)
{
    isql(QStringLiteral("CONNECT '%1' USER '%2' PASSWORD '%3';\nDROP DATABASE;\n").arg(p.location, p.user, p.password));
}

}
