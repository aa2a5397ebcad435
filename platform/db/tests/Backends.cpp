#include "Backends.h"

#include "platform/db/Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QUuid>
#include <cstdlib>
#include <gtest/gtest.h>

namespace dbtest {

namespace {
QString env(const char* n) { return qEnvironmentVariable(n); }

// Runs isql-fb with a script; returns its output (stdout and stderr).
bool isql(const QString& script, QString* out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    if (!p.waitForStarted(10000)) return false;
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (out) *out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct FirebirdDb {
    QString location;   // host:path
    bool ok = false;
    ~FirebirdDb()
    {
        if (!ok) return;
        // Drop the database this program created.
        isql(QStringLiteral("CONNECT '%1' USER '%2' PASSWORD '%3';\nDROP DATABASE;\n")
                 .arg(location, env("PRADOMERIS_FB_USER"), env("PRADOMERIS_FB_PASSWORD")));
    }
};

FirebirdDb& firebird()
{
    static FirebirdDb fb = [] {
        FirebirdDb f;
        if (env("PRADOMERIS_FB_HOST").isEmpty() || env("PRADOMERIS_FB_DIR").isEmpty()) return f;
        const QString file = QStringLiteral("%1/dbtest-%2.fdb")
                                 .arg(env("PRADOMERIS_FB_DIR"), QUuid::createUuid().toString(QUuid::Id128).left(12));
        f.location = env("PRADOMERIS_FB_HOST") + ':' + file;
        QString out;
        f.ok = isql(QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' DEFAULT CHARACTER SET UTF8;\n")
                        .arg(f.location, env("PRADOMERIS_FB_USER"), env("PRADOMERIS_FB_PASSWORD")),
                    &out);
        if (!f.ok) ADD_FAILURE() << "isql-fb could not create the test database: " << out.toStdString();
        return f;
    }();
    return fb;
}
}

bool firebirdAvailable() { return firebird().ok; }

db::ConnectionParams params(db::Backend kind, QTemporaryDir& dir)
{
    db::ConnectionParams p;
    p.backend = kind;
    if (kind == db::Backend::SQLite) {
        p.location = dir.filePath(QStringLiteral("dados.db"));
    } else if (firebirdAvailable()) {
        p.location = firebird().location;
        p.user = env("PRADOMERIS_FB_USER");
        p.password = env("PRADOMERIS_FB_PASSWORD");
    }
    return p;
}

void dropAllTables(db::Database& d)
{
    if (d.backend() == db::Backend::SQLite) return;
    db::sql::dropCache(d.connectionName());
    for (const QString& t : d.connection().tables()) db::sql::execDirect(d, QStringLiteral("DROP TABLE ") + t);
}

}
