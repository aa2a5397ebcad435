// Logical database names read from a settings file: extra SQLite files, a
// Firebird server, and the settings that are refused.
#include "Backends.h"

#include "platform/db/NamedConnections.h"
#include "platform/db/Sql.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace db;

namespace {

// Checks how a logical name is resolved to a database through an ini file with one section per
// name. The tests write a settings file beside a temporary main database, build a NamedConnections
// on both and ask it for a database or just its parameters. A name without a section yields the
// main database, a configured one its own connection, and bad settings end in an Error or, from
// params, in false with a text. File permissions are part of the input, because a password is
// accepted only from a file closed to other users, so they are set explicitly after writing.
void writeSettings(const QString& path, const QByteArray& text, QFileDevice::Permissions perms)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    ASSERT_TRUE(f.setPermissions(perms));
}

// These correspond to modes 600 and 644. The second is fine for a file without a password and is
// refused once the file holds one.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kShared = kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Returns the first column of the first row, or -1 when there is no row. A failed statement is
// reported and also gives -1, so the caller's comparison fails too.
int scalar(Database& d, const QString& sql)
{
    QSqlQuery q(d.connection());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0).toInt() : -1;
}

struct MainDb {
    // Declared before the database so that it is destroyed after it: the directory is removed only
    // once the file in it is no longer in use.
    QTemporaryDir dir;
    Database main{QStringLiteral("Ravavozov")};
    MainDb()
    {
        ConnectionParams p;
        p.location = dir.filePath(QStringLiteral("main.sqlite"));
        main.configure(p);
        QString e;
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // open is recorded and the test goes on.
        EXPECT_TRUE(main.open(&e)) << e.toStdString();
    }
    QString settings() const { return dir.filePath(QStringLiteral("Conexoes.ini")); }
};

}

TEST(NamedConnections, NamesWithoutSettingsAreTheMainDatabase)
{
    MainDb m;
    NamedConnections none(m.main, m.settings());   // no file at all
    EXPECT_EQ(&none.database(QStringLiteral("DNTabelaPrecos")), &m.main);
    writeSettings(m.settings(), "[Outro]\nTipo=SQLite\nArquivo=outro.sqlite\n", kShared);
    NamedConnections c(m.main, m.settings());
    EXPECT_FALSE(c.configured(QStringLiteral("Sorquil")));
    EXPECT_EQ(&c.database(QStringLiteral("Sorquil")), &m.main);
    ConnectionParams p;
    QString e;
    // Asking for the parameters of a name without a section also succeeds and gives those of the
    // main database.
    ASSERT_TRUE(c.params(QStringLiteral("Filial"), &p, &e));
    EXPECT_EQ(p.location, m.main.params().location);
}

TEST(NamedConnections, ExtraSqliteFilesOpenByNameAndNamesOnOneFileShareItsConnection)
{
    MainDb m;
    writeSettings(m.settings(),
                  "; branch and company databases\n"
                  "[Filial]\nTipo=SQLite\nArquivo=filial.sqlite\n"
                  "[Sorquil]\nTipo=sqlite\nArquivo=empresa.sqlite\n"
                  "[Empresa2]\nTipo=SQLite\nArquivo=" + m.dir.filePath("empresa.sqlite").toUtf8() + "\n",
                  kShared);
    NamedConnections c(m.main, m.settings());
    Database& filial = c.database(QStringLiteral("Filial"));
    // Names are matched without regard to case: SORQUIL finds [Sorquil], and further down filial
    // gives the same object as Filial. The value of Tipo is just as tolerant.
    Database& sorquil = c.database(QStringLiteral("SORQUIL"));
    EXPECT_NE(&filial, &m.main);
    EXPECT_EQ(filial.name(), QStringLiteral("Filial"));
    EXPECT_EQ(filial.params().location, m.dir.filePath(QStringLiteral("filial.sqlite")));
    EXPECT_EQ(&c.database(QStringLiteral("filial")), &filial);

    sql::execDirect(filial, QStringLiteral("CREATE TABLE Transferencias (Chave INTEGER)"));
    sql::execDirect(filial, QStringLiteral("INSERT INTO Transferencias VALUES (1)"));
    EXPECT_EQ(scalar(filial, QStringLiteral("SELECT COUNT(*) FROM Transferencias")), 1);
    EXPECT_FALSE(m.main.connection().tables().contains(QStringLiteral("Transferencias")));

    // A relative and an absolute path to one file: one connection.
    EXPECT_EQ(c.database(QStringLiteral("Empresa2")).connectionName(), sorquil.connectionName());

    // Closes the extra databases but leaves the main one open. The filial reference stays valid
    // after this, and asking for the name again reopens the file, where the inserted row is still
    // found.
    c.closeAll();
    EXPECT_FALSE(filial.isOpen());
    EXPECT_TRUE(m.main.isOpen());
    EXPECT_EQ(scalar(c.database(QStringLiteral("Filial")), QStringLiteral("SELECT COUNT(*) FROM Transferencias")), 1);
}

TEST(NamedConnections, WrongOrUnsafeSettingsAreRefusedWithoutShowingThePassword)
{
    struct Case {
        const char* settings;
        QFileDevice::Permissions perms;
        const char* message;
    };
    // The first three lack a known type or a required key. The fourth fails on its semicolon,
    // which separates the parts of an ODBC connection string and would let one value add others.
    // The last two hold a password in a file that others can reach; write access for the group
    // alone is enough to be refused, even without read access.
    const Case cases[] = {
        {"[X]\nTipo=Paradox\n", kShared, "tipo de banco de dados \"Paradox\" desconhecido"},
        {"[X]\nTipo=SQLite\n", kShared, "falta a chave Arquivo."},
        {"[X]\nTipo=Firebird\nServidor=localhost\n", kShared, "falta a chave BancoDados."},
        {"[X]\nTipo=ODBC\nServidor=dsn;DRIVER=x\n", kOwnerOnly, "não podem conter"},
        {"[X]\nTipo=SQLite\nArquivo=x.sqlite\nUsuario=u\nSenha=Segredo123\n", kShared, "chmod 600"},
        {"[X]\nTipo=Firebird\nServidor=localhost\nBancoDados=/x.fdb\nSenha=Segredo123\n",
         kOwnerOnly | QFileDevice::WriteGroup, "outros usuários podem lê-lo ou alterá-lo"},
    };
    for (const Case& k : cases) {
        MainDb m;
        writeSettings(m.settings(), k.settings, k.perms);
        NamedConnections c(m.main, m.settings());
        try {
            c.database(QStringLiteral("X"));
            ADD_FAILURE() << k.settings << ": accepted";
        } catch (const Error& e) {
            // The message must lead the user to the section and the file, and still not repeat the
            // password written there.
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Conexão \"X\" do arquivo "))) << e.what();
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(k.message))) << e.what();
            EXPECT_FALSE(e.mensagem().contains(QStringLiteral("Segredo123"))) << e.what();
        }
    }
    // The same password in a file only its owner reaches is used.
    MainDb m;
    // SQLite needs no login, so the user and password can be checked here in the parameters
    // without a server.
    writeSettings(m.settings(), "[X]\nTipo=SQLite\nArquivo=x.sqlite\nUsuario=u\nSenha=Segredo123\n", kOwnerOnly);
    NamedConnections c(m.main, m.settings());
    EXPECT_EQ(c.database(QStringLiteral("X")).params().password, QStringLiteral("Segredo123"));
}

TEST(NamedConnections, FirebirdDatabaseByServerAndPath)
{
    QTemporaryDir dir;
    const ConnectionParams fb = dbtest::params(Backend::Firebird, dir);
    if (fb.location.isEmpty()) GTEST_SKIP() << "Firebird não configurado";
    MainDb m;
    // Splits at the first colon only, so a path with a colon of its own stays whole: host:C:/x.fdb
    // gives host and C:/x.fdb. A colon at position 0 would mean an empty server name.
    const qsizetype colon = fb.location.indexOf(u':');
    ASSERT_GT(colon, 0);
    const QString server = fb.location.left(colon), path = fb.location.mid(colon + 1);
    auto settings = [&](const QString& password) {
        // The four values go into one arg call, which replaces them in a single pass; with chained
        // calls, a password containing %1 would be altered.
        return QStringLiteral("[Sorquil]\nTipo=Firebird\nServidor=%1\nBancoDados=%2\nUsuario=%3\nSenha=%4\n")
            .arg(server, path, fb.user, password).toUtf8();
    };
    writeSettings(m.settings(), settings(fb.password), kOwnerOnly);
    {
        NamedConnections c(m.main, m.settings());
        Database& d = c.database(QStringLiteral("Sorquil"));
        EXPECT_EQ(d.backend(), Backend::Firebird);
        EXPECT_EQ(scalar(d, QStringLiteral("SELECT 1 FROM RDB$DATABASE")), 1);
    }
    // Only the password differs from the settings that worked above, so the refusal comes from the
    // login itself.
    writeSettings(m.settings(), settings(QStringLiteral("Errada987")), kOwnerOnly);
    NamedConnections c(m.main, m.settings());
    try {
        c.database(QStringLiteral("Sorquil"));
        ADD_FAILURE() << "wrong password accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Não foi possível conectar"))) << e.what();
        EXPECT_FALSE(e.mensagem().contains(QStringLiteral("Errada987"))) << e.what();
    }
}

// The password lives in the user's secrets file; the settings file, without
// it, may stay readable by everyone. An older settings file's own Senha is
// still read where only its owner reaches it.
TEST(NamedConnections, PasswordComesFromTheOwnersSecretsFile)
{
    struct Case {
        const char* settings;
        QFileDevice::Permissions settingsPerms;
        const char* secrets;   // nullptr: no secrets file
        QFileDevice::Permissions secretsPerms;
        const char* password;  // nullptr: refused
        const char* message;
    };
    const char* const plain = "[X]\nTipo=SQLite\nArquivo=x.sqlite\nUsuario=u\n";
    const char* const older = "[X]\nTipo=SQLite\nArquivo=x.sqlite\nUsuario=u\nSenha=Antiga456\n";
    // The secrets file wins over Senha in the settings, as the third case shows with both present.
    // Senha is used when the secrets file is absent or has no entry for the name, and with neither
    // the password is empty, which is accepted. A secrets file open to others is refused even when
    // the settings hold no password; in the last case only Y has a secret, so X falls back to a
    // Senha that others can read and is refused.
    const Case cases[] = {
        {plain, kShared, "[Conexoes]\nX=Segredo123\n", kOwnerOnly, "Segredo123", nullptr},
        {plain, kShared, "[conexoes]\nx=Segredo123\n", kOwnerOnly, "Segredo123", nullptr},   // any case, as ini keys
        {older, kOwnerOnly, "[Conexoes]\nX=Segredo123\n", kOwnerOnly, "Segredo123", nullptr},
        {older, kOwnerOnly, "[EMail]\nSenha=outra\n", kOwnerOnly, "Antiga456", nullptr},
        {older, kOwnerOnly, nullptr, kOwnerOnly, "Antiga456", nullptr},
        {plain, kShared, nullptr, kOwnerOnly, "", nullptr},
        {plain, kShared, "[Conexoes]\nX=Segredo123\n", kShared, nullptr, "outros usuários podem lê-lo ou alterá-lo"},
        {older, kShared, "[Conexoes]\nY=Segredo123\n", kOwnerOnly, nullptr, "seção [Conexoes]"},
    };
    for (const Case& k : cases) {
        MainDb m;
        writeSettings(m.settings(), k.settings, k.settingsPerms);
        const QString secrets = m.dir.filePath(QStringLiteral("segredos.ini"));
        if (k.secrets) writeSettings(secrets, k.secrets, k.secretsPerms);
        NamedConnections c(m.main, m.settings(), secrets);
        ConnectionParams p;
        QString error;
        // params reports a refusal as false with a text, where database throws an Error, and it
        // lets the password be compared without opening X.
        const bool ok = c.params(QStringLiteral("X"), &p, &error);
        ASSERT_EQ(ok, k.password != nullptr) << k.settings << " | " << (k.secrets ? k.secrets : "-") << " | " << error.toStdString();
        if (ok) {
            EXPECT_EQ(p.password, QString::fromUtf8(k.password)) << k.settings;
        } else {
            EXPECT_TRUE(error.contains(QString::fromUtf8(k.message))) << error.toStdString();
            EXPECT_FALSE(error.contains(u"Segredo123") || error.contains(u"Antiga456")) << error.toStdString();
        }
    }
}
