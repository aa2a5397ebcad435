/*
 * Checks how products get a letter from their share of sales: first the pure rule, then the whole
 * run over stock rows. The run adds up sales by product, goes from the largest amount down with a
 * running sum, and writes a letter to each registered product it reaches, after clearing the old
 * ones. The typed tests repeat the same cases for each database type in the list, and the last
 * test uses SQLite alone to make the run fail halfway.
 */
#include "URelatoriosEtiquetasTeste.h"

#include "registrations/UCurvaABCProdutos.h"
#include "platform/db/Sql.h"

using curva::LetraCurva;

TEST(CurvaABC, LetraPelaSomaCorrente)
{
    struct Caso { double soma, total; char letra; };
    // A needs a sum below 65 % of the total and B one below 90 %; a sum exactly on a limit takes
    // the next letter. With a total of 0.03, a sum of 0.02 is past 0.0195 but under 0.027, so it
    // gets B.
    const Caso casos[] = {
        {50, 100, 'A'},  {64.9999, 100, 'A'}, {65, 100, 'B'},   // reaching 65 % is no longer "A"
        {80, 100, 'B'},  {89.9999, 100, 'B'}, {90, 100, 'C'},  {100, 100, 'C'},
        {0.01, 0.03, 'A'}, {0.02, 0.03, 'B'}, {0.0270, 0.03, 'C'},   // 0.65 x 0.03 = 0.0195; 0.9 x 0.03 = 0.027
        {1234567.8901, 1234567.8901, 'C'},      // one product with all the sales
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LetraCurva(Currency::fromDouble(c.soma), Currency::fromDouble(c.total)), QChar(c.letra))
            << c.soma << " / " << c.total;
}

template <class B>
class Curva : public etiquetas_teste::NosBancos<B> {
protected:
    // The old letter defaults to A, so a product that ends up empty proves that the run cleared
    // it.
    void produto(const char* codigo, const char* servico = "F", const char* curvaAntiga = "A")
    {
        etiquetas_teste::Inserir(this->d, "Cad_Produtos", {{"Produto", codigo}, {"Descricao", codigo}, {"Servico", servico},
                                                 {"Curva", curvaAntiga}});
    }
    // A stock row: exits are negative quantities.
    void estoque(const char* produto, double quantidade, const char* preco, const char* tipo, const char* cancelado = "F")
    {
        // The price is passed as text with a decimal comma, as in 0,50, while the quantity is a
        // number.
        etiquetas_teste::Inserir(this->d, "Estoque", {{"Produto", produto}, {"Quantidade", quantidade}, {"Preco", preco},
                                            {"Tipo", tipo}, {"Cancelado", cancelado}});
    }
    QString curva(const char* produto)
    {
        return etiquetas_teste::Valor(this->d, "Cad_Produtos", "Curva", "Produto", produto).toString();
    }
};
TYPED_TEST_SUITE(Curva, etiquetas_teste::Bancos);

TYPED_TEST(Curva, CincoTrintaVinte)
{
    this->produto("P1");
    this->produto("P2");
    this->produto("P3");
    this->produto("P4");          // only cancelled sales
    this->produto("P5", "F", "B");  // never sold: loses its old letter
    this->produto("S1", "T");     // a service: not in the products register
    // Sales come to 50 for P1, 30 for P2, 20 for P3 and 0.50 for the service, 100.50 together.
    this->estoque("P1", -5, "10", "Saída");
    this->estoque("P2", -3, "10", "Saída2");
    this->estoque("P3", -2, "10", "Saída");
    this->estoque("P3", 4, "10", "Entrada");        // entries are not sales
    this->estoque("P4", -100, "10", "Saída", "T");
    this->estoque("S1", -1, "0,50", "Saída2");      // counts in the total, gets no letter

    const curva::ResultadoCurva r = curva::CurvaABCProdutos(this->d);
    // Running sums 50, 80, 100 (+0.50) of 100.50: 65.325 > 50, 90.45 > 80, 90.45 <= 100.
    EXPECT_EQ(this->curva("P1"), QStringLiteral("A"));
    EXPECT_EQ(this->curva("P2"), QStringLiteral("B"));
    EXPECT_EQ(this->curva("P3"), QStringLiteral("C"));
    // Had the cancelled sale counted, its 1000 would have put P4 first. An empty QString equals a
    // null one, so this accepts either form of an empty letter.
    EXPECT_EQ(this->curva("P4"), QString());
    EXPECT_EQ(this->curva("P5"), QString());
    EXPECT_EQ(this->curva("S1"), QString());   // the reset reaches every row
    // The result counts letters given to registered products, so the service adds to none of the
    // three.
    EXPECT_EQ(r.A, 1);
    EXPECT_EQ(r.B, 1);
    EXPECT_EQ(r.C, 1);
}

TYPED_TEST(Curva, UmSoProdutoFicaC)
{
    this->produto("P1");
    this->produto("P2");
    this->estoque("P1", -1, "99,99", "Saída2");
    // Both rows belong to P1: 99.99 + 0.02 = 100.01. A lone product's running sum is the whole
    // total, which is past 90 %.
    this->estoque("P1", -2, "0,01", "Saída");
    curva::CurvaABCProdutos(this->d);
    EXPECT_EQ(this->curva("P1"), QStringLiteral("C"));
    EXPECT_EQ(this->curva("P2"), QString());
}

TYPED_TEST(Curva, ProdutoForaDoCadastroContaNaSoma)
{
    this->produto("P2");
    // XX comes first with 60. If it entered the total but not the running sum, P2 would stand at
    // 40 of 100 and get an A.
    this->estoque("XX", -60, "1", "Saída");   // sold, not registered
    this->estoque("P2", -40, "1", "Saída");
    curva::CurvaABCProdutos(this->d);
    EXPECT_EQ(this->curva("P2"), QStringLiteral("C"));   // running sum 100 of 100
}

TYPED_TEST(Curva, SemVendasTodasVazias)
{
    this->produto("P1");
    // With no sales the total is zero; the run must still finish and clear the old A.
    const curva::ResultadoCurva r = curva::CurvaABCProdutos(this->d);
    EXPECT_EQ(this->curva("P1"), QString());
    EXPECT_EQ(r.A + r.B + r.C, 0);
}

using CurvaSQLite = Curva<etiquetas_teste::SQLite>;

namespace {

TEST_F(CurvaSQLite, FalhaNoMeioDesfazTudo)
{
    // The old letters are the reverse of what the run would give: P1 has 50 of 80, below 52, so A;
    // P2 reaches 80, past 72, so C.
    this->produto("P1", "F", "C");
    this->produto("P2", "F", "A");
    this->estoque("P1", -5, "10", "Saída");
    this->estoque("P2", -3, "10", "Saída");
    // The second product's letter is refused after the reset and the first letter.
    db::sql::execDirect(this->d, QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE OF Curva ON Cad_Produtos "
                                                "WHEN NEW.Curva = 'C' BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    // RAISE(ABORT) undoes just the refused statement. The reset and P1's new letter go away only
    // if the run rolls back its whole transaction.
    EXPECT_THROW(curva::CurvaABCProdutos(this->d), db::Error);
    EXPECT_EQ(this->curva("P1"), QStringLiteral("C"));
    EXPECT_EQ(this->curva("P2"), QStringLiteral("A"));
}

}  // namespace
