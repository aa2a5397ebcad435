#include "platform/testsupport/BancoTeste.h"

#include "platform/db/Schema.h"
#include "platform/db/Sql.h"

#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

namespace bancoteste {

namespace {
QString env(const char* n) { return qEnvironmentVariable(n); }

bool isql(const QString& script, QString* saida)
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

Firebird& firebird()
{
    static Firebird fb = [] {
        Firebird f;
        if (env("PRADOMERIS_FB_HOST").isEmpty() || env("PRADOMERIS_FB_DIR").isEmpty()) return f;
        const QString arquivo = QStringLiteral("%1/coretest-%2.fdb")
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
}

db::ConnectionParams Parametros(db::Backend tipo, QTemporaryDir& pasta)
{
    db::ConnectionParams p;
    p.backend = tipo;
    if (tipo == db::Backend::SQLite) {
        p.location = pasta.filePath(QStringLiteral("dados.db"));
    } else if (firebird().ok) {
        p.location = firebird().local;
        p.user = env("PRADOMERIS_FB_USER");
        p.password = env("PRADOMERIS_FB_PASSWORD");
    }
    return p;
}

bool Abrir(db::Database& d, db::Backend tipo, QTemporaryDir& pasta, QString* erro)
{
    const db::ConnectionParams p = Parametros(tipo, pasta);
    if (p.location.isEmpty()) return false;
    d.configure(p);
    if (!d.open(erro)) return false;
    if (tipo != db::Backend::SQLite) {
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

std::unique_ptr<db::Database> OutraEstacao(const db::Database& d, const QString& nome)
{
    auto o = std::make_unique<db::Database>(nome);
    // Connections are shared by their parameters: another spelling of the
    // user name (the server takes it in any case) gives one of its own.
    db::ConnectionParams p = d.params();
    p.user = p.user.isEmpty() ? QStringLiteral("outra") : p.user == p.user.toLower() ? p.user.toUpper() : p.user.toLower();
    o->configure(p);
    QString erro;
    if (!o->open(&erro)) {
        ADD_FAILURE() << "outra estação: " << erro.toStdString();
        return nullptr;
    }
    return o;
}

}
