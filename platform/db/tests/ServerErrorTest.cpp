// Errors of the server or of SQLite reach the clerk in the project's own
// Portuguese words when they are faults ordinary operation meets, and in
// the server's words, after the project's prefix, when they are not.
#include "platform/db/ServerError.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/BancoTeste.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>

using namespace db;

namespace {

// Runs one table of faults through classify() and errorMessage(). Each row pairs a native code and
// the server's words with the fault expected of them, so new wording to be recognised needs just a
// new row here.
TEST(ServerError, KnownFaultsByCodeAndWords)
{
    // Words and codes as Firebird's client library and SQLite give them.
    struct Caso {
        // Negative codes are Firebird's SQLCODEs, positive ones SQLite result codes. The code
        // alone cannot settle the fault: -902 stands on rows for seven different faults, so the
        // words have to decide between them.
        const char* code;
        const char* words;
        ServerFault fault;
    };
    // The two "open" rows for /dados/x.fdb differ only in their last words, "No such file or
    // directory" against "Permission denied". A match on "I/O error" or on the operation would
    // give both the same fault.
    const Caso casos[] = {
        {"-902", "Your user name and password are not defined. Ask your database administrator to set up a Firebird login.",
         ServerFault::Login},
        {"-902", "Unable to complete network request to host \"servidor\". Failed to establish a connection.",
         ServerFault::Unreachable},
        {"-902", "I/O error during \"open\" operation for file \"/dados/x.fdb\" Error while trying to open file No such file or directory",
         ServerFault::Missing},
        {"-902", "I/O error during \"open\" operation for file \"/dados/x.fdb\" Error while trying to open file Permission denied",
         ServerFault::NoPermission},
        {"-902", "database /dados/x.fdb shutdown", ServerFault::Shutdown},
        {"-902", "Error writing data to the connection.", ServerFault::Shutdown},
        {"-902", "I/O error during \"write\" operation for file \"/dados/x.fdb\" Error while trying to write to file No space left on device",
         ServerFault::DiskFull},
        {"-913", "deadlock update conflicts with concurrent update", ServerFault::Conflict},
        {"-901", "lock conflict on no wait transaction", ServerFault::Conflict},
        {"-902", "unsupported on-disk structure for file /dados/x.fdb; found 11.2, support 12.0", ServerFault::Damaged},
        {"-551", "no permission for read/select access to TABLE CLIENTES", ServerFault::NoPermission},
        {"5", "database is locked", ServerFault::Conflict},
        {"6", "database table is locked", ServerFault::Conflict},
        {"13", "database or disk is full", ServerFault::DiskFull},
        {"8", "attempt to write a readonly database", ServerFault::ReadOnly},
        {"26", "file is not a database", ServerFault::Damaged},
        {"11", "database disk image is malformed", ServerFault::Damaged},
        {"14", "unable to open database file", ServerFault::Missing},
        // Not a fault of the server: the clerk reads the server's words.
        {"-803", "violation of PRIMARY or UNIQUE KEY constraint \"PK_X\" on table \"X\"", ServerFault::Other},
        {"19", "UNIQUE constraint failed: X.Id", ServerFault::Other},
        {"1", "no such table: X", ServerFault::Other},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.words);
        // The words go in as the database text with the driver text left empty. All rows carry the
        // type ConnectionError, even the lock and key violations, so the result cannot come from
        // the error type.
        const QSqlError e(QString(), QString::fromUtf8(c.words), QSqlError::ConnectionError, QString::fromLatin1(c.code));
        EXPECT_EQ(classify(e), c.fault);
        // The prefix is passed for all rows, but it may show up in the message only when the fault
        // is Other.
        const QString m = errorMessage(e, QStringLiteral("Erro no banco de dados: "));
        if (c.fault == ServerFault::Other) {
            EXPECT_EQ(m, QStringLiteral("Erro no banco de dados: ") + QString::fromUtf8(c.words));
        } else {
            EXPECT_EQ(m, faultMessage(c.fault));
            // The equality above would also hold if both texts were empty, so a fault left without
            // a message is caught here.
            EXPECT_FALSE(m.isEmpty());
            EXPECT_FALSE(m.contains(QString::fromUtf8(c.words)));
        }
    }
    EXPECT_EQ(faultMessage(ServerFault::Conflict), busyMessage());
}

TEST(ServerError, WrongPasswordOnTheServer)
{
    // A skip raised inside a helper returns from the helper alone, so the test must ask
    // IsSkipped() itself and leave before it uses the parameters.
    bancoteste::PularSemBanco(Backend::Firebird);
    if (::testing::Test::IsSkipped()) return;
    QTemporaryDir pasta;
    ConnectionParams p = bancoteste::Parametros(Backend::Firebird, pasta);
    ASSERT_FALSE(p.location.isEmpty());
    // Just the password is changed. The location and the other parameters stay those of the test
    // database, so the login is what the server refuses.
    p.password = QStringLiteral("senha-errada-de-teste");
    Database d(QStringLiteral("SenhaErrada"));
    d.configure(p);
    QString erro, servidor;
    // open() fills two texts: the first is meant for the clerk and must hold the project's words,
    // the second keeps what the server said. The checks below make sure they are not mixed up.
    ASSERT_FALSE(d.open(&erro, &servidor));
    EXPECT_TRUE(erro.contains(faultMessage(ServerFault::Login))) << qPrintable(erro);
    EXPECT_FALSE(erro.contains(u"user name", Qt::CaseInsensitive)) << qPrintable(erro);
    EXPECT_FALSE(servidor.isEmpty());
}

// The damage may show at the open or at the first statement, so both paths are accepted, and both
// must end in the Damaged message.
TEST(ServerError, FileThatIsNotADatabase)
{
    // Declared before the Database, so it is destroyed after it and the folder is removed once the
    // connection object is gone.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("texto.db"));
    {
        // The inner block destroys the QFile, which flushes and closes it, so the bytes are on
        // disk before SQLite opens the same path.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content must not be empty: SQLite takes a file of zero bytes for a new, empty
        // database, and no error would come.
        f.write(QByteArray(4096, 'x'));
    }
    Database d(QStringLiteral("NaoBanco"));
    ConnectionParams p;
    p.backend = Backend::SQLite;
    p.location = arquivo;
    d.configure(p);
    QString erro;
    // SQLite reads the file at the first statement: the open itself may pass.
    if (!d.open(&erro)) {
        EXPECT_TRUE(erro.contains(faultMessage(ServerFault::Damaged))) << qPrintable(erro);
        return;
    }
    try {
        // sqlite_master lives in the file itself, so this query forces SQLite to read the header
        // that the open may have left unread.
        sql::hasRow(d, QStringLiteral("SELECT 1 FROM sqlite_master"));
        ADD_FAILURE() << "a file that is not a database was read";
    } catch (const Error& e) {
        // The exception carries both texts apart: mensagem() has the project's words and nothing
        // else, serverText keeps SQLite's own.
        EXPECT_EQ(e.mensagem(), faultMessage(ServerFault::Damaged));
        EXPECT_TRUE(e.serverText.contains(u"not a database")) << qPrintable(e.serverText);
    }
    // Dropped before the close, so that no cached statement outlives the connection it was
    // prepared on.
    sql::dropCache(d.connectionName());
    d.close();
}

}
