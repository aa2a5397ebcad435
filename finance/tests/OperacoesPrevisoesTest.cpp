// Split, repeat, unification, discount of forecasts and their undo, on
// every back-end.
#include "BancoFinanceiro.h"

#include "finance/OperacoesPrevisoes.h"
#include "platform/db/Sql.h"

using bancoteste::Todos;
using namespace finance::previsoes;

template <class B>
class OperacoesPrevisoes : public BancoCaixa<B> {
protected:
    // Stores an open forecast: Origem "0", with Pagamento and Unificado not set. The key returned
    // is the highest Chave2, which is the new row's as long as keys grow and nothing else inserts
    // in between. Amounts are text with a decimal comma, such as "50,50".
    qint64 previsao(const char* valor, const QString& documento = QStringLiteral("NF 10"),
                    const QString& despesa = QStringLiteral("3.1"), const QDate& vencimento = QDate(2026, 3, 20),
                    const QString& chave = QStringLiteral("00007"))
    {
        this->inserir(QStringLiteral("Orcamento"),
                      {{"Chave", chave}, {"Emissao", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                       {"Vencimento", QDateTime(vencimento, QTime(0, 0))}, {"Documento", documento},
                       {"Historico", "Aluguel"}, {"Observacoes", "sala 2"}, {"Valor", QString::fromLatin1(valor)},
                       {"Despesa", despesa}, {"Grupo", "0001"}, {"ER", "F"}, {"Origem", "0"}, {"Custo", "Não"},
                       {"Responsavel", "JOSE"}});
        return this->contar(QStringLiteral("SELECT MAX(Chave2) FROM Orcamento"));
    }
    // Gives one text per row, in Chave2 order: key, document, value, origin, link, due date and
    // state. Unificado appears only as "n" (filled) or "-" (null), because it holds a generated
    // key. The condition is pasted into the SQL as it is, so it must be a complete expression.
    QStringList linhas(const QString& onde = QStringLiteral("1 = 1"))
    {
        QStringList r;
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Chave, Documento, Valor, Origem, Unificado, Vencimento, Pagamento FROM Orcamento "
                                    "WHERE %1 ORDER BY Chave2").arg(onde));
        while (q->next()) {
            // The stored form of money depends on the back-end; fromDb brings it to the raw count
            // of ten-thousandths, so 1000000 prints as "100.00".
            const Currency v = Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, q->value(2)).toLongLong());
            r << QStringList{q->value(0).toString(), q->value(1).toString(), v.toPlainString(2), q->value(3).toString(),
                             q->value(4).isNull() ? QStringLiteral("-") : QStringLiteral("n"),
                             q->value(5).toDateTime().date().toString(Qt::ISODate),
                             q->value(6).isNull() ? QStringLiteral("aberto") : QStringLiteral("fechado")}
                     .join(u'|');
        }
        return r;
    }
    qlonglong auditoriasPrevisoes() { return this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Origem = 'Previsões'")); }
    // The text must be a valid amount, since the result of parse is dereferenced without a test.
    static Parcela parcela(const char* valor, const QDate& v)
    {
        return {v, QStringLiteral("NF 10"), *Currency::parse(QString::fromLatin1(valor)), QString(), QString()};
    }
};
TYPED_TEST_SUITE(OperacoesPrevisoes, Todos);

TYPED_TEST(OperacoesPrevisoes, SplitWithinTenCentsAndItsUndo)
{
    const qint64 fonte = this->previsao("100");
    const QList<Parcela> curtas{this->parcela("33,33", {2026, 4, 20}), this->parcela("33,33", {2026, 5, 20}),
                                this->parcela("33,20", {2026, 6, 20})};
    // 33.33 + 33.33 + 33.20 is 99.86, 14 cents short of 100 and so beyond the ten cents allowed.
    EXPECT_FALSE(ParcelamentoFecha(Currency::fromInt(100), curtas));
    EXPECT_FALSE(GravarParcelamento(this->d, fonte, curtas));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 1);

    QList<Parcela> certas = curtas;
    // The sum is now 99.99. The missing cent is tolerated and not spread: the three rows below
    // keep 33.33 each.
    certas[2].valor = Currency::fromCents(3333);
    ASSERT_TRUE(GravarParcelamento(this->d, fonte, certas));
    EXPECT_EQ(this->linhas(), (QStringList{"00007|NF 10|100.00|P|n|2026-03-20|fechado", "00007|NF 10|33.33|PN|n|2026-04-20|aberto",
                                           "00007|NF 10|33.33|PN|n|2026-05-20|aberto", "00007|NF 10|33.33|PN|n|2026-06-20|aberto"}));
    // The source is linked to itself as well, so the count is the source plus three instalments.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Unificado = ?"), {fonte}), 4);
    EXPECT_EQ(this->auditoriasPrevisoes(), 1);

    // A paid instalment blocks the undo; nothing moves.
    this->exec(QStringLiteral("UPDATE Orcamento SET Pagamento = Vencimento WHERE Origem = 'PN' AND Vencimento = ?"),
               {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(QDate(2026, 5, 20), QTime(0, 0)))});
    EXPECT_FALSE(DesfazerParcelamento(this->d, fonte));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 4);
    this->exec(QStringLiteral("UPDATE Orcamento SET Pagamento = NULL WHERE Origem = 'PN'"));
    // The undo deletes the instalments and gives the source back its origin "0", with no link and
    // no payment date.
    ASSERT_TRUE(DesfazerParcelamento(this->d, fonte));
    EXPECT_EQ(this->linhas(), QStringList{"00007|NF 10|100.00|0|-|2026-03-20|aberto"});
    // The undo writes its own responsible name over the one previsao stored; it does not restore
    // the old one.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Responsavel FROM Orcamento")).toString(), QStringLiteral("MARIA"));
}

TYPED_TEST(OperacoesPrevisoes, RepeatKeepsCalendarMonthsAndNumbersTheDocuments)
{
    const qint64 fonte = this->previsao("250", QStringLiteral("ALUG"), QStringLiteral("3.1"), QDate(2026, 1, 31));
    // Three repetitions make four documents, because the source is renumbered too and becomes
    // 01/04. March falls on the 31st after a February 28th, so each date is counted from the
    // original one and not from the one before.
    Repetir(this->d, fonte, 3);
    EXPECT_EQ(this->linhas(), (QStringList{"00007|ALUG 01/04|250.00|0|-|2026-01-31|aberto",
                                           "00007|ALUG 02/04|250.00|0|-|2026-02-28|aberto",
                                           "00007|ALUG 03/04|250.00|0|-|2026-03-31|aberto",
                                           "00007|ALUG 04/04|250.00|0|-|2026-04-30|aberto"}));
    // One audit row for each of the four forecasts, the renumbered source included.
    EXPECT_EQ(this->auditoriasPrevisoes(), 4);
    // 2028 is a leap year; 2100, a century not divisible by 400, is not.
    EXPECT_EQ(VencimentosRepeticao(QDate(2028, 1, 31), 1), QList<QDate>{QDate(2028, 2, 29)});
    EXPECT_EQ(VencimentosRepeticao(QDate(2100, 1, 31), 1), QList<QDate>{QDate(2100, 2, 28)});
    // The day of the month is kept, not the end of the month: November 30th goes to December 30th,
    // then over the year's end.
    EXPECT_EQ(VencimentosRepeticao(QDate(2026, 11, 30), 2), (QList<QDate>{QDate(2026, 12, 30), QDate(2027, 1, 30)}));
    // A document longer than its column keeps its first ten characters.
    EXPECT_EQ(DocumentoRepeticao(QStringLiteral("NF 123456"), 2, 12), QStringLiteral("NF 123456 "));
}

TYPED_TEST(OperacoesPrevisoes, UnificationOfOneAccountAndItsUndo)
{
    const qint64 a = this->previsao("100", QStringLiteral("A"));
    const qint64 b = this->previsao("50,50", QStringLiteral("B"), QStringLiteral("3.1"), QDate(2026, 3, 25), QStringLiteral("00008"));
    const qint64 outra = this->previsao("10", QStringLiteral("C"), QStringLiteral("4.1"));
    // One forecast alone does nothing; another account refuses all.
    EXPECT_FALSE(Unificar(this->d, {a}, a, QDate(2026, 4, 1)).nova);
    // Two of the three share account 3.1; the one in 4.1 is counted in contasDiferentes and stops
    // the whole operation, so no row changes its origin.
    const ResultadoUnificacao recusa = Unificar(this->d, {a, b, outra}, a, QDate(2026, 4, 1));
    EXPECT_FALSE(recusa.nova);
    EXPECT_EQ(recusa.contasDiferentes, 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Origem = '0'")), 3);

    const ResultadoUnificacao r = Unificar(this->d, {a, b}, a, QDate(2026, 4, 1));
    ASSERT_TRUE(r.nova);
    // The new row adds 100.00 and 50.50, takes the due date passed in, and carries the key and
    // document of the second forecast although the first was given as the third argument. Both
    // sources stay in the table, closed with origin "un".
    EXPECT_EQ(this->linhas(QStringLiteral("Origem <> '0'")),
              (QStringList{"00007|A|100.00|un|n|2026-03-20|fechado", "00008|B|50.50|un|n|2026-03-25|fechado",
                           "00008|B|150.50|U|n|2026-04-01|aberto"}));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Responsavel FROM Orcamento WHERE Chave2 = ?"), {*r.nova}).toString(),
              QStringLiteral("JOSE"));

    this->exec(QStringLiteral("UPDATE Orcamento SET Pagamento = Vencimento WHERE Origem = 'U'"));
    // The undo is asked through one of the sources, not through the new forecast, and is refused
    // while the unified one is paid.
    EXPECT_FALSE(DesfazerUnificacao(this->d, a));
    this->exec(QStringLiteral("UPDATE Orcamento SET Pagamento = NULL WHERE Origem = 'U'"));
    ASSERT_TRUE(DesfazerUnificacao(this->d, a));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Origem = '0' AND Pagamento IS NULL")), 3);
    // Three rows in all means the unified row was deleted and not merely closed.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 3);
}

TYPED_TEST(OperacoesPrevisoes, DiscountAndAdditionAreAudited)
{
    const qint64 p = this->previsao("100");
    AjustarValor(this->d, p, Currency::fromInt(10), true, QStringLiteral("pontualidade"));
    AjustarValor(this->d, p, Currency::fromCents(250), false, QStringLiteral("multa"));
    // 100.00 - 10.00 + 2.50 is 92.50.
    EXPECT_EQ(this->linhas(), QStringList{"00007|NF 10|92.50|0|-|2026-03-20|aberto"});
    AjustarValor(this->d, p, Currency::fromCents(9250), true, QStringLiteral("quitação"));
    // A discount equal to the value leaves the forecast at zero but still open.
    EXPECT_EQ(this->linhas(), QStringList{"00007|NF 10|0.00|0|-|2026-03-20|aberto"});
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Origem = 'Previsões' AND "
                                          "Operacao = 'Desconto de 10,00' AND Funcao = 'pontualidade'")),
              1);
    EXPECT_EQ(this->auditoriasPrevisoes(), 3);
}

// The new value of a forecast after a discount or an addition, over every
// kind of amount: smaller, equal and larger than the value, a fraction of a
// cent on either side of the half. A discount larger than the value leaves
// the negative difference (what the supplier owes back), audited as any other.
TYPED_TEST(OperacoesPrevisoes, NewValueOfEveryDiscountAndAddition)
{
    // Ties in the third decimal go to the even cent: 100 less 0.0050 is 99.9950 and reads 100.00,
    // while 100 less 0.0150 is 99.9850 and reads 99.98.
    const struct {
        const char* valor;
        bool desconto;
        qint64 ajusteRaw;   // ten-thousandths
        const char* novo;
    } casos[] = {
        {"100", true, 100000, "90.00"},      {"100", true, 1000000, "0.00"},     {"100", true, 1000100, "-0.01"},
        {"100", true, 2000000, "-100.00"},   {"0", true, 50000, "-5.00"},        {"-5", true, 10000, "-6.00"},
        {"100", false, 25000, "102.50"},     {"0", false, 10000, "1.00"},        {"-5", false, 100000, "5.00"},
        {"100", true, 50, "100.00"},         {"100", true, 150, "99.98"},        {"100", true, 1000050, "0.00"},
        {"100", true, 1000150, "-0.02"},     {"100", false, 50, "100.00"},       {"100", false, 150, "100.02"},
    };
    int n = 0;
    for (const auto& c : casos) {
        const QString doc = QStringLiteral("NF %1").arg(++n);
        const qint64 p = this->previsao(c.valor, doc);
        const QString rotulo = QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(c.valor), c.desconto ? QStringLiteral("-") : QStringLiteral("+"))
                                   .arg(Currency::fromRaw(c.ajusteRaw).toPlainString(4));
        // An exception is reported against its own case, and the remaining cases still run.
        try {
            AjustarValor(this->d, p, Currency::fromRaw(c.ajusteRaw), c.desconto, QStringLiteral("caso"));
        } catch (const std::exception& e) {
            ADD_FAILURE() << rotulo.toStdString() << ": " << e.what();
        }
        // Rows pile up in the same table from case to case, so only the one just adjusted is read.
        EXPECT_EQ(this->linhas(QStringLiteral("Chave2 = %1").arg(p)),
                  QStringList{QStringLiteral("00007|%1|%2|0|-|2026-03-20|aberto").arg(doc, QString::fromLatin1(c.novo))})
            << rotulo.toStdString();
    }
    // Each case leaves one audit row, even where the adjustment is too small to change the printed
    // value.
    EXPECT_EQ(this->auditoriasPrevisoes(), qlonglong(std::size(casos)));
}
