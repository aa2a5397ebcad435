#include "platform/db/Transaction.h"

#include "platform/db/FirebirdLockWait.h"
#include "platform/db/ServerError.h"
#include "platform/db/Sql.h"
#include "platform/db/SqlCache.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>
#include <chrono>
#include <future>
#include <optional>

namespace db {

namespace {
struct Tx {
    int depth = 0;
    bool doomed = false;
    quint64 id = 0;
};
quint64 g_nextTx = 0;
QHash<QString, Tx>& open() { static QHash<QString, Tx> h; return h; }

int g_busyWaitMs = 15000;
// Statements a Firebird connection keeps prepared between transactions.
constexpr int kMaxCachedFirebird = 400;
// The end of the wait of the action inTransaction is running, if any.
thread_local QDeadlineTimer* t_deadline = nullptr;

int remainingMs()
{
    if (!t_deadline) return g_busyWaitMs;
    return int(qMax<qint64>(1, t_deadline->remainingTime()));
}

void begin(Database& db, const Reservation* reservation = nullptr)
{
    const int waitMs = remainingMs();
    if (db.backend() == Backend::SQLite) {
        // The wait for another workstation's write lock is what is left of
        // the action's wait. BEGIN IMMEDIATE takes the write lock now: two
        // workstations never both read a counter and then both write it.
        sql::execDirect(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(waitMs));
        sql::execDirect(db, reservation ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        // Firebird's cached statements run in whichever transaction is the
        // connection's current one (FirebirdLockWait.cpp); SQL Server's are
        // prepared again in each.
        if (db.backend() != Backend::Firebird) sql::dropCache(db.connectionName());
        QSqlDatabase c = db.connection();
        bool ok;
        if (db.backend() == Backend::Firebird) {
            firebird::LockWait wait((waitMs + 999) / 1000);
            std::optional<firebird::Reservation> reserva;
            if (reservation) reserva.emplace(reservation->write, reservation->read);
            ok = c.transaction();
        } else {
            // SQL Server waits for a lock as long as the session says.
            sql::execDirect(db, QStringLiteral("SET LOCK_TIMEOUT %1").arg(waitMs));
            ok = c.transaction();
        }
        if (!ok) {
            const QSqlError err = c.lastError();
            const QString known = faultMessage(classify(err));
            Error e(known.isEmpty() ? QStringLiteral("Não foi possível iniciar a transação.") : known, err.text());
            e.conflict = classify(err) == ServerFault::Conflict;
            e.serverText = serverWords(err);
            throw e;
        }
    }
}

void end(Database& db, bool commit, const std::function<void()>& meanwhile = {})
{
    if (db.backend() == Backend::SQLite) {
        sql::execDirect(db, commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
        return;
    }
    // SQL Server's cached statements belong to this transaction. Firebird's
    // are kept for the next one, but each holds memory on the server: a
    // connection that has gathered many (lists of varying length give a text
    // each) prepares its statements afresh.
    if (db.backend() != Backend::Firebird || sql::cachedCount(db.connectionName()) > kMaxCachedFirebird)
        sql::dropCache(db.connectionName());
    QSqlDatabase c = db.connection();
    bool ok;
    if (commit && meanwhile) {
        // The handle is taken here: Qt hands a named connection only to the
        // thread that opened it. The driver is used by the worker alone until
        // it is done; this thread only waits. It wakes four times as often as
        // a window must repaint (200 ms), so a busy machine that holds it back
        // a while still repaints in time.
        auto done = std::async(std::launch::async, [c]() mutable { return c.commit(); });
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) meanwhile();
        ok = done.get();
    } else {
        ok = commit ? c.commit() : c.rollback();
    }
    if (!ok) {
        const QSqlError err = c.lastError();
        const QString t = err.text();
        const ServerFault fault = classify(err);
        const bool conflict = fault == ServerFault::Conflict || t.contains(QLatin1String("conflict"), Qt::CaseInsensitive);
        const QString known = faultMessage(conflict ? ServerFault::Conflict : fault);
        Error e(!known.isEmpty() ? known
                : commit         ? QStringLiteral("Não foi possível gravar a transação.")
                                 : QStringLiteral("Não foi possível desfazer a transação."),
                t);
        e.conflict = conflict;
        e.serverText = serverWords(err);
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
        t.id = ++g_nextTx;
        m_outer = true;
    }
    ++t.depth;
}

Transaction::Transaction(Database& db, const Reservation& reservation) : m_db(db)
{
    Tx& t = open()[db.connectionName()];
    if (t.depth == 0) {
        begin(db, &reservation);
        t.doomed = false;
        t.id = ++g_nextTx;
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

quint64 Transaction::current(const Database& db)
{
    auto it = open().constFind(db.connectionName());
    return it != open().constEnd() && it->depth > 0 ? it->id : 0;
}

void Transaction::commit() { commit({}); }

void Transaction::commit(const std::function<void()>& meanwhile)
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
        end(m_db, true, meanwhile);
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

int busyWaitMs() { return g_busyWaitMs; }
void setBusyWaitMs(int ms) { g_busyWaitMs = qMax(1, ms); }
QString busyMessage() { return QStringLiteral("Registro em uso por outra estação. Tente novamente."); }

void inTransaction(Database& db, const std::function<void()>& action)
{
    if (Transaction::active(db)) return action();
    QDeadlineTimer deadline(g_busyWaitMs);
    struct Scope {
        QDeadlineTimer* previous;
        explicit Scope(QDeadlineTimer* d) : previous(t_deadline) { t_deadline = d; }
        ~Scope() { t_deadline = previous; }
    } scope(&deadline);
    for (int i = 1;; ++i) {
        try {
            Transaction t(db);
            action();
            t.commit();
            return;
        } catch (const Error& e) {
            if (!e.conflict) throw;
            // Lock waits already took their share; a deadlock or a conflict
            // the engine reports at once is tried again after a short pause,
            // spread so that two workstations do not meet again.
            const qint64 pause = qMin<qint64>(2 + QRandomGenerator::global()->bounded(5 * qMin(i, 20)),
                                              deadline.remainingTime());
            if (deadline.hasExpired() || pause <= 0) {
                Error busy(busyMessage(), e.detail());
                busy.conflict = true;
                throw busy;
            }
            QThread::msleep(quint64(pause));
        }
    }
}

}
