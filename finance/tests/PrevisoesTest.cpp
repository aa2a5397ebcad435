// Payable forecasts on every back-end: the list's statement and what it
// lists, the numbering, the save rule with its audit rows, renumbering of
// "D0001", and the sum of a selection.
#include "BancoFinanceiro.h"

#include "finance/Previsoes.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QSqlRecord>

using bancoteste::Todos;
using finance::CampoDataPrevisao;
using finance::ConsultaPrevisoes;
using finance::VisaoPrevisoes;

namespace {

// What the user does to the list, one step per case.
struct CasoLista {
    // Goes into the trace, so a failure inside the shared loop tells which case broke.
    const char* nome;
    VisaoPrevisoes visao;
    int data;             // -1 none, else CampoDataPrevisao
    const char* conta;    // "" none
    const char* centro;   // "" none
    const char* campo;    // search field ("" none)
    // An empty text with a search field set still orders by that field but adds no condition and
    // binds no value.
    const char* busca;
    // Compared character by character, so spacing, brackets and the order of the clauses all
    // count.
    const char* texto;    // expected statement
    // Values in the order of the `?` marks. Dates are written here as plain QDateTime and
    // converted to the back-end's form by the test.
    QVariantList valores;
    const char* total;    // expected total: the open rows under the date and account filters only
    QVariantList valoresTotal;
};

// A period is tested as a half-open range: from midnight of the first day up to, but not
// including, midnight after the last. A row due on 31/03 at 15:30 is inside, one at 01/04 00:00 is
// outside.
const QDateTime kDia1(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime kDia31Mais1(QDate(2026, 4, 1), QTime(0, 0));

// The clauses follow a fixed order: view, date, account or cost centre, search. Searched text is
// upper-cased, its wildcards are escaped and it is wrapped in `%`, so "10%_a" is bound as
// `%10\%\_A%`. The search field also replaces Vencimento as the first sort column, with Chave2
// breaking ties.
const QList<CasoLista> kCasosLista = {
    {"aberto, nada mais", VisaoPrevisoes::Aberto, -1, "", "", "", "",
     "SELECT * FROM Orcamento WHERE Custo <> 'F' AND (Pagamento IS NULL) ORDER BY Vencimento, Chave2", {},
     "SELECT SUM(Valor) TotalGeral FROM Orcamento WHERE Custo <> 'F' AND (Pagamento IS NULL)", {}},
    {"pago por pagamento e conta", VisaoPrevisoes::Pago, int(CampoDataPrevisao::Pagamento), "3.1", "", "", "",
     "SELECT * FROM Orcamento WHERE Custo <> 'F' AND (Pagamento IS NOT NULL) AND (Pagamento >= ? AND Pagamento < ?) "
     "AND (Despesa = ?) ORDER BY Vencimento, Chave2",
     {kDia1, kDia31Mais1, QStringLiteral("3.1")},
     "SELECT SUM(Valor) TotalGeral FROM Orcamento WHERE Custo <> 'F' AND (Pagamento IS NULL) "
     "AND (Pagamento >= ? AND Pagamento < ?) AND (Despesa = ?)",
     {kDia1, kDia31Mais1, QStringLiteral("3.1")}},
    {"aberto por emissão, centro de custos e histórico", VisaoPrevisoes::Aberto, int(CampoDataPrevisao::Emissao), "",
     "0001", "Historico", "10%_a",
     "SELECT * FROM Orcamento WHERE Custo <> 'F' AND (Pagamento IS NULL) AND (Emissao >= ? AND Emissao < ?) "
     "AND (Grupo = ?) AND (UPPER(Historico) LIKE ? ESCAPE '\\') ORDER BY Historico, Chave2",
     {kDia1, kDia31Mais1, QStringLiteral("0001"), QStringLiteral("%10\\%\\_A%")},
     "SELECT SUM(Valor) TotalGeral FROM Orcamento WHERE Custo <> 'F' AND (Pagamento IS NULL) "
     "AND (Emissao >= ? AND Emissao < ?) AND (Grupo = ?)",
     {kDia1, kDia31Mais1, QStringLiteral("0001")}},
    {"vencimento e documento", VisaoPrevisoes::Aberto, int(CampoDataPrevisao::Vencimento), "", "", "Documento", "NF 1",
     "SELECT * FROM Orcamento WHERE Custo <> 'F' AND (Pagamento IS NULL) AND (Vencimento >= ? AND Vencimento < ?) "
     "AND (UPPER(Documento) LIKE ? ESCAPE '\\') ORDER BY Documento, Chave2",
     {kDia1, kDia31Mais1, QStringLiteral("%NF 1%")},
     "SELECT SUM(Valor) TotalGeral FROM Orcamento WHERE Custo <> 'F' AND (Pagamento IS NULL) "
     "AND (Vencimento >= ? AND Vencimento < ?)",
     {kDia1, kDia31Mais1}},
    {"busca vazia não filtra", VisaoPrevisoes::Pago, -1, "", "", "Cheque", "",
     "SELECT * FROM Orcamento WHERE Custo <> 'F' AND (Pagamento IS NOT NULL) ORDER BY Cheque, Chave2", {},
     "SELECT SUM(Valor) TotalGeral FROM Orcamento WHERE Custo <> 'F' AND (Pagamento IS NULL)", {}},
};

}

// Needs no database: the query object is given a back-end kind and just its text and bound values
// are compared.
TEST(ListaPrevisoes, ViewsFiltersAndSearchGiveTheStatementAndItsBoundValues)
{
    for (const CasoLista& c : kCasosLista) {
        SCOPED_TRACE(c.nome);
        ConsultaPrevisoes q(db::Backend::SQLite, bd::TipoBanco::Standard);
        q.DefinirVisao(c.visao);
        // The filter takes the last day itself, 31/03, and the expected upper bound is 01/04, so
        // the extra day is added inside FiltrarData.
        if (c.data >= 0) q.FiltrarData(CampoDataPrevisao(c.data), QDate(2026, 3, 1), QDate(2026, 3, 31));
        if (*c.conta) q.FiltrarConta(QString::fromUtf8(c.conta));
        if (*c.centro) q.FiltrarCentroCusto(QString::fromUtf8(c.centro));
        if (*c.campo) {
            // Both calls return whether the field was accepted. A refusal stops the test here,
            // since the comparisons after it would be about a different statement.
            ASSERT_TRUE(q.Ordenar(QString::fromUtf8(c.campo)));
            ASSERT_TRUE(q.Buscar(QString::fromUtf8(c.campo), QString::fromUtf8(c.busca)));
        }
        EXPECT_EQ(q.Texto(), QString::fromUtf8(c.texto));
        // Valores() already holds dates in the form the back-end stores, so expected dates pass
        // through the same toDb conversion; other values are compared as they are.
        const auto noBanco = [](const QVariantList& valores) {
            QVariantList r;
            for (const QVariant& v : valores)
                r << (v.typeId() == QMetaType::QDateTime ? db::sql::toDb(db::Backend::SQLite, db::FieldType::DateTime, v)
                                                         : v);
            return r;
        };
        EXPECT_EQ(q.Valores(), noBanco(c.valores));
        // The total: what remains to pay under the filters, in every view.
        EXPECT_EQ(q.TextoTotal(), QString::fromUtf8(c.total));
        // The searched text is missing from these values because the total leaves the search out,
        // while date, account and cost centre stay.
        EXPECT_EQ(q.ValoresTotal(), noBanco(c.valoresTotal));
    }
}

TEST(ListaPrevisoes, TheOriginViewTheTableNameAndTheSearchCycle)
{
    ConsultaPrevisoes q(db::Backend::ODBC, bd::TipoBanco::MSSQL);
    // The number is bound to Unificado and the text to Origem, in that order. On MSSQL the table
    // name also gains the `dbo.` prefix.
    q.DefinirVisao(VisaoPrevisoes::Origem, 17, QStringLiteral("un"));
    EXPECT_EQ(q.Texto(), QStringLiteral("SELECT * FROM dbo.Orcamento WHERE Custo <> 'F' AND (Pagamento IS NOT NULL) "
                                        "AND (Unificado = ?) AND (Origem = ?) ORDER BY Vencimento, Chave2"));
    EXPECT_EQ(q.Valores(), (QVariantList{17, QStringLiteral("un")}));
    // Changing the view must drop the two origin values too; left behind, they would outnumber the
    // `?` marks of the new statement.
    q.DefinirVisao(VisaoPrevisoes::Aberto);
    EXPECT_EQ(q.Valores(), QVariantList{});

    // A field name becomes part of the statement's text and cannot be bound like a value, so
    // Buscar and Ordenar accept known names and return false for others.
    EXPECT_FALSE(q.Buscar(QStringLiteral("Vencimento"), QStringLiteral("x"))) << "searched by the date filter";
    EXPECT_FALSE(q.Buscar(QStringLiteral("Valor; DROP TABLE Orcamento"), QStringLiteral("x")));
    EXPECT_FALSE(q.Ordenar(QStringLiteral("Chave2 DESC")));

    QString campo = QStringLiteral("Vencimento");
    QStringList ciclo;
    // Five steps from Vencimento pass through the other four fields and return to it. Vencimento
    // belongs to the cycle even though Buscar refuses it.
    for (int i = 0; i < 5; ++i) ciclo << (campo = finance::ProximoCampoPrevisoes(campo));
    EXPECT_EQ(ciclo, (QStringList{"Documento", "Historico", "Valor", "Cheque", "Vencimento"}));
    EXPECT_EQ(finance::LegendaPrevisoes(VisaoPrevisoes::Pago), QStringLiteral("Previsões - títulos pagos"));
}

// Adds to the base fixture a way to write forecasts directly, bypassing the save rule and its
// audit, plus readers for the list and the audit log.
template <class B>
class Previsoes : public BancoCaixa<B> {
protected:
    // Lets a test read, through ultimo(), the message that a refused save gives the user. As a
    // member it lasts for the whole test.
    RespostasRoteirizadas respostas;

    void SetUp() override
    {
        BancoCaixa<B>::SetUp();
        if (this->IsSkipped()) return;
        // With the counter empty, numbering has to start from the stored rows: "00001" when there
        // are none, or one past the highest.
        this->exec(QStringLiteral("UPDATE Numeracao SET Previsoes = NULL"));
    }

    // A forecast as other code writes it (`custo` null: not a forecast of this system).
    void previsao(const char* chave, const char* historico, const char* valor, const QDate& vencimento,
                  const char* custo = "Não", const char* despesa = "3.1", const QDate& pagamento = {})
    {
        // The due date is stored at 15:30 so that the period tests meet a row later than midnight,
        // and the issue date is set ten days earlier. `valor` must be text Currency::parse
        // accepts, since its result is dereferenced at once. The cost centre is 0001 on every row,
        // and a missing payment date or `custo` becomes NULL.
        this->exec(QStringLiteral("INSERT INTO Orcamento (Chave, Historico, Valor, Vencimento, Emissao, Pagamento, "
                                  "Despesa, Grupo, Custo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {QString::fromUtf8(chave), QString::fromUtf8(historico),
                    db::sql::toDb(this->d.backend(), db::FieldType::Money,
                                  QVariant(qlonglong(Currency::parse(QString::fromLatin1(valor))->raw()))),
                    db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(vencimento, QTime(15, 30))),
                    db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(vencimento.addDays(-10), QTime(0, 0))),
                    pagamento.isValid()
                        ? db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(pagamento, QTime(0, 0)))
                        : QVariant(),
                    QString::fromUtf8(despesa), QStringLiteral("0001"), custo ? QVariant(QString::fromUtf8(custo)) : QVariant()});
    }

    // Runs the statement exactly as the query object built it, so the rows keep its order. The
    // column is looked up by name because the statement selects `*`.
    QStringList listados(const ConsultaPrevisoes& q)
    {
        QStringList r;
        db::sql::Statement st = db::sql::exec(this->d, q.Texto(), q.Valores());
        const int h = st->record().indexOf(QStringLiteral("Historico"));
        while (st->next()) r << st->value(h).toString();
        return r;
    }
    // Counts rows written under the user MARIA and the origin "Previsões", so an audit row with
    // the right operation but another user or origin does not count.
    qlonglong auditoria(const char* operacao)
    {
        return this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Origem = ? AND Operacao = ? "
                                           "AND Usuario = ?"),
                            {QStringLiteral("Previsões"), QString::fromUtf8(operacao), QStringLiteral("MARIA")});
    }
};
TYPED_TEST_SUITE(Previsoes, Todos);

TYPED_TEST(Previsoes, TheListShowsWhatItsClausesSelectOnEveryBackEnd)
{
    const QDate marco(2026, 3, 10);
    this->previsao("00001", "Conta de agua", "150", marco);
    this->previsao("00002", "Aluguel 10%", "1234.56", marco.addDays(21));            // 31/03 at 15:30
    this->previsao("00003", "Aluguel 100", "99.9", marco.addDays(22));               // 01/04
    // A null `custo` is stored as NULL, and in SQL `NULL <> 'F'` is not true, so the same clause
    // that drops "F" drops this row as well.
    this->previsao("00004", "Sem custo", "10", marco, nullptr);
    this->previsao("00005", "Custo F", "10", marco, "F");
    // The one paid row, and the one on account 4.1; the view and account checks further down rely
    // on both.
    this->previsao("00006", "Agua paga", "150", marco, "Não", "4.1", marco);

    ConsultaPrevisoes q(this->d.backend(), bd::TipoBanco::Standard);
    EXPECT_EQ(this->listados(q), (QStringList{"Conta de agua", "Aluguel 10%", "Aluguel 100"}))
        << "rows without cost mark or with \"F\" are not listed";
    // 150.00 + 1234.56 + 99.90 = 1484.46; the paid 150 and the two rows that are not listed stay
    // out.
    EXPECT_EQ(q.Total(this->d), *Currency::parse(QStringLiteral("1484,46")));

    q.FiltrarData(CampoDataPrevisao::Vencimento, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(this->listados(q), (QStringList{"Conta de agua", "Aluguel 10%"})) << "the last day at any hour";

    // The row due on 01/04 leaves the sum: 1484.46 - 99.90 = 1384.56.
    EXPECT_EQ(q.Total(this->d), *Currency::parse(QStringLiteral("1384,56")));

    q.Buscar(QStringLiteral("Historico"), QStringLiteral("10%"));
    EXPECT_EQ(this->listados(q), QStringList{"Aluguel 10%"}) << "a typed % is literal";
    EXPECT_EQ(q.Total(this->d), *Currency::parse(QStringLiteral("1384,56"))) << "the search does not narrow the total";

    q.RemoverData();
    // A new search replaces the previous one. Case is ignored, as both sides are upper-cased, and
    // "Agua paga" stays out because the view still shows open forecasts.
    q.Buscar(QStringLiteral("Historico"), QStringLiteral("agua"));
    EXPECT_EQ(this->listados(q), QStringList{"Conta de agua"});

    q.Buscar(QStringLiteral("Valor"), QStringLiteral("150.00"));
    EXPECT_EQ(this->listados(q), QStringList{"Conta de agua"}) << "the amount's two-decimal text";
    // The amount was stored from "99.9" yet is found by "99,90": the comparison uses two decimals,
    // and the typed separator may be a point or a comma.
    q.Buscar(QStringLiteral("Valor"), QStringLiteral("99,90"));
    EXPECT_EQ(this->listados(q), QStringList{"Aluguel 100"});

    // With the search gone and the date filter removed earlier, the view alone selects the rows
    // here.
    q.RemoverBusca();
    q.DefinirVisao(VisaoPrevisoes::Pago);
    EXPECT_EQ(this->listados(q), QStringList{"Agua paga"});
    EXPECT_EQ(q.Total(this->d), *Currency::parse(QStringLiteral("1484,46"))) << "the paid view totals what is open";
    // The paid row is on account 4.1, so filtering by 3.1 leaves nothing.
    q.FiltrarConta(QStringLiteral("3.1"));
    EXPECT_TRUE(this->listados(q).isEmpty());
    // If the account filter were still in force the list would stay empty, since the paid row is
    // not on 3.1.
    q.FiltrarCentroCusto(QStringLiteral("0001"));
    EXPECT_EQ(this->listados(q), QStringList{"Agua paga"}) << "the cost centre replaces the account";
}

TYPED_TEST(Previsoes, SavingRefusesAMissingAccountNumbersAndAuditsEachStep)
{
    finance::TabelaPrevisoes t(this->d);
    t.Open();
    t.Insert();
    t.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("NF 10"));
    t.FieldByName(QStringLiteral("Valor")).SetAsString(QStringLiteral("80"));
    // The account was left out on purpose. Post must return false and write neither the forecast
    // nor an audit row.
    EXPECT_FALSE(t.Post());
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("O Plano de contas é obrigatório."));
    EXPECT_EQ(t.state(), db::State::Insert) << "the row stays as typed";
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca")), 0);

    // The same pending row is completed and posted again, without another Insert. It gets "00001",
    // so the refused attempt used up no number.
    t.FieldByName(QStringLiteral("Despesa")).SetAsString(QStringLiteral("3.1"));
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(t.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00001"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Responsavel")).AsString(), QStringLiteral("MARIA"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Criador")).AsString(), QStringLiteral("P"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Origem")).AsString(), QStringLiteral("0"));
    // The mark matters to the list: a forecast saved with a NULL Custo would not pass its `Custo
    // <> 'F'` clause.
    EXPECT_EQ(t.FieldByName(QStringLiteral("Custo")).AsString(), QStringLiteral("Não"));
    EXPECT_EQ(this->auditoria("Inserindo"), 1);

    // A second forecast in a row takes the next number and a row of its own.
    t.Insert();
    t.FieldByName(QStringLiteral("Despesa")).SetAsString(QStringLiteral("3.1"));
    t.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("NF 11"));
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(t.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00002"));
    // Shows that the second Insert did not overwrite the first forecast.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Documento = 'NF 10'")), 1);

    // After a Post the table stays on the row just saved, so this edits NF 11, not NF 10. Its log
    // then holds two rows, one for the insert and one for the edit.
    t.Edit();
    t.FieldByName(QStringLiteral("Historico")).SetAsString(QStringLiteral("Frete"));
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(this->auditoria("Editando"), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Documento = 'NF 11'")), 2);

    // Deletes NF 11, the current row, and leaves NF 10 as the one stored forecast.
    ASSERT_TRUE(t.Delete());
    EXPECT_EQ(this->auditoria("Excluindo"), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 1);
}

TYPED_TEST(Previsoes, AnEmptyCounterGoesOnFromTheHighestStoredForecast)
{
    // The highest number is stored first and "D0001" last, so neither insertion order nor plain
    // text order gives the answer: as text, "D0001" sorts after "00042". The result must be 42 +
    // 1, written with five digits.
    this->previsao("00042", "a", "1", QDate(2026, 3, 1));
    this->previsao("00007", "b", "1", QDate(2026, 3, 1));
    this->previsao("D0001", "c", "1", QDate(2026, 3, 1));
    EXPECT_EQ(finance::ProximaPrevisao(this->d), QStringLiteral("00043"));
    // Nothing was saved under "00043", so reading the stored rows again would repeat it; "00044"
    // can come only from the counter that the first call set.
    EXPECT_EQ(finance::ProximaPrevisao(this->d), QStringLiteral("00044")) << "then from the counter";

    // The row takes the fixed key "00001", which is free in this data, and not the counter's next
    // number, which would be "00045".
    finance::RenumerarPrevisaoD0001(this->d);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = '00001'")), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = 'D0001'")), 0);
}

// The sum is 1234.50 + 0.75 = 1235.25, shown in Brazilian format with a point for thousands and a
// comma for decimals.
TYPED_TEST(Previsoes, TheSumOfTheSelectedRows)
{
    this->previsao("00001", "a", "1234.5", QDate(2026, 3, 1));
    this->previsao("00002", "b", "0.75", QDate(2026, 3, 1));
    QList<qint64> chaves;
    // The selection is identified by Chave2, not by the Chave text. The inserts do not set Chave2,
    // so it has to be read back from the table.
    db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Chave2 FROM Orcamento"));
    while (st->next()) chaves << st->value(0).toLongLong();
    EXPECT_EQ(finance::SomatorioSelecionados(this->d, chaves),
              QStringLiteral("O total dos títulos selecionados é: R$ 1.235,25"));
}
