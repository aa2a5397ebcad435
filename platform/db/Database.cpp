#include "platform/db/Database.h"

#include "platform/db/ServerError.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <chrono>
#include <csignal>
#include <future>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sqlite3.h>

namespace db {

namespace {
// The connections lent to the thread that runs work aside (runAside): Qt
// hands a named connection only to the thread that opened it.
thread_local const QHash<QString, QSqlDatabase>* t_emprestadas = nullptr;

// Connections shared by names on the same location: key -> user count.
QHash<QString, int>& usuarios()
{
    static QHash<QString, int> h;
    return h;
}

// SQLite empties a connection's page cache whenever another connection has
// written since its last transaction: with several workstations, at nearly
// every transaction. glibc hands memory freed at the top of the heap back to
// the system as soon as 128 KB are free, so every transaction gave the pages
// back and faulted them in again while it held the write lock: ten
// workstations do about a fifth more actions a second when the process keeps
// up to 32 MB freed instead.
void keepFreedPages()
{
#ifdef M_TRIM_THRESHOLD
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024); });
#endif
}

// The write-ahead log of a shared SQLite file. SQLite's own automatic
// checkpoint copies the log into the database but starts the log over only
// when no connection is reading from it at that instant; with several
// workstations one of them nearly always is, and the log grew by the
// gigabyte in a busy day. Each connection therefore checkpoints after its
// commits: the usual passive copy every kPassiveFrames pages, and once the
// log passes kRestartBytes a checkpoint that also waits, briefly, for the
// readers still inside the log to finish (readers starting meanwhile read
// the database itself) and then starts the log over. A failed try is
// repeated only after another kRetryBytes, so a clerk's commit waits at most
// kRestartWaitMs now and then, and kForceWaitMs past kForceBytes.
constexpr int kPassiveFrames = 1000;
constexpr qint64 kRestartBytes = 16 * 1024 * 1024;
constexpr qint64 kRetryBytes = 2 * 1024 * 1024;
constexpr qint64 kForceBytes = 40 * 1024 * 1024;
constexpr int kRestartWaitMs = 100;
constexpr int kForceWaitMs = 1000;
// What a log left larger by a burst is cut back to when it starts over.
constexpr qint64 kLogKeptBytes = 16 * 1024 * 1024;

struct WalState {
    qint64 pageSize = 4096;
    int nextTry = 0;   // frames at which a failed restart is tried again
};

QHash<sqlite3*, WalState>& walStates()
{
    static QHash<sqlite3*, WalState> h;
    return h;
}

int afterCommit(void*, sqlite3* s, const char* schema, int frames)
{
    if (frames < kPassiveFrames) return SQLITE_OK;
    WalState& w = walStates()[s];
    const qint64 bytes = qint64(frames) * w.pageSize;
    if (bytes < kRestartBytes) {
        sqlite3_wal_checkpoint_v2(s, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    // Past the mark no passive copies: they would only take the checkpoint
    // lock from the workstation trying to start the log over.
    if (frames < w.nextTry) return SQLITE_OK;
    sqlite3_busy_timeout(s, bytes >= kForceBytes ? kForceWaitMs : kRestartWaitMs);
    int log = 0, copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(s, schema, SQLITE_CHECKPOINT_RESTART, &log, &copied);
    sqlite3_busy_timeout(s, busyWaitMs());
    // log is -1 when another workstation was checkpointing: it is left to it.
    w.nextTry = rc == SQLITE_OK ? 0 : frames + int(kRetryBytes / w.pageSize);
    return SQLITE_OK;
}

sqlite3* sqliteHandle(const QSqlDatabase& d)
{
    const QVariant h = d.driver() ? d.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

void boundLog(QSqlDatabase& d)
{
    sqlite3* s = sqliteHandle(d);
    if (!s) return;
    QSqlQuery q(d);
    WalState w;
    if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next()) w.pageSize = qMax<qint64>(512, q.value(0).toLongLong());
    q.exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(kLogKeptBytes));
    q.finish();
    walStates().insert(s, w);
    sqlite3_wal_hook(s, afterCommit, nullptr);
}

void unboundLog(const QSqlDatabase& d)
{
    sqlite3* s = sqliteHandle(d);
    if (!s) return;
    sqlite3_wal_hook(s, nullptr, nullptr);
    walStates().remove(s);
}

// SQLite's own upper() and lower() know only ASCII; case-insensitive searches
// must match "joão" with "JOÃO" as Firebird's UTF8 does.
void unicodeCase(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString s = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const QByteArray r = (sqlite3_user_data(ctx) ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
}

// The stored text of a date (no user data) or date-time column's value, in
// the one form of Sql.h: the start-up brings old rows to it (Schema.cpp).
void storedDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString s = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const QByteArray r = sql::storedForm(sqlite3_user_data(ctx) ? FieldType::DateTime : FieldType::Date, s).toUtf8();
    sqlite3_result_text(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
}

void installSqliteFunctions(QSqlDatabase& d)
{
    const QVariant h = d.driver()->handle();
    if (qstrcmp(h.typeName(), "sqlite3*") != 0) return;
    sqlite3* s = *static_cast<sqlite3* const*>(h.data());
    if (!s) return;
    static int upper = 1;
    sqlite3_create_function_v2(s, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &upper, unicodeCase, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, unicodeCase, nullptr, nullptr, nullptr);
    static int dateTime = 1;
    sqlite3_create_function_v2(s, "forma_data", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, storedDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s, "forma_data_hora", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &dateTime, storedDate, nullptr,
                               nullptr, nullptr);
}

// The Firebird client puts handlers of its own on SIGINT and SIGTERM when a
// process first connects; they only drop the connections, so a program told
// to end would go on running without its database. While it connects the
// two signals wait (held in this thread), and the handlers the program had
// are put back before either can arrive.
class KeepSignalHandlers {
public:
    KeepSignalHandlers()
    {
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGINT);
        sigaddset(&s, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &s, &m_mask);
        sigaction(SIGINT, nullptr, &m_int);
        sigaction(SIGTERM, nullptr, &m_term);
    }
    ~KeepSignalHandlers()
    {
        sigaction(SIGINT, &m_int, nullptr);
        sigaction(SIGTERM, &m_term, nullptr);
        pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
    }
    KeepSignalHandlers(const KeepSignalHandlers&) = delete;
    KeepSignalHandlers& operator=(const KeepSignalHandlers&) = delete;

private:
    sigset_t m_mask;
    struct sigaction m_int {}, m_term {};
};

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

bool Database::isOpen() const { return !m_connectionName.isEmpty() && connection().isOpen(); }

QSqlDatabase Database::connection() const
{
    if (t_emprestadas)
        if (auto it = t_emprestadas->constFind(m_connectionName); it != t_emprestadas->constEnd()) return *it;
    return QSqlDatabase::database(m_connectionName, false);
}

void runAside(Database& db, const std::function<void()>& work, const std::function<void()>& meanwhile)
{
    const QHash<QString, QSqlDatabase> emprestadas{{db.connectionName(), db.connection()}};
    auto feito = std::async(std::launch::async, [&] {
        // SIGTERM stays with the thread that waits for it.
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &s, nullptr);
        t_emprestadas = &emprestadas;
        struct Devolver {
            ~Devolver() { t_emprestadas = nullptr; }
        } devolver;
        work();
    });
    while (feito.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (meanwhile) meanwhile();
    feito.get();
}

bool Database::open(QString* error, QString* serverText)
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
        opts = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyWaitMs());
    if (m_params.backend == Backend::Firebird && !opts.contains(QLatin1String("LC_CTYPE"), Qt::CaseInsensitive))
        opts = opts.isEmpty() ? QStringLiteral("ISC_DPB_LC_CTYPE=UTF8") : opts + QStringLiteral(";ISC_DPB_LC_CTYPE=UTF8");
    d.setConnectOptions(opts);
    std::optional<KeepSignalHandlers> keep;
    if (m_params.backend == Backend::Firebird) keep.emplace();
    const bool opened = d.open();
    keep.reset();
    if (!opened) {
        const QSqlError e = d.lastError();
        if (serverText) *serverText = e.text();
        // A known fault in the project's words; any other in the server's.
        const QString known = faultMessage(classify(e));
        return fail(QStringLiteral("Não foi possível conectar ao banco de dados \"%1\" (%2): %3")
                        .arg(m_name, m_params.location, known.isEmpty() ? e.text() : known));
    }
    if (m_params.backend == Backend::SQLite) {
        keepFreedPages();
        QSqlQuery q(d);
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // LIKE matches case as on the servers; case-insensitive searches say so with UPPER().
        q.exec(QStringLiteral("PRAGMA case_sensitive_like=ON"));
        // Large sorts (a year of stock lines in report order) use helper
        // threads: a report's ORDER BY over hundreds of thousands of rows
        // takes a third less time on the workstations' several cores.
        q.exec(QStringLiteral("PRAGMA threads=4"));
        // The pragma answers with a row; SQLite refuses new functions while
        // a statement is still open.
        q.finish();
        boundLog(d);
        installSqliteFunctions(d);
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
        sql::dropCache(connName);
        {
            QSqlDatabase d = QSqlDatabase::database(connName, false);
            if (d.isOpen()) {
                if (m_params.backend == Backend::SQLite) unboundLog(d);
                d.close();
            }
        }
        QSqlDatabase::removeDatabase(connName);
    }
}

}
