/*
 * Turns the installation's settings into open database connections and keeps the back-end's
 * differences behind small functions that switch on TipoBanco. ConectarBancos reads the type, then
 * takes the databases in turn through settings checks, parameters, opening and, for Standard,
 * tests of the folder and the SQLite file. A failure travels as driver text into CausaDaFalha,
 * which picks a cause, and MensagemFalha words it for the user. An empty QString means success in
 * the start-up checks. The named set and the map of logical connections are process-wide and live
 * until exit, so FecharBancos has to close them explicitly.
 */
#include "core/BancoDados.h"

#include "platform/db/Sql.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryFile>
#include <map>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace bd {

// The comparison is case-sensitive and nothing is trimmed: "mssql" or "MSSQL " gives nullopt,
// which ConectarBancos reports as an unknown type.
std::optional<TipoBanco> TipoDe(const QString& t)
{
    if (t == u"Standard") return TipoBanco::Standard;
    if (t == u"Interbase") return TipoBanco::Interbase;
    if (t == u"MSSQL") return TipoBanco::MSSQL;
    return std::nullopt;
}

// The quotes are part of the result. 5 March 2024 gives '03/05/2024' for Standard and '2024-03-05'
// for Interbase; an invalid date gives just the two quotes, since QDate::toString returns empty
// text.
QString LiteralData(const QDate& data, TipoBanco tipo)
{
    switch (tipo) {
    case TipoBanco::Standard: return u'\'' + data.toString(QStringLiteral("MM/dd/yyyy")) + u'\'';
    case TipoBanco::MSSQL: return u'\'' + data.toString(config::FormatoDataCurta) + u'\'';
    case TipoBanco::Interbase: return u'\'' + data.toString(Qt::ISODate) + u'\'';
    }
    // Reached only by a value outside the enumerators. With no default case, the compiler can warn
    // when a new TipoBanco is not handled.
    return {};
}

// Cut to the minute, not rounded: 14:35:59 is written as 14:35.
QString LiteralDataHora(const QDateTime& dh, TipoBanco tipo)
{
    switch (tipo) {
    case TipoBanco::Standard: return u'\'' + dh.toString(QStringLiteral("MM/dd/yyyy hh:mm")) + u'\'';
    case TipoBanco::MSSQL: return u'\'' + dh.toString(config::FormatoDataCurta + QStringLiteral(" hh:mm")) + u'\'';
    case TipoBanco::Interbase: return u'\'' + dh.toString(QStringLiteral("yyyy-MM-dd hh:mm")) + u'\'';
    }
    return {};
}

QString NomeTabela(const QString& tabela, TipoBanco tipo)
{
    return tipo == TipoBanco::MSSQL ? QStringLiteral("dbo.") + tabela : tabela;
}

// Under MSSQL the prefix goes after the alias: alias "Filial" and table "Itens" give
// ":Filial:dbo.Itens", and ":Filial:Itens" on the other back-ends.
QString NomeTabelaOutroBanco(const QString& alias, const QString& tabela, TipoBanco tipo)
{
    return u':' + alias + u':' + NomeTabela(tabela, tipo);
}

PassoAposPost AposPost(TipoBanco tipo)
{
    switch (tipo) {
    case TipoBanco::Standard: return PassoAposPost::DescarregarBuffers;
    case TipoBanco::MSSQL: return PassoAposPost::Atualizar;
    case TipoBanco::Interbase: return PassoAposPost::Nenhum;
    }
    return PassoAposPost::Nenhum;
}

QString ArquivoSQLite(const QString& pasta) { return QDir(pasta).filePath(QStringLiteral("Pradomeris.sqlite")); }

db::ConnectionParams Parametros(TipoBanco tipo, const QString& caminho, const config::ConfiguracaoInicial& cfg)
{
    db::ConnectionParams p;
    switch (tipo) {
    case TipoBanco::Standard:
        p.backend = db::Backend::SQLite;
        // For Standard the setting is a folder, so the file name is added here; for the servers it
        // is passed on as the location itself.
        p.location = ArquivoSQLite(caminho);
        break;
    case TipoBanco::Interbase:
        p.backend = db::Backend::Firebird;
        p.location = caminho;
        p.user = cfg.UsuarioServidor;
        p.password = cfg.SenhaServidor;
        break;
    case TipoBanco::MSSQL:
        p.backend = db::Backend::ODBC;
        // An equals sign marks a complete ODBC connection string, which passes unchanged. A bare
        // name such as "Loja" becomes "DSN=Loja".
        p.location = caminho.contains(u'=') ? caminho : QStringLiteral("DSN=") + caminho;
        p.user = cfg.UsuarioServidor;
        p.password = cfg.SenhaServidor;
        break;
    }
    return p;
}

BancosNomeados& Bancos()
{
    // Never destroyed at exit: the SQL driver registry may be gone by then.
    // The program closes the connections itself before it ends.
    static BancosNomeados* b = new BancosNomeados;
    return *b;
}

namespace {
// One set of logical names per settings and secrets file; tests move the
// working folder and the user's secrets file.
std::map<std::pair<QString, QString>, std::unique_ptr<db::NamedConnections>>& conexoesPorArquivo()
{
    static auto* m = new std::map<std::pair<QString, QString>, std::unique_ptr<db::NamedConnections>>;
    return *m;
}
}

db::NamedConnections& Conexoes()
{
    // The absolute path makes the map key independent of how the working folder is written. After
    // a change of folder the next call finds or creates another entry.
    const QString arquivo = QDir(config::PastaTrabalho()).absoluteFilePath(ArquivoConexoes);
    const QString segredos = config::ArquivoSegredos();
    auto& m = conexoesPorArquivo();
    auto it = m.find({arquivo, segredos});
    if (it == m.end())
        it = m.emplace(std::pair{arquivo, segredos},
                       std::make_unique<db::NamedConnections>(Bancos().Database1, arquivo, segredos))
                 .first;
    // Entries are not removed and std::map does not move its nodes, so a reference returned
    // earlier stays valid when another settings file adds an entry.
    return *it->second;
}

db::Database& BancoNomeado(const QString& nome) { return Conexoes().database(nome); }

// Closes the logical connections of every settings file used so far, whichever set is passed,
// because that map belongs to the process. Database1 goes last, as the logical names are built
// over it. Database2 and Database3 are null when their aliases have the default values.
void FecharBancos(BancosNomeados& b)
{
    for (auto& [arquivo, c] : conexoesPorArquivo()) c->closeAll();
    b.Database4.close();
    if (b.Database3) b.Database3->close();
    if (b.Database2) b.Database2->close();
    b.Database1.close();
}

QSqlDatabase Conexao() { return Bancos().Database1.connection(); }

QString PastaSomenteLeitura(const QString& pasta)
{
    // A file really made (and removed) is the only sure test: permissions,
    // a read-only mount and an immutable folder all refuse it alike.
    QTemporaryFile teste(QDir(pasta).filePath(QStringLiteral(".gravacao-XXXXXX")));
    // Qt replaces the X's with a unique part, so two stations testing the same folder do not
    // collide. The file is deleted by the destructor when the function returns.
    if (teste.open()) return {};
    return QStringLiteral("A pasta de dados \"%1\" está somente para leitura (%2): o sistema não pode gravar nela. "
                          "Peça ao responsável pela instalação que libere a gravação na pasta e inicie o sistema de novo.")
        .arg(QDir::toNativeSeparators(pasta), teste.errorString());
}

namespace {

// An empty text matches none of the parts, so a failure without driver words falls through to the
// file system tests. The parts are decoded as UTF-8 because one of them has accented letters.
bool contem(const QString& texto, std::initializer_list<const char*> partes)
{
    for (const char* p : partes)
        if (texto.contains(QString::fromUtf8(p), Qt::CaseInsensitive)) return true;
    return false;
}

// Less room than SQLite needs for its shared-memory and log files (and a few
// pages) counts as a full disk; statvfs gives what an ordinary user may still
// use.
bool discoCheio(const QString& pasta)
{
    struct statvfs v {};
    // A folder that cannot be queried counts as not full, which leaves the later tests to find the
    // cause.
    if (::statvfs(QFile::encodeName(pasta).constData(), &v) != 0) return false;
    // The cast comes before the multiplication so that large disks do not overflow a 32-bit type.
    // The limit is 1,048,576 bytes: with 4096-byte units, 255 free units count as full and 256 do
    // not.
    return quint64(v.f_bavail) * quint64(v.f_frsize) < 1024 * 1024;
}

// False for a missing file as well as a forbidden one, which is why callers test exists() before
// asking about the file itself.
bool acesso(const QString& arquivo, int modo) { return ::access(QFile::encodeName(arquivo).constData(), modo) == 0; }

}

// The first match wins, so the order of the tests is the rule: specific driver phrases, then the
// file system, then the vaguer phrases on read-only access and permission.
CausaFalha CausaDaFalha(const QString& local, const QString& detalhe, bool servidor)
{
    // The driver's own words first: they name the cause when there is one.
    if (contem(detalhe, {"disk is full", "No space left on device", "Disk quota exceeded"})) return CausaFalha::SemEspaco;
    if (contem(detalhe, {"database is locked", "database table is locked", "lock time-out", "lock conflict",
                         "object in use", "is in use", "Registro em uso por outra estação"}))
        return CausaFalha::Bloqueado;
    if (contem(detalhe, {"file is not a database", "malformed", "not a valid database", "appears corrupt",
                         "wrong page type", "checksum error", "corrupt"}))
        return CausaFalha::Danificado;
    // A server's location says nothing about this computer's disk, so the file system is consulted
    // only for a local file.
    if (!servidor && !local.isEmpty()) {
        // A generic I/O failure ("disk I/O error", "unable to open database
        // file") says nothing of why: the file system does.
        const QFileInfo fi(local);
        if (discoCheio(fi.absolutePath())) return CausaFalha::SemEspaco;
        if (fi.exists() && !acesso(local, R_OK)) return CausaFalha::SemPermissao;
        // Reading was tested just above, so this is a file that can be read but not written.
        // Swapping the two tests would report an unreadable file as merely read-only.
        if (fi.exists() && !acesso(local, W_OK)) return CausaFalha::SomenteLeitura;
        // SQLite creates its journal beside the database, and creating a file needs both write and
        // search permission on the folder. This also covers a database file that does not exist
        // yet.
        if (!acesso(fi.absolutePath(), W_OK | X_OK)) return CausaFalha::SemPermissao;
    }
    // Tested after the file system so that a more exact cause wins: a "readonly database" error on
    // a writable file in a folder closed to writing is reported as SemPermissao. For a server,
    // these phrases are what remains to go by.
    if (contem(detalhe, {"readonly database", "read-only database", "read only database", "read-write access"}))
        return CausaFalha::SomenteLeitura;
    if (contem(detalhe, {"Permission denied", "Operation not permitted"})) return CausaFalha::SemPermissao;
    return CausaFalha::Outra;
}

QString MensagemFalha(CausaFalha causa, const QString& local, const QString& detalhe, bool servidor)
{
    const QString nome = servidor ? QStringLiteral("O banco de dados \"%1\"").arg(local)
                                  : QStringLiteral("O arquivo de banco de dados \"%1\"").arg(QDir::toNativeSeparators(local));
    // Brings its own leading space and parentheses, so an empty detail leaves no " ()" in the
    // sentence.
    const QString entre = detalhe.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detalhe);
    switch (causa) {
    case CausaFalha::SemEspaco:
        // The arguments go in through one arg() call, which replaces all the markers in a single
        // pass. With chained calls, a "%2" inside a path or a driver text would be taken for a
        // marker.
        return QStringLiteral("%1 não pôde ser usado: não há espaço livre no disco %2%3. Isso não é dano no banco de "
                              "dados e não há o que restaurar: libere espaço nesse disco e inicie o sistema de novo.")
            .arg(nome, servidor ? QStringLiteral("do servidor em que ele está") : QStringLiteral("em que ele está"), entre);
    case CausaFalha::SemPermissao:
        return QStringLiteral("%1 não pôde ser usado: o sistema não tem permissão para ler ou gravar o arquivo ou a sua "
                              "pasta%2. Isso não é dano no banco de dados: peça ao responsável pela instalação que "
                              "libere o acesso e inicie o sistema de novo.")
            .arg(nome, entre);
    case CausaFalha::Bloqueado:
        return QStringLiteral("%1 está bloqueado por outro programa ou outra estação%2. Isso não é dano no banco de "
                              "dados: feche o outro programa que usa o arquivo, ou aguarde o fim do que ele está "
                              "fazendo, e inicie o sistema de novo.")
            .arg(nome, entre);
    case CausaFalha::SomenteLeitura:
        return QStringLiteral("%1 está somente para leitura: o sistema não pode gravar nele%2. Isso não é dano no banco "
                              "de dados: peça ao responsável pela instalação que libere a gravação no arquivo e inicie o "
                              "sistema de novo.")
            .arg(nome, entre);
    case CausaFalha::Danificado:
        return QStringLiteral("%1 está danificado%2. Restaure a cópia de segurança mais recente desse arquivo e inicie o "
                              "sistema de novo.")
            .arg(nome, entre);
    case CausaFalha::Outra: break;
    }
    return QStringLiteral("%1 não pôde ser aberto%2. Verifique o disco e o arquivo e inicie o sistema de novo.").arg(nome, entre);
}

QString MensagemFalha(const db::Database& d, const QString& detalhe)
{
    // Any back-end but SQLite counts as a server, which keeps its location away from the local
    // file system tests.
    const bool servidor = d.backend() != db::Backend::SQLite;
    const QString& local = d.params().location;
    return MensagemFalha(CausaDaFalha(local, detalhe, servidor), local, detalhe, servidor);
}

QString TextoDriver(const db::Error& e)
{
    // The sources are tried from the most to the least direct. Leaving the statement out matters
    // beyond looks: CausaDaFalha searches this text, and a word of the SQL could match one of its
    // phrases.
    if (!e.serverText.isEmpty()) return e.serverText;
    // A conflict keeps the driver's words in its detail, before the statement.
    if (e.conflict) return e.detail().section(QStringLiteral(" | "), 0, 0).trimmed();
    // A statement's failure: the driver's words follow the prefix, the
    // detail is the statement.
    const QString prefixo = QStringLiteral("Erro no banco de dados: ");
    // "Erro no banco de dados: disk I/O error" yields "disk I/O error". The prefix has to match
    // the message's text exactly, or the detail is returned instead.
    if (e.mensagem().startsWith(prefixo)) return e.mensagem().mid(prefixo.size()).trimmed();
    // A commit's or a connection's failure: the detail is the driver's words.
    return e.detail().isEmpty() ? e.mensagem() : e.detail().trimmed();
}

namespace {
// True when SQLite opened the file for reading only: it does so, without a
// word, for a file the program may not write.
bool abertoSomenteLeitura(db::Database& d)
{
    const QVariant h = d.connection().driver()->handle();
    // The cast below is valid only if the variant really holds a sqlite3*. Another driver's
    // handle, or an invalid variant with its null type name, ends here as not read-only.
    if (qstrcmp(h.typeName(), "sqlite3*") != 0) return false;
    sqlite3* s = *static_cast<sqlite3* const*>(h.constData());
    // SQLite answers 1 for read-only, 0 for writable and -1 for an unknown database name, so the
    // result is compared with 1 rather than used as a truth value.
    return s && sqlite3_db_readonly(s, "main") == 1;
}
}

// Needs `d` already open. A db::Error raised while querying or fetching is turned into the
// returned message and does not reach the caller.
QString VerificarArquivoSQLite(db::Database& d)
{
    // Reading the catalogue reads the file's header and schema pages: a file
    // that is not a database or whose catalogue is damaged stops here, before
    // anything is written.
    try {
        db::sql::Statement st = db::sql::exec(d, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        st->next();
        db::sql::checkFetch(*st);
    } catch (const db::Error& e) {
        return MensagemFalha(d, TextoDriver(e));
    }
    // Opening succeeded, so there is no driver text to classify: the cause is given directly with
    // an empty detail. Without this test the problem would show only at the first write.
    if (abertoSomenteLeitura(d))
        return MensagemFalha(CausaFalha::SomenteLeitura, d.params().location, QString(), false);
    return {};
}

// Stops at the first failure and returns its message; databases connected before it stay open
// until FecharBancos closes them.
QString ConectarBancos(const config::ConfiguracaoInicial& cfg, BancosNomeados& bancos)
{
    auto tipo = TipoDe(cfg.TipoBancoDados);
    if (!tipo) return QStringLiteral("Tipo de banco de dados desconhecido: \"%1\".").arg(cfg.TipoBancoDados);
    // Stored before any connection is tried, so the type is set even when connecting fails.
    bancos.tipo = *tipo;

    // Shared by the four databases. `chave` is the settings key behind `caminho` and serves only
    // to tell the user which entry to correct.
    auto conectar = [&](db::Database& d, const QString& caminho, const QString& chave) -> QString {
        // Only Standard has a folder that this computer can check; a server's path or name is left
        // for the server to judge.
        if (*tipo == TipoBanco::Standard && (caminho.isEmpty() || !QFileInfo(caminho).isDir()))
            return QStringLiteral("A pasta de dados \"%1\" (chave %2 da seção [BDados] do arquivo %3) não existe. "
                                  "Corrija o caminho no arquivo de configuração.")
                .arg(QDir::toNativeSeparators(caminho), chave, config::NomeArquivoIni);
        if (*tipo != TipoBanco::Standard && cfg.SenhaServidor.isEmpty())
            return QStringLiteral("A senha do servidor de banco de dados não está configurada: informe-a na chave %1 "
                                  "da seção [BDados] do arquivo \"%2\", que só o seu dono pode ler (veja o README).")
                .arg(*tipo == TipoBanco::Interbase ? QStringLiteral("SenhaInterbase") : QStringLiteral("SenhaMSSQL"),
                     QDir::toNativeSeparators(config::ArquivoSegredos()));
        d.configure(Parametros(*tipo, caminho, cfg));
        if (*tipo == TipoBanco::Standard) {
            // Done before opening, so a folder closed to writing gets its own explanation instead
            // of a general driver error.
            if (QString e = PastaSomenteLeitura(caminho); !e.isEmpty()) return e;
        }
        QString erro, driver;
        if (!d.open(&erro, &driver)) {
            // The tests below search `driver`, so it takes the general message when the driver
            // gave no words of its own.
            if (driver.isEmpty()) driver = erro;
            if (*tipo == TipoBanco::Standard) return MensagemFalha(d, driver);
            // The server answers for a database file that is not there; the
            // program creates its tables, but not the database itself.
            if (*tipo == TipoBanco::Interbase
                && (driver.contains(QLatin1String("Error while trying to open file"))
                    || driver.contains(QLatin1String("No such file or directory"))))
                return QStringLiteral("O banco de dados \"%1\" (chave %2 da seção [BDados] do arquivo %3) não existe "
                                      "no servidor Firebird. Crie um banco vazio com o comando "
                                      "scripts/criar-banco-firebird.sh %1 (veja o README) e inicie o sistema de novo.")
                    .arg(caminho, chave, config::NomeArquivoIni);
            // A recognised cause gets the message with advice; for Outra the text from open() is
            // returned as it came.
            if (const CausaFalha c = CausaDaFalha(caminho, driver, true); c != CausaFalha::Outra)
                return MensagemFalha(c, caminho, driver, true);
            return erro;
        }
        if (*tipo == TipoBanco::Standard) {
            if (QString e = VerificarArquivoSQLite(d); !e.isEmpty()) {
                // The file did open, so it is closed again before being refused.
                d.close();
                return e;
            }
        }
        return {};
    };

    if (QString e = conectar(bancos.Database1, cfg.Caminho, QStringLiteral("Caminho")); !e.isEmpty()) return e;
    // Drops the databases of an earlier call, so that a set connected again with default aliases
    // ends with both pointers null.
    bancos.Database2.reset();
    bancos.Database3.reset();
    // The default alias means that there is no second database. An alias "Loja2" creates Database2
    // under that name and connects it to Caminho2; the third follows the same pattern.
    if (cfg.NomeAlias != u"Confeccao2") {
        bancos.Database2 = std::make_unique<db::Database>(cfg.NomeAlias);
        if (QString e = conectar(*bancos.Database2, cfg.Caminho2, QStringLiteral("Caminho2")); !e.isEmpty()) return e;
    }
    if (cfg.NomeAlias2 != u"Confeccao3") {
        bancos.Database3 = std::make_unique<db::Database>(cfg.NomeAlias2);
        if (QString e = conectar(*bancos.Database3, cfg.Caminho3, QStringLiteral("Caminho3")); !e.isEmpty()) return e;
    }
    // Same location as Database1 but a connection of its own, with separate transactions: changes
    // not yet committed through one are not normally seen by the other.
    if (QString e = conectar(bancos.Database4, cfg.Caminho, QStringLiteral("Caminho")); !e.isEmpty()) return e;
    return {};
}

}
