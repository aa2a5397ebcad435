// Rules behind the products tab's commands and the air-cargo rates, on
// every back-end.
#include "BancoCadastros.h"
#include "core/SaldoEstoque.h"
#include "registrations/RegrasProdutos.h"
#include "registrations/UOrvalis.h"

namespace {

// The first two references have twelve digits and get a thirteenth; the others are refused for
// their length or for the letter. Weights run 1, 3, 1, 3 from the left: 000000003159 gives 3 + 3 +
// 5 + 27 = 38, and 2 completes the ten. 000000005159 already gives 40, so its digit is 0, not 10.
TEST(DigitoEan, SomasEComprimento)
{
    struct Caso {
        const char* referencia;
        const char* esperado;   // "" when refused
    } casos[] = {
        {"000000003159", "0000000031592"},   // weighted sum 38
        {"000000005159", "0000000051590"},   // weighted sum 40
        {"7891000100103", ""},               // 13 characters
        {"78910001001", ""},
        {"78910001001A", ""},
    };
    for (const Caso& c : casos) {
        const auto r = registrations::ReferenciaComDigitoEan(QString::fromLatin1(c.referencia));
        // A refusal carries no value; value_or turns it into a null string, which Qt compares
        // equal to the "" of the table.
        EXPECT_EQ(r.value_or(QString()), QString::fromLatin1(c.esperado)) << c.referencia;
    }
}

template <class B>
class AbaProdutosRegras : public BancoCadastrosEm<B> {};
TYPED_TEST_SUITE(AbaProdutosRegras, bancoteste::Todos);

// The count is written as a movement, not as a new balance: the cancelled entry of 5 is left out,
// so the stock stands at 12, and a count of 10 gives 10 - 12 = -2.
TYPED_TEST(AbaProdutosRegras, ContagemDeEstoqueEscreveADiferenca)
{
    this->exec(QStringLiteral("INSERT INTO Estoque (Chave1, Produto, Quantidade, Tipo, Cancelado) VALUES ('x', '0001', 12, 'Entrada', 'F')"));
    this->exec(QStringLiteral("INSERT INTO Estoque (Chave1, Produto, Quantidade, Tipo, Cancelado) VALUES ('x', '0001', 5, 'Entrada', 'T')"));
    const double q = registrations::CorrigirEstoque(
        this->d, {QStringLiteral("0001"), QStringLiteral("0002"), Currency::fromDouble(4.5), Currency::fromDouble(9.9)}, 10,
        QDate(2026, 3, 2));
    EXPECT_DOUBLE_EQ(q, -2);
    {
    // Both seeded rows are 'Entrada', so this filter leaves just the row CorrigirEstoque wrote.
    auto st = db::sql::exec(this->d, QStringLiteral("SELECT Quantidade, Tipo, Chave1, Historico, Grupo, Preco, Custo, Cancelado "
                                                    "FROM Estoque WHERE Tipo <> 'Entrada'"));
    ASSERT_TRUE(st->next());
    EXPECT_DOUBLE_EQ(st->value(0).toDouble(), -2);
    EXPECT_EQ(st->value(1).toString(), estoque::tipo::Balanco);
    EXPECT_EQ(st->value(2).toString(), u"Cadas");
    EXPECT_EQ(st->value(3).toString(), u"Contabilização de estoque");
    EXPECT_EQ(st->value(4).toString(), u"0002");
    // Money is compared in its raw form with four decimals, after fromDb has evened out how the
    // back-end stores it: 4.5 is 45000.
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Money, st->value(5)).toLongLong(), 45000);   // the cost
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Money, st->value(6)).toLongLong(), 99000);   // the list price
    EXPECT_EQ(st->value(7).toString(), u"F");
    }
    // 12 - 2 = 10: the new movement counts in the balance, the cancelled entry still does not.
    EXPECT_DOUBLE_EQ(estoque::SaldoProduto(this->d, QStringLiteral("0001")).quantidade, 10);
}

TYPED_TEST(AbaProdutosRegras, OrigemPelaCidadeDoRemetente)
{
    this->exec(QStringLiteral("INSERT INTO Orvalis_OrigemDestino (Codigo, Sigla, Descricao) VALUES ('001', 'POA', 'PORTO ALEGRE')"));
    this->exec(QStringLiteral("INSERT INTO Orvalis_OrigemDestino (Codigo, Sigla, Descricao) VALUES ('002', 'CWB', 'Curitiba')"));
    EXPECT_EQ(registrations::OrigemPorCidade(this->d, QStringLiteral("porto alegre")).value_or(QString()), u"001");
    // The city asked for is matched in capitals against the description as stored, so a row is
    // found only when its description was saved in capitals.
    EXPECT_FALSE(registrations::OrigemPorCidade(this->d, QStringLiteral("Curitiba")));   // stored in mixed case
    EXPECT_EQ(registrations::MensagemOrigemNaoCadastrada(QStringLiteral("Curitiba")),
              QStringLiteral("Cidade de origem \"CURITIBA\"  não cadastrada , favor clicar com botão direito do mouse e "
                             "escolher a opção \"Orvalis Origem/Destino\" para cadastrar a cidade de origem."));
}

class JanelasOrvalis : public BancoCadastros {};

// The window is opened for origin 001 while the table holds a route of 002, which must neither
// show in the grid nor change.
TEST_F(JanelasOrvalis, RotasDaOrigemAceitamUmaSegundaLinha)
{
    inserir(QStringLiteral("Orvalis_TaxaPeso"), {{"OrigemCod", "002"}, {"DestCod", "POA"}, {"DestNome", "PORTO ALEGRE"}});
    modulo();
    {
        TFOrvalisCadDestinoTaxas w(QStringLiteral("001"));
        w.show();
        EXPECT_EQ(w.Modelo->rowCount(), 0);   // only the routes of the document's origin
        for (const char* destino : {"GRU", "REC"}) {
            w.DBNavigator1->Executar(ui::AcaoNavegador::Incluir);
            w.DBGrid1->setCurrentIndex(w.Modelo->index(w.Modelo->linhaAtual(), 1));
            // Only the destination is typed; the origin 001 that the count below looks for comes
            // from the window itself.
            w.DBGrid1->Digitar(w.Modelo->linhaAtual(), 1, QString::fromLatin1(destino));
            w.DBNavigator1->Executar(ui::AcaoNavegador::Gravar);
        }
        w.close();
    }
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Orvalis_TaxaPeso WHERE OrigemCod = '001'")), 2);
    // Two new routes plus the seeded one of origin 002.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Orvalis_TaxaPeso")), 3);
}

TEST_F(JanelasOrvalis, TaxasDaEmpresaGuardamOQueFicouEmEdicao)
{
    inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Aérea Sul"}});
    modulo();
    {
        TFOrvalisTaxas w;
        w.show();
        w.Empresa().Edit();
        // Nothing posts this edit before the window closes, so the value read back below can only
        // have been written by the close.
        w.Empresa().FieldByName(QStringLiteral("TaxaMinima")).SetAsFloat(35.5);
        w.close();
    }
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT TaxaMinima FROM Cad_Empresa")).toDouble(), 35.5);
}

}
