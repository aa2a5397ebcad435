// The statement builder: optional conditions with bound values, orders from
// a fixed list, the total over the same rows, and the amount search that
// finds the same rows on every back-end.
#include "core/testsupport/BancoAplicacao.h"

#include "core/ComandoSQL.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"

#include <QSqlQuery>

using namespace bancoteste;

TEST(ComandoSQL, ConditionsAndOrderAreAddedOnlyWhenChosen)
{
    // The first statement lists rows and the second totals them. Both carry the same fixed WHERE,
    // so the conditions added below have to land in both for the total to match the rows.
    core::ComandoSQL q(QStringLiteral("SELECT Chave2 FROM CAReceber WHERE Cancelado = 'F'"),
                       QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Cancelado = 'F'"));
    q.condicao(QStringLiteral("Cliente"), QStringLiteral("Cliente = ?"))
        .condicao(QStringLiteral("Periodo"), QStringLiteral("Vencimento BETWEEN ? AND ?"))
        .ordem(QStringLiteral("Vencimento"), QStringLiteral("Vencimento, Chave2"))
        .ordem(QStringLiteral("Cliente"), QStringLiteral("Cliente, Vencimento"));
    // A declared condition or order leaves no trace until it is chosen, so the text is still
    // exactly the one passed in.
    EXPECT_EQ(q.texto(), u"SELECT Chave2 FROM CAReceber WHERE Cancelado = 'F'");
    EXPECT_TRUE(q.valores().isEmpty());

    // Values follow the declaration order, whatever order the window chose them in.
    q.usar(QStringLiteral("Periodo"), {QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31")});
    // The quote and the DROP TABLE travel as a bound value; the text checked below holds only a
    // question mark in their place.
    q.usar(QStringLiteral("Cliente"), {QStringLiteral("00001'; DROP TABLE CAReceber; --")});
    q.ordenar(QStringLiteral("Cliente"));
    EXPECT_EQ(q.texto(), u"SELECT Chave2 FROM CAReceber WHERE Cancelado = 'F' AND (Cliente = ?) "
                         u"AND (Vencimento BETWEEN ? AND ?) ORDER BY Cliente, Vencimento");
    EXPECT_EQ(q.textoTotal(), u"SELECT SUM(Valor) FROM CAReceber WHERE Cancelado = 'F' AND (Cliente = ?) "
                              u"AND (Vencimento BETWEEN ? AND ?)");
    // Binding goes by position. Cliente was declared first, so its one value comes before the two
    // dates, although Periodo was chosen first.
    EXPECT_EQ(q.valores(), (QVariantList{QStringLiteral("00001'; DROP TABLE CAReceber; --"), QStringLiteral("2024-01-01"),
                                         QStringLiteral("2024-01-31")}));
    q.remover(QStringLiteral("Cliente"));
    // Three values less the one of Cliente leaves the two dates.
    EXPECT_EQ(q.valores().size(), 2);

    // A statement without WHERE gets one; a WHERE inside a subquery does not count.
    core::ComandoSQL s(QStringLiteral("SELECT A FROM T WHERE_X JOIN (SELECT B FROM U WHERE B > 0) V ON 1 = 1"));
    // WHERE_X is an identifier that merely begins with the keyword, and the real WHERE is inside
    // parentheses. The builder therefore has to open its own WHERE here, where the first statement
    // got an AND.
    s.condicao(QStringLiteral("a"), QStringLiteral("A = ?"));
    s.usar(QStringLiteral("a"), {1});
    EXPECT_EQ(s.texto(), u"SELECT A FROM T WHERE_X JOIN (SELECT B FROM U WHERE B > 0) V ON 1 = 1 WHERE (A = ?)");

    // A summing statement: its grouping follows the conditions, before the order.
    core::ComandoSQL g(QStringLiteral("SELECT Cliente, SUM(Valor) FROM CAReceber"),
                       QStringLiteral("SELECT SUM(Valor) FROM CAReceber"));
    g.condicao(QStringLiteral("Cliente"), QStringLiteral("Cliente = ?")).ordem(QStringLiteral("c"), QStringLiteral("Cliente"));
    g.agrupar(QStringLiteral("Cliente"));
    g.ordenar(QStringLiteral("c"));
    g.usar(QStringLiteral("Cliente"), {QStringLiteral("00001")});
    EXPECT_EQ(g.texto(), u"SELECT Cliente, SUM(Valor) FROM CAReceber WHERE (Cliente = ?) GROUP BY Cliente ORDER BY Cliente");
    // The total takes the condition but neither GROUP BY nor ORDER BY: grouped, it would give one
    // sum per client instead of a single one.
    EXPECT_EQ(g.textoTotal(), u"SELECT SUM(Valor) FROM CAReceber WHERE (Cliente = ?)");
}

TEST(ComandoSQL, MisuseIsRefused)
{
    core::ComandoSQL q(QStringLiteral("SELECT A FROM T"));
    q.condicao(QStringLiteral("a"), QStringLiteral("A = ? OR B = '?'"));
    EXPECT_THROW(q.usar(QStringLiteral("a"), {1, 2}), db::Error);   // one marker: the quoted one is text
    // A name that was never declared is refused rather than ignored; otherwise the search would
    // run without the filter and show too many rows.
    EXPECT_THROW(q.usar(QStringLiteral("b"), {1}), db::Error);
    // An order is chosen by its declared name, so text that is not such a name cannot reach the
    // ORDER BY.
    EXPECT_THROW(q.ordenar(QStringLiteral("Valor DESC; DROP TABLE T")), db::Error);
    // Names are unique within a statement: a second "a" would leave it unclear which condition a
    // later usar means.
    EXPECT_THROW(q.condicao(QStringLiteral("a"), QStringLiteral("B = ?")), db::Error);
    // A column comparison names a column, never typed text.
    EXPECT_THROW(q.usar(core::Condicao{QStringLiteral("A = 1 OR 1"), core::Operador::Igual, 1}), db::Error);
    // Contem upper-cases both sides, escapes the typed wildcards and puts its own around them:
    // 50%_a becomes %50\%\_A%. The text checked next holds this condition alone, so the refused
    // calls above added nothing.
    q.usar(core::Condicao{QStringLiteral("T.Nome"), core::Operador::Contem, QStringLiteral("50%_a")});
    EXPECT_EQ(q.texto(), u"SELECT A FROM T WHERE (UPPER(T.Nome) LIKE ? ESCAPE '\\')");
    EXPECT_EQ(q.valores(), QVariantList{QStringLiteral("%50\\%\\_A%")});
}

template <class B>
class ComandoNosBancos : public coreteste::BancoAplicacao<B> {};
TYPED_TEST_SUITE(ComandoNosBancos, Todos);

TYPED_TEST(ComandoNosBancos, AmountSearchFindsTheSameRowsOnEveryBackEnd)
{
    db::Schema::add(db::TableDef("TesteValores").integer("Id").money("Valor").primaryKey({"Id"}));
    db::ensure(this->d, {db::Schema::find(QStringLiteral("TesteValores"))});
    // Ids 0 to 7 are inserted below, so rows already in the table would collide with the primary
    // key.
    db::sql::exec(this->d, QStringLiteral("DELETE FROM TesteValores"));
    // The position in this array is the row's Id, which is what the expected lists further down
    // refer to.
    const double valores[] = {1.005, 1234.5, -2.5, 0, 10, 150, 0.1, 99.995};
    for (int i = 0; i < int(std::size(valores)); ++i)
        db::sql::exec(this->d, QStringLiteral("INSERT INTO TesteValores (Id, Valor) VALUES (?, ?)"),
                      {i, db::sql::toDb(this->d.backend(), db::FieldType::Money, valores[i])});

    // Runs one typed amount three ways: as a direct statement, through a query dataset and as the
    // COUNT(*) total. It returns the ids of the direct run once the other two have been compared
    // with it.
    auto achar = [&](const QString& digitado) {
        core::ComandoSQL q(QStringLiteral("SELECT Id FROM TesteValores"), QStringLiteral("SELECT COUNT(*) FROM TesteValores"));
        q.condicaoValor(QStringLiteral("Valor"), this->d.backend(), QStringLiteral("Valor"))
            .ordem(QStringLiteral("Id"), QStringLiteral("Id"));
        // PadraoValor turns the typed text into the value to bind, while condicaoValor wrote the
        // matching comparison for this back-end; the two have to be used together.
        q.usar(QStringLiteral("Valor"), {core::ComandoSQL::PadraoValor(digitado)});
        q.ordenar(QStringLiteral("Id"));
        QList<int> ids;
        db::sql::Statement st = db::sql::exec(this->d, q.texto(), q.valores());
        while (st->next()) ids << st->value(0).toInt();
        // A false next() ends the loop at the last row but also after a failed fetch, so the
        // outcome is checked before the ids are used.
        db::sql::checkFetch(*st);
        // The grid's query dataset and its total see the same rows.
        db::Query lista(this->d), total(this->d);
        q.aplicar(lista);
        q.aplicarTotal(total);
        QList<int> daLista;
        for (lista.Open(); !lista.Eof(); lista.Next()) daLista << lista.FieldByName(QStringLiteral("Id")).AsInteger();
        EXPECT_EQ(daLista, ids) << digitado.toStdString();
        total.Open();
        EXPECT_EQ(total.Fields(0).AsInteger(), ids.size()) << digitado.toStdString();
        return ids;
    };
    // The search compares text with two decimals. "1.234,50" loses its thousands point and matches
    // 1234.50; ",10" is found inside 0.10; 99.995 is rounded to 100.00, which is why Id 7 answers
    // both "100,00" and "0,00".
    struct Caso { const char* digitado; QList<int> ids; } casos[] = {
        {"1,01", {0}},                 // 1.005 rounds half away from zero
        {"1.234,50", {1}},
        {"-2,50", {2}},
        {"0,00", {3, 4, 5, 7}},        // the text is searched anywhere: "10.00", "150.00", "100.00"
        {"150", {5}},                  // "1234.50" holds no "150"
        {"10,00", {4}},
        {",10", {6}},
        {"100,00", {7}},
        {"%", {}},                     // typed wildcards are text
    };
    for (const Caso& c : casos) EXPECT_EQ(achar(QString::fromUtf8(c.digitado)), c.ids) << c.digitado;
}

// A typed search finds the same rows on every back-end, whatever the case of
// the letters typed or stored (accented ones too); its wildcards are text.
TYPED_TEST(ComandoNosBancos, TextSearchIgnoresCaseAlikeOnEveryBackEnd)
{
    db::Schema::add(db::TableDef("TesteNomes").integer("Id").text("Nome", 40).primaryKey({"Id"}));
    db::ensure(this->d, {db::Schema::find(QStringLiteral("TesteNomes"))});
    db::sql::exec(this->d, QStringLiteral("DELETE FROM TesteNomes"));
    // As above, the position is the Id. Names 0 to 3 differ in the case of plain and accented
    // letters; 4 and 5 hold a percent sign and an underscore as ordinary characters.
    const char* nomes[] = {"Transportes Comercial Ltda", "COMERCIAL SUL", "João da Silva", "JOÃO PEDRO",
                           "Mercado 50% Desconto", "comercio_local"};
    for (int i = 0; i < int(std::size(nomes)); ++i)
        db::sql::exec(this->d, QStringLiteral("INSERT INTO TesteNomes (Id, Nome) VALUES (?, ?)"),
                      {i, QString::fromUtf8(nomes[i])});
    auto achar = [&](core::Operador op, const QString& digitado) {
        core::ComandoSQL q(QStringLiteral("SELECT Id FROM TesteNomes"));
        q.usar(core::Condicao{QStringLiteral("Nome"), op, digitado});
        QList<int> ids;
        // No order was declared on q, so one is appended by hand. Without it the rows could come
        // in any sequence and the list comparison would depend on the back-end.
        db::sql::Statement st = db::sql::exec(this->d, q.texto() + QStringLiteral(" ORDER BY Id"), q.valores());
        while (st->next()) ids << st->value(0).toInt();
        db::sql::checkFetch(*st);
        return ids;
    };
    // "comercial" misses row 5, which reads "comercio". "o%l" finds nothing, although as a
    // wildcard it would match "Comercial". ComecaCom ties the text to the start: "comerc" gives 1
    // and 5 but not 0, which has it in the middle.
    const struct Caso { core::Operador op; const char* digitado; QList<int> ids; } casos[] = {
        {core::Operador::Contem, "comercial", {0, 1}},
        {core::Operador::Contem, "Comercial", {0, 1}},
        {core::Operador::Contem, "COMERCIAL", {0, 1}},
        {core::Operador::Contem, "joão", {2, 3}},
        {core::Operador::Contem, "JOÃO", {2, 3}},
        {core::Operador::Contem, "50%", {4}},
        {core::Operador::Contem, "o_l", {5}},
        {core::Operador::Contem, "o%l", {}},
        {core::Operador::ComecaCom, "comerc", {1, 5}},
        {core::Operador::ComecaCom, "transportes c", {0}},
    };
    for (const Caso& c : casos) EXPECT_EQ(achar(c.op, QString::fromUtf8(c.digitado)), c.ids) << c.digitado;
}
