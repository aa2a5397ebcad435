#pragma once
// Users and the login rule. Passwords are kept as salted slow hashes of the
// upper-case text, so the login still ignores the case of what is typed;
// a row brought over from an old installation with a plain password is
// accepted once by comparing upper-case texts and rehashed at that login.
#include "platform/db/Table.h"

#include <QString>
#include <optional>

namespace login {

// Declares the users table "Splash" (every right, the user data columns).
void DeclararTabelas();

inline const QString MensagemInvalido = QStringLiteral("Favor tentar novamente, nome ou senha inválidos");

// A user name as stored and compared: upper case of every letter ("joão"
// becomes "JOÃO"), the login typing capitals.
QString NomeUsuario(const QString& nome);

// Salted Argon2id hash of the upper-case password.
QString HashSenha(const QString& senha);
// True when the stored value (a hash or an old plain text) matches.
bool ConfereSenha(const QString& armazenada, const QString& digitada);
bool EhHash(const QString& armazenada);

struct Usuario {
    qint64 chave = 0;       // the row's own key: the rights checks read this row
    QString nome;           // as stored
};

// Looks the name up without regard to case and checks the password; on
// success rehashes a plain stored password. Empty result: refused.
std::optional<Usuario> Validar(db::Database& banco, const QString& nome, const QString& senha);

// A fresh database has no user: nobody could log in.
bool NenhumUsuario(db::Database& banco);
// Creates a user holding every right; the name is stored in upper case.
void CriarAdministrador(db::Database& banco, const QString& nome, const QString& senha);

// The stored text of one column of a user's row (rights read afresh).
QString Campo(db::Database& banco, qint64 chave, const QString& coluna);

// The users as the permissions editor edits them: a row is inserted,
// changed or deleted only while the user logged in now may administer the
// users (AcaoGuardada::GravarUsuario, ExcluirUsuario); else the write is
// refused with "Desculpe, você não tem permissão" and nothing is written,
// whatever window or path posts it. The login's own writes (the first user,
// an old password rehashed) are made here without a right.
class TabelaUsuarios : public db::Table {
public:
    explicit TabelaUsuarios(db::Database& banco);
};

}
