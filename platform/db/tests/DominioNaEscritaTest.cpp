// A value a statement writes into a declared number column is held to the
// column's domain: a sign the column does not take, more places than it
// stores (an amount four, a whole number none) or a value past its range is refused with the
// one message naming the value and the column, and nothing is written; a
// value inside the domain is written as it was. Every shape the program's
// writers use is tried (a plain INSERT and UPDATE, lower case and glued, a
// "?" inside a quoted text, CAST, CASE ... THEN, the server's UPDATE OR
// INSERT and SQLite's INSERT OR REPLACE, a statement of the caller's own,
// a number written in the text), each column kind against each edge, on
// both back-ends.
#include "Backends.h"

#include "platform/base/Currency.h"
#include "platform/db/Dataset.h"
#include "platform/db/Sql.h"

#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

using namespace db;

namespace {

const TableDef& tabelaEscrita()
{
    static const TableDef& t = Schema::add(TableDef("DominioEscrita")
                                               .text("Codigo", 5)
                                               .text("Nome", 60)
                                               .money("Valor")
                                               .money("Preco").places(4).withoutSign()
                                               .money("Frete").withoutSign()
                                               .real("Taxa").percentage(2)
                                               .real("Peso").withoutSign()
                                               .real("Quantidade").places(3).withoutSign()
                                               .real("Saldo")
                                               .integer("Volumes").withoutSign()
                                               .integer("Ordem")
                                               .primaryKey({"Codigo"}));
    return t;
}


// One column's value as the column gives it back, in words a person reads.
QString lidoNaEscrita(FieldType t, const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return QStringLiteral("nulo");
    if (t == FieldType::Money) return Currency::fromRaw(sql::fromDb(Backend::SQLite, t, v).toLongLong()).toPlainString(4);
    if (t == FieldType::Integer) return QString::number(v.toLongLong());
    return QString::number(v.toDouble(), 'g', 17);
}

struct FormaEscrita {
    const char* nome;
    // The statement writing `coluna` of row `codigo` (a row there already
    // holds an in-domain value for the UPDATE forms), and its values.
    std::function<std::pair<QString, QVariantList>(Backend, const QString& coluna, FieldType, const QString& codigo,
                                                   const QVariant& valor)>
        montar;
    bool atualiza;   // the row is there before
    bool proprio = false;   // execOwned
};

QString tipoDoCastEscrita(FieldType t)
{
    return t == FieldType::Money ? QStringLiteral("NUMERIC(18,4)") : t == FieldType::Integer ? QStringLiteral("INTEGER")
                                                                                               : QStringLiteral("DOUBLE PRECISION");
}

const QList<FormaEscrita>& formasEscrita()
{
    static const QList<FormaEscrita> f = {
        {"INSERT", [](Backend, const QString& c, FieldType, const QString& k, const QVariant& v) {
             return std::pair{QStringLiteral("INSERT INTO DominioEscrita (Codigo, %1) VALUES (?, ?)").arg(c), QVariantList{k, v}};
         }, false},
        {"insert colado", [](Backend, const QString& c, FieldType, const QString& k, const QVariant& v) {
             return std::pair{QStringLiteral("insert into dominioescrita(codigo,%1)values(?,?)").arg(c.toLower()), QVariantList{k, v}};
         }, false},
        {"? entre aspas", [](Backend, const QString& c, FieldType, const QString& k, const QVariant& v) {
             return std::pair{QStringLiteral("INSERT INTO DominioEscrita (Codigo, Nome, %1) VALUES (?, 'a ? ''b'' ?', ?)").arg(c),
                              QVariantList{k, v}};
         }, false},
        {"INSERT próprio", [](Backend, const QString& c, FieldType, const QString& k, const QVariant& v) {
             return std::pair{QStringLiteral("INSERT INTO DominioEscrita (Codigo, %1) VALUES (?, ?)").arg(c), QVariantList{k, v}};
         }, false, true},
        {"UPDATE", [](Backend, const QString& c, FieldType, const QString& k, const QVariant& v) {
             return std::pair{QStringLiteral("UPDATE DominioEscrita SET Nome = ?, %1 = ? WHERE Codigo = ?").arg(c),
                              QVariantList{QStringLiteral("x"), v, k}};
         }, true},
        {"CAST", [](Backend, const QString& c, FieldType t, const QString& k, const QVariant& v) {
             return std::pair{QStringLiteral("UPDATE DominioEscrita SET %1 = CAST(? AS %2) WHERE Codigo = ?").arg(c, tipoDoCastEscrita(t)),
                              QVariantList{v, k}};
         }, true},
        {"CASE", [](Backend, const QString& c, FieldType t, const QString& k, const QVariant& v) {
             return std::pair{QStringLiteral("UPDATE DominioEscrita SET %1 = CASE Codigo WHEN ? THEN CAST(? AS %2) ELSE %1 END "
                                             "WHERE Codigo IN (?)").arg(c, tipoDoCastEscrita(t)),
                              QVariantList{k, v, k}};
         }, true},
        {"UPDATE OR INSERT", [](Backend b, const QString& c, FieldType, const QString& k, const QVariant& v) {
             return std::pair{b == Backend::Firebird
                                  ? QStringLiteral("UPDATE OR INSERT INTO DominioEscrita (Codigo, %1) VALUES (?, ?) MATCHING (Codigo)").arg(c)
                                  : QStringLiteral("INSERT OR REPLACE INTO DominioEscrita (Codigo, %1) VALUES (?, ?)").arg(c),
                              QVariantList{k, v}};
         }, false},
    };
    return f;
}

struct CasoEscrita {
    const char* coluna;
    FieldType tipo;
    QVariant valor;                  // as a writer binds it (an amount in units)
    const char* dentro;              // the in-domain value the row holds before (UPDATE forms)
    std::optional<formato::Cabimento> recusa;   // none: written as it is
    const char* comoMensagem;        // the value as the message names it
};

const QList<CasoEscrita>& casosEscrita()
{
    using C = formato::Cabimento;
    static const QList<CasoEscrita> c = {
        // An amount of two places and either sign.
        {"Valor", FieldType::Money, 99999999999.99, "1", std::nullopt, ""},
        {"Valor", FieldType::Money, -99999999999.99, "1", std::nullopt, ""},
        {"Valor", FieldType::Money, 100000000000.0, "1", C::Limite, "100.000.000.000,00"},
        {"Valor", FieldType::Money, qlonglong(100000000000LL), "1", C::Limite, "100.000.000.000,00"},
        // An amount stores four places, whatever places its boxes show.
        {"Valor", FieldType::Money, 10.005, "1", std::nullopt, ""},
        {"Valor", FieldType::Money, 0.1 + 0.2, "1", std::nullopt, ""},
        // A price of four places without a sign.
        {"Preco", FieldType::Money, 99999999999.9999, "1", std::nullopt, ""},
        {"Preco", FieldType::Money, -2.5, "1", C::Sinal, "-2,50"},
        {"Preco", FieldType::Money, 1.00005, "1", C::Casas, "1,00005"},
        {"Preco", FieldType::Money, 1e11, "1", C::Limite, "100.000.000.000,00"},
        {"Preco", FieldType::Money, QStringLiteral("-1"), "1", C::Sinal, "-1,00"},
        // An amount of two places without a sign.
        {"Frete", FieldType::Money, 12.34, "1", std::nullopt, ""},
        {"Frete", FieldType::Money, -0.01, "1", C::Sinal, "-0,01"},
        {"Frete", FieldType::Money, qlonglong(-3), "1", C::Sinal, "-3,00"},
        {"Frete", FieldType::Money, 12.345, "1", std::nullopt, ""},
        // A rate of two places.
        {"Taxa", FieldType::Float, 999.99, "1", std::nullopt, ""},
        {"Taxa", FieldType::Float, 1000.0, "1", C::Limite, "1.000"},
        {"Taxa", FieldType::Float, -5.0, "1", C::Sinal, "-5"},
        // A real stores what it is given: its places are its boxes'.
        {"Taxa", FieldType::Float, 12.345, "1", std::nullopt, ""},
        {"Taxa", FieldType::Float, 0.1 + 0.2, "1", std::nullopt, ""},
        // A weight without a sign, as many places as given.
        {"Peso", FieldType::Float, 999999999999999.0, "1", std::nullopt, ""},
        {"Peso", FieldType::Float, 1e15, "1", C::Limite, "1.000.000.000.000.000"},
        {"Peso", FieldType::Float, -500.0, "1", C::Sinal, "-500"},
        {"Peso", FieldType::Float, qlonglong(-1), "1", C::Sinal, "-1"},
        // A quantity of three places without a sign.
        {"Quantidade", FieldType::Float, 7.125, "1", std::nullopt, ""},
        {"Quantidade", FieldType::Float, 0.0005, "1", std::nullopt, ""},
        {"Quantidade", FieldType::Float, -1.0, "1", C::Sinal, "-1"},
        // A real of either sign.
        {"Saldo", FieldType::Float, -999999999999999.0, "1", std::nullopt, ""},
        {"Saldo", FieldType::Float, -1e15, "1", C::Limite, "-1.000.000.000.000.000"},
        {"Saldo", FieldType::Float, std::nan(""), "1", C::Limite, "nan"},
        // Whole numbers.
        {"Volumes", FieldType::Integer, qlonglong(2147483647), "1", std::nullopt, ""},
        {"Volumes", FieldType::Integer, qlonglong(2147483648LL), "1", C::Limite, "2.147.483.648"},
        {"Volumes", FieldType::Integer, qlonglong(-1), "1", C::Sinal, "-1"},
        {"Volumes", FieldType::Integer, 2.5, "1", C::Casas, "2,5"},
        {"Volumes", FieldType::Integer, 3.0, "1", std::nullopt, ""},
        {"Ordem", FieldType::Integer, qlonglong(-2147483648LL), "1", std::nullopt, ""},
        {"Ordem", FieldType::Integer, qlonglong(-2147483649LL), "1", C::Limite, "-2.147.483.649"},
    };
    return c;
}

}

template <class B>
class DominioNaEscrita : public dbtest::OnBackend<B> {
protected:
    DominioNaEscrita() : dbtest::OnBackend<B>({&tabelaEscrita()}) {}

    QVariant lido(const QString& codigo, const QString& coluna)
    {
        sql::Statement q = sql::exec(this->d, QStringLiteral("SELECT %1 FROM DominioEscrita WHERE Codigo = ?").arg(coluna), {codigo});
        return q->next() ? q->value(0) : QVariant();
    }
    qlonglong linhas(const QString& codigo)
    {
        sql::Statement q = sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM DominioEscrita WHERE Codigo = ?"), {codigo});
        return q->next() ? q->value(0).toLongLong() : -1;
    }
};

TYPED_TEST_SUITE(DominioNaEscrita, dbtest::Kinds);

TYPED_TEST(DominioNaEscrita, EachShapeOfWriteHoldsEachColumnToItsDomain)
{
    const Backend b = TypeParam::kind;
    QStringList tabela;
    int n = 0;
    for (const FormaEscrita& f : formasEscrita()) {
        for (const CasoEscrita& c : casosEscrita()) {
            const QString coluna = QLatin1String(c.coluna);
            const QString codigo = QString::number(++n);
            SCOPED_TRACE(std::string(f.nome) + " " + c.coluna + " " + c.valor.toString().toStdString());
            if (f.atualiza)
                sql::exec(this->d, QStringLiteral("INSERT INTO DominioEscrita (Codigo, %1) VALUES (?, %2)").arg(coluna, QLatin1String(c.dentro)),
                          {codigo});
            const QString antes = lidoNaEscrita(c.tipo, this->lido(codigo, coluna));
            const auto [texto, valores] = f.montar(b, coluna, c.tipo, codigo, c.valor);
            QString resultado;
            try {
                if (f.proprio) sql::execOwned(this->d, texto, valores);
                else sql::exec(this->d, texto, valores);
                resultado = QStringLiteral("gravado ") + lidoNaEscrita(c.tipo, this->lido(codigo, coluna));
            } catch (const ErroComMensagem& e) {
                resultado = QStringLiteral("recusado: ") + e.mensagem();
            }
            tabela << QStringLiteral("%1\t%2\t%3\t%4").arg(QLatin1String(f.nome), coluna, c.valor.toString(), resultado);
            if (c.recusa) {
                const QString mensagem = formato::MensagemDoCabimento(*c.recusa, QString::fromUtf8(c.comoMensagem), coluna);
                EXPECT_EQ(resultado, QStringLiteral("recusado: ") + mensagem);
                // Nothing written: the row as it was, or none.
                EXPECT_EQ(this->linhas(codigo), f.atualiza ? 1 : 0);
                EXPECT_EQ(lidoNaEscrita(c.tipo, this->lido(codigo, coluna)), antes);
                if (f.atualiza) {
                    EXPECT_TRUE(this->lido(codigo, QStringLiteral("Nome")).isNull());
                }
            } else {
                // Written as it was given.
                const QVariant dado = c.tipo == FieldType::Money ? QVariant(double(sql::toDb(b, c.tipo, c.valor).toDouble()))
                                                                 : c.valor;
                const QString esperado = lidoNaEscrita(c.tipo, c.tipo == FieldType::Integer ? QVariant(dado.toLongLong()) : dado);
                EXPECT_EQ(resultado, QStringLiteral("gravado ") + esperado);
            }
        }
    }
    if (const char* saida = std::getenv("PRADOMERIS_TABELA_CASOS")) {
        QFile arq(QString::fromLocal8Bit(saida) + (b == Backend::Firebird ? QStringLiteral(".fb") : QStringLiteral(".sqlite")));
        if (arq.open(QIODevice::WriteOnly | QIODevice::Truncate)) arq.write((tabela.join(u'\n') + u'\n').toUtf8());
    }
}

TYPED_TEST(DominioNaEscrita, ANumberWrittenInTheTextIsHeldToo)
{
    sql::exec(this->d, QStringLiteral("INSERT INTO DominioEscrita (Codigo, Preco, Volumes) VALUES (?, 1, 1)"), {QStringLiteral("1")});
    // In the domain: written.
    sql::exec(this->d, QStringLiteral("UPDATE DominioEscrita SET Preco = 0, Volumes = 2 WHERE Codigo = ?"), {QStringLiteral("1")});
    EXPECT_EQ(lidoNaEscrita(FieldType::Money, this->lido(QStringLiteral("1"), QStringLiteral("Preco"))), QStringLiteral("0.0000"));
    // A sign the price does not take, and a count of a fraction: refused,
    // nothing written.
    for (const char* texto : {"UPDATE DominioEscrita SET Preco = -1 WHERE Codigo = ?",
                              "UPDATE DominioEscrita SET Volumes = 2.5, Preco = 3 WHERE Codigo = ?"}) {
        SCOPED_TRACE(texto);
        EXPECT_THROW(sql::exec(this->d, QString::fromLatin1(texto), {QStringLiteral("1")}), ForaDoDominio);
        EXPECT_EQ(lidoNaEscrita(FieldType::Money, this->lido(QStringLiteral("1"), QStringLiteral("Preco"))), QStringLiteral("0.0000"));
        EXPECT_EQ(this->lido(QStringLiteral("1"), QStringLiteral("Volumes")).toLongLong(), 2);
    }
}

// Shapes a reader of the statement could take wrong: a "?" in a comment or
// a quoted text, values of the WHERE clause, a subquery, a function or an
// expression around a value, a CASE's condition, lower case, quoted names,
// a comment before the statement. Each holds the value bound for a plain
// column to that column, and no other value to it: a key that reads like
// a negative number ("-3"), a condition, an increment or a value inside a
// function is never judged as the column's value. Where the shape is not
// one the check reads (a comment first, a function) the statement goes to
// the database as written.
TYPED_TEST(DominioNaEscrita, EachValueIsHeldToItsOwnColumnWhateverTheShape)
{
    struct Caso {
        const char* nome;
        const char* texto;
        QVariantList valores;
        const char* recusada;   // the column named by the refusal; null: written
        bool soSQLite = false;  // rows of several VALUES: SQLite's alone
    };
    const QString k = QStringLiteral("-3");   // a key that reads as a number without sign
    const QVariant chave(k);
    const QList<Caso> casos = {
        {"comentário com ? antes do valor", "UPDATE DominioEscrita /* ? */ SET Preco = ? WHERE Codigo = ?", {-1.0, chave}, "Preco"},
        {"comentário com ? antes do valor, bom", "UPDATE DominioEscrita /* ? */ SET Preco = ? WHERE Codigo = ?", {2.5, chave}, nullptr},
        {"comentário de linha com ?", "UPDATE DominioEscrita SET Saldo = ? -- , Preco = ?\n WHERE Codigo = ?", {-5.0, chave}, nullptr},
        {"comentário no meio das colunas", "INSERT INTO DominioEscrita (Codigo, /* Preco, */ Saldo) VALUES (?, ?)",
         {QStringLiteral("-4"), -5.0}, nullptr},
        {"? em texto antes", "UPDATE DominioEscrita SET Nome = 'a ? ''b'' ?', Preco = ? WHERE Codigo = ?", {-1.0, chave}, "Preco"},
        {"? em texto, bom", "UPDATE DominioEscrita SET Nome = 'a ? ''b'' ?', Saldo = ? WHERE Codigo = ?", {-5.0, chave}, nullptr},
        {"comentário dentro do texto", "UPDATE DominioEscrita SET Nome = '-- /* ?', Preco = ? WHERE Codigo = ? /* ? */",
         {-1.0, chave}, "Preco"},
        {"valores do WHERE", "UPDATE DominioEscrita SET Saldo = ? WHERE Codigo = ? AND COALESCE(Volumes, -1) <> ?",
         {-5.0, chave, qlonglong(-7)}, nullptr},
        {"WHERE com a coluna", "UPDATE DominioEscrita SET Saldo = ? WHERE Codigo = ? AND Preco <> ?", {-5.0, chave, -1.0}, nullptr},
        {"SET a = ?, b = b + ?", "UPDATE DominioEscrita SET Saldo = ?, Ordem = Ordem + ? WHERE Codigo = ?",
         {-5.0, qlonglong(-1), chave}, nullptr},
        {"SET a = ?, b = b + ?, c = ?", "UPDATE DominioEscrita SET Saldo = ?, Ordem = Ordem + ?, Volumes = ? WHERE Codigo = ?",
         {-5.0, qlonglong(-1), qlonglong(-2), chave}, "Volumes"},
        {"subconsulta", "UPDATE DominioEscrita SET Frete = (SELECT COUNT(*) FROM DominioEscrita WHERE Codigo = ?), Saldo = ? "
                        "WHERE Codigo = ?", {chave, -5.0, chave}, nullptr},
        {"subconsulta, depois a coluna", "UPDATE DominioEscrita SET Saldo = (SELECT MIN(Saldo) FROM DominioEscrita WHERE Codigo = ?), "
                                         "Preco = ? WHERE Codigo = ?", {chave, -1.0, chave}, "Preco"},
        {"COALESCE", "UPDATE DominioEscrita SET Preco = COALESCE(?, Preco), Saldo = ? WHERE Codigo = ?", {2.5, -5.0, chave}, nullptr},
        {"função nos valores", "INSERT INTO DominioEscrita (Codigo, Nome, Preco, Saldo) VALUES (?, UPPER(?), ?, ?)",
         {QStringLiteral("-4"), QStringLiteral("-1"), 2.5, -5.0}, nullptr},
        {"função nos valores, depois a coluna", "INSERT INTO DominioEscrita (Codigo, Nome, Preco, Saldo) VALUES (?, UPPER(?), ?, ?)",
         {QStringLiteral("-4"), QStringLiteral("x"), -1.0, -5.0}, "Preco"},
        {"condição do CASE", "UPDATE DominioEscrita SET Preco = CASE WHEN ? < 0 THEN ? ELSE Preco END WHERE Codigo = ?",
         {-1.0, 2.5, chave}, nullptr},
        {"ramo do CASE", "UPDATE DominioEscrita SET Preco = CASE WHEN ? < 0 THEN ? ELSE Preco END WHERE Codigo = ?",
         {-1.0, -2.5, chave}, "Preco"},
        {"minúsculas", "update dominioescrita set preco = ? where codigo = ?", {-1.0, chave}, "Preco"},
        {"minúsculas, bom", "update dominioescrita set saldo = ? where codigo = ?", {-5.0, chave}, nullptr},
        {"nomes entre aspas", "UPDATE DominioEscrita SET \"Preco\" = ? WHERE Codigo = ?", {-1.0, chave}, "Preco"},
        {"comentário primeiro", "/* da rotina */ UPDATE DominioEscrita SET Preco = ? WHERE Codigo = ?", {2.5, chave}, nullptr},
        {"vários registros", "INSERT INTO DominioEscrita (Codigo, Saldo) VALUES (?, ?), (?, ?)",
         {QStringLiteral("-4"), -5.0, QStringLiteral("-5"), -6.0}, nullptr, true},
        {"vários registros, o segundo fora", "INSERT INTO DominioEscrita (Codigo, Volumes) VALUES (?, ?), (?, ?)",
         {QStringLiteral("-4"), qlonglong(1), QStringLiteral("-5"), qlonglong(-1)}, "Volumes", true},
    };
    for (const Caso& c : casos) {
        if (c.soSQLite && TypeParam::kind != Backend::SQLite) continue;
        SCOPED_TRACE(c.nome);
        sql::exec(this->d, QStringLiteral("DELETE FROM DominioEscrita"));
        sql::exec(this->d, QStringLiteral("INSERT INTO DominioEscrita (Codigo, Preco, Saldo, Volumes, Ordem) VALUES (?, 1, 1, 1, 1)"),
                  {chave});
        QString recusada;
        try {
            sql::exec(this->d, QString::fromUtf8(c.texto), c.valores);
        } catch (const ForaDoDominio& e) {
            recusada = e.rotulo();
        }
        EXPECT_EQ(recusada, c.recusada ? QString::fromLatin1(c.recusada) : QString());
        if (c.recusada) {
            // Nothing written.
            EXPECT_EQ(this->linhas(k), 1);
            EXPECT_EQ(this->linhas(QStringLiteral("-4")), 0);
            EXPECT_EQ(lidoNaEscrita(FieldType::Money, this->lido(k, QStringLiteral("Preco"))), QStringLiteral("1.0000"));
        }
    }
}
