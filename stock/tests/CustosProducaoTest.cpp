// Production costs on every back-end: the cost routine of an order, the
// lot cost of a raw material, the register question under profile switch 3
// and the standard cost of a formula.
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "stock/CustosProducao.h"
#include "stock/RegrasProducao.h"
#include "stock/TabelasEstoque.h"

#include <gtest/gtest.h>

using bancoteste::Todos;
using producao::Lado;
using producao::LinhaProducao;

template <class B>
class CustosProducaoBanco : public coreteste::BancoAplicacao<B> {
protected:
    CustosProducaoBanco() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas}, true) {}
    // The base SetUp runs first because the login and the inserts need its database. The figures
    // are chosen to divide evenly: A costs 2.00, B 10.00, and 60 minutes of the employee on a
    // salary of 1900.00 come to 10.00.
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        this->Entrar(QStringLiteral("ANA"));
        for (auto [p, custo] : {std::pair{"A", 2.0}, std::pair{"B", 10.0}, std::pair{"X", 1.0}})
            this->inserir(QStringLiteral("Cad_Produtos"),
                          {{"Produto", p}, {"Descricao", p}, {"Custo", custo}, {"Servico", "T"}});
        this->inserir(QStringLiteral("Funcionarios"), {{"Funcionario", "0001"}, {"Nome", "José"}, {"Salario", 1900.0}});
        this->inserir(QStringLiteral("Maquinas"), {{"Maquina", "001"}, {"Descricao", "Forno"}, {"Valor", 10.0}});
    }
    // A valid date with a null QTime gives midnight, so rows of one day share the same instant and
    // can be found again by equality.
    QDateTime dia(int d) { return QDateTime(QDate(2026, 3, d), QTime()); }
    void ordem(const char* chave, int d, const char* lote = "")
    {
        this->inserir(QStringLiteral("Producao"), {{"Producao", chave}, {"Data", dia(d)}, {"Documento", chave},
                                                   {"Formula", "X"}, {"Quantidade", 1.0}, {"Impresso", "F"},
                                                   {"Lote", lote}});
    }
    // Rows are dated day 2 whatever the order's own date, and CustoLote is left unset for the cost
    // routine to fill.
    void linha(const char* ordem, const char* produto, double q, double custo, const char* lote = "")
    {
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", ordem}, {"Produto", produto}, {"Quantidade", q}, {"Custo", custo},
                                                  {"Tipo", "Produção"}, {"Data", dia(2)}, {"Lote", lote}});
    }
    // Goes through Currency so that the figure can be compared exactly, not as a double.
    Currency custo(const QString& sql)
    {
        return Currency::fromDouble(this->valor(sql).toDouble());
    }
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(CustosProducaoBanco, Todos);

TYPED_TEST(CustosProducaoBanco, TheUnitCostOfARunSharedByItsFinishedRows)
{
    this->ordem("000001", 2);
    this->linha("000001", "A", -5, 2.0);
    this->linha("000001", "B", -1, 10.0);
    this->inserir(QStringLiteral("ProducaoFuncionarios"), {{"Chave", "000001"}, {"Funcionario", "0001"}, {"Minutos", 60.0}});
    // The run is split into two finished rows, 3 + 1 = 4 units. Materials 5 x 2.00 + 1 x 10.00
    // plus labour 10.00 make 30.00, and 30.00 / 4 = 7.50 for both rows.
    this->linha("000001", "X", 3, 0);
    this->linha("000001", "X", 1, 0);
    // The callback would say yes if it were asked, so a register cost still at 1.00 below shows
    // that the answer was not used.
    const auto r = producao::CalcularCustoProducao(this->d, this->d, QStringLiteral("000001"), [] { return true; });
    EXPECT_EQ(r.total, Currency::fromInt(30));
    EXPECT_EQ(r.unitario, Currency::fromCents(750));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Produto = 'X' AND Custo = 7.5 AND CustoLote = 7.5")).toInt(), 2);
    // Without profile switch 3 nothing is asked and the register stays.
    EXPECT_TRUE(this->respostas.textos().isEmpty());
    EXPECT_EQ(this->custo(QStringLiteral("SELECT Custo FROM Cad_Produtos WHERE Produto = 'X'")), Currency::fromInt(1));

    // Half a day of a machine at 10.00 an hour adds 120.00.
    this->inserir(QStringLiteral("ProducaoMaquinas"), {{"Chave", "000001"}, {"Maquina", "001"}, {"Tempo", 0.5}});
    // A second run over the same order: the finished rows now carry 7.50 each, yet the total is
    // 30.00 + 120.00, so their own cost does not feed back into it. An empty callback will do here
    // because the question does not arise.
    EXPECT_EQ(producao::CalcularCustoProducao(this->d, this->d, QStringLiteral("000001"), {}).total, Currency::fromInt(150));
    // Nothing made: unit cost 0.
    this->ordem("000002", 2);
    // Only consumption, so the finished quantity is zero and the unit cost must come out as zero,
    // not as a division by it.
    this->linha("000002", "A", -1, 2.0);
    EXPECT_EQ(producao::CalcularCustoProducao(this->d, this->d, QStringLiteral("000002"), {}).unitario, Currency());
}

TYPED_TEST(CustosProducaoBanco, TheRegisterQuestionOnlyUnderSwitch3)
{
    // Set before the loop, so both answers run under the switch.
    perfil::Marcar(3);
    struct Caso {
        bool sim;
        // A yes carries 7.50 to the product register and to the sale made after the order; a no
        // leaves them at 1.00 and 99.00.
        double custoCadastro;
        double custoSaida;
    } casos[] = {{true, 7.5, 7.5}, {false, 1.0, 99.0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sim);
        // Both cases share one database, so the stock, the orders and the register cost of X go
        // back to their starting values first.
        this->exec(QStringLiteral("DELETE FROM Estoque"));
        this->exec(QStringLiteral("DELETE FROM Producao"));
        this->exec(QStringLiteral("UPDATE Cad_Produtos SET Custo = 1 WHERE Produto = 'X'"));
        this->ordem("000001", 2, "L1");
        this->linha("000001", "A", -5, 2.0);
        this->linha("000001", "B", -1, 10.0);
        this->linha("000001", "X", 4, 0, "L1");
        this->inserir(QStringLiteral("ProducaoFuncionarios"), {{"Chave", "000001"}, {"Funcionario", "0001"}, {"Minutos", 60.0}});
        // A sale of the lot after the order and one before it.
        for (int d : {1, 5})
            this->inserir(QStringLiteral("Estoque"), {{"Chave1", "V1"}, {"Produto", "X"}, {"Quantidade", -1.0}, {"Custo", 99.0},
                                                      {"Tipo", "Saída2"}, {"Data", this->dia(d)}, {"Lote", "L1"}});
        // Counted anew in each case: the question must come exactly once per calculation, however
        // many rows the lot has.
        int perguntas = 0;
        producao::CalcularCustoProducao(this->d, this->d, QStringLiteral("000001"), [&] {
            ++perguntas;
            return c.sim;
        });
        // Without this the second case would have two labour rows, 40.00 in total, and a unit cost
        // of 10.00 where 7.50 is expected.
        this->exec(QStringLiteral("DELETE FROM ProducaoFuncionarios"));
        EXPECT_EQ(perguntas, 1);
        EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Custo FROM Cad_Produtos WHERE Produto = 'X'")).toDouble(), c.custoCadastro);
        // The day goes through toDb so that the parameter has the form this back-end uses for a
        // date-time.
        EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Custo FROM Estoque WHERE Tipo = 'Saída2' AND Data = ?"),
                                     {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, this->dia(5))}).toDouble(),
                         c.custoSaida);
        // The sale of day 1 precedes the order of day 2 and keeps 99.00 even when the answer is
        // yes.
        EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Custo FROM Estoque WHERE Tipo = 'Saída2' AND Data = ?"),
                                     {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, this->dia(1))}).toDouble(),
                         99.0);
        // The finished row's costs are written in every case.
        EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT CustoLote FROM Estoque WHERE Tipo = 'Produção' AND Produto = 'X'")).toDouble(), 7.5);
    }
}

TYPED_TEST(CustosProducaoBanco, ARawMaterialTakesTheCostOfItsLotProducedEarlier)
{
    // The lot L1 of A made by order 000001 on day 2 at 4.00, and again by
    // order 000003 on day 9 at 6.00.
    this->ordem("000001", 2);
    this->ordem("000003", 9);
    for (auto [o, d, c] : {std::tuple{"000001", 2, 4.0}, std::tuple{"000003", 9, 6.0}})
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", o}, {"Produto", "A"}, {"Quantidade", 1.0}, {"CustoLote", c},
                                                  {"Tipo", "Produção"}, {"Data", this->dia(d)}, {"Lote", "L1"}});
    // Day 5 lies between the two productions of the lot, so only the one of day 2 can supply the
    // cost; 6.00 would mean a later production was taken.
    this->ordem("000002", 5);
    producao::RegrasProducao r(this->d);
    LinhaProducao l;
    l.produto = QStringLiteral("A");
    l.quantidade = -1;
    l.lote = QStringLiteral("L1");
    // Gravar also fills in the line passed to it: the cost is read back from it here, and the
    // second line's chave2 is used below to find its stored row.
    ASSERT_TRUE(r.Gravar(r.LerOrdem(QStringLiteral("000002")), Lado::MateriaPrima, l));
    EXPECT_EQ(*l.custo, Currency::fromInt(4));
    // Without a lot: the register cost, also in `Preco`.
    LinhaProducao semLote;
    semLote.produto = QStringLiteral("A");
    semLote.quantidade = -1;
    ASSERT_TRUE(r.Gravar(r.LerOrdem(QStringLiteral("000002")), Lado::MateriaPrima, semLote));
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Preco FROM Estoque WHERE Chave2 = ?"), {semLote.chave2}).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Custo FROM Estoque WHERE Chave2 = ?"), {semLote.chave2}).toDouble(), 2.0);
}

TYPED_TEST(CustosProducaoBanco, TheStandardCostOfAFormula)
{
    // Energy and labour of 1.00 each are amounts for the whole formula, so they are added before
    // the division by the quantity produced.
    this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00001"}, {"Produto", "X"}, {"Energia", 1.0}, {"MaoDeObra", 1.0}});
    this->inserir(QStringLiteral("FormulacaoConfig"), {{"Chave", "00001"}, {"Produto", "A"}, {"ENSA", "2"}, {"Quantidade", -5.0}});
    this->inserir(QStringLiteral("FormulaFuncionarios"), {{"Chave", "00001"}, {"Funcionario", "0001"}, {"Minutos", 60.0}});
    // With only a material line there is no quantity to divide by, so the result is empty and not
    // zero. The product line added next makes it 22.00 / 2 = 11.00.
    EXPECT_FALSE(producao::CustoPadrao(this->d, this->d, QStringLiteral("00001")).has_value());   // no product line
    this->inserir(QStringLiteral("FormulacaoConfig"), {{"Chave", "00001"}, {"Produto", "X"}, {"ENSA", "1"}, {"Quantidade", 2.0}});
    // (1 + 1 + 5 x 2.00 + 10.00) / 2
    EXPECT_EQ(*producao::CustoPadrao(this->d, this->d, QStringLiteral("00001")), Currency::fromInt(11));
}
