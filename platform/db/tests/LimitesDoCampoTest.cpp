// What a column holds, it gives back: an amount up to the largest its
// domain takes (eleven whole digits, four places) is stored and read again
// to the ten-thousandth on every back-end, and the row read is the row
// stored, so a lone clerk's row is never taken for another workstation's
// change; an amount or a whole number past its column is refused before
// anything is written, never stored as another (the largest amount
// negative). A text column of n characters takes n characters of any plane.
// The domain a column declares (places, sign) is the one its fields carry.
#include "Backends.h"

#include "platform/base/Currency.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

const TableDef& limites()
{
    // A long text among the columns: on the server the check of a row
    // then reads it back and compares it value by value.
    static const TableDef& t = Schema::add(TableDef("LimitesCampo")
                                               .text("Codigo", 5)
                                               .money("Valor")
                                               .money("Preco").places(4).withoutSign()
                                               .real("Peso")
                                               .integer("Volumes")
                                               .text("Nome", 60)
                                               .memo("Obs")
                                               .primaryKey({"Codigo"}));
    return t;
}

template <class B>
class LimitesDoCampo : public dbtest::OnBackend<B> {
protected:
    LimitesDoCampo() : dbtest::OnBackend<B>({&limites()}) {}

    // Stores one row through a table dataset; the value read back by a
    // statement of its own.
    QVariant gravado(const QString& codigo, const char* coluna)
    {
        sql::Statement q = sql::exec(this->d, QStringLiteral("SELECT %1 FROM LimitesCampo WHERE Codigo = ?").arg(QLatin1String(coluna)),
                                     {codigo});
        return q->next() ? q->value(0) : QVariant();
    }
};

TYPED_TEST_SUITE(LimitesDoCampo, dbtest::Kinds);

TYPED_TEST(LimitesDoCampo, WhatTheColumnHoldsComesBackAndWhatItCannotIsRefused)
{
    struct Caso {
        const char* coluna;
        QVariant valor;   // as a box writes it (money: ten-thousandths)
        bool cabe;
    };
    const qlonglong maiorValor = 999999999999999LL;   // 99.999.999.999,9999
    const Caso casos[] = {
        {"Valor", qlonglong(maiorValor - 99), true},           // 99.999.999.999,99
        {"Valor", qlonglong(-(maiorValor - 99)), true},
        {"Preco", qlonglong(maiorValor), true},
        {"Preco", qlonglong(1234567890123456LL / 10), true},    // 12.345.678.901,2345
        {"Valor", qlonglong(maiorValor + 1), false},            // 100.000.000.000
        {"Valor", qlonglong(9223372036854775807LL), false},     // the largest an amount's type holds
        {"Valor", qlonglong(-9223372036854775807LL), false},
        {"Volumes", qlonglong(2147483647), true},
        {"Volumes", qlonglong(-2147483648LL), true},
        {"Volumes", qlonglong(2147483648LL), false},
        {"Volumes", qlonglong(9007199254740993LL), false},     // 2^53 + 1
        {"Peso", 999999999999999.0, true},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QString codigo = QString::number(++n);
        SCOPED_TRACE(std::string(c.coluna) + " " + c.valor.toString().toStdString());
        Table t(this->d, QStringLiteral("LimitesCampo"));
        t.Open();
        t.Insert();
        t.FieldByName(QStringLiteral("Codigo")).SetAsString(codigo);
        if (!c.cabe) {
            EXPECT_THROW(t.FieldByName(QLatin1String(c.coluna)).SetValue(c.valor), Error);
            t.Cancel();
            EXPECT_FALSE(this->gravado(codigo, "Codigo").isValid());
            continue;
        }
        t.FieldByName(QLatin1String(c.coluna)).SetValue(c.valor);
        t.FieldByName(QStringLiteral("Obs")).SetAsString(QStringLiteral("lida"));
        ASSERT_TRUE(t.Post());
        // Read back by another statement, and as the dataset reads it.
        const FieldType tipo = t.FieldByName(QLatin1String(c.coluna)).DataType();
        EXPECT_EQ(sql::fromDb(this->d.backend(), tipo, this->gravado(codigo, c.coluna)), sql::canonical(tipo, c.valor));
        Table outra(this->d, QStringLiteral("LimitesCampo"));
        outra.Open();
        ASSERT_TRUE(outra.Locate(QStringLiteral("Codigo"), codigo));
        EXPECT_EQ(outra.FieldByName(QLatin1String(c.coluna)).Value(), sql::canonical(tipo, c.valor));
        // The lone clerk's row is still the row as stored: checked, edited
        // and deleted without a word of another workstation.
        EXPECT_NO_THROW(t.CheckUnchanged());
        t.Edit();
        t.FieldByName(QStringLiteral("Obs")).SetAsString(QStringLiteral("editada"));
        EXPECT_NO_THROW(t.Post());
        EXPECT_NO_THROW(t.Delete());
    }
}

TYPED_TEST(LimitesDoCampo, ATextColumnTakesItsLengthInCharactersOfAnyPlane)
{
    const QString g = QString::fromUtf8("\xF0\x9D\x90\x80");   // one character in two halves
    QString sessenta;
    for (int i = 0; i < 60; ++i) sessenta += g;
    Table t(this->d, QStringLiteral("LimitesCampo"));
    t.Open();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Preco")).Dominio(), formato::Dinheiro(4));
    t.Insert();
    t.FieldByName(QStringLiteral("Codigo")).SetAsString(QStringLiteral("1"));
    EXPECT_THROW(t.FieldByName(QStringLiteral("Nome")).SetAsString(sessenta + g), Error);
    t.FieldByName(QStringLiteral("Nome")).SetAsString(sessenta);
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(this->gravado(QStringLiteral("1"), "Nome").toString(), sessenta);
    EXPECT_NO_THROW(t.CheckUnchanged());
}

TEST(DominioDoCampo, TheColumnsDeclarationReachesItsFields)
{
    const TableDef& t = limites();
    EXPECT_EQ(t.column(QStringLiteral("Valor"))->numero, formato::Dinheiro(2, formato::Sinal::Com));
    EXPECT_EQ(t.column(QStringLiteral("Preco"))->numero, formato::Dinheiro(4));
    EXPECT_EQ(t.column(QStringLiteral("Peso"))->numero, formato::Real(-1, formato::Sinal::Com));
    EXPECT_EQ(t.column(QStringLiteral("Volumes"))->numero, formato::Inteiro(formato::Sinal::Com));
    EXPECT_EQ(DominioDe(QStringLiteral("LimitesCampo"), QStringLiteral("Preco")), formato::Dinheiro(4));
    EXPECT_THROW(DominioDe(QStringLiteral("LimitesCampo"), QStringLiteral("Nada")), Error);
    // Places and sign belong to numbers, and an amount keeps four places at most.
    EXPECT_THROW(TableDef("X").text("A", 5).places(2), Error);
    EXPECT_THROW(TableDef("X").text("A", 5).withoutSign(), Error);
    EXPECT_THROW(TableDef("X").money("A").places(5), Error);
    EXPECT_THROW(TableDef("X").integer("A").places(2), Error);
    // A rate is a percentage of a real column, without sign.
    EXPECT_EQ(TableDef("X").real("A").percentage(2).column(QStringLiteral("A"))->numero, formato::Percentual(2));
    EXPECT_EQ(TableDef("X").real("A").percentage().column(QStringLiteral("A"))->numero, formato::Percentual());
    EXPECT_THROW(TableDef("X").money("A").percentage(2), Error);
}

}
