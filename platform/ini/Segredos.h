#pragma once
// The user's secrets file (segredos.ini): passwords of the database server,
// the named connections, e-mail and the support server. Every reader of a
// secret goes through here, so none of them can forget that a password is
// only taken from a file its owner alone can read and change.
#include <QString>

namespace segredos {

// Whether anyone but the owner can read or change the file.
bool OutrosAcessam(const QString& arquivo);

// One secret of the file. Empty, with *problema empty, when the file or the
// key is missing. A value is given only while the file can be used and no one
// else can read or change it; otherwise the value stays empty and *problema
// says why, naming the file, the key and what to do (never the value).
QString Ler(const QString& arquivo, const QString& secao, const QString& chave, QString* problema);

}
