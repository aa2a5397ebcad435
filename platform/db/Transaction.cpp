#include "platform/db/Transaction.h"

#include "platform/db/Sql.h"

#include <QHash>
#include <QSqlError>
#include <QThread>

namespace db {

namespace {
struct Tx {
    int depth = 0;
    bool doomed = false;
};
QHash<QString, Tx>& open() { static QHash<QString, Tx> h; return h; }

void begin(Database& db)
{
    if (db.backend() == Backend::SQLite) {
        // Takes the write lock now: two workstations never both read a
        // counter and then both write it.
        sql::execDirect(db, QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        sql::dropCache(db.connectionName());
        QSqlDatabase c = db.connection();
        if (!c.transaction())
            throw Error(QStringLiteral("Não foi possível iniciar a transação."), c.lastError().text());
    }
}

void end(Database& db, bool commit)
{
    if (db.backend() == Backend::SQLite) {
        sql::execDirect(db, commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
        return;
    }
    sql::dropCache(db.connectionName());   // cached statements belong to this transaction
    QSqlDatabase c = db.connection();
    const bool ok = commit ? c.commit() : c.rollback();
    if (!ok) {
        Error e(commit ? QStringLiteral("Não foi possível gravar a transação.") : QStringLiteral("Não foi possível desfazer a transação."),
                c.lastError().text());
        const QString t = c.lastError().text();
        e.conflict = t.contains(QLatin1String("deadlock"), Qt::CaseInsensitive)
            || t.contains(QLatin1String("conflict"), Qt::CaseInsensitive);
        if (commit) c.rollback();
        throw e;
    }
}
}

Transaction::Transaction(Database& db) : m_db(db)
{
    Tx& t = open()[db.connectionName()];
    if (t.depth == 0) {
        begin(db);
        t.doomed = false;
        m_outer = true;
    }
    ++t.depth;
}

Transaction::~Transaction()
{
    if (m_done) return;
    try {
        rollback();
    } catch (...) {
        // A destructor must not throw; the server drops the transaction with the connection.
    }
}

bool Transaction::active(const Database& db)
{
    auto it = open().constFind(db.connectionName());
    return it != open().constEnd() && it->depth > 0;
}

void Transaction::commit()
{
    if (m_done) throw Error(QStringLiteral("Transação já encerrada."));
    m_done = true;
    Tx& t = open()[m_db.connectionName()];
    --t.depth;
    if (!m_outer) return;
    const bool doomed = t.doomed;
    open().remove(m_db.connectionName());
    if (doomed) {
        end(m_db, false);
        throw Error(QStringLiteral("A operação foi desfeita porque uma etapa dela falhou."));
    }
    try {
        end(m_db, true);
    } catch (const Error&) {
        if (m_db.backend() == Backend::SQLite) {
            try { sql::execDirect(m_db, QStringLiteral("ROLLBACK")); } catch (...) {}
        }
        throw;
    }
}

void Transaction::rollback()
{
    if (m_done) return;
    m_done = true;
    Tx& t = open()[m_db.connectionName()];
    --t.depth;
    if (!m_outer) {
        t.doomed = true;
        return;
    }
    open().remove(m_db.connectionName());
    end(m_db, false);
}

void inTransaction(Database& db, const std::function<void()>& action, int attempts)
{
    if (Transaction::active(db)) return action();
    for (int i = 1;; ++i) {
        try {
            Transaction t(db);
            action();
            t.commit();
            return;
        } catch (const Error& e) {
            if (!e.conflict || i >= attempts) throw;
            QThread::msleep(5 + 7 * i);
        }
    }
}

}
