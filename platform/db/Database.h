#pragma once
// Named databases, our stand-in for the engine's named database objects.
// A name ("Ravavozov", "DBCadastros" ...) is configured once for a back-end
// and then every dataset refers to it. Two names configured with the same
// back-end and location share one connection, so a row posted through one
// is seen through the other at once and they never lock each other out.
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace db {

enum class Backend { SQLite, Firebird, ODBC };

struct ConnectionParams {
    Backend backend = Backend::SQLite;
    // SQLite: the database file. Firebird: "host:path", "host/port:path" or a
    // local path (embedded engine). ODBC: the DSN or a full connection string.
    QString location;
    QString user;
    QString password;
    QString options;    // driver connect options, as Qt takes them
};

class Database {
public:
    explicit Database(QString name);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& name() const { return m_name; }
    Backend backend() const { return m_params.backend; }
    const ConnectionParams& params() const { return m_params; }

    // Disconnects and sets new parameters.
    void configure(const ConnectionParams& p);
    // Connects; on failure returns false with a Portuguese message in *error
    // (a known fault in the project's words) and the server's (or driver's)
    // own words in *serverText.
    bool open(QString* error = nullptr, QString* serverText = nullptr);
    void close();
    bool isOpen() const;

    // The Qt connection this name uses (shared with other names on the same
    // location). Valid only after open().
    QSqlDatabase connection() const;
    QString connectionName() const { return m_connectionName; }

    static QString driverFor(Backend b);

private:
    QString m_name;
    ConnectionParams m_params;
    QString m_connectionName;
    bool m_owner = false;
};

// Runs `work` on a thread of its own, to which `db`'s connection is lent
// meanwhile (and every other name's on the same location), while this
// thread calls `meanwhile` about every 50 ms until the work is done; what
// `work` throws is thrown here. For work that keeps the server writing for
// seconds (the commits of a first start on a slow disk) while a window must
// stay alive: `meanwhile` may repaint, but this thread must not use the
// connection until runAside returns.
void runAside(Database& db, const std::function<void()>& work, const std::function<void()>& meanwhile);

}
