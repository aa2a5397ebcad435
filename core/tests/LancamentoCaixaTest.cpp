// Cash-book postings by code, the deletion of a settled item's rows and the
// days of float of a settlement, on every back-end.
#include "core/testsupport/BancoAplicacao.h"
#include "core/LancamentoCaixa.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace bancoteste;

namespace {

template <class B>
class Caixa : public coreteste::BancoAplicacao<B> {
protected:
    // Declares the finance tables before the base class sets up its database, and inserts the
    // parent rows last, once this->d is ready for use.
    void SetUp() override
    {
        finance::DeclararTabelas();
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here. Without this check the inserts would run on a database that may not have
        // been set up.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // The operations and accounts the rows below are posted on.
        for (const char* op : {"01", "02"})
            db::sql::exec(this->d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES (?, ?)"),
                          {QString::fromLatin1(op), QStringLiteral("OPERACAO")});
        for (const char* conta : {"1.1.2.01", "2.1.1"})
            db::sql::exec(this->d, QStringLiteral("INSERT INTO Despesas (Despesa, Descricao) VALUES (?, ?)"),
                          {QString::fromLatin1(conta), QStringLiteral("CONTA")});
    }
    // The stored row of a key, column name -> value in its C++ form.
    QVariantMap linha(qint64 chave)
    {
        // The declared columns supply the type fromDb needs to turn a back-end's raw value into
        // one common form, which lets the same expectations hold on every back-end.
        const db::TableDef* t = db::Schema::find(QStringLiteral("Caixa"));
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT * FROM Caixa WHERE Chave = ?"), {chave});
        QVariantMap r;
        // An unknown key gives an empty map, which a caller can tell from a row whose columns are
        // merely null.
        if (!q->next()) return r;
        for (const db::ColumnDef& c : t->columns())
            r.insert(c.name, db::sql::fromDb(this->d.backend(), c.type, q->value(c.name)));
        return r;
    }
    QStringList historicos()
    {
        // Keys grow with each posting, so ordering by Chave returns the texts in the order they
        // were posted.
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT Historico FROM Caixa ORDER BY Chave"));
        QStringList r;
        while (q->next()) r << q->value(0).toString();
        return r;
    }
    qint64 lancar(const QString& origem, qint64 chave3, const QString& historico, int centavos = 1000)
    {
        core::LancamentoCaixa l;
        l.data = QDate(2026, 3, 2);
        l.origem = origem;
        l.chave3 = chave3;
        l.historico = historico;
        l.valor = Currency::fromCents(centavos);
        l.operacao = QStringLiteral("01");
        return core::LancarCaixa(this->d, l);
    }
};
TYPED_TEST_SUITE(Caixa, Todos);

// Checks sign, flag and fallbacks together. The expense account is the chosen one, then the
// item's, then "AU"; the group is the chosen one, then the item's, then empty. In the "débito"
// case no account is chosen, so the item's 2.1.1 is stored, while the chosen group 03 wins over
// 07.
TYPED_TEST(Caixa, PostingKeepsSignAndFlagTogetherAndFillsTheFallbacks)
{
    struct Caso {
        const char* nome;
        qint64 valorRaw;          // ten-thousandths as computed by the caller
        const char* despesaEscolhida;
        const char* despesaDoItem;
        const char* grupoEscolhido;
        const char* grupoDoItem;
        const char* ccorrente;
        // Expected amount in whole cents. The half-cent cases pin the rounding: 100050 is 1000.5
        // cents and is stored as 1000, -251250 is -2512.5 and is stored as -2512.
        qint64 centavosGravados;
        // The flag follows the stored amount, not the one passed in: -50 is half a cent below
        // zero, is stored as 0 and so is marked "F".
        const char* debito;
        const char* despesa;
        const char* grupo;
    } casos[] = {
        {"zero", 0, "", "", "", "", "AUTO", 0, "F", "AU", ""},
        {"crédito arredondado", 100050, "1.1.2.01", "1.1.2.09", "", "07", "AUTO", 1000, "F", "1.1.2.01", "07"},
        {"débito", -251250, "", "2.1.1", "03", "07", "AUTO", -2512, "T", "2.1.1", "03"},
        {"meio centavo negativo", -50, "", "", "", "", "00012", 0, "F", "AU", ""},
        {"conta corrente", -100000, "", "", "", "", "00012", -1000, "T", "AU", ""},
    };
    for (const Caso& c : casos) {
        core::LancamentoCaixa l;
        l.data = QDate(2026, 3, 2);
        l.competencia = QDate(2026, 2, 10);
        l.documento = QStringLiteral("DOC1");
        l.historico = QStringLiteral("00123 - Cliente Ação");
        l.valor = Currency::fromRaw(c.valorRaw);
        l.operacao = QStringLiteral("02");
        l.ccorrente = QLatin1String(c.ccorrente);
        l.despesaEscolhida = QLatin1String(c.despesaEscolhida);
        l.despesaDoItem = QLatin1String(c.despesaDoItem);
        l.grupoEscolhido = QLatin1String(c.grupoEscolhido);
        l.grupoDoItem = QLatin1String(c.grupoDoItem);
        l.origem = QStringLiteral("CAR");
        l.chave2 = QStringLiteral("00123");
        l.chave3 = 4567;
        l.er = QStringLiteral("T");
        l.auditoria = QStringLiteral("MARIA");
        const qint64 chave = core::LancarCaixa(this->d, l);
        const QVariantMap r = this->linha(chave);
        // Stops here when no row was found, because a missing map entry reads as 0 and would
        // satisfy the amount check of the zero cases.
        ASSERT_FALSE(r.isEmpty()) << c.nome;
        // Valor is read back in ten-thousandths, so cents are multiplied by 100: -2512 cents is
        // compared as -251200.
        EXPECT_EQ(r["Valor"].toLongLong(), c.centavosGravados * 100) << c.nome;
        EXPECT_EQ(r["Debito"].toString(), QLatin1String(c.debito)) << c.nome;
        EXPECT_EQ(r["Despesa"].toString(), QLatin1String(c.despesa)) << c.nome;
        EXPECT_EQ(r["Grupo"].toString(), QLatin1String(c.grupo)) << c.nome;
        EXPECT_EQ(r["CCorrente"].toString(), QLatin1String(c.ccorrente)) << c.nome;
        EXPECT_EQ(r["Cancelado"].toString(), u"F");
        EXPECT_EQ(r["Origem"].toString(), u"CAR");
        EXPECT_EQ(r["Chave2"].toString(), u"00123");
        EXPECT_EQ(r["Chave3"].toDouble(), 4567.0);
        EXPECT_EQ(r["ER"].toString(), u"T");
        EXPECT_EQ(r["Auditoria"].toString(), u"MARIA");
        EXPECT_EQ(r["Historico"].toString(), u"00123 - Cliente Ação");
        EXPECT_EQ(r["Data"].toDateTime().date(), QDate(2026, 3, 2));
        EXPECT_EQ(r["Competencia"].toDateTime().date(), QDate(2026, 2, 10));
        EXPECT_TRUE(r["Conciliacao"].isNull());
    }
}

TYPED_TEST(Caixa, RowWithoutOriginOrAccrualDateAndOverlongTexts)
{
    core::LancamentoCaixa l;
    l.data = QDate(2026, 3, 7);
    l.historico = QString(120, u'x');
    l.valor = Currency::fromInt(5);
    l.operacao = QStringLiteral("01");
    const qint64 chave = core::LancarCaixa(this->d, l);
    const QVariantMap r = this->linha(chave);
    EXPECT_TRUE(r["Origem"].toString().isEmpty());
    // An unset accrual date becomes today's date, not the posting date of 7 March given above.
    EXPECT_EQ(r["Competencia"].toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(r["Historico"].toString(), QString(100, u'x'));
    // An item key left unset is stored as null, not as 0.
    EXPECT_TRUE(r["Chave3"].isNull());
    EXPECT_GT(this->lancar(QStringLiteral("CAR"), 1, QStringLiteral("a")), chave);   // keys grow
    // The width counts characters: a name outside the basic plane is cut
    // after its 100th character, never inside one.
    const QString g = QString::fromUtf8("\xF0\x9D\x90\x80");
    QString nome;
    // Each character takes two UTF-16 units, so the name has 240 units and the expected 100
    // characters are its first 200 units. Cutting at 100 units would keep only 50 characters.
    for (int i = 0; i < 120; ++i) nome += g;
    const QVariantMap cortado = this->linha(this->lancar(QStringLiteral("CAR"), 2, nome));
    EXPECT_EQ(cortado["Historico"].toString(), nome.left(200));
}

// A posting must not commit by itself: if it did, the row would survive the rollback. The inner
// block ends the first transaction object before the second one begins.
TYPED_TEST(Caixa, PostingJoinsTheCallersTransaction)
{
    {
        db::Transaction t(this->d);
        this->lancar(QStringLiteral("CAR"), 1, QStringLiteral("desfeito"));
        t.rollback();
    }
    EXPECT_TRUE(this->historicos().isEmpty());
    db::Transaction t(this->d);
    this->lancar(QStringLiteral("CAR"), 1, QStringLiteral("gravado"));
    t.commit();
    EXPECT_EQ(this->historicos(), QStringList{QStringLiteral("gravado")});
}

// Of the ten rows, the first call deletes five: both CAR settlements, the PDV one, the row without
// history and the lower-case "desconto". Origin and item key must both match, and the last
// argument decides whether discount and addition rows are kept.
TYPED_TEST(Caixa, ReversalDeletesTheItemsRowsByOriginAndKeepsDiscountRows)
{
    // A title settled twice, its discount and addition rows, a row without
    // history, and rows of other items and origins.
    this->lancar(QStringLiteral("CAR"), 10, QStringLiteral("1ª baixa"));
    this->lancar(QStringLiteral("CAR"), 10, QStringLiteral("2ª baixa"));
    this->lancar(QStringLiteral("PDV"), 10, QStringLiteral("baixa PDV"));
    this->lancar(QStringLiteral("CAR"), 10, QStringLiteral("Desconto(5%) 00123"), -500);
    this->lancar(QStringLiteral("CAR"), 10, QStringLiteral("Acréscimo(juros) 00123"));
    // In SQL a NOT LIKE test on a null text is not true, so a filter built only on it would leave
    // such a row behind. It has to be deleted and counted.
    this->lancar(QStringLiteral("CAR"), 10, QString());
    // The kept prefixes are case-sensitive. SQLite's LIKE ignores case for a to z by default and
    // would wrongly keep this row.
    this->lancar(QStringLiteral("CAR"), 10, QStringLiteral("desconto(minúsculo)"));
    this->lancar(QStringLiteral("CAR"), 11, QStringLiteral("outro título"));
    this->lancar(QStringLiteral("PRE"), 10, QStringLiteral("previsão"));
    // Survives the first call because its origin is not listed, then goes in the second despite
    // its discount prefix, since that call passes false.
    this->lancar(QStringLiteral("CON"), 10, QStringLiteral("Desconto(contrato)"));

    EXPECT_EQ(core::ExcluirLancamentosCaixa(this->d, {QStringLiteral("CAR"), QStringLiteral("PDV")}, 10, true), 5);
    EXPECT_EQ(this->historicos(), (QStringList{QStringLiteral("Desconto(5%) 00123"), QStringLiteral("Acréscimo(juros) 00123"),
                                               QStringLiteral("outro título"), QStringLiteral("previsão"),
                                               QStringLiteral("Desconto(contrato)")}));
    // A contract title's reversal takes every row of the item.
    EXPECT_EQ(core::ExcluirLancamentosCaixa(this->d, {QStringLiteral("CON")}, 10, false), 1);
    EXPECT_EQ(core::ExcluirLancamentosCaixa(this->d, {QStringLiteral("PRE")}, 99, false), 0);
    EXPECT_EQ(this->historicos().size(), 4);
}

TEST(DiasFlutuacao, SettlementDateMovesBackToTheFridayBeforeAWeekend)
{
    // flutuacao is the total number of calendar days moved back, weekend shift included, so baixa
    // less flutuacao gives lancamento: 4 March less 5 days is 27 February.
    struct Caso { QDate baixa; int dias; int flutuacao; QDate lancamento; } casos[] = {
        {QDate(2026, 3, 2), 2, 3, QDate(2026, 2, 27)},    // Monday less 2 is a Saturday
        {QDate(2026, 3, 2), 1, 3, QDate(2026, 2, 27)},    // Monday less 1 is a Sunday
        {QDate(2026, 3, 4), 3, 5, QDate(2026, 2, 27)},    // Wednesday less 3 is a Sunday
        {QDate(2026, 3, 3), 1, 1, QDate(2026, 3, 2)},     // Tuesday less 1 is a Monday
        {QDate(2026, 3, 7), 0, 0, QDate(2026, 3, 7)},     // no float: a Saturday stays
        {QDate(2026, 3, 9), 7, 7, QDate(2026, 3, 2)},     // Monday less 7 is a Monday
        {QDate(2026, 3, 8), 0, 0, QDate(2026, 3, 8)},     // no float: a Sunday stays
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(core::DiasFlutuacao(c.baixa, c.dias), c.flutuacao) << c.baixa.toString().toStdString() << " " << c.dias;
        EXPECT_EQ(core::DataComFlutuacao(c.baixa, c.dias), c.lancamento) << c.baixa.toString().toStdString();
    }
}

TYPED_TEST(Caixa, DaysOfFloatOfAnOperation)
{
    // Codes 01 and 02 are already taken by the fixture, so the new operations start at 03.
    db::sql::exec(this->d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao, Dias) VALUES ('03', 'Banco', 2)"));
    db::sql::exec(this->d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('04', 'Sem dias')"));
    EXPECT_EQ(core::DiasDaOperacao(this->d, QStringLiteral("03")), 2);
    // An operation with no Dias value and an unknown operation both give 0, which leaves the
    // settlement date unmoved, even on a weekend.
    EXPECT_EQ(core::DiasDaOperacao(this->d, QStringLiteral("04")), 0);
    EXPECT_EQ(core::DiasDaOperacao(this->d, QStringLiteral("99")), 0);
    const QDate segunda(2026, 3, 2);
    // Chains both steps: 2 days back from Monday 2 March is Saturday 28 February, so the posting
    // falls on Friday the 27th.
    EXPECT_EQ(core::DataComFlutuacao(segunda, core::DiasDaOperacao(this->d, QStringLiteral("03"))), QDate(2026, 2, 27));
}

}
