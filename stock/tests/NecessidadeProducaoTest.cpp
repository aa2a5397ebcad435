// Production planning on every back-end: the requirement exploded one
// level, the scheduling figures, the quantity typed, the rounding of the
// orders created, and two runs that keep their rows apart.
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Sql.h"
#include "stock/NecessidadeProducao.h"
#include "stock/TabelasEstoque.h"

#include <gtest/gtest.h>

using bancoteste::Todos;
using producao::LinhaProgramacao;

template <class B>
class NecessidadeProducaoBanco : public coreteste::BancoAplicacao<B> {
protected:
    NecessidadeProducaoBanco() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas}, true) {}
    void SetUp() override
    {
        // The base must be set up first: signing in and inserting rows both go through it.
        coreteste::BancoAplicacao<B>::SetUp();
        this->Entrar(QStringLiteral("ANA"));
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0001"}, {"Descricao", "Bolos"}, {"SuperGrupo", "01"}});
        // Raw material is spelled in two ways, here and in the next group. The scheduling test
        // expects products of both groups to be left out of the candidates.
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0002"}, {"Descricao", "Materia prima"}, {"SuperGrupo", "01"}});
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0003"}, {"Descricao", "MATERIA-PRIMA"}, {"SuperGrupo", "01"}});
        // The one group under supergroup 02, so choosing "02" in a run can leave TORTA alone.
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0004"}, {"Descricao", "Tortas"}, {"SuperGrupo", "02"}});
    }
    // An invalid QTime with a valid date gives midnight, so dia(5) is 5 March 2026 at 00:00.
    static QDateTime dia(int d) { return QDateTime(QDate(2026, 3, d), QTime()); }
    // DataProduzir starts filled in, so that the order test can see it become NULL.
    void produto(const char* p, const char* grupo, double minimo = 0)
    {
        this->inserir(QStringLiteral("Cad_Produtos"),
                      {{"Produto", p}, {"Descricao", p}, {"Grupo", grupo}, {"Minimo", minimo}, {"DataProduzir", dia(1)}});
    }
    void pedido(const char* chave, const char* cotacao)
    {
        this->inserir(QStringLiteral("Pedidos"), {{"Chave", chave}, {"Cotacao", cotacao}});
    }
    // Quantities that leave the stock are passed as negative numbers: -4 is a sale of 4. The
    // defaults describe a sale that has not been cancelled.
    void linhaPedido(const char* pedido, const char* produto, double q, int d, const char* tipo = "Saída2",
                     const char* cancelado = "F")
    {
        this->inserir(QStringLiteral("MovimentoPedidos"), {{"Chave1", pedido}, {"Produto", produto}, {"Quantidade", q},
                                                           {"Tipo", tipo}, {"Data", dia(d)}, {"Cancelado", cancelado}});
    }
    // Keeps the order of the result, so a comparison checks the sorting as well as which products
    // are there.
    QStringList produtos(const QList<LinhaProgramacao>& l)
    {
        QStringList r;
        for (const auto& x : l) r << x.produto;
        return r;
    }
};
TYPED_TEST_SUITE(NecessidadeProducaoBanco, Todos);

TYPED_TEST(NecessidadeProducaoBanco, TheRequirementExplodesOneLevelForItsOwnRun)
{
    // The formula's key, 00001, is what ties this header to its FormulacaoConfig rows through
    // Chave.
    this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00001"}, {"Produto", "BOLO"}});
    this->inserir(QStringLiteral("FormulacaoConfig"), {{"Chave", "00001"}, {"Produto", "A"}, {"ENSA", "2"}, {"Quantidade", -0.5}});
    this->inserir(QStringLiteral("FormulacaoConfig"), {{"Chave", "00001"}, {"Produto", "B"}, {"ENSA", "2"}, {"Quantidade", -2.0}});
    // The row of the product made. It must not come out as a requirement, which is why BOLO is
    // absent from the expected list.
    this->inserir(QStringLiteral("FormulacaoConfig"), {{"Chave", "00001"}, {"Produto", "BOLO"}, {"ENSA", "1"}, {"Quantidade", 1.0}});
    // B has a formula of its own: not exploded further.
    this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00002"}, {"Produto", "B"}});
    // C would turn up in the result if the explosion went on from B to B's own formula.
    this->inserir(QStringLiteral("FormulacaoConfig"), {{"Chave", "00002"}, {"Produto", "C"}, {"ENSA", "2"}, {"Quantidade", -1.0}});
    const QString minha = QStringLiteral("PC1|ANA|TFNecessidadeProducao");
    const QString outra = QStringLiteral("PC2|BIA|TFNecessidadeProducao");
    // Both runs get the same two rows, so a statement that forgot to filter by Execucao would
    // change the other run too. SEMF has no formula and must add no component.
    for (const QString& e : {minha, outra}) {
        this->inserir(QStringLiteral("NecessidadeProducao"), {{"Execucao", e}, {"Produto", "BOLO"}, {"Quantidade", 10.0}, {"PAcabado", "T"}});
        this->inserir(QStringLiteral("NecessidadeProducao"), {{"Execucao", e}, {"Produto", "SEMF"}, {"Quantidade", 3.0}, {"PAcabado", "T"}});
    }
    producao::ExplodirNecessidade(this->d, minha);
    producao::ExplodirNecessidade(this->d, minha);   // replaces, does not add
    // Lists the generated rows (PAcabado 'F') of one run as "product=quantity" in key order.
    // Trimming keeps padded text columns from failing the comparison on some back-ends.
    auto f = [&](const QString& e) {
        QStringList r;
        db::sql::Statement q = db::sql::exec(this->d,
            QStringLiteral("SELECT Produto, Quantidade FROM NecessidadeProducao WHERE Execucao = ? AND PAcabado = 'F' ORDER BY Chave"), {e});
        while (q->next()) r << q->value(0).toString().trimmed() + u'=' + QString::number(q->value(1).toDouble());
        return r;
    };
    // 10 BOLO x -0.5 gives A=-5 and 10 x -2 gives B=-20. A second explosion that added rows would
    // list each twice.
    EXPECT_EQ(f(minha), (QStringList{"A=-5", "B=-20"}));
    EXPECT_TRUE(f(outra).isEmpty());
    producao::LimparNecessidade(this->d, minha);
    // The count covers both runs: of the four typed rows, the two of the other run must survive
    // the clearing.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM NecessidadeProducao WHERE PAcabado = 'T'")).toLongLong(), 2);
}

TYPED_TEST(NecessidadeProducaoBanco, SchedulingFiguresCandidatesAndTypedQuantity)
{
    // The minimums of 100 give the raw materials a clear need, so it must be their group that
    // keeps them out.
    this->produto("BOLO", "0001", 10);
    this->produto("TORTA", "0004", 100);
    this->produto("FARINHA", "0002", 100);
    this->produto("ACUCAR", "0003", 100);
    this->produto("PAO", "0001", 0);   // sold, but enough stock: need 0
    this->pedido("00001", "F");
    this->pedido("00002", "T");   // a quotation reserves nothing
    this->linhaPedido("00001", "BOLO", -4, 5);
    this->linhaPedido("00002", "BOLO", -7, 5);
    this->linhaPedido("00001", "BOLO", -50, 5, "Saída2", "T");   // cancelled
    // This is TORTA's one order line, so its presence in the result shows that this type counts as
    // well as "Saída2".
    this->linhaPedido("00001", "TORTA", -1, 6, "ProduçãoV");
    this->linhaPedido("00001", "FARINHA", -1, 6);
    this->linhaPedido("00001", "ACUCAR", -1, 6);
    this->linhaPedido("00001", "PAO", -1, 6);
    this->linhaPedido("00001", "PAO", -1, 20);   // outside the period only
    this->inserir(QStringLiteral("Estoque"), {{"Chave1", "X"}, {"Produto", "BOLO"}, {"Quantidade", 6.0}, {"Tipo", "Balanço"}});
    this->inserir(QStringLiteral("Estoque"), {{"Chave1", "X"}, {"Produto", "PAO"}, {"Quantidade", 2.0}, {"Tipo", "Balanço"}});
    // No Final date, so this order is still open and its 3 reduce the need.
    this->inserir(QStringLiteral("Producao"), {{"Producao", "000001"}, {"Formula", "BOLO"}, {"Quantidade", 3.0}});
    // Has a Final date, so its 9 are left out. Counted, they would make the open orders 12 and
    // turn the need of 5 into -4.
    this->inserir(QStringLiteral("Producao"), {{"Producao", "000002"}, {"Formula", "BOLO"}, {"Quantidade", 9.0}, {"Final", TestFixture::dia(2)}});

    const QString minha = QStringLiteral("PC1|ANA|TFProgramacaoProducao");
    const QString outra = QStringLiteral("PC2|BIA|TFProgramacaoProducao");
    // The other run goes first and over the whole month, so the narrower run after it has rows it
    // could wrongly replace.
    producao::ExecutarProgramacao(this->d, this->d, outra, QDate(2026, 3, 1), QDate(2026, 3, 31), {});
    // BOLO is sold on the 5th and TORTA on the 6th, so both end days of the period must be
    // included. The empty last argument means no supergroup is chosen.
    producao::ExecutarProgramacao(this->d, this->d, minha, QDate(2026, 3, 5), QDate(2026, 3, 6), {});
    auto r = producao::ResultadoProgramacao(this->d, this->d, minha);
    // A fatal check, because r[0] is read right after it and must exist.
    ASSERT_EQ(this->produtos(r), (QStringList{"BOLO", "TORTA"}));
    // Mínimo 10 + Reservas 4 - Estoque 6 - open orders 3 = 5.
    EXPECT_DOUBLE_EQ(r[0].reservas, 4);
    EXPECT_DOUBLE_EQ(r[0].estoque, 6);
    EXPECT_DOUBLE_EQ(r[0].estoqueProducao, 3);
    EXPECT_DOUBLE_EQ(r[0].minimo, 10);
    EXPECT_DOUBLE_EQ(r[0].necessidade, 5);
    // Until someone types another figure, the quantity to produce equals the need.
    EXPECT_DOUBLE_EQ(r[0].produzir, 5);
    producao::AlterarQuantidadeProduzir(this->d, minha, r[0], 8);
    // Read again from the database, which proves that the 8 was stored for this run.
    r = producao::ResultadoProgramacao(this->d, this->d, minha);
    EXPECT_DOUBLE_EQ(r[0].produzir, 8);
    // The supergroup choice.
    producao::ExecutarProgramacao(this->d, this->d, minha, QDate(2026, 3, 5), QDate(2026, 3, 6), QStringLiteral("02"));
    // Running again replaces the run's earlier result: BOLO, with its typed 8, is gone.
    EXPECT_EQ(this->produtos(producao::ResultadoProgramacao(this->d, this->d, minha)), (QStringList{"TORTA"}));
    // The other workstation's run was left alone.
    EXPECT_EQ(this->produtos(producao::ResultadoProgramacao(this->d, this->d, outra)), (QStringList{"BOLO", "TORTA"}));
}

TYPED_TEST(NecessidadeProducaoBanco, ScheduledOrdersRoundHalvesToEven)
{
    this->produto("BOLO", "0001", 10);
    this->produto("TORTA", "0001", 10);
    // Rounding halves away from zero would give 3 for 2.5 and 1 for 0.5, so those two pairs tell
    // the rules apart. The other two come out the same either way.
    for (auto [v, e] : {std::pair{2.5, 2.0}, std::pair{3.5, 4.0}, std::pair{2.6, 3.0}, std::pair{0.5, 0.0}})
        EXPECT_DOUBLE_EQ(producao::QuantidadeOrdem(v), e) << v;
    LinhaProgramacao a, b;
    a.produto = QStringLiteral("BOLO");
    a.produzir = 2.5;
    b.produto = QStringLiteral("TORTA");
    b.produzir = 3.5;
    const QStringList chaves = producao::CriarOrdensProgramadas(this->d, this->d, {a, b});
    // The order table starts empty, so keys begin at 000001 and follow the order of the list
    // passed in.
    EXPECT_EQ(chaves, (QStringList{"000001", "000002"}));
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Producao WHERE Producao = '000001'")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Producao WHERE Producao = '000002'")).toDouble(), 4);
    // The new order's document number is its own key.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM Producao WHERE Producao = '000002'")).toString().trimmed(),
              QStringLiteral("000002"));
    // Both products had a date from produto(); creating their orders must clear it.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE DataProduzir IS NULL")).toLongLong(), 2);
}
