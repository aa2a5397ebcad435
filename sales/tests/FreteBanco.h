#pragma once
// Databases for the freight rules' tests: a fresh SQLite file per test, and
// one Firebird database per test program (created with isql-fb on the server
// named by PRADOMERIS_FB_*, dropped at exit; its tables dropped before each
// test). Firebird tests skip when those settings are absent.
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/Tabelas.h"
#include "core/USenha.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// QString values as text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace fretebanco {

inline QString env(const char* n) { return qEnvironmentVariable(n); }

inline bool isql(const QString& script, QString* saida)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    if (!p.waitForStarted(10000)) return false;
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    *saida = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Firebird {
    QString local;
    bool ok = false;
    ~Firebird()
    {
        QString s;
        if (ok)
            isql(QStringLiteral("CONNECT '%1' USER '%2' PASSWORD '%3';\nDROP DATABASE;\n")
                     .arg(local, env("PRADOMERIS_FB_USER"), env("PRADOMERIS_FB_PASSWORD")),
                 &s);
    }
};

inline Firebird& firebird()
{
    static Firebird fb = [] {
        Firebird f;
        if (env("PRADOMERIS_FB_HOST").isEmpty() || env("PRADOMERIS_FB_DIR").isEmpty()) return f;
        const QString arquivo = QStringLiteral("%1/fretetest-%2.fdb")
                                    .arg(env("PRADOMERIS_FB_DIR"), QUuid::createUuid().toString(QUuid::Id128).left(12));
        f.local = env("PRADOMERIS_FB_HOST") + u':' + arquivo;
        QString saida;
        f.ok = isql(QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' DEFAULT CHARACTER SET UTF8;\n")
                        .arg(f.local, env("PRADOMERIS_FB_USER"), env("PRADOMERIS_FB_PASSWORD")),
                    &saida);
        if (!f.ok) ADD_FAILURE() << "isql-fb não criou o banco de teste: " << saida.toStdString();
        return f;
    }();
    return fb;
}

struct SQLite { static constexpr db::Backend tipo = db::Backend::SQLite; };
struct FirebirdB { static constexpr db::Backend tipo = db::Backend::Firebird; };
using Bancos = ::testing::Types<SQLite, FirebirdB>;

// Every table the freight rules read or write, created on back-end B, with
// a logged-in user "MARIA" holding every right.
template <class B>
class NosBancos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        db::ConnectionParams p;
        p.backend = B::tipo;
        if (B::tipo == db::Backend::SQLite) {
            p.location = pasta.filePath(QStringLiteral("dados.db"));
        } else {
            if (!firebird().ok) GTEST_SKIP() << "Firebird não configurado (PRADOMERIS_FB_*)";
            p.location = firebird().local;
            p.user = env("PRADOMERIS_FB_USER");
            p.password = env("PRADOMERIS_FB_PASSWORD");
        }
        d.configure(p);
        QString erro;
        ASSERT_TRUE(d.open(&erro)) << erro.toStdString();
        if (B::tipo != db::Backend::SQLite) {
            db::sql::dropCache(d.connectionName());
            for (const QString& t : d.connection().tables()) db::sql::execDirect(d, QStringLiteral("DROP TABLE ") + t);
        }
        receivables::DeclararTabelas();
        finance::DeclararTabelas();
        stock::DeclararTabelas();
        sales::DeclararTabelas();
        core::CriarTabelas(d);
        senha = std::make_unique<TFSenha>();
        senha->ENome()->setText(QStringLiteral("MARIA"));
        FSenha = senha.get();
        direitos::DefinirFonte([this](const QString& coluna) { return semDireito.contains(coluna) ? "F" : "T"; });
        perfil::Iniciar(0);
    }
    void TearDown() override
    {
        FSenha = nullptr;
        senha.reset();
        direitos::DefinirFonte({});
        perfil::Iniciar(0);
        d.close();
    }

    void sql(const QString& texto, const QVariantList& valores = {}) { db::sql::exec(d, texto, valores); }
    QVariant valor(const QString& texto, const QVariantList& valores = {})
    {
        db::sql::Statement st = db::sql::exec(d, texto, valores);
        return st->next() ? st->value(0) : QVariant();
    }
    qlonglong contar(const QString& texto, const QVariantList& valores = {}) { return valor(texto, valores).toLongLong(); }

    QTemporaryDir pasta;
    db::Database d{QStringLiteral("TesteFrete")};
    std::unique_ptr<TFSenha> senha;
    QStringList semDireito;
};

}
