// The statement import and the reconciliation on every back-end: what the
// import matches, what it keeps and for whom, the match by hand, the rows
// posted through the cash book's rule, and the statement report's lines.
#include "BancoFinanceiro.h"

#include "core/Direitos.h"
#include "finance/ConciliacaoBancaria.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

using bancoteste::Todos;
using namespace finance;

// Adds to the cash book's fixture the helpers that write cash rows, build statement lines and read
// back what the import did with them.
template <class B>
class Conciliacao : public BancoCaixa<B> {
protected:
    // Collects the messages the code shows, so that a test can check the last one through
    // ultimo(). As a member, it lives as long as the test that uses it.
    RespostasRoteirizadas respostas;

    // Posts an entry to operation 02 through the cash book's own writer and returns its key. The
    // date counts back from today. The value is given as text, so its sign decides between money
    // in and money out.
    qint64 noBanco(const char* valor, const QString& documento, int diasAtras = 5, const QString& cancelado = QStringLiteral("F"))
    {
        core::LancamentoCaixa l;
        l.data = QDate::currentDate().addDays(-diasAtras);
        l.documento = documento;
        l.historico = QStringLiteral("Cheque");
        l.valor = *Currency::parse(QString::fromLatin1(valor));
        l.operacao = QStringLiteral("02");
        const qint64 chave = core::LancarCaixa(this->d, l);
        // The entry is posted normally and then marked as cancelled by statement. Its document
        // becomes CANCELADO as well, so the number given by the caller is no longer on the row.
        if (cancelado == u"T") this->exec(QStringLiteral("UPDATE Caixa SET Cancelado = 'T', Documento = 'CANCELADO' WHERE Chave = ?"), {chave});
        return chave;
    }
    // A row that has not been reconciled holds null here, which becomes an invalid date. The tests
    // therefore use isValid() to tell open rows from matched ones.
    QDate conciliacao(qint64 chave) { return this->campoCaixa(chave, QStringLiteral("Conciliacao")).toDateTime().date(); }
    static extrato::LinhaExtrato linha(const char* valor, const char* doc, const QDate& data, const char* memo = "")
    {
        extrato::LinhaExtrato l;
        l.valor = *Currency::parse(QString::fromLatin1(valor));
        // The debit flag follows from the sign: "-40" sets it, "10" does not.
        l.debito = l.valor < Currency();
        l.documento = QString::fromLatin1(doc);
        l.data = data;
        l.historico = QString::fromLatin1(memo);
        return l;
    }
    // Counts the lines kept for one importer. Lines that found their cash row are not kept, so the
    // number is that of the pending ones from the importer's last import.
    qlonglong linhasDe(const QString& importador)
    {
        return this->contar(QStringLiteral("SELECT COUNT(*) FROM ConciliacaoBancaria WHERE Importador = ?"), {importador});
    }
};
TYPED_TEST_SUITE(Conciliacao, Todos);

TYPED_TEST(Conciliacao, ImportMatchesTheFirstOpenRowOfOperationValueAndDocument)
{
    const QDate dia(2026, 3, 10);
    const qint64 cheque = this->noBanco("-150", QStringLiteral("000123"));
    const qint64 primeiro = this->noBanco("-80", QStringLiteral("000200"));
    const qint64 segundo = this->noBanco("-80", QStringLiteral("000200"));
    const qint64 cancelado = this->noBanco("-30", QStringLiteral("000300"), 5, QStringLiteral("T"));
    // Value and document agree with a statement line below, but the operation is 01 while the
    // import is for 02. Only the operation keeps this row from being matched.
    const qint64 outroBanco = [&] {
        core::LancamentoCaixa l;
        l.data = QDate::currentDate();
        l.documento = QStringLiteral("000400");
        l.valor = Currency::fromInt(-40);
        l.operacao = QStringLiteral("01");
        return core::LancarCaixa(this->d, l);
    }();
    // The cheque number of the statement comes padded by the reader.
    const auto r = conciliacao::Importar(this->d, QStringLiteral("02"),
                                         {this->linha("-150.00", "000123", dia), this->linha("-80", "000200", dia),
                                          this->linha("-30", "000300", dia), this->linha("-40", "000400", dia, "Tarifa")},
                                         QStringLiteral("ana@pc1"));
    // The -150 finds its cheque and the -80 finds the first of two equal rows, which makes two
    // matched. The -30 meets only a cancelled row and the -40 only a row of another operation,
    // which makes two pending.
    EXPECT_EQ(r.conciliadas, 2);
    EXPECT_EQ(r.pendentes, 2);
    EXPECT_EQ(this->conciliacao(cheque), dia);
    EXPECT_EQ(this->conciliacao(primeiro), dia);
    EXPECT_FALSE(this->conciliacao(segundo).isValid());     // two equal rows: only the first
    EXPECT_FALSE(this->conciliacao(cancelado).isValid());   // a cancelled row is never matched
    EXPECT_FALSE(this->conciliacao(outroBanco).isValid());  // another operation
    EXPECT_EQ(this->linhasDe(QStringLiteral("ana@pc1")), 2);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Historico FROM ConciliacaoBancaria WHERE Documento = '000400'")).toString(),
              QStringLiteral("Tarifa"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Debito FROM ConciliacaoBancaria WHERE Documento = '000400'")).toString(),
              QStringLiteral("T"));

    // A second statement line of the same amount now takes the second row.
    conciliacao::Importar(this->d, QStringLiteral("02"), {this->linha("-80", "000200", dia.addDays(1))},
                          QStringLiteral("ana@pc1"));
    // The first of the equal rows is already reconciled, so the new line moves on to the second
    // and gives it its own date, one day later.
    EXPECT_EQ(this->conciliacao(segundo), dia.addDays(1));
    // The two lines pending from the first import are gone, because a new import replaces its
    // importer's lines, and the new line was matched and so not kept.
    EXPECT_EQ(this->linhasDe(QStringLiteral("ana@pc1")), 0);
}

TYPED_TEST(Conciliacao, EachImporterEmptiesOnlyItsOwnLines)
{
    // No cash rows exist in this test, so each statement line stays pending and the counts show
    // exactly what every import stored.
    const QDate dia(2026, 3, 10);
    conciliacao::Importar(this->d, QStringLiteral("02"), {this->linha("10", "1", dia), this->linha("11", "2", dia)},
                          QStringLiteral("ana@pc1"));
    conciliacao::Importar(this->d, QStringLiteral("02"), {this->linha("12", "3", dia)}, QStringLiteral("rui@pc2"));
    EXPECT_EQ(this->linhasDe(QStringLiteral("ana@pc1")), 2);
    EXPECT_EQ(this->linhasDe(QStringLiteral("rui@pc2")), 1);
    // The third import replaces the two lines of ana@pc1 with one, while the line of rui@pc2 must
    // survive. Emptying the whole table would bring that count to 0.
    conciliacao::Importar(this->d, QStringLiteral("02"), {this->linha("13", "4", dia)}, QStringLiteral("ana@pc1"));
    EXPECT_EQ(this->linhasDe(QStringLiteral("ana@pc1")), 1);
    EXPECT_EQ(this->linhasDe(QStringLiteral("rui@pc2")), 1);
}

TYPED_TEST(Conciliacao, MatchByHandPostsTheComplementWithTheMatch)
{
    const QDate dia = QDate::currentDate();
    const qint64 a = this->noBanco("-60", QStringLiteral("A"));
    const qint64 b = this->noBanco("-40", QStringLiteral("B"));
    const qint64 cancelado = this->noBanco("-5", QStringLiteral("C"), 5, QStringLiteral("T"));
    // No cash row has the value -110, so the line is kept for matching by hand. It is the only row
    // of the table, which lets the next query read its key without a condition.
    conciliacao::Importar(this->d, QStringLiteral("02"), {this->linha("-110", "000777", dia)}, QStringLiteral("ana@pc1"));
    const qint64 chaveLinha = this->valor(QStringLiteral("SELECT Chave FROM ConciliacaoBancaria")).toLongLong();
    const std::optional<conciliacao::LinhaConciliacao> l = conciliacao::LerLinha(this->d, chaveLinha);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->valor, Currency::fromInt(-110));
    // -60 and -40 chosen against -110: the complement is -10.
    const conciliacao::CaixaMostrado escolhidos{{a, Currency::fromInt(-60)}, {b, Currency::fromInt(-40)}};
    EXPECT_EQ(l->valor - conciliacao::SomaMostrada(escolhidos), Currency::fromInt(-10));
    // A cancelled row among the chosen ones is no longer what the grid
    // listed: nothing is matched.
    EXPECT_THROW(conciliacao::ConferirConciliacao(this->d, *l, {{a, Currency::fromInt(-60)}, {cancelado, Currency::fromInt(-5)}}),
                 db::Stale);
    // The complement covers what the chosen rows lack: -60 and -40 make -100, and the line is
    // -110. It takes the date and the document of the line and is posted as already reconciled.
    conciliacao::LancamentoConciliacao complemento;
    complemento.data = l->data;
    complemento.documento = l->documento;
    complemento.historico = QStringLiteral("Complemento");
    complemento.valor = Currency::fromInt(-10);
    complemento.operacao = QStringLiteral("02");
    complemento.conciliacao = l->data;
    TabelaCaixa caixa(this->d);
    ASSERT_TRUE(conciliacao::Conciliar(this->d, caixa, *l, escolhidos, complemento));
    // Each chosen row takes the date of the statement line and also its document, in place of the
    // A and B they were posted with.
    for (qint64 c : {a, b}) {
        EXPECT_EQ(this->conciliacao(c), dia);
        EXPECT_EQ(this->campoCaixa(c, QStringLiteral("Documento")).toString(), QStringLiteral("000777"));
    }
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Historico = 'Complemento' AND Valor = -10 "
                                          "AND Conciliacao IS NOT NULL")),
              1);
    // The cancelled row went only into the check that threw, so it must show no trace of the
    // match.
    EXPECT_EQ(this->campoCaixa(cancelado, QStringLiteral("Documento")).toString(), QStringLiteral("CANCELADO"));
    EXPECT_FALSE(this->conciliacao(cancelado).isValid());
    // The line was the only pending one and is used up by the match, so it cannot be matched a
    // second time.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM ConciliacaoBancaria")), 0);
}

TYPED_TEST(Conciliacao, RowsPostedThroughTheCashBookRule)
{
    // A statement line inserted: "CAI", reconciled, its audit row.
    TabelaCaixa caixa(this->d);
    conciliacao::LancamentoConciliacao l;
    l.data = QDate::currentDate();
    l.documento = QStringLiteral("000900");
    l.historico = QStringLiteral("Tarifa bancária");
    // In cents: -1250 is -12.50. The negative value is why Debito is expected to be T below.
    l.valor = Currency::fromCents(-1250);
    l.operacao = QStringLiteral("02");
    l.despesa = QStringLiteral("3.1");
    l.conciliacao = l.data;
    ASSERT_TRUE(conciliacao::LancarNoCaixa(caixa, l));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Origem FROM Caixa WHERE Documento = '000900'")).toString(), QStringLiteral("CAI"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Debito FROM Caixa WHERE Documento = '000900'")).toString(), QStringLiteral("T"));
    // Checked before anything else is posted in this test, so the one audit row belongs to this
    // entry.
    EXPECT_EQ(this->auditorias(), 1);

    // A pending "Débito" typed as 50 is stored and posted as -50.
    EXPECT_EQ(conciliacao::ValorPendencia(conciliacao::TipoDebito, Currency::fromInt(50)), Currency::fromInt(-50));
    EXPECT_EQ(conciliacao::ValorPendencia(conciliacao::TipoCredito, Currency::fromInt(-50)), Currency::fromInt(50));
    // Inserted by statement with the value already negative, as ValorPendencia gives it for a
    // typed 50. The date lies three days back, but the posting uses the date passed to
    // LancarPendencia.
    this->inserir(QStringLiteral("PendenciasCaixa"),
                  {{"Data", QDateTime(QDate::currentDate().addDays(-3), QTime(0, 0))}, {"Documento", "P1"},
                   {"Historico", "Depósito não identificado"}, {"Valor", -50.0}, {"Operacao", "02"},
                   {"Despesa", "3.1"}, {"Tipo", "Débito"}});
    const qint64 pendencia = this->valor(QStringLiteral("SELECT Chave FROM PendenciasCaixa")).toLongLong();
    // Back-dated without the right: refused, the item stays pending.
    this->semDireito = {direitos::Coluna(Direito::Cancelar)};
    // Yesterday counts as back-dated. The refusal comes as a false result with a message, not as
    // an exception, and the two checks after the message show that neither the item nor the cash
    // book was changed.
    EXPECT_FALSE(conciliacao::LancarPendencia(this->d, caixa, pendencia, QDate::currentDate().addDays(-1)));
    EXPECT_EQ(this->respostas.ultimo(), MensagemLancamentoAnterior);
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT Baixa FROM PendenciasCaixa")).isNull());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Origem = 'PEN'")), 0);
    // Today it posts: "PEN", reconciled that day, the account's cost centre, the item posted.
    ASSERT_TRUE(conciliacao::LancarPendencia(this->d, caixa, pendencia, QDate::currentDate()));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Grupo FROM Caixa WHERE Origem = 'PEN'")).toString(), QStringLiteral("0001"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Debito FROM Caixa WHERE Origem = 'PEN'")).toString(), QStringLiteral("T"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Conciliacao FROM Caixa WHERE Origem = 'PEN'")).toDateTime().date(),
              QDate::currentDate());
    // The item is marked with the posting date. That mark is what makes the second attempt below
    // fail, so one item cannot reach the cash book twice.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Baixa FROM PendenciasCaixa")).toDateTime().date(), QDate::currentDate());
    // Posted once: acting again on the item as it was is refused.
    EXPECT_THROW(conciliacao::LancarPendencia(this->d, caixa, pendencia, QDate::currentDate()), db::Stale);
}

TYPED_TEST(Conciliacao, StatementLinesBalanceAndTotals)
{
    const QDate hoje = QDate::currentDate();
    // The entries are 1000, -200 and -100, which add up to the 700 expected as the total.
    this->noBanco("1000", QStringLiteral("D1"), 10);
    const qint64 aberto = this->noBanco("-200", QStringLiteral("C1"), 5);
    const qint64 fechado = this->noBanco("-100", QStringLiteral("C2"), 4);
    // This row is reconciled yesterday, so it still counts in the total of 700 but gets no line of
    // its own in the statement.
    this->exec(QStringLiteral("UPDATE Caixa SET Conciliacao = ? WHERE Chave = ?"),
               {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(hoje.addDays(-1), QTime(0, 0))), fechado});
    this->inserir(QStringLiteral("PendenciasCaixa"), {{"Data", QDateTime(hoje.addDays(-2), QTime(0, 0))}, {"Documento", "P"},
                                                      {"Valor", -50.0}, {"Operacao", "02"}, {"Tipo", "Débito"}});
    const conciliacao::DadosConciliacao c = conciliacao::LerConciliacao(this->d, QStringLiteral("02"), hoje);
    ASSERT_TRUE(c.total);
    EXPECT_EQ(*c.total, Currency::fromInt(700));
    EXPECT_EQ(c.descricao, QStringLiteral("Banco do Brasil"));
    // The open rows undone (+200 and the credit of 1000 as -1000), the pending debit as it is.
    EXPECT_EQ(c.creditos, Currency::fromInt(200));
    // The 1000 still open is taken back as -1000 and the pending item adds -50, which makes 1050,
    // given without a sign.
    EXPECT_EQ(c.debitos, Currency::fromInt(1050));
    // The result is const, and walking through the lines moves a position, so the loop works on a
    // copy.
    report::MemoryDataSource linhas = c.linhas;
    QStringList origens;
    Currency ultimo;
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        origens << linhas.value(QStringLiteral("Origem")).toString();
        // The balance runs from line to line, so the value left after the loop is that of the last
        // line.
        ultimo = linhas.value(QStringLiteral("Saldo")).value<Currency>();
    }
    // Two open cash rows and one pending item, in that order. "Caixa" is padded with four spaces
    // to nine characters, the length of "Pendência", and the comparison is exact.
    EXPECT_EQ(origens, (QStringList{QStringLiteral("Caixa    "), QStringLiteral("Caixa    "), QStringLiteral("Pendência")}));
    // Starting from 700, undoing the open rows and adding the pending debit gives -150.
    EXPECT_EQ(ultimo, Currency::fromInt(700 - 1000 + 200 - 50));
    (void)aberto;
}
