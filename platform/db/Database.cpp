#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace db {

namespace {
// Connections shared by names on the same location: key -> user count.
QHash<QString, int>& usuarios()
{
    static QHash<QString, int> h;
    return h;
}

QString chave(const ConnectionParams& p)
{
    QString loc = p.location;
    if (p.backend == Backend::SQLite) loc = QFileInfo(loc).absoluteFilePath();
    return QStringLiteral("%1|%2|%3").arg(int(p.backend)).arg(loc, p.user);
}
}

Database::Database(QString name) : m_name(std::move(name)) {}

Database::~Database() { close(); }

QString Database::driverFor(Backend b)
{
    switch (b) {
    case Backend::SQLite: return QStringLiteral("QSQLITE");
    case Backend::Firebird: return QStringLiteral("QIBASE");
    case Backend::ODBC: return QStringLiteral("QODBC");
    }
    return {};
}

void Database::configure(const ConnectionParams& p)
{
    close();
    m_params = p;
}

bool Database::isOpen() const
{
    return !m_connectionName.isEmpty() && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase Database::connection() const { return QSqlDatabase::database(m_connectionName, false); }

bool Database::open(QString* error)
{
    if (isOpen()) return true;
    auto fail = [&](const QString& msg) {
        if (error) *error = msg;
        return false;
    };
    const QString key = chave(m_params);
    const QString connName = QStringLiteral("pradomeris:") + key;
    if (QSqlDatabase::contains(connName) && QSqlDatabase::database(connName, false).isOpen()) {
        m_connectionName = connName;
        usuarios()[key] += 1;
        m_owner = true;
        return true;
    }
    const QString driver = driverFor(m_params.backend);
    if (!QSqlDatabase::isDriverAvailable(driver))
        return fail(QStringLiteral("O driver de banco de dados %1 não está instalado.").arg(driver));
    if (m_params.backend == Backend::SQLite) {
        QFileInfo fi(m_params.location);
        if (m_params.location.isEmpty() || !fi.absoluteDir().exists())
            return fail(QStringLiteral("A pasta de dados \"%1\" não existe.").arg(fi.absolutePath()));
    }
    QSqlDatabase d = QSqlDatabase::contains(connName) ? QSqlDatabase::database(connName, false)
                                                       : QSqlDatabase::addDatabase(driver, connName);
    d.setDatabaseName(m_params.location);
    if (!m_params.user.isEmpty()) d.setUserName(m_params.user);
    if (!m_params.password.isEmpty()) d.setPassword(m_params.password);
    QString opts = m_params.options;
    if (m_params.backend == Backend::SQLite && opts.isEmpty())
        opts = QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000");
    d.setConnectOptions(opts);
    if (!d.open()) {
        QString why = d.lastError().text();
        return fail(QStringLiteral("Não foi possível conectar ao banco de dados \"%1\" (%2): %3")
                        .arg(m_name, m_params.location, why));
    }
    if (m_params.backend == Backend::SQLite) {
        QSqlQuery q(d);
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    m_connectionName = connName;
    usuarios()[key] += 1;
    m_owner = true;
    return true;
}

void Database::close()
{
    if (!m_owner) return;
    m_owner = false;
    const QString key = chave(m_params);
    int& n = usuarios()[key];
    n -= 1;
    const QString connName = m_connectionName;
    m_connectionName.clear();
    if (n <= 0) {
        usuarios().remove(key);
        {
            QSqlDatabase d = QSqlDatabase::database(connName, false);
            if (d.isOpen()) d.close();
        }
        QSqlDatabase::removeDatabase(connName);
    }
}

}
