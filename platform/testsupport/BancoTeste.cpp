#include "platform/testsupport/BancoTeste.h"

#include "platform/db/Schema.h"
#include "platform/db/Sql.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QThread>
#include <QUuid>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ibase.h>
#include <sys/file.h>
#include <unistd.h>

namespace bancoteste {

namespace {
QString env(const char* n) { return qEnvironmentVariable(n); }

// Connecting is the one step retried: on a machine loaded with other work
// the server may turn a connection away for a moment. Anything after it
// fails at once.
constexpr int kTentativasConexao = 4;
void esperarAntesDaTentativa(int tentativa) { QThread::msleep(250UL << tentativa); }

// The Firebird client library's entry points, taken from the library the
// Qt driver loads: the test database is made and dropped in this process,
// with no isql-fb started per test.
struct ClienteFb {
    decltype(&isc_attach_database) attach = nullptr;
    decltype(&isc_create_database) create = nullptr;
    decltype(&isc_detach_database) detach = nullptr;
    decltype(&isc_drop_database) drop = nullptr;
    decltype(&fb_interpret) interpret = nullptr;

    static const ClienteFb& get()
    {
        static const ClienteFb c = [] {
            ClienteFb f;
            void* lib = dlopen("libfbclient.so.2", RTLD_NOW);
            if (!lib) lib = dlopen("libfbclient.so", RTLD_NOW);
            if (!lib) return f;
            f.attach = reinterpret_cast<decltype(f.attach)>(dlsym(lib, "isc_attach_database"));
            f.create = reinterpret_cast<decltype(f.create)>(dlsym(lib, "isc_create_database"));
            f.detach = reinterpret_cast<decltype(f.detach)>(dlsym(lib, "isc_detach_database"));
            f.drop = reinterpret_cast<decltype(f.drop)>(dlsym(lib, "isc_drop_database"));
            f.interpret = reinterpret_cast<decltype(f.interpret)>(dlsym(lib, "fb_interpret"));
            return f;
        }();
        return c;
    }
    bool ok() const { return attach && create && detach && drop && interpret; }

    QString texto(const ISC_STATUS* status) const
    {
        QStringList partes;
        char buf[512];
        const ISC_STATUS* s = status;
        while (interpret(buf, sizeof buf, &s) > 0) partes << QString::fromUtf8(buf);
        return partes.join(QStringLiteral(": "));
    }
};

// The attachment's parameters: the credentials, UTF-8 as the connection's
// character set; a database being made gets UTF-8 as its own, dialect 3, and
// writes left to the system's cache: a test database need not survive a
// power cut, and every commit waiting for the disk is what makes the
// Firebird tests slow on a busy machine.
std::string dpb(bool criar)
{
    std::string b(1, char(isc_dpb_version1));
    const auto texto = [&](char tag, const QByteArray& v) {
        b += tag;
        b += char(v.size());
        b += v.toStdString();
    };
    texto(isc_dpb_user_name, env("PRADOMERIS_FB_USER").toUtf8());
    texto(isc_dpb_password, env("PRADOMERIS_FB_PASSWORD").toUtf8());
    texto(isc_dpb_lc_ctype, "UTF8");
    if (criar) {
        texto(isc_dpb_set_db_charset, "UTF8");
        b += {char(isc_dpb_sql_dialect), 4, 3, 0, 0, 0};
        b += {char(isc_dpb_force_write), 4, 0, 0, 0, 0};
    }
    return b;
}

// Attaches to (or creates) the database at `local` (host:/path), retrying
// the connection; 0 with *erro set when it cannot.
isc_db_handle conectar(const QString& local, bool criar, QString* erro)
{
    const ClienteFb& fb = ClienteFb::get();
    const QByteArray caminho = local.toUtf8();
    const std::string p = dpb(criar);
    for (int tentativa = 0;; ++tentativa) {
        ISC_STATUS_ARRAY status{};
        isc_db_handle h = 0;
        if (criar)
            fb.create(status, short(caminho.size()), caminho.constData(), &h, short(p.size()), p.data(), 0);
        else
            fb.attach(status, short(caminho.size()), caminho.constData(), &h, short(p.size()), p.data());
        if (status[0] == 1 && status[1] == 0) return h;
        *erro = fb.texto(status);
        // A database half made is not made again: its file exists now.
        if (criar || tentativa + 1 == kTentativasConexao) return 0;
        esperarAntesDaTentativa(tentativa);
    }
}

// The prepared file every test database is copied from, made once on this
// machine by the first test program that needs it (the others wait for it
// under a lock). Only where the server's folder is this machine's:
// PRADOMERIS_FB_MODELO names it there.
bool prepararModelo(const QString& modelo, QString* erro)
{
    if (QFileInfo::exists(modelo)) return true;
    const QString pasta = QFileInfo(modelo).absolutePath();
    const int trava = ::open(QFile::encodeName(pasta + QStringLiteral("/.modelo.trava")).constData(), O_CREAT | O_RDONLY, 0666);
    if (trava < 0 || ::flock(trava, LOCK_EX) != 0) {
        *erro = QStringLiteral("não foi possível travar %1/.modelo.trava").arg(pasta);
        if (trava >= 0) ::close(trava);
        return false;
    }
    bool ok = QFileInfo::exists(modelo);
    if (!ok) {
        const QString novo = QStringLiteral("%1/.modelo-%2.fdb").arg(pasta, QUuid::createUuid().toString(QUuid::Id128));
        isc_db_handle h = conectar(env("PRADOMERIS_FB_HOST") + u':' + novo, true, erro);
        if (h) {
            ISC_STATUS_ARRAY status{};
            // The server writes every page out before the detach returns.
            ClienteFb::get().detach(status, &h);
            ok = status[1] == 0 && ::rename(QFile::encodeName(novo).constData(), QFile::encodeName(modelo).constData()) == 0;
            if (!ok) {
                *erro = QStringLiteral("o modelo %1 não ficou pronto").arg(modelo);
                QFile::remove(novo);
            }
        }
    }
    ::flock(trava, LOCK_UN);
    ::close(trava);
    return ok;
}

// The name of the prepared file that holds, besides what `modelo` holds,
// the tables `tabelas` declare (created by db::ensure): the name carries a
// digest of their DDL, so a change to any declaration names another file.
QString modeloDasTabelas(const QString& modelo, const QList<const db::TableDef*>& tabelas)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const db::TableDef* t : tabelas) {
        h.addData(db::ddl::createTable(db::Backend::Firebird, *t).toUtf8());
        for (int i = 0; i < t->indexes().size(); ++i) {
            h.addData(QByteArrayView("\n"));
            h.addData(db::ddl::createIndex(db::Backend::Firebird, *t, i).toUtf8());
        }
        h.addData(QByteArrayView("\n\n"));
    }
    QString base = modelo;
    if (base.endsWith(QStringLiteral(".fdb"))) base.chop(4);
    return base + u'-' + QString::fromLatin1(h.result().toHex().left(20)) + QStringLiteral(".fdb");
}

// Copies the prepared file `de` to `para`, writable by the server (it runs
// as its own user); false, leaving nothing, when it cannot.
bool copiarModelo(const QString& de, const QString& para)
{
    bool ok = QFile::copy(de, para)
        && QFile::setPermissions(para, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                           | QFile::ReadOther | QFile::WriteOther);
    if (!ok) QFile::remove(para);
    return ok;
}

// The prepared file with the tables `tabelas` declare, made once on this
// machine from the empty one by the first test that asks for it (the others
// wait for it under the same lock): creating a schema's tables is most of
// what the server does for a test, and a copy of the file costs a small
// part of that. Empty, with *erro set, when it could not be made: the test
// then gets the empty database and creates its tables itself.
QString prepararModeloDasTabelas(const QString& modelo, const QList<const db::TableDef*>& tabelas, QString* erro)
{
    const QString arquivo = modeloDasTabelas(modelo, tabelas);
    if (QFileInfo::exists(arquivo)) return arquivo;
    const QString pasta = QFileInfo(modelo).absolutePath();
    const int trava = ::open(QFile::encodeName(pasta + QStringLiteral("/.modelo.trava")).constData(), O_CREAT | O_RDONLY, 0666);
    if (trava < 0 || ::flock(trava, LOCK_EX) != 0) {
        *erro = QStringLiteral("não foi possível travar %1/.modelo.trava").arg(pasta);
        if (trava >= 0) ::close(trava);
        return {};
    }
    bool ok = QFileInfo::exists(arquivo);
    if (!ok) {
        const QString novo = QStringLiteral("%1/.modelo-%2.fdb").arg(pasta, QUuid::createUuid().toString(QUuid::Id128));
        if (copiarModelo(modelo, novo)) {
            {
                db::Database m(QStringLiteral("ModeloDasTabelas"));
                db::ConnectionParams p;
                p.backend = db::Backend::Firebird;
                p.location = env("PRADOMERIS_FB_HOST") + u':' + novo;
                p.user = env("PRADOMERIS_FB_USER");
                p.password = env("PRADOMERIS_FB_PASSWORD");
                m.configure(p);
                try {
                    ok = Conectar(m, erro);
                    if (ok) db::ensure(m, tabelas);
                } catch (const db::Error& e) {
                    ok = false;
                    *erro = QString::fromUtf8(e.what());
                }
                // The last connection gone, the server writes every page
                // out before the close returns.
                m.close();
            }
            ok = ok && ::rename(QFile::encodeName(novo).constData(), QFile::encodeName(arquivo).constData()) == 0;
            if (!ok) QFile::remove(novo);
        }
    }
    ::flock(trava, LOCK_UN);
    ::close(trava);
    return ok ? arquivo : QString();
}

// The test running now, counted as each test starts: a database handed to
// one test is not handed to the next.
int g_teste = 0;

// The Firebird database of the running test: made when the test first asks
// for it, by a copy of a prepared file where there is one (else created on
// the server), and kept attached until the test is over so the server never
// closes and reopens it between the test's own connections. A test that
// names its tables as it asks gets a copy of the prepared file that already
// holds them. The next test of the same process gets a new one, as a test in
// a process of its own would: copying a prepared file costs a fraction of
// dropping and creating the previous test's tables, and no object a test
// left behind (a trigger, a generator, a row in a table the next test also
// declares) reaches another. The last one is dropped when the tests are over.
struct Firebird {
    QString local;
    QString arquivo;
    isc_db_handle ancora = 0;
    bool ok = false;
    int teste = -1;

    // The database for the running test, made now when it has none yet
    // (from the prepared file with `tabelas` when given); *novo tells
    // whether it was made by this call.
    bool paraOTeste(const QList<const db::TableDef*>* tabelas, bool* novo)
    {
        *novo = !(ok && teste == g_teste);
        if (*novo) {
            encerrar();
            criar(tabelas);
            teste = g_teste;
        }
        return ok;
    }

    void criar(const QList<const db::TableDef*>* tabelas)
    {
        const ClienteFb& fb = ClienteFb::get();
        if (!fb.ok()) {
            ADD_FAILURE() << "biblioteca cliente do Firebird (libfbclient.so.2) não encontrada";
            return;
        }
        arquivo = QStringLiteral("%1/coretest-%2.fdb")
                      .arg(env("PRADOMERIS_FB_DIR"), QUuid::createUuid().toString(QUuid::Id128).left(12));
        local = env("PRADOMERIS_FB_HOST") + u':' + arquivo;
        QString erro;
        const QString modelo = env("PRADOMERIS_FB_MODELO");
        bool copiado = false;
        if (!modelo.isEmpty() && prepararModelo(modelo, &erro)) {
            QString comTabelas;
            if (tabelas && !tabelas->isEmpty()) comTabelas = prepararModeloDasTabelas(modelo, *tabelas, &erro);
            // A prepared file of tables that went away (another run's
            // clean-up) leaves the test the empty one.
            copiado = (!comTabelas.isEmpty() && copiarModelo(comTabelas, arquivo)) || copiarModelo(modelo, arquivo);
        }
        ancora = conectar(local, !copiado, &erro);
        ok = ancora != 0;
        if (!ok) ADD_FAILURE() << "o banco de teste " << local.toStdString() << " não foi criado: " << erro.toStdString();
    }

    void encerrar()
    {
        if (!ok) return;
        ok = false;
        // Connections a test left open would keep the drop from happening.
        for (const QString& n : QSqlDatabase::connectionNames()) {
            QSqlDatabase c = QSqlDatabase::database(n, false);
            if (c.databaseName() == local) c.close();
        }
        const ClienteFb& fb = ClienteFb::get();
        ISC_STATUS_ARRAY status{};
        fb.drop(status, &ancora);
        if (status[1] != 0) {
            ISC_STATUS_ARRAY s{};
            fb.detach(s, &ancora);
            QFile::remove(arquivo);
        }
    }
};

bool firebirdConfigurado() { return !env("PRADOMERIS_FB_HOST").isEmpty() && !env("PRADOMERIS_FB_DIR").isEmpty(); }

// Set once a database is made: a program whose tests never asked for one
// (a child process of a test, a program without Firebird tests) makes none.
Firebird* g_firebird = nullptr;

Firebird& firebird()
{
    static Firebird fb;
    g_firebird = &fb;
    return fb;
}

class FimDosBancos : public ::testing::Environment {
public:
    void TearDown() override { EncerrarBancos(); }
};

class InicioDoTeste : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { ++g_teste; }
};
}

void PularSemBanco(db::Backend tipo)
{
    if (tipo == db::Backend::Firebird && !firebirdConfigurado())
        GTEST_SKIP() << "Firebird não configurado (PRADOMERIS_FB_*)";
}

void EncerrarBancos()
{
    if (g_firebird) g_firebird->encerrar();
}

void RegistrarFimDosBancos()
{
    ::testing::AddGlobalTestEnvironment(new FimDosBancos);
    ::testing::UnitTest::GetInstance()->listeners().Append(new InicioDoTeste);
}

namespace {
// The parameters of the running test's database on `tipo` (empty location
// when unavailable); *novo tells whether a Firebird one was made just now.
db::ConnectionParams parametros(db::Backend tipo, QTemporaryDir& pasta, const QList<const db::TableDef*>* tabelas,
                                bool* novo)
{
    db::ConnectionParams p;
    p.backend = tipo;
    *novo = false;
    if (tipo == db::Backend::SQLite) {
        p.location = pasta.filePath(QStringLiteral("dados.db"));
    } else if (firebirdConfigurado() && firebird().paraOTeste(tabelas, novo)) {
        p.location = firebird().local;
        p.user = env("PRADOMERIS_FB_USER");
        p.password = env("PRADOMERIS_FB_PASSWORD");
    }
    return p;
}
}

db::ConnectionParams Parametros(db::Backend tipo, QTemporaryDir& pasta)
{
    bool novo;
    return parametros(tipo, pasta, nullptr, &novo);
}

bool Conectar(db::Database& d, QString* erro)
{
    for (int tentativa = 0;; ++tentativa) {
        if (d.open(erro)) return true;
        if (d.backend() == db::Backend::SQLite || tentativa + 1 == kTentativasConexao) return false;
        esperarAntesDaTentativa(tentativa);
    }
}

bool Abrir(db::Database& d, db::Backend tipo, QTemporaryDir& pasta, QString* erro,
           const QList<const db::TableDef*>* tabelas)
{
    bool novo;
    const db::ConnectionParams p = parametros(tipo, pasta, tabelas, &novo);
    if (p.location.isEmpty()) return false;
    d.configure(p);
    if (!Conectar(d, erro)) return false;
    // A database made for this call holds the prepared file's tables only.
    if (tipo != db::Backend::SQLite && !novo) {
        db::sql::dropCache(d.connectionName());
        for (const QString& t : d.connection().tables()) db::sql::execDirect(d, QStringLiteral("DROP TABLE ") + t);
    }
    return true;
}

void Inserir(db::Database& d, const QString& tabela, const Valores& valores)
{
    const db::TableDef* def = db::Schema::find(tabela);
    ASSERT_TRUE(def) << tabela.toStdString();
    QStringList colunas, marcas;
    QVariantList vals;
    for (auto i = valores.begin(); i != valores.end(); ++i) {
        const db::ColumnDef* c = def->column(i.key());
        ASSERT_TRUE(c) << i.key().toStdString();
        colunas << c->name;
        marcas << QStringLiteral("?");
        vals << db::sql::toDb(d.backend(), c->type, db::sql::canonical(c->type, i.value()));
    }
    db::sql::exec(d, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, colunas.join(u','), marcas.join(u',')), vals);
}

QStringList DatasForaDaForma(db::Database& d)
{
    QStringList r;
    if (d.backend() != db::Backend::SQLite) return r;
    QSet<QString> tabelas;
    for (const QString& t : d.connection().tables()) tabelas.insert(t.toUpper());
    for (const db::TableDef* t : db::Schema::all()) {
        if (!tabelas.contains(t->name().toUpper())) continue;
        for (const db::ColumnDef& c : t->columns()) {
            if (c.type != db::FieldType::Date && c.type != db::FieldType::DateTime) continue;
            // Names from the declarations; every value is read back and compared here.
            db::sql::Statement q = db::sql::exec(
                d, QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL").arg(c.name, t->name()));
            while (q->next()) {
                const QVariant v = q->value(0);
                const QString texto = v.toString();
                if (v.typeId() != QMetaType::QString || db::sql::storedForm(c.type, texto) != texto)
                    r << t->name() + u'.' + c.name + QStringLiteral(": ") + texto;
            }
            db::sql::checkFetch(*q);
        }
    }
    return r;
}

std::unique_ptr<db::Database> OutraEstacao(const db::Database& d, const QString& nome)
{
    auto o = std::make_unique<db::Database>(nome);
    // Connections are shared by their parameters: another spelling of the
    // user name (the server takes it in any case) gives one of its own.
    db::ConnectionParams p = d.params();
    p.user = p.user.isEmpty() ? QStringLiteral("outra") : p.user == p.user.toLower() ? p.user.toUpper() : p.user.toLower();
    o->configure(p);
    QString erro;
    if (!Conectar(*o, &erro)) {
        ADD_FAILURE() << "outra estação: " << erro.toStdString();
        return nullptr;
    }
    return o;
}

}
