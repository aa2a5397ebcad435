/*
 * Maps connection names to databases described in sections of a settings file, falling back to the
 * main database for a name with no section. database() reuses an open connection or has params()
 * read the section, then configures and opens one. Opened databases are held in m_open under the
 * upper-cased name. The settings file is read again on each call, but a connection already open
 * keeps the parameters it was opened with.
 */
#include "platform/db/NamedConnections.h"

#include "platform/db/Sql.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Segredos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace db {

namespace {
const QString kTipo = QStringLiteral("Tipo");

// Text that would change the structure of an ODBC connection string.
bool unsafeOdbc(const QString& v) { return v.contains(u';') || v.contains(u'{') || v.contains(u'}') || v.contains(u'='); }
}

NamedConnections::NamedConnections(Database& main, QString settingsFile, QString secretsFile)
    : m_main(main), m_file(std::move(settingsFile)), m_secrets(std::move(secretsFile))
{
}

// Closes the named connections; the main database is not in m_open and stays as it is.
NamedConnections::~NamedConnections() { closeAll(); }

// A section counts as a connection only when its Tipo is not blank.
bool NamedConnections::configured(const QString& name) const
{
    if (name.isEmpty()) return false;
    const IniFile ini(m_file);
    return ini.exists() && !ini.ReadString(name, kTipo, QString()).trimmed().isEmpty();
}

// Writes *out only on success, so on failure the caller's values are untouched. The error pointer
// may be null; out may not.
bool NamedConnections::params(const QString& name, ConnectionParams* out, QString* error) const
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Conexão \"%1\" do arquivo %2: %3").arg(name, QDir::toNativeSeparators(m_file), why);
        return false;
    };
    if (!configured(name)) {
        *out = m_main.params();
        return true;
    }
    const IniFile ini(m_file);
    auto read = [&](const char* key) { return ini.ReadString(name, QString::fromLatin1(key), QString()).trimmed(); };
    const QString tipo = read("Tipo");
    ConnectionParams p;
    p.user = read("Usuario");
    QString refused;
    // The secrets file is asked first, and a refusal ends the attempt instead of falling through
    // to the settings file.
    p.password = segredos::Ler(m_secrets, QStringLiteral("Conexoes"), name, &refused);
    if (!refused.isEmpty()) return fail(refused);
    if (p.password.isEmpty()) {
        // Read without trimming, unlike the other keys, so spaces at either end remain part of the
        // password.
        p.password = ini.ReadString(name, QStringLiteral("Senha"), QString());
        if (!p.password.isEmpty() && segredos::OutrosAcessam(m_file))
            return fail(QStringLiteral("o arquivo guarda uma senha e outros usuários podem lê-lo ou alterá-lo. "
                                       "Guarde a senha na seção [Conexoes] do arquivo %1 (chave %2) e tire-a deste "
                                       "arquivo, ou deixe este arquivo acessível só ao seu dono (chmod 600).")
                                .arg(QDir::toNativeSeparators(m_secrets.isEmpty() ? QStringLiteral("segredos.ini") : m_secrets), name));
    }
    const QString servidor = read("Servidor"), banco = read("BancoDados");
    if (tipo.compare(u"SQLite", Qt::CaseInsensitive) == 0) {
        const QString arquivo = read("Arquivo");
        if (arquivo.isEmpty()) return fail(QStringLiteral("falta a chave Arquivo."));
        p.backend = Backend::SQLite;
        // A relative path starts from the settings file's folder, not the working directory:
        // dados/a.db beside /srv/app/c.ini gives /srv/app/dados/a.db.
        p.location = QFileInfo(QFileInfo(m_file).absoluteDir(), arquivo).absoluteFilePath();
    } else if (tipo.compare(u"Firebird", Qt::CaseInsensitive) == 0) {
        if (banco.isEmpty()) return fail(QStringLiteral("falta a chave BancoDados."));
        p.backend = Backend::Firebird;
        // Server srv and database /d/a.fdb give srv:/d/a.fdb; without a server the database is
        // passed as written.
        p.location = servidor.isEmpty() ? banco : servidor + u':' + banco;
    } else if (tipo.compare(u"ODBC", Qt::CaseInsensitive) == 0) {
        if (servidor.isEmpty()) return fail(QStringLiteral("falta a chave Servidor (a fonte de dados ODBC)."));
        // Both values are pasted into the connection string below, where a semicolon would start
        // another attribute. Only the database may be empty.
        if (unsafeOdbc(servidor) || unsafeOdbc(banco))
            return fail(QStringLiteral("Servidor e BancoDados não podem conter \";\", \"=\", \"{\" ou \"}\"."));
        p.backend = Backend::ODBC;
        p.location = QStringLiteral("DSN=") + servidor;
        if (!banco.isEmpty()) p.location += QStringLiteral(";DATABASE=") + banco;
    } else {
        return fail(QStringLiteral("tipo de banco de dados \"%1\" desconhecido (use SQLite, Firebird ou ODBC).").arg(tipo));
    }
    *out = p;
    return true;
}

Database& NamedConnections::database(const QString& name)
{
    if (!configured(name)) return m_main;
    // Names differing only in case share one connection.
    const QString key = name.toUpper();
    auto it = m_open.find(key);
    if (it != m_open.end() && it->second->isOpen()) return *it->second;
    ConnectionParams p;
    QString error;
    // Checked before anything is added to m_open, so a bad section leaves the map unchanged.
    if (!params(name, &p, &error)) throw Error(error);
    // A closed entry is configured and opened again in place, which keeps references handed out
    // earlier valid. If opening fails the entry stays, closed, and the next call tries again.
    if (it == m_open.end()) it = m_open.emplace(key, std::make_unique<Database>(name)).first;
    it->second->configure(p);
    if (!it->second->open(&error)) throw Error(error);
    return *it->second;
}

void NamedConnections::closeAll()
{
    // The objects stay: a dataset may still refer to one; database() reconnects it.
    for (auto& [k, d] : m_open) d->close();
}

}
