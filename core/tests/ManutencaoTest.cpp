// Maintenance routines: emptying the tables in one transaction with the
// reserved rows and the counters' rows written back, spreading last month's expenses over the cost
// of the finished products sold, and the commands' questions.
#include "core/testsupport/BancoAplicacao.h"

#include "core/ChaveFormula.h"
#include "core/Login.h"
#include "core/Manutencao.h"
#include "core/Numeracao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "stock/TabelasEstoque.h"

using namespace bancoteste;
using namespace coreteste;

namespace {

template <class B>
class Manutencao : public BancoAplicacao<B> {
protected:
    // Hands the base the table declarations of four modules, because the tests below read and
    // write tables across all of them.
    Manutencao() : BancoAplicacao<B>({login::DeclararTabelas, stock::DeclararTabelas, finance::DeclararTabelas, receivables::DeclararTabelas}) {}

    // The table name is pasted into the SQL text, since a name cannot be a bound parameter; the
    // tests pass only their own fixed names.
    qlonglong linhas(const QString& tabela) { return this->contar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela); }

    // Puts a known row in each table that the clearing either empties or must leave alone, so a
    // later count of 0 or 1 tells which happened.
    void preencher()
    {
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00001"}, {"Nome", "Cliente Um"}});
        // The reserved row gets a name other than "AUTOM.", so a test can tell a row written back
        // by the clearing (AUTOM.) from one that merely survived (Antigo).
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "AUTO"}, {"Nome", "Antigo"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "1.01"}, {"Descricao", "Aluguel"}});
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Transportes Boa Viagem"}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "P1"}, {"Descricao", "Produto"}});
        this->inserir(QStringLiteral("Estoque"), {{"Produto", "P1"}, {"Quantidade", 1.0}});
        this->inserir(QStringLiteral("Caixa"), {{"Historico", "Abertura"}});
        this->inserir(QStringLiteral("Agenda"), {{"Descricao", "Ligar"}});
        // Splash and LogSeguranca are expected to keep their rows through the clearing, unlike the
        // tables filled above.
        this->inserir(QStringLiteral("Splash"), {{"Nome", "ANA"}});
        this->inserir(QStringLiteral("LogSeguranca"), {{"Usuario", "ANA"}});
    }
    // Products, stock rows of February 2024 and cash rows of the same month:
    // sales cost 4,000.00, expenses 1,000.00.
    void vendasDeFevereiro()
    {
        // Servico "F" marks a finished product and "T" a service. The costs are round so the
        // totals can be checked by hand: P1 sells 150 + 50 = 200 at 10.00 and P2 100 at 20.00,
        // which gives 2,000 + 2,000 = 4,000.
        for (auto [p, custo, servico] : {std::tuple{"P1", 10.0, "F"}, std::tuple{"P2", 20.0, "F"},
                                         std::tuple{"P3", 5.0, "F"}, std::tuple{"S1", 100.0, "T"}})
            this->inserir(QStringLiteral("Cad_Produtos"),
                          {{"Produto", p}, {"Descricao", p}, {"Custo", custo}, {"Servico", servico}});
        // Quantities are negative because sales take goods out of stock. The defaults describe a
        // billed row that is not cancelled, so a call names only what makes it differ.
        auto estoque = [&](const char* produto, double qtd, const char* tipo, const QDateTime& data,
                           const char* faturado = "1", const char* cancelado = "F") {
            // The type carries accents ("Saída", "Revisão"), so it is read as UTF-8 before it is
            // stored.
            this->inserir(QStringLiteral("Estoque"), {{"Produto", produto}, {"Quantidade", qtd}, {"Tipo", QString::fromUtf8(tipo)},
                                                      {"Data", data}, {"Faturado", faturado}, {"Cancelado", cancelado}});
        };
        const QDateTime fev(QDate(2024, 2, 10), QTime(0, 0));
        estoque("P1", -150, "Saída", fev);
        // The last day counts whole, also a row with its time of day.
        estoque("P1", -50, "Revisão", QDateTime(QDate(2024, 2, 29), QTime(14, 0)), "2");
        // Faturado "2" counts as billed just as "1" does; only the "0" row below is left out for
        // not being billed.
        estoque("P2", -100, "Entrega", fev, "2");
        // Not sales of the month: cancelled, not billed, another type, March, January, a service.
        estoque("P1", -999, "Saída", fev, "1", "T");
        // Each excluded row breaks a single condition and carries 999 units, so letting any of
        // them in would visibly change the 4,000.00 total.
        estoque("P1", -999, "Saída", fev, "0");
        estoque("P2", -999, "Entrada", fev);
        estoque("P3", -999, "Saída", QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        estoque("P3", -999, "Saída", QDateTime(QDate(2024, 1, 31), QTime(23, 0)));
        estoque("S1", -999, "Saída", fev);

        // TipoDespesa decides whether an account takes part: D1 ("T") is spread, D2 ("F") is not.
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "D1"}, {"Descricao", "Aluguel"}, {"TipoDespesa", "T"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "D2"}, {"Descricao", "Retirada"}, {"TipoDespesa", "F"}});
        // The set-up made the system's own account "AU"; the test gives it
        // its own description.
        this->exec(QStringLiteral("DELETE FROM Despesas WHERE Despesa = 'AU'"));
        // AU has TipoDespesa "T" like D1, yet its cash row must stay out of the total, so this
        // account is excluded by its code and not by its type.
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "AU"}, {"Descricao", "AUTOM."}, {"TipoDespesa", "T"}});
        auto caixa = [&](const char* despesa, double valor, const QDate& data, const char* cancelado = "F") {
            this->inserir(QStringLiteral("Caixa"), {{"Despesa", despesa}, {"Valor", valor}, {"Data", QDateTime(data, QTime(0, 0))},
                                                    {"Cancelado", cancelado}});
        };
        // Only these two rows count, one on the first and one on the last day of the month: 600 +
        // 400 = 1,000. The four 999 rows after them are cancelled, of account D2, of account AU,
        // and of March.
        caixa("D1", -600, QDate(2024, 2, 1));
        caixa("D1", -400, QDate(2024, 2, 29));
        caixa("D1", -999, QDate(2024, 2, 15), "T");
        caixa("D2", -999, QDate(2024, 2, 15));
        caixa("AU", -999, QDate(2024, 2, 15));
        caixa("D1", -999, QDate(2024, 3, 1));
    }
    // Gives a null QVariant while no spreading has written the product's column, which the tests
    // use to prove a product was left untouched.
    QVariant rateado(const QString& produto)
    {
        return this->valor(QStringLiteral("SELECT CustoRateiado FROM Cad_Produtos WHERE Produto = ?"), {produto});
    }
};

TYPED_TEST_SUITE(Manutencao, Todos);

TYPED_TEST(Manutencao, ClearingLeavesOnlyTheReservedRowsAndKeepsUsersAndSettings)
{
    this->preencher();
    manutencao::LimparTabelas(this->d);

    // Two clients went in; the ordinary one is gone and only AUTO is left, with its name reset.
    EXPECT_EQ(this->linhas(QStringLiteral("Cad_Clientes")), 1);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Nome FROM Cad_Clientes WHERE Cliente = 'AUTO'")).toString(), u"AUTOM.");
    EXPECT_EQ(this->linhas(QStringLiteral("Despesas")), 1);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Descricao FROM Despesas WHERE Despesa = 'AU'")).toString(), u"AUTOM.");
    for (const char* t : {"Cad_Empresa", "Cad_Produtos", "Estoque", "Caixa", "Agenda"})
        EXPECT_EQ(this->linhas(QString::fromLatin1(t)), 0) << t;
    // preencher() adds no ECF row, so the single one expected here does not come from the test's
    // own data.
    for (const char* t : {"Splash", "ECF", "LogSeguranca"}) EXPECT_EQ(this->linhas(QString::fromLatin1(t)), 1) << t;
    // The counters' rows are back, every counter empty.
    EXPECT_EQ(this->linhas(QStringLiteral("Numeracao")), 1);
    EXPECT_EQ(this->linhas(QStringLiteral("NumeracaoPedido")), 1);
    // An empty counter is NULL, not zero or "00001"; the first number is only produced when one is
    // next asked for.
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT Vendas FROM Numeracao")).isNull());
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT ChaveAlmoxarifado FROM NumeracaoPedido")).isNull());
}

// After the clearing every counter, of either counters' table, gives its
// first number at once: nobody has to restart the system.
TYPED_TEST(Manutencao, CountersRestartAtOneWithoutARestart)
{
    const struct {
        const char* tabela;
        const char* coluna;
        const char* primeiro;
    } contadores[] = {{"Numeracao", "Vendas", "00001"},         {"Numeracao", "Chave", "00001"},
                      {"Numeracao", "MDFe", "000001"},          {"Numeracao", "SequencialCNAB240", "000001"},
                      {"Numeracao", "SequencialSicoob", "1"},   {"NumeracaoPedido", "ChaveAlmoxarifado", "00001"}};
    // Moves every counter to its third number first; otherwise a clearing that left the counters
    // alone would pass as well.
    for (const auto& c : contadores)
        for (int i = 0; i < 3; ++i) core::ProximoNumero(this->d, QLatin1String(c.tabela), QLatin1String(c.coluna));
    manutencao::LimparTabelas(this->d);
    for (const auto& c : contadores) {
        // Compared as text, because the width belongs to the counter: "00001", "000001" and "1"
        // are all first numbers.
        EXPECT_EQ(core::ProximoNumero(this->d, QLatin1String(c.tabela), QLatin1String(c.coluna)), QLatin1String(c.primeiro))
            << c.coluna;
        // The second number shows that the first was stored. It is compared as an integer so that
        // one check fits every width.
        EXPECT_EQ(core::ProximoNumero(this->d, QLatin1String(c.tabela), QLatin1String(c.coluna)).toInt(), 2) << c.coluna;
    }
    // The formula keys lock the counters' row.
    EXPECT_EQ(core::ProximaChaveFormula(this->d), QStringLiteral("00001"));
}

TYPED_TEST(Manutencao, AFailureHalfWayLeavesEveryTableAsItWas)
{
    this->preencher();
    // What each table held (the chart holds the system's own account "AU"
    // besides the test's row).
    const char* tabelas[] = {"Despesas", "Cad_Empresa", "Numeracao", "NumeracaoPedido", "Agenda", "Cad_Produtos", "Estoque"};
    QList<qlonglong> antes;
    for (const char* t : tabelas) antes << this->linhas(QString::fromLatin1(t));
    // Pins the starting counts, so the comparison at the end cannot pass on tables that were empty
    // all along.
    EXPECT_EQ(antes, (QList<qlonglong>{2, 1, 1, 1, 1, 1, 1}));
    // The callback receives table names during the clearing; throwing at Estoque stops it midway,
    // and the error must reach the caller after the rollback.
    EXPECT_THROW(manutencao::LimparTabelas(this->d,
                                           [](const QString& tabela) {
                                               if (tabela == u"Estoque") throw db::Error(QStringLiteral("falha simulada"));
                                           }),
                 db::Error);
    EXPECT_EQ(this->linhas(QStringLiteral("Cad_Clientes")), 2);
    // The old name proves that the reserved row was restored too, which the row count alone would
    // not show.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Nome FROM Cad_Clientes WHERE Cliente = 'AUTO'")).toString(), u"Antigo");
    for (qsizetype i = 0; i < antes.size(); ++i)
        EXPECT_EQ(this->linhas(QString::fromLatin1(tabelas[i])), antes[i]) << tabelas[i];
}

TYPED_TEST(Manutencao, LastMonthsExpensesSpreadOverTheFinishedProductsSold)
{
    this->vendasDeFevereiro();
    // The date is the reference day, and the period is the whole month before it: 15 March 2024
    // gives 1 to 29 February, in a leap year.
    const manutencao::Rateio r = manutencao::RateiarCustos(this->d, QDate(2024, 3, 15));
    EXPECT_EQ(r.inicio, QDate(2024, 2, 1));
    EXPECT_EQ(r.fim, QDate(2024, 2, 29));
    EXPECT_FALSE(r.semVendas);
    EXPECT_DOUBLE_EQ(r.custoVendas, 4000.0);
    EXPECT_DOUBLE_EQ(r.despesas, 1000.0);
    // The factor is expenses over cost of sales: 1,000 / 4,000 = 0.25.
    EXPECT_DOUBLE_EQ(r.fator, 0.25);
    // Reads the stored value through the backend's own money conversion and compares raw integers,
    // so the check does not depend on how each database returns the column.
    const auto dinheiro = [&](const QString& p) {
        return db::sql::fromDb(this->d.backend(), db::FieldType::Money, this->rateado(p)).toLongLong();
    };
    // Cost times (1 + factor): 10.00 × 1.25 = 12.50, and for P2 20.00 × 1.25 = 25.00.
    EXPECT_EQ(dinheiro(QStringLiteral("P1")), Currency::parse(QStringLiteral("12.50"))->raw());
    EXPECT_EQ(dinheiro(QStringLiteral("P2")), Currency::parse(QStringLiteral("25.00"))->raw());
    // Not sold in February, or a service: untouched.
    EXPECT_TRUE(this->rateado(QStringLiteral("P3")).isNull());
    EXPECT_TRUE(this->rateado(QStringLiteral("S1")).isNull());
}

TYPED_TEST(Manutencao, NoFinishedProductSoldChangesNothing)
{
    this->vendasDeFevereiro();
    // In May the period is April, which has no sales.
    const manutencao::Rateio r = manutencao::RateiarCustos(this->d, QDate(2024, 5, 2));
    // With no cost of sales there is nothing to divide the expenses by, so the result carries this
    // flag and no product is written.
    EXPECT_TRUE(r.semVendas);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE CustoRateiado IS NOT NULL")), 0);
    // In January the period is December of the year before.
    const manutencao::Rateio jan = manutencao::RateiarCustos(this->d, QDate(2024, 1, 10));
    EXPECT_EQ(jan.inicio, QDate(2023, 12, 1));
    EXPECT_EQ(jan.fim, QDate(2023, 12, 31));
}

TEST(ManutencaoComandos, QuestionsComeFirstAndNoIsTheDefault)
{
    RespostasRoteirizadas respostas;
    // Scripts the answer before the command runs, because the command asks its question while it
    // is running.
    respostas.responder(ui::Botao::Nao);
    manutencao::TMILimparTabelasClick();
    // A single question means that after "Não" the command showed nothing more, neither a second
    // question nor a success message.
    ASSERT_EQ(respostas.perguntas().size(), 1);
    EXPECT_EQ(respostas.perguntas()[0].texto, manutencao::PerguntaLimpar);
    // "Não" comes first in the button list, so a hasty Enter does not empty the tables.
    EXPECT_EQ(respostas.perguntas()[0].botoes.value(0), ui::Botao::Nao);

    respostas.limpar();
    respostas.responder(ui::Botao::Nao);
    manutencao::TMIAtualizarCustoClick();
    EXPECT_EQ(respostas.textos(), QStringList{manutencao::PerguntaAtualizarCusto});
    respostas.limpar();
    respostas.responder(ui::Botao::Sim);
    manutencao::TMIAtualizarCustoClick();
    // The texts are recorded in order: the question first, then the success message, which appears
    // only after "Sim".
    EXPECT_EQ(respostas.textos(), (QStringList{manutencao::PerguntaAtualizarCusto, QStringLiteral("Processo realizado com sucesso.")}));
}

}  // namespace
