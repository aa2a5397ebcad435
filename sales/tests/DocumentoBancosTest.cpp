// The document's key, number check and carried NF-e search on every
// back-end (Firebird when PRADOMERIS_FB_* name a server).
#include "BancoVendas.h"

#include "core/Manutencao.h"
#include "platform/db/Table.h"
#include "sales/DocumentoFrete.h"

// The base class depends on B, so the tests reach inherited members such as d, exec and contar
// through this->.
template <class B>
class DocumentoNosBancos : public NosBancos<B> {};
TYPED_TEST_SUITE(DocumentoNosBancos, Bancos);

TYPED_TEST(DocumentoNosBancos, KeyNumberAndSearch)
{
    db::Table v(this->d, QStringLiteral("Vendas"));
    v.Open();
    v.Insert();
    ASSERT_TRUE(sales::GravarDocumento(this->d, v));
    EXPECT_EQ(v.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00001"));
    v.Insert();
    v.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("00001"));
    EXPECT_THROW(sales::GravarDocumento(this->d, v), db::Error);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Vendas")), 1);
    // The refused post left the row in insertion and used up no key, so the same row is given
    // another number and takes 00002, not 00003.
    v.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("7"));
    ASSERT_TRUE(sales::GravarDocumento(this->d, v));
    EXPECT_EQ(v.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00002"));

    // Pedido runs against key order here: 00002 gets 'A' and 00001 gets 'B', so a search from the
    // start meets 00002 first.
    this->exec(QStringLiteral("UPDATE Vendas SET Pedido = CASE WHEN Chave = '00001' THEN 'B' ELSE 'A' END"));
    this->exec(QStringLiteral("INSERT INTO NFVenda (Chave, NF) VALUES ('00001', 'X12_3')"));
    this->exec(QStringLiteral("INSERT INTO NFVenda (Chave, NF) VALUES ('00002', 'Y123')"));
    EXPECT_EQ(sales::ProximoPorNF(this->d, QString(), QStringLiteral("123")), QStringLiteral("00002"));
    // After Pedido 'A' only 00001 is left, and its 'X12_3' does not contain "123".
    EXPECT_EQ(sales::ProximoPorNF(this->d, QStringLiteral("A"), QStringLiteral("123")), std::nullopt);
    // The underscore must count as itself. As a wildcard, "2_" would match the "23" of 'Y123' and
    // return 00002, which comes first by Pedido.
    EXPECT_EQ(sales::ProximoPorNF(this->d, QString(), QStringLiteral("2_")), QStringLiteral("00001"));
    EXPECT_EQ(sales::ProximoPorNF(this->d, QString(), QStringLiteral("Y123")), QStringLiteral("00002"));
    EXPECT_TRUE(sales::ExcluirSemMovimento(this->d, QStringLiteral("00002")));
    // The row left is 00001's: removing 00002 took its NFVenda row with it.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM NFVenda")), 1);
}

// "Limpar tabelas" empties the counters and the next freight document is
// numbered 00001 at once, without restarting the system.
TYPED_TEST(DocumentoNosBancos, FirstDocumentAfterClearingTheTablesIsOne)
{
    db::Table v(this->d, QStringLiteral("Vendas"));
    v.Open();
    // Two documents bring the counter to 00002, so a counter that survived the clearing would show
    // as 00003 below.
    for (int i = 0; i < 2; ++i) {
        v.Insert();
        ASSERT_TRUE(sales::GravarDocumento(this->d, v));
    }
    EXPECT_EQ(v.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00002"));
    v.Close();
    manutencao::LimparTabelas(this->d);
    v.Open();
    v.Insert();
    ASSERT_TRUE(sales::GravarDocumento(this->d, v));
    EXPECT_EQ(v.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00001"));
    EXPECT_EQ(v.FieldByName(QStringLiteral("Documento")).AsString(), QStringLiteral("00001"));
    // Numeracao holds the last key given, not the next one.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Vendas FROM Numeracao")).toString(), QStringLiteral("00001"));
}
