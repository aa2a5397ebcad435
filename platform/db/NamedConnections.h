#pragma once
// Logical database names ("Sorquil", "Filial", the price-table database ...)
// mapped to connections from a settings file, so a window asks for a name
// and never knows where that data lives. A name the settings do not list
// is the main database.
//
// Settings file: an ini file with one section per logical name.
//   [Sorquil]
//   Tipo=Firebird            SQLite, Firebird or ODBC
//   Servidor=servidor/3050   Firebird: the server (empty: this computer);
//                            ODBC: the data source name
//   BancoDados=/dados/sorquil.fdb   Firebird: the database path; ODBC: the database
//   Arquivo=sorquil.sqlite   SQLite: the file (relative to the settings file's folder)
//   Usuario=SYSDBA
// The password of a name is kept apart, in the user's own secrets file
// (section [Conexoes], one key per name: "Sorquil=..."), which the settings
// file may leave readable by everyone. An older installation's key Senha in
// the name's own section is still read. Either way a password is taken only
// from a file that no one but its owner can read or write (mode 600);
// otherwise the name is refused with a message. The password is never part
// of a message.
//
// Two names on the same back-end and location share one connection
// (Database), so a name pointed at the main database's file is the main
// database's connection.
#include "platform/db/Database.h"

#include <QString>
#include <map>
#include <memory>

namespace db {

class NamedConnections {
public:
    // `main`: the database of names without a section; `settingsFile`: the
    // ini file above (it may not exist: then every name is the main
    // database); `secretsFile`: the user's secrets file (it may not exist).
    NamedConnections(Database& main, QString settingsFile, QString secretsFile = {});
    ~NamedConnections();
    NamedConnections(const NamedConnections&) = delete;
    NamedConnections& operator=(const NamedConnections&) = delete;

    const QString& settingsFile() const { return m_file; }
    const QString& secretsFile() const { return m_secrets; }
    // True when the settings give `name` a connection of its own.
    bool configured(const QString& name) const;
    // The parameters the settings give `name`; false with a Portuguese
    // message in *error when they are incomplete or unsafe. Names without a
    // section give the main database's parameters.
    bool params(const QString& name, ConnectionParams* out, QString* error) const;
    // The database for `name`, connected. Throws db::Error with a Portuguese
    // message when the settings are wrong or the connection fails.
    Database& database(const QString& name);
    // Disconnects the databases opened for names (not the main one); a later
    // database() connects again.
    void closeAll();

private:
    Database& m_main;
    QString m_file;
    QString m_secrets;
    std::map<QString, std::unique_ptr<Database>> m_open;   // upper-cased name
};

}
