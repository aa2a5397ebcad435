// The core's tables on every back-end: created complete on a new database,
// completed on an older one, and given the settings row once.
#include "core/testsupport/BancoAplicacao.h"

#include "core/DigitosCGC.h"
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
    ASSERT_EQ(tabelas.size(), 32);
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

// The digits of each client's tax number follow every write of the register,
// whoever makes it: a statement, a dataset, a change of code, a removal. A
// database of an earlier version, whose clients came before the triggers, is
// filled at the next start.
TYPED_TEST(Tabelas, TaxNumberDigitsFollowTheRegister)
{
    db::Database& d = this->d;
    const auto digitos = [&](const char* cliente) {
        db::sql::Statement q = db::sql::exec(d, QStringLiteral("SELECT Digitos FROM DigitosCGC WHERE Cliente = ?"),
                                             {QString::fromLatin1(cliente)});
        return q->next() ? q->value(0).toString() : QStringLiteral("<nenhum>");
    };
    const auto inserir = [&](const char* cliente, const QVariant& cgc) {
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, CGC) VALUES (?, 'Cliente', ?)"),
                      {QString::fromLatin1(cliente), cgc});
    };
    inserir("00010", QStringLiteral("12.345.678/0001-90"));
    inserir("00011", QStringLiteral("98765432000110"));
    inserir("00012", QVariant());
    inserir("00013", QStringLiteral("123.456.789-09"));
    {
        db::Table t(d, QStringLiteral("Cad_Clientes"));
        t.Open();
        t.Insert();
        t.FieldByName(QStringLiteral("Cliente")).SetAsString(QStringLiteral("00014"));
        t.FieldByName(QStringLiteral("CGC")).SetAsString(QStringLiteral("11 222 333/0001-44"));
        ASSERT_TRUE(t.Post());
    }
    struct Caso { const char* cliente; const char* digitos; } antes[] = {
        {"00010", "12345678000190"}, {"00011", "98765432000110"}, {"00012", ""},
        {"00013", "12345678909"},    {"00014", "11222333000144"},
    };
    for (const Caso& c : antes) {
        if (*c.digitos) EXPECT_EQ(digitos(c.cliente), QString::fromLatin1(c.digitos)) << c.cliente;
        else EXPECT_TRUE(digitos(c.cliente).isEmpty()) << c.cliente;   // NULL: no digits, still a row
    }

    // First in code order; a part of the number; a number nobody has.
    struct Busca { const char* texto; const char* cliente; } buscas[] = {
        {"12345678", "00010"}, {"000110", "00011"}, {"45678909", "00013"}, {"22233300", "00014"}, {"5555", ""},
    };
    for (const Busca& b : buscas)
        EXPECT_EQ(core::PrimeiroClienteComDigitosCGC(d, QString::fromLatin1(b.texto)), QString::fromLatin1(b.cliente)) << b.texto;

    db::sql::exec(d, QStringLiteral("UPDATE Cad_Clientes SET CGC = '55.666.777/0001-88' WHERE Cliente = '00010'"));
    db::sql::exec(d, QStringLiteral("UPDATE Cad_Clientes SET Cliente = '00020' WHERE Cliente = '00011'"));
    db::sql::exec(d, QStringLiteral("UPDATE Cad_Clientes SET Nome = 'Outro' WHERE Cliente = '00013'"));
    db::sql::exec(d, QStringLiteral("DELETE FROM Cad_Clientes WHERE Cliente = '00014'"));
    EXPECT_EQ(digitos("00010"), QStringLiteral("55666777000188"));
    EXPECT_EQ(digitos("00011"), QStringLiteral("<nenhum>"));
    EXPECT_EQ(digitos("00020"), QStringLiteral("98765432000110"));
    EXPECT_EQ(digitos("00013"), QStringLiteral("12345678909"));
    EXPECT_EQ(digitos("00014"), QStringLiteral("<nenhum>"));
    EXPECT_EQ(core::PrimeiroClienteComDigitosCGC(d, QStringLiteral("12345678")), QStringLiteral("00013"));

    // Clients written while the digits were not kept: the next start fills them.
    db::sql::exec(d, QStringLiteral("DELETE FROM DigitosCGC"));
    core::CriarTabelas(d);
    EXPECT_EQ(digitos("00010"), QStringLiteral("55666777000188"));
    EXPECT_EQ(digitos("00020"), QStringLiteral("98765432000110"));
    db::sql::Statement q = db::sql::exec(d, QStringLiteral("SELECT COUNT(*) FROM DigitosCGC"));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toInt(), 4);
}
