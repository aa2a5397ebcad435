#include "platform/db/FirebirdLockWait.h"

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>
#include <ibase.h>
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

StartMultiple realStart()
{
    static StartMultiple f = [] {
        // The driver plugin has loaded the client library before it starts a transaction.
        void* lib = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) lib = dlopen("libfbclient.so", RTLD_NOW | RTLD_NOLOAD);
        void* sym = lib ? dlsym(lib, "isc_start_multiple") : nullptr;
        if (!sym) sym = dlsym(RTLD_NEXT, "isc_start_multiple");
        return reinterpret_cast<StartMultiple>(sym);
    }();
    return f;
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
    if (seconds > 0 && teb.size() == 1 && teb[0].tpbLength == 0) {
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
    if (!start) {
        status[0] = isc_arg_gds;
        status[1] = isc_unavailable;
        status[2] = isc_arg_end;
        return status[1];
    }
    return start(status, transaction, count, teb.data());
}
