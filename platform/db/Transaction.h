#pragma once
// One user action = one transaction: all its rows or none.
//
//   db::Transaction t(database);   // SQLite: BEGIN IMMEDIATE; Firebird: server transaction
//   ... post rows, take counters ...
//   t.commit();                    // without it the destructor rolls back
//
// A Transaction opened while another is active on the same connection (a
// routine that takes a counter inside its caller's transaction) joins it:
// its commit does nothing, its rollback (or destruction without commit)
// dooms the outer one, whose commit then throws and rolls back.
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace db {

// Tables a transaction holds against other writers for its whole life
// (bulk work that must see and leave them unchanged by anyone else).
struct Reservation {
    QStringList write;   // others may read them, not write
    QStringList read;    // others may read them too
};

class Transaction {
public:
    explicit Transaction(Database& db);
    // Outermost: SQLite takes the exclusive lock (BEGIN EXCLUSIVE), Firebird
    // reserves the tables at the start, waiting for other writers as long
    // as any lock wait; a server that cannot have them throws. Joining an
    // active transaction reserves nothing more.
    Transaction(Database& db, const Reservation& reservation);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    // As commit(), but the server's work runs in a thread of its own while
    // `meanwhile` is called on this one about every 100 ms until it is done:
    // a commit that keeps the server busy for seconds (much metadata) leaves
    // the caller's window alive. `meanwhile` must not use this connection.
    // A commit once sent is not stopped: if the process ends meanwhile, the
    // server keeps it whole or undoes it whole.
    void commit(const std::function<void()>& meanwhile);
    void rollback();
    bool outermost() const { return m_outer; }

    static bool active(const Database& db);
    // Tells one outermost transaction of the connection from the next (a
    // row read in it stays as read until it ends); 0 without one.
    static quint64 current(const Database& db);

private:
    Database& m_db;
    bool m_outer = false;
    bool m_done = false;
};

// Runs `action` in a transaction and commits it; when the database reports a
// lock or update conflict, rolls back and runs it again, as long as the wait
// for other workstations stays within busyWaitMs() in all. Then it throws the
// conflict (its message: busyMessage()), and nothing of `action` is written.
// Inside an outer transaction it just runs `action`.
void inTransaction(Database& db, const std::function<void()>& action);

// The longest a user action waits for rows another workstation holds (every
// lock wait and retry of one action together): 15 s unless set.
int busyWaitMs();
void setBusyWaitMs(int ms);
// What the user reads when that wait runs out.
QString busyMessage();

}
