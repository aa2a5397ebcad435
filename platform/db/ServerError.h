#pragma once
// What a database error means, told from its code and the server's (or
// SQLite's) own words, which come in English: the clerk reads the
// project's own Portuguese text for the faults ordinary operation meets,
// and the server's words only for a fault this list does not know.
#include <QString>

class QSqlError;

namespace db {

enum class ServerFault {
    Other,          // not one of these: the server's words are shown
    Conflict,       // another workstation holds the row or the file (the action may be retried)
    Login,          // user name or password refused
    Unreachable,    // no answer from the server's machine
    Missing,        // no database at the configured place
    Shutdown,       // the database was shut down or the connection lost
    DiskFull,
    ReadOnly,
    Damaged,        // not a database, or a damaged one
    NoPermission,   // the operating system or the server refuses access
};

// `code` is the driver's native code (SQLite's result code, Firebird's SQLCODE).
ServerFault classify(const QString& code, const QString& words);
ServerFault classify(const QSqlError& e);
// The server's own words of an error (database and driver text).
QString serverWords(const QSqlError& e);
// The clerk's text for a fault; empty for Other. Conflict is busyMessage().
QString faultMessage(ServerFault f);
// The message of an error: its fault's text, or `prefix` followed by the
// server's words (its database text, else its driver's) for an unknown one.
QString errorMessage(const QSqlError& e, const QString& prefix);

}
