/*
 * Declares the users table, checks logins against it and guards the edits made to it. Validar
 * finds the row by name, lets ConfereSenha compare the password and, when the stored one is still
 * plain text, replaces it with the result of HashSenha. Writes take two paths: the login's own
 * statements go straight to the database, while those of TabelaUsuarios pass through DonoUsuarios,
 * which demands the user's right first. DeclararTabelas has to run before Campo and before edits
 * through the table, since both check column names against the declaration.
 */
#include "core/Login.h"

#include "core/Direitos.h"
#include "core/InsercaoComChave.h"
#include "platform/db/Sql.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"

#include <sodium.h>

#include <stdexcept>

namespace login {

void DeclararTabelas()
{
    db::TableDef t(QStringLiteral("Splash"));
    t.autoIncrement(QStringLiteral("Chave"));
    t.text(QStringLiteral("Nome"), 30).notNull();
    // Wide enough for the hash string, which replaced the plain 30 characters.
    t.text(QStringLiteral("Senha"), 128);
    // One column per right, taken from the same list CriarAdministrador walks, so a right added to
    // that list gets its column here and its 'T' there.
    for (Direito d : direitos::Todos()) t.text(direitos::Coluna(d), 1).defaultValue(QStringLiteral("F"));
    t.text(QStringLiteral("FormulaProducao"), 1).defaultValue(QStringLiteral("4"));
    t.integer(QStringLiteral("VendasEstoque")).defaultValue(0);
    t.integer(QStringLiteral("EstoqueTabela"));
    t.integer(QStringLiteral("Empresa"));
    t.real(QStringLiteral("DescontoMaximo")).percentage();
    t.text(QStringLiteral("EMail"), 100);
    // Seller codes are 5 wide wherever they are stored.
    t.text(QStringLiteral("VendedorCRM"), 5);
    t.text(QStringLiteral("Supergrupo"), 2);
    t.text(QStringLiteral("Setor"), 3);
    t.primaryKey({QStringLiteral("Chave")});
    t.index({QStringLiteral("Nome")});
    db::Schema::add(std::move(t));
}

namespace {
void iniciarSodium()
{
    // The static runs sodium_init once; it returns 0 the first time and 1 when the library is
    // already set up, so only a negative result is a failure. After a failure each later call
    // throws again.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium não pôde ser iniciada");
}
}

QString NomeUsuario(const QString& nome) { return nome.toUpper(); }

// The string crypto_pwhash_str writes starts with the name of its algorithm, which tells a hash
// from an old plain text.
bool EhHash(const QString& armazenada) { return armazenada.startsWith(QLatin1String("$argon2")); }

QString HashSenha(const QString& senha)
{
    iniciarSodium();
    // A hash cannot be compared without regard to case, so the text is raised before hashing.
    // ConfereSenha does the same to what is typed; changing one without the other would make the
    // stored hashes stop matching.
    const QByteArray texto = senha.toUpper().toUtf8();
    // libsodium fixes this size, closing zero included. The string carries its own salt and cost
    // limits, so no other column is needed to verify it, and raising the limits later leaves older
    // hashes valid.
    char saida[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(saida, texto.constData(), quint64(texto.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("memória insuficiente para proteger a senha");
    return QString::fromLatin1(saida);
}

bool ConfereSenha(const QString& armazenada, const QString& digitada)
{
    if (!EhHash(armazenada)) return armazenada.toUpper() == digitada.toUpper();
    iniciarSodium();
    const QByteArray hash = armazenada.toLatin1();
    const QByteArray texto = digitada.toUpper().toUtf8();
    // Hashes the typed text again with the salt and limits read from the stored string; 0 means
    // they match.
    return crypto_pwhash_str_verify(hash.constData(), texto.constData(), quint64(texto.size())) == 0;
}

// The first row by key with a matching name decides: a later row of the same name is not tried,
// even if its password would fit. An unknown name and a wrong password give the same empty result.
std::optional<Usuario> Validar(db::Database& banco, const QString& nome, const QString& senha)
{
    // Names are compared in upper case here, with every letter's capital
    // (SQLite's UPPER raises only a to z, so "joão" would never match): the
    // users table is small, its names are read and matched in order of key.
    const QString procurado = NomeUsuario(nome);
    std::optional<Usuario> achado;
    QString armazenada;
    {
        db::Query q(banco, QStringLiteral("SELECT Chave, Nome, Senha FROM Splash ORDER BY Chave"));
        for (q.Open(); !q.Eof(); q.Next()) {
            const QString n = q.FieldByName(QStringLiteral("Nome")).AsString();
            if (NomeUsuario(n) != procurado) continue;
            achado = Usuario{q.FieldByName(QStringLiteral("Chave")).AsInteger(), n};
            armazenada = q.FieldByName(QStringLiteral("Senha")).AsString();
            break;
        }
    }
    if (!achado) return std::nullopt;
    Usuario u = *achado;
    if (!ConfereSenha(armazenada, senha)) return std::nullopt;
    // Reached only after the password matched, so the typed text is the right one to hash. If
    // hashing or the update throws, the login returns no user and the row keeps its plain text.
    if (!EhHash(armazenada)) {
        db::Transaction t(banco);
        db::Query up(banco, QStringLiteral("UPDATE Splash SET Senha = :Senha WHERE Chave = :Chave"));
        up.ParamByName(QStringLiteral("Senha"), HashSenha(senha));
        up.ParamByName(QStringLiteral("Chave"), u.chave);
        up.ExecSQL();
        t.commit();
    }
    return u;
}

bool NenhumUsuario(db::Database& banco)
{
    db::Query q(banco, QStringLiteral("SELECT COUNT(*) AS N FROM Splash"));
    q.Open();
    // COUNT gives one row even on an empty table, so Eof needs no test.
    return q.FieldByName(QStringLiteral("N")).AsInteger() == 0;
}

void CriarAdministrador(db::Database& banco, const QString& nome, const QString& senha)
{
    QStringList colunas{QStringLiteral("Nome"), QStringLiteral("Senha")};
    QStringList params{QStringLiteral(":Nome"), QStringLiteral(":Senha")};
    // Both lists grow in step, a column with its literal; only the name and the password are
    // bound.
    for (Direito d : direitos::Todos()) {
        colunas << direitos::Coluna(d);
        params << QStringLiteral("'T'");
    }
    // Written explicitly because the column's declared default is '4'.
    colunas << QStringLiteral("FormulaProducao");
    params << QStringLiteral("'0'");
    db::Transaction t(banco);
    db::Query q(banco, QStringLiteral("INSERT INTO Splash (%1) VALUES (%2)").arg(colunas.join(u", "), params.join(u", ")));
    q.ParamByName(QStringLiteral("Nome"), NomeUsuario(nome));
    q.ParamByName(QStringLiteral("Senha"), HashSenha(senha));
    q.ExecSQL();
    t.commit();
}

QString Campo(db::Database& banco, qint64 chave, const QString& coluna)
{
    // The column comes from the fixed list of the users table, never from input.
    if (!db::Schema::find(QStringLiteral("Splash"))->column(coluna)) return {};
    db::Query q(banco, QStringLiteral("SELECT %1 AS V FROM Splash WHERE Chave = :Chave").arg(coluna));
    q.ParamByName(QStringLiteral("Chave"), chave);
    q.Open();
    // An undeclared column and a missing row both read as empty text, so a caller cannot tell them
    // apart.
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("V")).AsString();
}

namespace {

// The column names of a write, checked against the declaration: they come
// from the dataset's own fields, never from what is typed.
QStringList colunasDeclaradas(const QStringList& colunas)
{
    // Column names cannot be bound and are joined into the SQL text, so one unknown name stops the
    // whole write before a statement is sent.
    const db::TableDef* def = db::Schema::find(QStringLiteral("Splash"));
    for (const QString& c : colunas)
        if (!def || !def->column(c)) throw db::Error(QStringLiteral("A coluna \"%1\" não é dos usuários.").arg(c));
    return colunas;
}

// The writer behind TabelaUsuarios. Each method asks for its right before it builds or sends SQL;
// a new way of writing added here must do the same.
class DonoUsuarios : public db::RowOwner {
public:
    qint64 insert(db::Database& banco, const QStringList& colunas, const QVariantList& valores, bool autoKey) const override
    {
        acoes::Exigir(AcaoGuardada::GravarUsuario);
        const QStringList nomes = colunasDeclaradas(colunas);
        if (autoKey) return core::InserirComChave(banco, QStringLiteral("Splash"), nomes, valores, QStringLiteral("Chave"));
        QStringList marcas;
        for (qsizetype i = 0; i < nomes.size(); ++i) marcas << QStringLiteral("?");
        db::sql::exec(banco, QStringLiteral("INSERT INTO Splash (%1) VALUES (%2)").arg(nomes.join(u", "), marcas.join(u", ")),
                      valores);
        // No key is generated on this path, so there is none to report.
        return 0;
    }
    void update(db::Database& banco, const QVariantList& chave, const QStringList& colunas,
                const QVariantList& valores) const override
    {
        acoes::Exigir(AcaoGuardada::GravarUsuario);
        QStringList sets = colunasDeclaradas(colunas);
        // Nome and Setor give "SET Nome = ?, Setor = ? WHERE Chave = ?": the values come first and
        // the key last.
        for (QString& c : sets) c += QStringLiteral(" = ?");
        db::sql::exec(banco, QStringLiteral("UPDATE Splash SET %1 WHERE Chave = ?").arg(sets.join(u", ")),
                      valores + QVariantList{chave.value(0)});
    }
    void remove(db::Database& banco, const QVariantList& chave) const override
    {
        acoes::Exigir(AcaoGuardada::ExcluirUsuario);
        // With an empty key list value(0) is a null, which equals no Chave, so no row is deleted.
        db::sql::exec(banco, QStringLiteral("DELETE FROM Splash WHERE Chave = ?"), {chave.value(0)});
    }
};

}

TabelaUsuarios::TabelaUsuarios(db::Database& banco) : db::Table(banco, QStringLiteral("Splash"), std::make_shared<DonoUsuarios>()) {}

}
