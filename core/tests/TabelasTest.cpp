// The core's tables on every back-end: created complete on a new database,
// completed on an older one, and given the settings row once.
#include "core/testsupport/BancoAplicacao.h"

#include "core/Municipios.h"
#include "core/Tabelas.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"

#include <QSqlRecord>

using namespace bancoteste;
using namespace coreteste;

template <class B>
class Tabelas : public NosBancos<B> {};
TYPED_TEST_SUITE(Tabelas, Todos);

TYPED_TEST(Tabelas, NewDatabaseGetsEveryTableAndColumn)
{
    const QList<const db::TableDef*> tabelas = core::TabelasDoNucleo();
    ASSERT_EQ(tabelas.size(), 31);
    QStringList existentes = this->d.connection().tables();
    for (QString& t : existentes) t = t.toUpper();
    for (const db::TableDef* t : tabelas) {
        ASSERT_TRUE(existentes.contains(t->name().toUpper())) << t->name().toStdString();
        const QSqlRecord r = this->d.connection().record(t->name());
        EXPECT_EQ(r.count(), t->columns().size()) << t->name().toStdString();
    }
    // A few widths every later window relies on.
    struct Caso { const char* tabela; const char* coluna; int largura; } casos[] = {
        {"Numeracao", "Vendas", 6},      {"Numeracao", "MDFe", 9},         {"Cad_Vendedor", "Vendedor", 5},
        {"Cad_Clientes", "Vendedor", 5}, {"Cad_Clientes", "Cliente", 5},   {"Cad_Produtos", "Produto", 30},
        {"ProdutoCliente", "Produto", 30}, {"Operacoes", "Convenio", 20},  {"Cad_Empresa", "RazaoSocial", 100},
        {"Cad_Clientes", "Endereco", 100}, {"Cad_Clientes", "Observacoes", 255},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(db::Schema::find(QLatin1String(c.tabela))->column(QLatin1String(c.coluna))->size, c.largura)
            << c.tabela << "." << c.coluna;
}

TYPED_TEST(Tabelas, FreshSettingsRowOnceAndLongValuesFit)
{
    core::CriarTabelas(this->d);   // a second start-up changes nothing
    db::sql::Statement qSt = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM ECF"));
    QSqlQuery& q = *qSt;
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    q.finish();
    // The one-row tables can be edited through a dataset, and keep one row.
    {
        db::Table ecf(this->d, QStringLiteral("ECF"));
        ecf.Open();
        ecf.Edit();
        ecf.FieldByName(QStringLiteral("QtdComprovante")).SetAsInteger(3);
        EXPECT_TRUE(ecf.Post());
    }
    EXPECT_THROW(db::sql::exec(this->d, QStringLiteral("INSERT INTO ECF (Registro, Tipo) VALUES (1, '1')")), db::Error);

    // Text at the full width of a column is stored whole on every back-end.
    db::Table v(this->d, QStringLiteral("Cad_Vendedor"));
    v.Open();
    v.Insert();
    v.FieldByName(QStringLiteral("Vendedor")).SetAsString(QStringLiteral("00001"));
    v.FieldByName(QStringLiteral("Nome")).SetAsString(QString(50, u'Ç'));
    v.FieldByName(QStringLiteral("Foto1")).SetAsString(QString(255, u'x'));
    ASSERT_TRUE(v.Post());
    v.Close();
    v.Open();
    EXPECT_EQ(v.FieldByName(QStringLiteral("Nome")).AsString(), QString(50, u'Ç'));
}

TEST(TabelasAntigas, MissingColumnsAreAdded)
{
    QTemporaryDir pasta;
    db::Database d(QStringLiteral("TesteAntigo"));
    QString erro;
    ASSERT_TRUE(Abrir(d, db::Backend::SQLite, pasta, &erro)) << erro.toStdString();
    // An older settings table with a row and fewer columns.
    db::sql::execDirect(d, QStringLiteral("CREATE TABLE ECF (Tipo VARCHAR(1), NF INTEGER)"));
    db::sql::execDirect(d, QStringLiteral("INSERT INTO ECF (Tipo, NF) VALUES ('6', 17)"));
    core::CriarTabelas(d);
    {
        db::sql::Statement qSt = db::sql::exec(d, QStringLiteral("SELECT COUNT(*), MAX(Tipo), MAX(QtdLinhas) FROM ECF"));
        QSqlQuery& q = *qSt;
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);   // no fresh row added to an existing table
        EXPECT_EQ(q.value(1).toString(), u"6");
        EXPECT_TRUE(q.value(2).isNull());
        q.finish();
    }
    d.close();
}

// A first start cut short after the tables were made (on the servers the
// rows come in a transaction after them): the next start adds the counter
// rows and the settings row. An emptied settings table after a finished
// first start stays empty, for the start-up to report.
TYPED_TEST(Tabelas, InterruptedFirstStartIsCompletedByTheNext)
{
    auto contar = [&](const char* tabela) {
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela)));
        return st->next() ? st->value(0).toInt() : -1;
    };
    for (const char* t : {"ECF", "Numeracao", "NumeracaoPedido"})
        db::sql::exec(this->d, QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    core::CriarTabelas(this->d);
    EXPECT_EQ(contar("ECF"), 1);
    EXPECT_EQ(contar("Numeracao"), 1);
    EXPECT_EQ(contar("NumeracaoPedido"), 1);

    db::sql::exec(this->d, QStringLiteral("DELETE FROM ECF"));
    core::CriarTabelas(this->d);
    EXPECT_EQ(contar("ECF"), 0);
    EXPECT_EQ(contar("Numeracao"), 1);
}

// An empty table (a new database) gets every municipality, at every start-up
// while it stays empty; one that has rows is left as it is.
TYPED_TEST(Tabelas, MunicipalitiesOnANewDatabase)
{
    const auto contar = [this](const QString& onde = {}) {
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM MunicipiosIBGE") + onde);
        return q->next() ? q->value(0).toInt() : -1;
    };
    EXPECT_EQ(core::TotalMunicipios(), 5570);
    EXPECT_EQ(core::PreencherMunicipios(this->d), 5570);
    EXPECT_EQ(contar(), 5570);
    EXPECT_EQ(contar(QStringLiteral(" WHERE UF = 'SP'")), 645);
    EXPECT_EQ(contar(QStringLiteral(" WHERE UF = 'DF'")), 1);
    struct Caso { const char* codigo; const char* cidade; const char* uf; const char* codUF; } casos[] = {
        {"3550308", "São Paulo", "SP", "35"}, {"5300108", "Brasília", "DF", "53"},
        {"1100015", "Alta Floresta D'Oeste", "RO", "11"}, {"1504752", "Mojuí dos Campos", "PA", "15"},
    };
    for (const Caso& c : casos) {
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT Cidade, UF, CodUF FROM MunicipiosIBGE WHERE IBGECidade = ?"),
                                             {QString::fromLatin1(c.codigo)});
        ASSERT_TRUE(q->next()) << c.codigo;
        EXPECT_EQ(q->value(0).toString(), QString::fromUtf8(c.cidade));
        EXPECT_EQ(q->value(1).toString(), QString::fromLatin1(c.uf));
        EXPECT_EQ(q->value(2).toString(), QString::fromLatin1(c.codUF));
    }
    EXPECT_EQ(contar(QStringLiteral(" WHERE IBGECidade NOT LIKE '_______'")), 0);

    EXPECT_EQ(core::PreencherMunicipios(this->d), 0);   // a second start-up adds nothing
    db::sql::exec(this->d, QStringLiteral("DELETE FROM MunicipiosIBGE WHERE UF <> 'AC'"));
    EXPECT_EQ(core::PreencherMunicipios(this->d), 0);
    EXPECT_EQ(contar(), 22);   // rows of its own: left alone
    db::sql::exec(this->d, QStringLiteral("DELETE FROM MunicipiosIBGE"));
    EXPECT_EQ(core::PreencherMunicipios(this->d), 5570);
    EXPECT_EQ(contar(), 5570);
}
