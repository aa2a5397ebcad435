/*
 * Sorts a database error into a small set of faults and gives each known one a Portuguese text for
 * the clerk. The numeric code is tried first, then English phrases in the error's words, and the
 * first match wins. A fault left as Other has no text of its own, so the caller's prefix and the
 * server's words are shown instead. Nothing is kept between calls. The statement code in Sql.cpp
 * also sets an error's conflict flag from this classification, so a phrase added here can change
 * more than the message.
 */
#include "platform/db/ServerError.h"

#include "platform/db/Transaction.h"

#include <QSqlError>
#include <initializer_list>

namespace db {

namespace {

bool contains(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive)) return true;
    return false;
}

}

ServerFault classify(const QString& code, const QString& words)
{
    // SQLite's primary result codes (Firebird's SQLCODEs are negative).
    bool numeric = false;
    // A code that is empty or not a number leaves numeric false, and the words alone decide.
    const int n = code.toInt(&numeric);
    // Negative codes must stay out of the mask below: -504 & 0xff is 8, which would pass for a
    // read-only database.
    if (numeric && n > 0) {
        // The low byte of an extended SQLite code is its primary code: 517 (2 * 256 + 5) counts as
        // 5, busy.
        switch (n & 0xff) {
        case 5:   // SQLITE_BUSY
        case 6:   // SQLITE_LOCKED
            return ServerFault::Conflict;
        case 8: return ServerFault::ReadOnly;
        case 11:  // SQLITE_CORRUPT
        case 26:  // SQLITE_NOTADB
            return ServerFault::Damaged;
        case 13: return ServerFault::DiskFull;
        case 23: return ServerFault::NoPermission;   // SQLITE_AUTH
        // Other codes are still judged by their words: 14 with "unable to open database file" ends
        // as Missing.
        default: break;
        }
    }
    if (code == QLatin1String("-913")
        || contains(words, {"deadlock", "lock conflict", "lock time-out", "lock request time out", "update conflicts",
                            "database is locked", "database table is locked"}))
        return ServerFault::Conflict;
    if (contains(words, {"user name and password are not defined", "login failed", "password authentication failed"}))
        return ServerFault::Login;
    if (contains(words, {"disk is full", "no space left on device", "disk quota exceeded"})) return ServerFault::DiskFull;
    if (contains(words, {"file is not a database", "malformed", "not a valid database", "appears corrupt",
                         "wrong page type", "checksum error", "unsupported on-disk structure"}))
        return ServerFault::Damaged;
    if (contains(words, {"readonly database", "read-only database", "read only database"})) return ServerFault::ReadOnly;
    // Tested before Missing, so a text that has both "unable to open database file" and
    // "permission denied" is a matter of access.
    if (contains(words, {"permission denied", "operation not permitted", "no permission for"}))
        return ServerFault::NoPermission;
    if (contains(words, {"no such file or directory", "unable to open database file"})) return ServerFault::Missing;
    // Goes before Shutdown: a failed network request that also reports an error writing to the
    // connection is Unreachable.
    if (contains(words, {"unable to complete network request", "failed to establish a connection",
                         "failed to locate host", "connection refused", "no route to host"}))
        return ServerFault::Unreachable;
    if (contains(words, {"shutdown", "error writing data to the connection", "error reading data from the connection",
                         "connection lost"}))
        return ServerFault::Shutdown;
    return ServerFault::Other;
}

QString serverWords(const QSqlError& e)
{
    return (e.databaseText() + u' ' + e.driverText()).trimmed();
}

// Both texts are searched, so a phrase found only in the driver's text counts too.
ServerFault classify(const QSqlError& e) { return classify(e.nativeErrorCode(), e.databaseText() + u' ' + e.driverText()); }

QString faultMessage(ServerFault f)
{
    switch (f) {
    case ServerFault::Other: break;
    case ServerFault::Conflict: return busyMessage();
    case ServerFault::Login:
        return QStringLiteral("O servidor de banco de dados recusou o usuário ou a senha. Confira o usuário e a senha "
                              "configurados para a conexão.");
    case ServerFault::Unreachable:
        return QStringLiteral("O servidor de banco de dados não respondeu. Confira se ele está ligado e se este "
                              "computador o alcança pela rede.");
    case ServerFault::Missing:
        return QStringLiteral("O banco de dados não foi encontrado no local configurado. Confira o caminho da conexão.");
    case ServerFault::Shutdown:
        return QStringLiteral("O banco de dados foi desligado no servidor ou a conexão com ele caiu. Aguarde o "
                              "responsável liberá-lo e entre no sistema de novo.");
    case ServerFault::DiskFull:
        return QStringLiteral("Não há espaço livre no disco do banco de dados. Nada foi gravado: libere espaço nesse "
                              "disco e tente de novo.");
    case ServerFault::ReadOnly:
        return QStringLiteral("O banco de dados está somente para leitura: nada pode ser gravado nele. Peça ao "
                              "responsável pela instalação que libere a gravação.");
    case ServerFault::Damaged:
        return QStringLiteral("O banco de dados está danificado ou não é um banco de dados do sistema. Avise o "
                              "responsável pela instalação.");
    case ServerFault::NoPermission:
        return QStringLiteral("O acesso ao banco de dados foi negado: o usuário do sistema ou do servidor não tem "
                              "permissão. Peça ao responsável pela instalação que libere o acesso.");
    }
    // Reached for Other; errorMessage takes the empty text as the sign of an unknown fault.
    return {};
}

QString errorMessage(const QSqlError& e, const QString& prefix)
{
    const QString known = faultMessage(classify(e));
    if (!known.isEmpty()) return known;
    // The prefix is joined as it stands, so it must bring its own separator, as "Erro no banco de
    // dados: " does.
    return prefix + (e.databaseText().isEmpty() ? e.driverText() : e.databaseText());
}

}
