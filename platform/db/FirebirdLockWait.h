#pragma once
// Firebird transactions that wait for a locked row a bounded time.
//
// Qt's Firebird driver starts every server transaction with the engine's
// default parameters: snapshot isolation, waiting without limit. A snapshot
// transaction that reads a counter row WITH LOCK after another workstation
// changed it fails with an update conflict, and a row held by a workstation
// whose clerk went to lunch blocks the next one for good. Transactions begun
// by db::Transaction are therefore started read committed, waiting for a
// locked row at most the given time: the read then returns the row as the
// other workstation committed it, and a wait that runs out ends in a lock
// time-out the caller reports.
//
// The driver gives no way to pass those parameters, so this module supplies
// the client library's transaction-start entry point itself (the program
// exports it, the driver plugin binds to it) and forwards every call to the
// library, changing the parameters only of a start made inside a LockWait.
// It also supplies the entry points that end a transaction and run a
// statement, so that a statement prepared in an earlier transaction of the
// connection runs in the one open now (see FirebirdLockWait.cpp).
#include <QStringList>

namespace db::firebird {

class LockWait {
public:
    explicit LockWait(int seconds);
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;
private:
    int m_previous;
};

// Tables the next transaction started inside a LockWait on this thread
// reserves from its start: `write` for protected write (other
// transactions may read them but not write), `read` for shared read.
// Names as the server stores them (upper case for unquoted names).
class Reservation {
public:
    Reservation(const QStringList& write, const QStringList& read);
    ~Reservation();
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
};

// How many server transactions were started with the bounded wait (tests
// check the driver really goes through this module).
long startsWithLockWait();

}
