#include "URelatoriosEtiquetasTeste.h"

#include "core/Tabelas.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"

#include <QFile>
#include <QProcess>
#include <QUuid>

namespace etiquetas_teste {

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

// One Firebird database for the whole program, dropped at exit.
struct BancoFirebird {
    QString local, erro;
    bool ok = false;
    ~BancoFirebird()
    {
        QString s;
        if (ok)
            isql(QStringLiteral("CONNECT '%1' USER '%2' PASSWORD '%3';\nDROP DATABASE;\n")
                     .arg(local, env("PRADOMERIS_FB_USER"), env("PRADOMERIS_FB_PASSWORD")),
                 &s);
    }
};

BancoFirebird& firebird()
{
    static BancoFirebird fb = [] {
        BancoFirebird f;
        if (env("PRADOMERIS_FB_HOST").isEmpty() || env("PRADOMERIS_FB_DIR").isEmpty()) return f;
        const QString arquivo = QStringLiteral("%1/regtest-%2.fdb")
                                    .arg(env("PRADOMERIS_FB_DIR"), QUuid::createUuid().toString(QUuid::Id128).left(12));
        f.local = env("PRADOMERIS_FB_HOST") + u':' + arquivo;
        QString saida;
        f.ok = isql(QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' DEFAULT CHARACTER SET UTF8;\n")
                        .arg(f.local, env("PRADOMERIS_FB_USER"), env("PRADOMERIS_FB_PASSWORD")),
                    &saida);
        if (!f.ok) f.erro = QStringLiteral("isql-fb não criou o banco de teste: ") + saida;
        return f;
    }();
    return fb;
}

// The columns of other subsystems' tables that these reports read.
void declararTabelasLidas()
{
    using db::TableDef;
    if (!db::Schema::find(QStringLiteral("Vendas")))
        db::Schema::add(TableDef(QStringLiteral("Vendas")).text("Chave", 6).text("Cliente", 5).date("Emissao")
                            .primaryKey({"Chave"}));
    if (!db::Schema::find(QStringLiteral("Estoque")))
        db::Schema::add(TableDef(QStringLiteral("Estoque")).autoIncrement("Chave2").text("Produto", 30)
                            .real("Quantidade").money("Preco").text("Tipo", 10).text("Cancelado", 1));
    if (!db::Schema::find(QStringLiteral("CAReceber")))
        db::Schema::add(TableDef(QStringLiteral("CAReceber")).autoIncrement("Chave2").text("Cliente", 5)
                            .date("Vencimento").date("Recebimento").text("Cancelado", 1));
}
}

bool Abrir(db::Database& d, db::Backend tipo, QTemporaryDir& pasta, QString* motivo)
{
    db::ConnectionParams p;
    p.backend = tipo;
    if (tipo == db::Backend::SQLite) {
        p.location = pasta.filePath(QStringLiteral("dados.db"));
    } else {
        if (!firebird().ok) {
            *motivo = firebird().erro;
            return false;
        }
        p.location = firebird().local;
        p.user = env("PRADOMERIS_FB_USER");
        p.password = env("PRADOMERIS_FB_PASSWORD");
    }
    d.configure(p);
    if (!d.open(motivo)) return false;
    if (tipo != db::Backend::SQLite) {
        db::sql::dropCache(d.connectionName());
        for (const QString& t : d.connection().tables()) db::sql::execDirect(d, QStringLiteral("DROP TABLE ") + t);
    }
    declararTabelasLidas();
    core::CriarTabelas(d);
    return true;
}

void Inserir(db::Database& d, const QString& tabela, const QVariantMap& valores)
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

void InserirCliente(db::Database& d, const ClienteTeste& c)
{
    Inserir(d, QStringLiteral("Cad_Clientes"),
            {{"Cliente", c.Cliente}, {"Nome", c.Nome}, {"Aniversario", c.Aniversario.isNull() ? QVariant() : QVariant(QDateTime(c.Aniversario.toDate(), QTime(0, 0)))},
             {"Tipo", c.Tipo}, {"UF", c.UF}, {"MalaDireta", c.MalaDireta}, {"Bloqueio", c.Bloqueio},
             {"CCorrente", c.CCorrente}, {"Endereco", c.Endereco}, {"Bairro", c.Bairro}, {"Cidade", c.Cidade}, {"CEP", c.CEP}});
}

const report::DadosEmpresa& Empresa()
{
    static const report::DadosEmpresa e{QStringLiteral("Transportes Andorinha Ltda"), QStringLiteral("Rua das Flores, 10"),
                                        QStringLiteral("Centro"), QStringLiteral("Cuiabá"), QStringLiteral("MT"),
                                        QStringLiteral("12.345.678/0001-90"), QStringLiteral("13.123.456-7"),
                                        QStringLiteral("contato@andorinha.com.br")};
    return e;
}

void InserirEmpresa(db::Database& d)
{
    const report::DadosEmpresa& e = Empresa();
    Inserir(d, QStringLiteral("Cad_Empresa"),
            {{"RazaoSocial", e.RazaoSocial}, {"Endereco", e.Endereco}, {"Bairro", e.Bairro}, {"Cidade", e.Cidade},
             {"UF", e.UF}, {"CGC", e.CGC}, {"Inscricao", e.Inscricao}, {"Email", e.Email}});
}

QVariant Valor(db::Database& d, const QString& tabela, const QString& coluna, const QString& chave, const QString& valorChave)
{
    const db::ColumnDef* c = db::Schema::find(tabela)->column(coluna);
    db::sql::Statement qSt = db::sql::exec(d, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(coluna, tabela, chave), {valorChave});
    QSqlQuery& q = *qSt;
    QVariant v = q.next() ? db::sql::fromDb(d.backend(), c->type, q.value(0)) : QVariant();
    return v;
}

QString TextoDoPdf(const QString& caminho)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray LerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}
