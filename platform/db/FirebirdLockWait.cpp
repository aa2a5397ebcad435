#include "platform/db/FirebirdLockWait.h"

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>
#include <ibase.h>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace db::firebird {

namespace {
thread_local int t_seconds = 0;
// Reservation clauses of the next start: (name, write) pairs.
thread_local std::vector<std::pair<std::string, bool>>* t_reservas = nullptr;
std::atomic<long> g_starts{0};

// The client library's own layout of one database entry of a multiple start.
struct Teb {
    isc_db_handle* database;
    int tpbLength;
    const char* tpb;
};

using StartMultiple = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, short, void*);

// The client library's own entry point `name`.
void* real(const char* name)
{
    // The driver plugin has loaded the client library before it calls into it.
    void* lib = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) lib = dlopen("libfbclient.so", RTLD_NOW | RTLD_NOLOAD);
    void* sym = lib ? dlsym(lib, name) : nullptr;
    if (!sym) sym = dlsym(RTLD_NEXT, name);
    return sym;
}

StartMultiple realStart()
{
    static StartMultiple f = reinterpret_cast<StartMultiple>(real("isc_start_multiple"));
    return f;
}

// Prepared statements outlive the transaction they were prepared in.
//
// The server lets a prepared statement run in any transaction of its
// attachment, but Qt's driver keeps, in each statement, the handle of the
// transaction that was open when it was prepared and runs it there ever
// after. Preparing every statement again in every transaction costs a round
// trip and the server's compilation each time, a good part of a short action,
// and longer locks where the statement runs after a counter is taken. So the
// statements Sql.cpp caches are kept across transactions, and here a statement
// that names a transaction already ended runs in the attachment's current
// one, the transaction db::Transaction started (in a LockWait). Only the
// driver's own transactions end while statements still name them: a
// statement that started a transaction of its own commits it and forgets
// the handle, so a handle that is not live can only be the driver's last one.
std::mutex g_mutex;
std::unordered_set<isc_tr_handle> g_vivas;                      // transactions not yet ended
std::unordered_map<isc_db_handle, isc_tr_handle> g_atual;       // attachment -> db::Transaction's transaction
std::unordered_map<isc_tr_handle, isc_db_handle> g_base;        // that transaction -> its attachment
std::unordered_map<isc_stmt_handle, isc_db_handle> g_comandos;  // statement -> its attachment

void iniciada(isc_tr_handle t, isc_db_handle base, bool daAcao)
{
    std::lock_guard l(g_mutex);
    g_vivas.insert(t);
    if (daAcao) {
        g_atual[base] = t;
        g_base[t] = base;
    }
}

void encerrada(isc_tr_handle t)
{
    std::lock_guard l(g_mutex);
    g_vivas.erase(t);
    auto b = g_base.find(t);
    if (b == g_base.end()) return;
    auto a = g_atual.find(b->second);
    if (a != g_atual.end() && a->second == t) g_atual.erase(a);
    g_base.erase(b);
}

// `*t` after a transaction of the attachment `base` ended: the
// attachment's current action transaction, if there is one.
void seguir(isc_tr_handle* t, isc_db_handle base)
{
    if (!t || *t == 0) return;
    std::lock_guard l(g_mutex);
    if (g_vivas.count(*t)) return;
    auto a = g_atual.find(base);
    if (a != g_atual.end()) *t = a->second;
}

void seguirComando(isc_tr_handle* t, const isc_stmt_handle* comando)
{
    if (!t || *t == 0 || !comando) return;
    isc_db_handle base = 0;
    {
        std::lock_guard l(g_mutex);
        auto c = g_comandos.find(*comando);
        if (c == g_comandos.end()) return;
        base = c->second;
    }
    seguir(t, base);
}

template <typename F>
F realFn(const char* name)
{
    return reinterpret_cast<F>(real(name));
}

ISC_STATUS semBiblioteca(ISC_STATUS* status)
{
    status[0] = isc_arg_gds;
    status[1] = isc_unavailable;
    status[2] = isc_arg_end;
    return status[1];
}

using Encerramento = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*);

// A commit or rollback through the library's `f`; the transaction is
// forgotten once it ended (`mesmoComFalha`: also when the call failed).
ISC_STATUS encerrar(Encerramento f, ISC_STATUS* status, isc_tr_handle* transaction, bool mesmoComFalha)
{
    if (!f) return semBiblioteca(status);
    const isc_tr_handle t = transaction ? *transaction : 0;
    const ISC_STATUS r = f(status, transaction);
    if (r == 0 || mesmoComFalha) encerrada(t);
    return r;
}
}

LockWait::LockWait(int seconds) : m_previous(t_seconds) { t_seconds = seconds < 1 ? 1 : seconds; }
LockWait::~LockWait() { t_seconds = m_previous; }

Reservation::Reservation(const QStringList& write, const QStringList& read)
{
    auto* v = new std::vector<std::pair<std::string, bool>>;
    for (const QString& t : write) v->emplace_back(t.toUpper().toStdString(), true);
    for (const QString& t : read) v->emplace_back(t.toUpper().toStdString(), false);
    delete t_reservas;
    t_reservas = v;
}

Reservation::~Reservation()
{
    delete t_reservas;
    t_reservas = nullptr;
}

long startsWithLockWait() { return g_starts.load(); }

}

extern "C" ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS* status, isc_tr_handle* transaction,
                                                               short count, ...)
{
    using namespace db::firebird;
    std::vector<Teb> teb(count > 0 ? size_t(count) : 0);
    va_list ap;
    va_start(ap, count);
    for (Teb& t : teb) {
        t.database = va_arg(ap, isc_db_handle*);
        t.tpbLength = va_arg(ap, int);
        t.tpb = va_arg(ap, const char*);
    }
    va_end(ap);

    const int seconds = t_seconds;
    char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait,
                  isc_tpb_lock_timeout, 4, char(seconds & 0xff), char((seconds >> 8) & 0xff),
                  char((seconds >> 16) & 0xff), char((seconds >> 24) & 0xff)};
    std::vector<char> comReservas;
    // A start of db::Transaction: the transaction its cached statements run in.
    const bool daAcao = seconds > 0 && teb.size() == 1 && teb[0].tpbLength == 0 && teb[0].database;
    if (daAcao) {
        teb[0].tpb = tpb;
        teb[0].tpbLength = int(sizeof tpb);
        if (t_reservas && !t_reservas->empty()) {
            comReservas.assign(tpb, tpb + sizeof tpb);
            for (const auto& [nome, escrita] : *t_reservas) {
                comReservas.push_back(escrita ? isc_tpb_lock_write : isc_tpb_lock_read);
                comReservas.push_back(char(nome.size()));
                comReservas.insert(comReservas.end(), nome.begin(), nome.end());
                comReservas.push_back(escrita ? isc_tpb_protected : isc_tpb_shared);
            }
            teb[0].tpb = comReservas.data();
            teb[0].tpbLength = int(comReservas.size());
        }
        ++g_starts;
    }
    StartMultiple start = realStart();
    if (!start) return semBiblioteca(status);
    const ISC_STATUS r = start(status, transaction, count, teb.data());
    if (r == 0 && transaction && *transaction)
        iniciada(*transaction, teb.size() == 1 && teb[0].database ? *teb[0].database : 0, daAcao);
    return r;
}

extern "C" ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle* transaction)
{
    using namespace db::firebird;
    static auto f = realFn<Encerramento>("isc_rollback_transaction");
    // A rollback that failed leaves no transaction the client can still use.
    return encerrar(f, status, transaction, true);
}

extern "C" ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* transaction)
{
    using namespace db::firebird;
    static auto f = realFn<Encerramento>("isc_commit_transaction");
    const isc_tr_handle t = transaction ? *transaction : 0;
    const ISC_STATUS r = encerrar(f, status, transaction, false);
    // A commit the server refused (a table made twice, a unique index over
    // rows that repeat) leaves the transaction open on the server, holding
    // every row and lock it took, while the driver forgets its handle after
    // any commit: its rollback afterwards finds none, and the transaction
    // lived on until the connection closed, so the next try of the same
    // writes waited for it or collided with it. It is undone here, and the
    // commit's error stays what the caller reads.
    if (r != 0 && t != 0) {
        ISC_STATUS_ARRAY outro = {};
        isc_tr_handle resto = t;
        isc_rollback_transaction(outro, &resto);
    }
    return r;
}

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS* status, isc_db_handle* database,
                                                             isc_stmt_handle* statement)
{
    using namespace db::firebird;
    static auto f = realFn<ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*, isc_stmt_handle*)>("isc_dsql_allocate_statement");
    if (!f) return semBiblioteca(status);
    const ISC_STATUS r = f(status, database, statement);
    if (r == 0 && statement && *statement && database) {
        std::lock_guard l(g_mutex);
        g_comandos[*statement] = *database;
    }
    return r;
}

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle* statement,
                                                         unsigned short option)
{
    using namespace db::firebird;
    static auto f = realFn<ISC_STATUS (*)(ISC_STATUS*, isc_stmt_handle*, unsigned short)>("isc_dsql_free_statement");
    if (!f) return semBiblioteca(status);
    const isc_stmt_handle s = statement ? *statement : 0;
    const ISC_STATUS r = f(status, statement, option);
    if ((option & DSQL_drop) && s) {
        std::lock_guard l(g_mutex);
        g_comandos.erase(s);
    }
    return r;
}

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* transaction,
                                                  isc_stmt_handle* statement, unsigned short dialect, const XSQLDA* in)
{
    using namespace db::firebird;
    static auto f = realFn<ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const XSQLDA*)>(
        "isc_dsql_execute");
    if (!f) return semBiblioteca(status);
    seguirComando(transaction, statement);
    return f(status, transaction, statement, dialect, in);
}

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* status, isc_tr_handle* transaction,
                                                   isc_stmt_handle* statement, unsigned short dialect, const XSQLDA* in,
                                                   const XSQLDA* out)
{
    using namespace db::firebird;
    static auto f = realFn<ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const XSQLDA*,
                                          const XSQLDA*)>("isc_dsql_execute2");
    if (!f) return semBiblioteca(status);
    seguirComando(transaction, statement);
    return f(status, transaction, statement, dialect, in, out);
}

extern "C" ISC_STATUS ISC_EXPORT isc_create_blob2(ISC_STATUS* status, isc_db_handle* database,
                                                  isc_tr_handle* transaction, isc_blob_handle* blob, ISC_QUAD* id,
                                                  short bpbLength, const ISC_SCHAR* bpb)
{
    using namespace db::firebird;
    static auto f = realFn<ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*, isc_tr_handle*, isc_blob_handle*, ISC_QUAD*, short,
                                          const ISC_SCHAR*)>("isc_create_blob2");
    if (!f) return semBiblioteca(status);
    if (database) seguir(transaction, *database);
    return f(status, database, transaction, blob, id, bpbLength, bpb);
}

extern "C" ISC_STATUS ISC_EXPORT isc_open_blob2(ISC_STATUS* status, isc_db_handle* database, isc_tr_handle* transaction,
                                                isc_blob_handle* blob, ISC_QUAD* id, ISC_USHORT bpbLength,
                                                const ISC_UCHAR* bpb)
{
    using namespace db::firebird;
    static auto f = realFn<ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*, isc_tr_handle*, isc_blob_handle*, ISC_QUAD*,
                                          ISC_USHORT, const ISC_UCHAR*)>("isc_open_blob2");
    if (!f) return semBiblioteca(status);
    if (database) seguir(transaction, *database);
    return f(status, database, transaction, blob, id, bpbLength, bpb);
}
