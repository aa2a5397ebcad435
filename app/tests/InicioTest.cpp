// The program's start-up as the program runs it, each start a child process
// (this test program, through InicioFilho.Executar) on an installation of
// its own. A fault of the database (a full disk, a read-only file or folder,
// a file another program holds, a damaged file) ends the start with one
// message that names the cause and the file and tells to restore a backup
// only for damage, and leaves the database as it was. A request to end
// (SIGTERM) at any step ends the start without a message, on both back-ends.
#include "app/Inicio.h"
#include "bench/BancoFirebirdBench.h"
#include "core/Configuracao.h"
#include "core/Sinais.h"
#include "platform/db/Database.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/net/EmailSmtp.h"
#include "platform/ui/Mensagens.h"
#include "platform/testsupport/QStringTeste.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace {

// What the parent hands the child.
constexpr const char* kPasta = "PRADOMERIS_INICIO_PASTA";         // working folder
constexpr const char* kSegredos = "PRADOMERIS_INICIO_SEGREDOS";   // the user's secrets file
constexpr const char* kSinal = "PRADOMERIS_INICIO_SINAL";         // step at which it is told to end
constexpr const char* kEspera = "PRADOMERIS_INICIO_ESPERA";       // ms to wait for a locked file
// Told to end while the Firebird client connects for the first time.
const QString kNaConexao = QStringLiteral("conexao");
// "gravando:N": told to end at the N-th time the splash is shown from the
// moment every new table was sent: the first is before the commit (on SQLite
// the only one), on Firebird the second is while the server commits.
const QString kGravando = QStringLiteral("gravando:");
// Told to end at the first showing while the rows, trigger and statistics
// that follow the tables' commit are written.
const QString kGravandoDados = QStringLiteral("gravando-dados");

// The line of the splash, where there is one.
QString textoSplash()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = w->findChild<QLabel*>(QStringLiteral("LComentario"))) return l->text();
    return {};
}

const char* nome(inicio::Passo p)
{
    switch (p) {
    case inicio::Passo::Preparando: return "preparando";
    case inicio::Passo::JanelaPrincipal: return "janela";
    case inicio::Passo::CriandoTabelas: return "tabelas";
    case inicio::Passo::GravandoDados: return "gravando-dados";
    case inicio::Passo::DadosCompartilhados: return "dados";
    case inicio::Passo::Verificando: return "verificando";
    case inicio::Passo::Login: return "login";
    }
    return "?";
}

void linha(const QString& texto)
{
    QString t = texto;
    t.replace(u'\r', u' ').replace(u'\n', u' ');
    std::printf("%s\n", t.toUtf8().constData());
    std::fflush(stdout);
}

// Every message the start-up shows is written out and answered with its first button.
class Impressora : public ui::Responder {
public:
    ui::Resposta responder(const ui::Pergunta& p) override
    {
        linha(QStringLiteral("mensagem ") + p.texto);
        ui::Resposta r;
        r.botao = p.botoes.isEmpty() ? ui::Botao::OK : p.botoes.first();
        return r;
    }
};

// Waits, in a thread that holds SIGTERM back as every helper thread of the
// program does, until the Firebird client has put its own handler in place
// (it is connecting), and then sends the program SIGTERM.
void sinalNaConexao(std::atomic<bool>& enviado)
{
    struct sigaction nosso {};
    sigaction(SIGTERM, nullptr, &nosso);
    std::thread([&enviado, nosso] {
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &s, nullptr);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && !enviado) {
            struct sigaction agora {};
            sigaction(SIGTERM, nullptr, &agora);
            if (agora.sa_handler != nosso.sa_handler) {
                enviado = true;
                linha(QStringLiteral("sinal na conexão"));
                ::kill(::getpid(), SIGTERM);
                return;
            }
            std::this_thread::yield();
        }
    }).detach();
}

}

// The child: the program's start-up on the installation the parent names.
TEST(InicioFilho, Executar)
{
    const QString pasta = qEnvironmentVariable(kPasta);
    if (pasta.isEmpty()) GTEST_SKIP() << "roda só como processo filho dos testes de início";
    sinais::ReterSIGTERM();   // as main() does
    config::DefinirPastaTrabalho(pasta);
    net::DefinirArquivoSegredosUsuario(qEnvironmentVariable(kSegredos));
    if (const int espera = qEnvironmentVariableIntValue(kEspera); espera > 0) db::setBusyWaitMs(espera);
    Impressora impressora;
    ui::InstalarResponder(&impressora);
    const QString sinal = qEnvironmentVariable(kSinal);
    std::atomic<bool> enviado = false;
    // Each showing of the splash from the first one after all tables were
    // sent (their commit, the writes that follow, the rest of the main
    // window's creation) up to the shared data's step.
    int gravando = 0;
    bool contando = false;
    inicio::DefinirObservador([&](inicio::Passo p) {
        linha(QStringLiteral("passo ") + QString::fromLatin1(nome(p)));
        if (p == inicio::Passo::CriandoTabelas && textoSplash().startsWith(u"Gravando")) contando = true;
        if (contando) {
            ++gravando;
            linha(QStringLiteral("gravando"));
            if (p == inicio::Passo::DadosCompartilhados) contando = false;
        }
        if (enviado) return;
        if (sinal.startsWith(kGravando) && gravando == sinal.mid(kGravando.size()).toInt()) {
            enviado = true;
            linha(QStringLiteral("sinal gravando"));
            ::kill(::getpid(), SIGTERM);
        } else if (sinal == kNaConexao && p == inicio::Passo::JanelaPrincipal) {
            sinalNaConexao(enviado);
        } else if (sinal == QLatin1String(nome(p))) {
            enviado = true;
            linha(QStringLiteral("sinal ") + sinal);
            ::kill(::getpid(), SIGTERM);
        }
    });
    const int r = inicio::Executar(*qApp);
    linha(QStringLiteral("fim %1").arg(r));
    inicio::DefinirObservador({});
}

namespace {

// What a start said and how it ended.
struct Saida {
    int fim = -1000;               // Executar's code; -1000: it never returned
    QStringList passos, mensagens;
    bool sinalNaConexao = false;
    int gravando = 0;              // showings of the splash from "all tables sent" up to the shared data's step
    bool sinalGravando = false;    // told to end at one of those showings
    QStringList aposSinal;         // what the process printed after it was told to end there
    int codigo = -1;               // the process's exit code
    QString texto;                 // everything, for failure messages
};

QString programa() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

// Runs one start. `envoltorio`: a command the child runs under (its own
// mount namespace); `terminarNoLogin`: SIGTERM from outside once the login
// is about to run, while the message loop runs.
Saida iniciar(const QString& pasta, const QString& segredos, const QString& sinal = {},
              const QStringList& envoltorio = {}, bool terminarNoLogin = false, int esperaMs = 0)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPasta), pasta);
    env.insert(QString::fromLatin1(kSegredos), segredos);
    env.insert(QString::fromLatin1(kSinal), sinal);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (esperaMs > 0) env.insert(QString::fromLatin1(kEspera), QString::number(esperaMs));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList filho = {programa(), QStringLiteral("--gtest_filter=InicioFilho.Executar")};
    if (envoltorio.isEmpty()) p.start(filho[0], filho.mid(1));
    else p.start(envoltorio[0], envoltorio.mid(1) + filho);
    Saida s;
    QByteArray bruto;
    bool terminado = false;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        p.waitForReadyRead(20);
        bruto += p.readAllStandardOutput();
        if (terminarNoLogin && !terminado && bruto.contains("passo login\n")) {
            p.terminate();
            terminado = true;
        }
        if (t.elapsed() > 240000) {
            p.kill();
            p.waitForFinished();
            break;
        }
        if (p.state() == QProcess::NotRunning) bruto += p.readAllStandardOutput();
        if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0) break;
    }
    p.waitForFinished();
    if (p.exitStatus() == QProcess::NormalExit) s.codigo = p.exitCode();
    s.texto = QString::fromUtf8(bruto);
    for (const QString& l : s.texto.split(u'\n', Qt::SkipEmptyParts)) {
        if (s.sinalGravando) s.aposSinal << l;
        if (l == u"sinal gravando" || l == u"sinal gravando-dados") s.sinalGravando = true;
        else if (l.startsWith(u"passo ")) s.passos << l.mid(6);
        else if (l.startsWith(u"mensagem ")) s.mensagens << l.mid(9);
        else if (l.startsWith(u"fim ")) s.fim = l.mid(4).toInt();
        else if (l == u"sinal na conexão") s.sinalNaConexao = true;
        else if (l == u"gravando") ++s.gravando;
    }
    return s;
}

bool comando(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString env(const char* n) { return qEnvironmentVariable(n); }

bool temFirebird() { return !env("PRADOMERIS_FB_HOST").isEmpty() && !env("PRADOMERIS_FB_DIR").isEmpty(); }

// An installation: working folder, ini file, path file, data folder, the
// user's secrets file; on Firebird an empty database of its own on the
// server, dropped at the end.
class Instalacao {
public:
    explicit Instalacao(db::Backend tipo) : m_tipo(tipo)
    {
        QDir().mkpath(caminho(QStringLiteral("dados")));
        escrever(QStringLiteral("dados/Caminho.cfg"), "a\r\nb\r\n/rem\r\n/ret\r\n");
        QByteArray ini = "[BDados]\r\n";
        if (tipo == db::Backend::SQLite) {
            ini += "Tipo=Standard\r\nCaminho=" + caminho(QStringLiteral("dados")).toUtf8() + "\r\n";
        } else {
            m_criado = benchfb::Criar(QStringLiteral("inicio"), m_fb);
            EXPECT_TRUE(m_criado) << "isql-fb não criou " << m_fb.location.toStdString();
            // The file on this computer, where the server keeps it.
            m_fbArquivo = m_fb.location.mid(env("PRADOMERIS_FB_HOST").size() + 1);
            ini += "Tipo=Interbase\r\nCaminho=" + m_fb.location.toUtf8() + "\r\nUsuarioInterbase=" + m_fb.user.toUtf8()
                   + "\r\n";
            // The password only in the user's own file, as an installation keeps it.
            escrever(QStringLiteral("usuario/segredos.ini"),
                     "[BDados]\r\nSenhaInterbase=" + env("PRADOMERIS_FB_PASSWORD").toUtf8() + "\r\n");
            QFile::setPermissions(segredos(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        escrever(QStringLiteral("Brivanta.ini"), ini);
    }
    ~Instalacao()
    {
        if (m_criado) benchfb::Apagar(m_fb);
    }

    QString caminho(const QString& rel) const { return QDir(m_dir.path()).filePath(rel); }
    QString pasta() const { return m_dir.path(); }
    QString segredos() const { return caminho(QStringLiteral("usuario/segredos.ini")); }
    QString arquivo() const { return m_tipo == db::Backend::SQLite ? caminho(QStringLiteral("dados/Pradomeris.sqlite")) : m_fbArquivo; }
    // The name the messages give the database.
    QString nomeBanco() const { return m_tipo == db::Backend::SQLite ? arquivo() : m_fb.location; }
    void escrever(const QString& rel, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(caminho(rel)).absolutePath());
        QFile f(caminho(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    Saida iniciar(const QString& sinal = {}, const QStringList& envoltorio = {}, bool terminarNoLogin = false,
                  int esperaMs = 0) const
    {
        return ::iniciar(pasta(), segredos(), sinal, envoltorio, terminarNoLogin, esperaMs);
    }

    // What a start must leave as it was: SQLite, the file's bytes and no
    // log file with anything in it; Firebird, the tables and their rows.
    QString estado() const
    {
        if (m_tipo == db::Backend::SQLite) {
            const QByteArray b = conteudo(arquivo());
            return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex())
                   + QStringLiteral(" %1 bytes, log %2 bytes").arg(b.size()).arg(QFileInfo(arquivo() + QStringLiteral("-wal")).size());
        }
        return tabelasFirebird(QStringLiteral("SELECT (SELECT COUNT(*) FROM Numeracao), (SELECT COUNT(*) FROM ECF), "
                                              "(SELECT COUNT(*) FROM MunicipiosIBGE), (SELECT COUNT(*) FROM Splash), "
                                              "(SELECT COUNT(*) FROM LogSeguranca) FROM RDB$DATABASE"));
    }
    // The tables of the database (none, as a first start cut short leaves it).
    int tabelas() const
    {
        if (m_tipo == db::Backend::SQLite) {
            db::Database d(QStringLiteral("InicioTabelas"));
            db::ConnectionParams p;
            p.location = arquivo();
            d.configure(p);
            if (!QFileInfo::exists(arquivo()) || !d.open()) return 0;
            const int n = int(d.connection().tables().size());
            d.close();
            return n;
        }
        return tabelasFirebird({}).toInt();
    }

    // The first column of the first row `sql` reads (a statement that
    // writes: nothing), through a connection of its own.
    QVariant ler(const QString& sql) const
    {
        db::Database d(QStringLiteral("InicioLeitura"));
        if (m_tipo == db::Backend::SQLite) {
            db::ConnectionParams p;
            p.location = arquivo();
            d.configure(p);
        } else {
            d.configure(m_fb);
        }
        if (!d.open()) return {};
        QVariant r;
        {
            db::sql::Statement q = db::sql::exec(d, sql);
            if (q->isSelect() && q->next()) r = q->value(0);
        }
        db::sql::dropCache(d.connectionName());
        d.close();
        return r;
    }

private:
    // The tables of the Firebird database, with the row counts `sql` reads
    // when there are any.
    QString tabelasFirebird(const QString& sql) const
    {
        db::Database d(QStringLiteral("InicioEstado"));
        d.configure(m_fb);
        QString erro;
        if (!d.open(&erro)) return erro;
        QString r;
        {
            db::sql::Statement q = db::sql::exec(d, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
            q->next();
            r = q->value(0).toString();
        }
        if (!sql.isEmpty() && r.toInt() > 0) {
            db::sql::Statement q = db::sql::exec(d, sql);
            q->next();
            for (int i = 0; i < q->record().count(); ++i) r += u' ' + q->value(i).toString();
        }
        db::sql::dropCache(d.connectionName());
        d.close();
        return r;
    }

    db::Backend m_tipo;
    QTemporaryDir m_dir;
    db::ConnectionParams m_fb;
    QString m_fbArquivo;
    bool m_criado = false;
};

std::string mostrar(const Saida& s) { return s.texto.toStdString(); }

// Told to end, the start ended quietly: the process's code is 0, whether the
// start-up returned 0 or ended at once while the server was working for it
// (then there is no "fim" line).
void terminouQuieta(const Saida& s)
{
    EXPECT_EQ(s.codigo, 0) << mostrar(s);
    EXPECT_TRUE(s.fim == 0 || s.fim == -1000) << mostrar(s);
    EXPECT_TRUE(s.mensagens.isEmpty()) << mostrar(s);
}

// The start ended at the login, untouched by any message.
void esperarLogin(const Saida& s)
{
    EXPECT_EQ(s.fim, 0) << mostrar(s);
    EXPECT_TRUE(s.passos.contains(u"login")) << mostrar(s);
    EXPECT_TRUE(s.mensagens.isEmpty()) << mostrar(s);
}

struct SQLite { static constexpr db::Backend tipo = db::Backend::SQLite; };
struct Firebird { static constexpr db::Backend tipo = db::Backend::Firebird; };

template <class B>
class Inicio : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (B::tipo == db::Backend::Firebird && !temFirebird()) GTEST_SKIP() << "Firebird não configurado (PRADOMERIS_FB_*)";
        inst = std::make_unique<Instalacao>(B::tipo);
    }
    std::unique_ptr<Instalacao> inst;
};
using BancosDoInicio = ::testing::Types<SQLite, Firebird>;
TYPED_TEST_SUITE(Inicio, BancosDoInicio);

}

// A first start creates the tables; told to end while it creates them, it
// stops without a message and leaves no table (all of them are made in one
// transaction); the next start creates them all.
TYPED_TEST(Inicio, FirstStartCutShortLeavesNothingAndTheNextOneCreatesEverything)
{
    const Saida cortada = this->inst->iniciar(QStringLiteral("tabelas"));
    terminouQuieta(cortada);
    EXPECT_FALSE(cortada.passos.contains(u"dados")) << mostrar(cortada);
    EXPECT_EQ(this->inst->tabelas(), 0);

    const Saida inteira = this->inst->iniciar(QStringLiteral("login"));
    esperarLogin(inteira);
    EXPECT_TRUE(inteira.passos.contains(u"tabelas")) << mostrar(inteira);
    EXPECT_GT(this->inst->tabelas(), 100);
    // The next start has nothing to create.
    const Saida outra = this->inst->iniciar(QStringLiteral("login"));
    esperarLogin(outra);
    EXPECT_FALSE(outra.passos.contains(u"tabelas")) << mostrar(outra);
}

// A first start writes one ICMS row per state with its rates at 0; a later
// start keeps the rates typed since, and one that finds the table emptied
// by hand writes the rows again.
TYPED_TEST(Inicio, FirstStartWritesTheStatesOfTheICMSTable)
{
    const QString zerados = QStringLiteral("SELECT COUNT(*) FROM Cad_ICMS WHERE Aliquota1 = 0 AND Reducao1 = 0");
    esperarLogin(this->inst->iniciar(QStringLiteral("login")));
    EXPECT_EQ(this->inst->ler(QStringLiteral("SELECT COUNT(*) FROM Cad_ICMS")).toInt(), 28);
    EXPECT_EQ(this->inst->ler(zerados).toInt(), 28);
    EXPECT_EQ(this->inst->ler(QStringLiteral("SELECT COUNT(*) FROM Cad_ICMS WHERE UF IN ('AC', 'EX', 'SP', 'TO')")).toInt(), 4);

    this->inst->ler(QStringLiteral("UPDATE Cad_ICMS SET Aliquota1 = 12 WHERE UF = 'SP'"));
    esperarLogin(this->inst->iniciar(QStringLiteral("login")));
    EXPECT_EQ(this->inst->ler(QStringLiteral("SELECT COUNT(*) FROM Cad_ICMS")).toInt(), 28);
    EXPECT_DOUBLE_EQ(this->inst->ler(QStringLiteral("SELECT Aliquota1 FROM Cad_ICMS WHERE UF = 'SP'")).toDouble(), 12);

    this->inst->ler(QStringLiteral("DELETE FROM Cad_ICMS"));
    esperarLogin(this->inst->iniciar(QStringLiteral("login")));
    EXPECT_EQ(this->inst->ler(zerados).toInt(), 28);
}

// While a first start writes the new tables (on Firebird one commit of many
// seconds) and then their first rows, the tax numbers' trigger and the
// index statistics (a commit each), the splash goes on being shown up to the
// shared data's step; told to end at one of those showings (while the server
// commits the tables, while it writes the rows after them), the program ends
// there and then: nothing more is shown or printed, no message, the process
// ends well; the database has either all the tables or none, and the next
// start finishes it, to the same rows as a start never cut. How often the
// splash is shown is measured by bench_primeiro_inicio.
TYPED_TEST(Inicio, FirstStartKeepsItsWindowAliveWhileWritingAndEndsAtOnceWhenTold)
{
    const bool firebird = TypeParam::tipo == db::Backend::Firebird;
    const Saida inteira = this->inst->iniciar(QStringLiteral("login"));
    esperarLogin(inteira);
    ASSERT_GE(inteira.gravando, 2) << mostrar(inteira);
    // On Firebird the splash is shown while the server commits the tables
    // and while the rows after them are written, not only before and after.
    if (firebird) {
        EXPECT_GE(inteira.gravando, 3) << mostrar(inteira);
        EXPECT_TRUE(inteira.passos.contains(kGravandoDados)) << mostrar(inteira);
    }
    const int todas = this->inst->tabelas();
    ASSERT_GT(todas, 100);
    const QString estadoInteiro = this->inst->estado();

    // Ended at the showing it was told at, nothing after it.
    const auto terminouAli = [](const Saida& s) {
        EXPECT_TRUE(s.sinalGravando) << mostrar(s);
        EXPECT_TRUE(s.aposSinal.isEmpty()) << mostrar(s);
        EXPECT_EQ(s.codigo, 0) << mostrar(s);
        EXPECT_TRUE(s.mensagens.isEmpty()) << mostrar(s);
        EXPECT_FALSE(s.passos.contains(u"dados")) << mostrar(s);
    };
    // Firebird: the second showing is the first one during the commit;
    // SQLite shows it once, its tables' transaction still open.
    Instalacao outra(TypeParam::tipo);
    const Saida cortada = outra.iniciar(kGravando + (firebird ? u"2"_qs : u"1"_qs));
    terminouAli(cortada);
    const int depois = outra.tabelas();
    EXPECT_TRUE(depois == 0 || depois == todas) << depois << " de " << todas << " tabelas";

    // At once, while the server may still be undoing the commit cut short.
    esperarLogin(outra.iniciar(QStringLiteral("login")));
    EXPECT_EQ(outra.tabelas(), todas);

    // Told to end while the rows after the commit are written (Firebird:
    // on SQLite they are part of the tables' transaction).
    if (!firebird) return;
    Instalacao terceira(TypeParam::tipo);
    const Saida nosDados = terceira.iniciar(kGravandoDados);
    terminouAli(nosDados);
    EXPECT_EQ(terceira.tabelas(), todas);
    esperarLogin(terceira.iniciar(QStringLiteral("login")));
    EXPECT_EQ(terceira.estado(), estadoInteiro);
}

// Told to end at any step of the start (on Firebird also while its client
// connects, when it has put its own handler in place), the program ends
// without a message, and the database is as it was.
TYPED_TEST(Inicio, TerminationAtEachStepEndsQuietlyAndChangesNothing)
{
    esperarLogin(this->inst->iniciar(QStringLiteral("login")));
    const QString antes = this->inst->estado();
    struct Caso { QString sinal; bool externo; };
    QList<Caso> casos = {{QStringLiteral("preparando"), false}, {QStringLiteral("janela"), false},
                         {QStringLiteral("dados"), false},      {QStringLiteral("verificando"), false},
                         {QStringLiteral("login"), false},      {QStringLiteral("login"), true}};
    if (TypeParam::tipo == db::Backend::Firebird) casos.prepend({kNaConexao, false});
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.sinal + (c.externo ? u" (de fora, com o laço de mensagens rodando)"_qs : QString())).toStdString());
        const Saida s = this->inst->iniciar(c.externo ? QString() : c.sinal, {}, c.externo);
        terminouQuieta(s);
        if (c.sinal == kNaConexao) { EXPECT_TRUE(s.sinalNaConexao) << mostrar(s); }
        EXPECT_EQ(this->inst->estado(), antes);
    }
}

// ------------------------------------------------------ faults of SQLite

namespace {

class FalhasSQLite : public ::testing::Test {
protected:
    void SetUp() override
    {
        esperarLogin(inst.iniciar(QStringLiteral("login")));
        antes = conteudo(inst.arquivo());
        ASSERT_FALSE(antes.isEmpty());
    }
    // The one message of a failed start names the cause and the file; only
    // damage tells to restore a backup; the file is as it was.
    void esperarFalha(const Saida& s, const QString& causa, bool danificado, const QString& nome, const QByteArray& depois)
    {
        EXPECT_EQ(s.fim, 1) << mostrar(s);
        ASSERT_EQ(s.mensagens.size(), 1) << mostrar(s);
        const QString& m = s.mensagens[0];
        EXPECT_TRUE(m.contains(causa)) << m.toStdString();
        EXPECT_TRUE(m.contains(nome)) << m.toStdString();
        EXPECT_EQ(m.contains(u"cópia de segurança"), danificado) << m.toStdString();
        EXPECT_FALSE(s.passos.contains(u"dados")) << mostrar(s);
        EXPECT_TRUE(depois == antes) << "o arquivo do banco de dados mudou";
    }

    Instalacao inst{db::Backend::SQLite};
    QByteArray antes;
};

// chmod, and for a user whom permissions do not stop (root) the immutable
// attribute; false when neither makes the path read-only here.
bool somenteLeitura(const QString& caminho, bool pasta)
{
    QFile::setPermissions(caminho, pasta ? QFileDevice::ReadOwner | QFileDevice::ExeOwner : QFileDevice::ReadOwner);
    if (::access(QFile::encodeName(caminho).constData(), W_OK) == 0)
        comando(QStringLiteral("chattr"), {QStringLiteral("+i"), caminho});
    return ::access(QFile::encodeName(caminho).constData(), W_OK) != 0;
}

void gravavel(const QString& caminho, bool pasta)
{
    comando(QStringLiteral("chattr"), {QStringLiteral("-i"), caminho});
    QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | (pasta ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
}

TEST_F(FalhasSQLite, ReadOnlyFileAndFolder)
{
    struct Caso { QString alvo; bool pasta; QString causa; } casos[] = {
        // A file others may not write reached the login without a word.
        {inst.arquivo(), false, QStringLiteral("está somente para leitura")},
        {inst.caminho(QStringLiteral("dados")), true, QStringLiteral("está somente para leitura")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.alvo.toStdString());
        if (!somenteLeitura(c.alvo, c.pasta)) {
            gravavel(c.alvo, c.pasta);
            ADD_FAILURE() << "não há como deixar " << c.alvo.toStdString() << " somente para leitura aqui";
            continue;
        }
        const Saida s = inst.iniciar();
        gravavel(c.alvo, c.pasta);
        esperarFalha(s, c.causa, false, c.alvo, conteudo(inst.arquivo()));
    }
    esperarLogin(inst.iniciar(QStringLiteral("login")));
}

// Another program holds the file (a write lock kept for good): the start
// waits for it as any action does, then names it.
TEST_F(FalhasSQLite, FileLockedByAnotherProgram)
{
    sqlite3* outro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(inst.arquivo()).constData(), &outro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outro, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT COUNT(*) FROM sqlite_master;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(outro);
    const Saida s = inst.iniciar({}, {}, false, 1000);
    sqlite3_exec(outro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(outro);
    esperarFalha(s, QStringLiteral("está bloqueado por outro programa"), false, inst.arquivo(), conteudo(inst.arquivo()));
    esperarLogin(inst.iniciar(QStringLiteral("login")));
}

TEST_F(FalhasSQLite, DamagedFileIsTheOnlyOneToRestore)
{
    QByteArray danificado = antes;
    danificado.replace(0, 100, QByteArray(100, '\x5a'));
    inst.escrever(QStringLiteral("dados/Pradomeris.sqlite"), danificado);
    antes = danificado;
    const Saida s = inst.iniciar();
    esperarFalha(s, QStringLiteral("está danificado"), true, inst.arquivo(), conteudo(inst.arquivo()));
}

// A full disk: the start runs in a mount namespace of its own where the data
// folder is a small file system with no room left (or, for a first start,
// too little for the tables).
TEST_F(FalhasSQLite, FullDiskIsNotDamage)
{
    QTemporaryDir area;
    const QString sonda = area.filePath(QStringLiteral("sonda"));
    QDir().mkpath(sonda);
    if (!comando(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                             QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$0\""), sonda}))
        GTEST_SKIP() << "sem permissão para montar um disco pequeno num espaço de montagem próprio (unshare -m)";
    // Copies the data folder onto a small file system mounted over it, fills
    // it leaving `livre` bytes, runs the start, and copies the database back
    // out to `saida`.
    const QString script = QStringLiteral(R"(set -e
tamanho=$1; dados=$2; origem=$3; livre=$4; saida=$5; shift 5
mount -t tmpfs -o size=$tamanho tmpfs "$dados"
cp -a "$origem"/. "$dados"/
dd if=/dev/zero of="$dados/.enchimento" bs=4096 2>/dev/null || true
[ "$livre" -gt 0 ] && truncate -s -"$livre" "$dados/.enchimento"
set +e
"$@"
r=$?
cp -a "$dados"/Pradomeris.sqlite* "$saida"/ 2>/dev/null
exit $r)");
    struct Caso { const char* nome; bool primeiroInicio; int livre; } casos[] = {
        {"banco em uso, disco sem espaço", false, 0},
        {"primeiro início, espaço de menos para as tabelas", true, 256 * 1024},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString origem = area.filePath(QStringLiteral("origem-%1").arg(c.livre));
        const QString saida = area.filePath(QStringLiteral("saida-%1").arg(c.livre));
        QDir().mkpath(origem);
        QDir().mkpath(saida);
        QFile::copy(inst.caminho(QStringLiteral("dados/Caminho.cfg")), origem + QStringLiteral("/Caminho.cfg"));
        if (!c.primeiroInicio) QFile::copy(inst.arquivo(), origem + QStringLiteral("/Pradomeris.sqlite"));
        const Saida s = inst.iniciar({}, {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"),
                                          QStringLiteral("-c"), script, QStringLiteral("sh"), QStringLiteral("4m"),
                                          inst.caminho(QStringLiteral("dados")), origem, QString::number(c.livre), saida});
        const QString copia = saida + QStringLiteral("/Pradomeris.sqlite");
        if (c.primeiroInicio) {
            EXPECT_EQ(s.fim, 1) << mostrar(s);
            ASSERT_EQ(s.mensagens.size(), 1) << mostrar(s);
            EXPECT_TRUE(s.mensagens[0].contains(u"não há espaço livre") && s.mensagens[0].contains(inst.arquivo()))
                << s.mensagens[0].toStdString();
            EXPECT_FALSE(s.mensagens[0].contains(u"cópia de segurança")) << s.mensagens[0].toStdString();
            // Nothing of the tables was kept: the next start creates them all.
            EXPECT_FALSE(QFileInfo(saida + QStringLiteral("/Pradomeris.sqlite-wal")).size() > 0);
            db::Database d(QStringLiteral("InicioDiscoCheio"));
            db::ConnectionParams p;
            p.location = copia;
            d.configure(p);
            ASSERT_TRUE(d.open());
            EXPECT_TRUE(d.connection().tables().isEmpty()) << d.connection().tables().join(u' ').toStdString();
            d.close();
        } else {
            esperarFalha(s, QStringLiteral("não há espaço livre"), false, inst.arquivo(), conteudo(copia));
            EXPECT_FALSE(QFileInfo(saida + QStringLiteral("/Pradomeris.sqlite-wal")).size() > 0);
        }
    }
}

}

// ---------------------------------------------------- faults of Firebird

namespace {
class FalhasFirebird : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!temFirebird()) GTEST_SKIP() << "Firebird não configurado (PRADOMERIS_FB_*)";
        inst = std::make_unique<Instalacao>(db::Backend::Firebird);
    }
    std::unique_ptr<Instalacao> inst;
};

// The server names the cause; the program passes it on with the database's
// name, and tells to restore a backup only for a damaged file. A full disk
// of the server cannot be made here: the server does not see a file system
// mounted in the test's own mount namespace.
TEST_F(FalhasFirebird, ServerFaultsNameTheirCause)
{
    esperarLogin(inst->iniciar(QStringLiteral("login")));
    const QString arquivo = inst->arquivo();
    const QByteArray antes = conteudo(arquivo);
    struct Caso { const char* nome; std::function<void()> fazer, desfazer; QString causa; bool danificado; };
    const Caso casos[] = {
        {"arquivo somente leitura",
         [&] { QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther); },
         [&] { QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup); },
         QStringLiteral("somente para leitura"), false},
        {"arquivo danificado",
         [&] {
             QByteArray d = antes;
             d.replace(0, 1024, QByteArray(1024, '\x5a'));
             QFile f(arquivo);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(d);
         },
         [&] {
             QFile f(arquivo);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(antes);
         },
         QStringLiteral("está danificado"), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.fazer();
        const QByteArray feito = conteudo(arquivo);
        const Saida s = inst->iniciar();
        const QByteArray depois = conteudo(arquivo);
        c.desfazer();
        EXPECT_EQ(s.fim, 1) << mostrar(s);
        ASSERT_EQ(s.mensagens.size(), 1) << mostrar(s);
        EXPECT_TRUE(s.mensagens[0].contains(c.causa) && s.mensagens[0].contains(inst->nomeBanco())) << s.mensagens[0].toStdString();
        EXPECT_EQ(s.mensagens[0].contains(u"cópia de segurança"), c.danificado) << s.mensagens[0].toStdString();
        EXPECT_FALSE(s.mensagens[0].contains(env("PRADOMERIS_FB_PASSWORD"))) << s.mensagens[0].toStdString();
        EXPECT_TRUE(depois == feito) << "o arquivo do banco de dados mudou";
    }
    esperarLogin(inst->iniciar(QStringLiteral("login")));
}

}

