// Sales and stock consultation: the figures and colours of model 02, its
// searches (bar codes, typed % and _, accents), the drill-down lists, the
// storage places with their fraction rows and the branch stock read through
// configured connections, on every back-end.
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/Janelas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "registrations/TabelasProdutos.h"
#include "sales/FracaoDocumento.h"
#include "sales/TabelasVendas.h"
#include "stock/Armazenamento.h"
#include "stock/ConexoesFiliais.h"
#include "stock/ListasProduto.h"
#include "stock/LotesProducao.h"
#include "stock/TabelasEstoque.h"
#include "stock/UArmazenamento.h"
#include "stock/UEstoqueFiliais.h"
#include "stock/UListasProduto.h"
#include "stock/UQuantidadeFracionada.h"
#include "stock/UVendasEstoque.h"
#include "stock/UVendasEstoque2.h"
#include "stock/VendasEstoque.h"

#include <QAction>
#include <QColor>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <gtest/gtest.h>

using bancoteste::Todos;
using namespace vendasestoque;

namespace {
// The tests call the query functions and also drive the windows that show the same figures, over
// one database seeded by the fixture. Rows come from three table sets, which is why declararVE
// declares stock, products and sales together. Each test adds its own rows to the seven products,
// and the storage tests first empty Estoque to start from known sums. Some tests replace pickers
// or handlers held outside the fixture and have to put them back, or later tests in the process
// would see them.
void declararVE()
{
    stock::DeclararTabelas();
    registrations::DeclararTabelasProdutos();
    sales::DeclararTabelas();
}
}

// Products are written as P1 to P7 and listed in that order, so window tests address them by row:
// row 0 is P1, row 1 is P2, row 2 is P3. A new product or a changed supplier, group or reference
// alters the sizes expected below.
template <class B>
class VendasEstoque : public coreteste::BancoAplicacao<B> {
protected:
    VendasEstoque() : coreteste::BancoAplicacao<B>({declararVE}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // The skip in the base SetUp does not leave this function, so it is checked before the
        // first insert.
        if (this->IsSkipped()) return;
        // Groups and suppliers cross on purpose: G1 holds P1 and P2, and F1 then leaves P1 while
        // F2 leaves P2. The reference holds two entries parted by " / ".
        produto("P1", "PARAFUSO SEXTAVADO", "I", "REF-A / REF-B", "G1", "F1", "111");
        produto("P2", "PORCA GRADE", "P", "REF-C", "G1", "F2", "222");
        // 789 is P3's own bar code and also an entry of CodigoBarras for P2 below, so a search for
        // it tells which of the two is read first.
        produto("P3", "VÁLVULA ESFÉRICA", "I", "REF-D", "G2", "F1", "789");
        // As a wildcard, a typed "10%" would match both this description and the "100 OFF" of P5;
        // taken as text it matches only this one.
        produto("P4", "DESCONTO 10% OFF", "I", "X", "G2", "F2", "");
        produto("P5", "DESCONTO 100 OFF", "I", "Y", "G2", "F2", "");
        // The same trap for the underscore: as a wildcard "a_b" would also find the "AXB" of P7.
        produto("P6", "PECA A_B", "I", "Z", "G2", "F2", "");
        produto("P7", "PECA AXB", "I", "W", "G2", "F2", "");
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "F1"}, {"RazaoSocial", "METAIS SA"}, {"Fantasia", "METAIS"}});
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "C1"}, {"Nome", "JOSE"}});
        // P1: stock 5 (a cancelled row apart), 8 reserved: available -3.
        estoque("P1", 3, "F");
        estoque("P1", 2, "F");
        estoque("P1", 50, "T");
        // Reservations are stored as negative quantities and reported as positive, so -8 becomes 8
        // reserved; the cancelled -4 below would make it 12.
        movimento("P1", -8, "Saída2", "F");
        movimento("P1", -4, "Saída2", "T");
        // An incoming order line: it counts as a forecast of 10, not as stock. Its D1 is matched
        // by a purchase order added in the drill-down test.
        movimento("P1", 10, "Entrada", "F", "D1");
        // P2: stock 2, nothing reserved (fuchsia anyway); P3: 4 in stock.
        estoque("P2", 2, "F");
        estoque("P3", 4, "F");
        this->inserir(QStringLiteral("Producao"), {{"Producao", "000001"}, {"Formula", "P1"}, {"Quantidade", 6.0},
                                                    {"Documento", "D1"}, {"Data", QDateTime(QDate(2026, 3, 1), QTime())}});
        // A date in Final closes the production, so these 9 stay out of the quantity in
        // production.
        this->inserir(QStringLiteral("Producao"), {{"Producao", "000002"}, {"Formula", "P1"}, {"Quantidade", 9.0},
                                                    {"Final", QDateTime(QDate(2026, 3, 2), QTime())}});
        this->inserir(QStringLiteral("CodigoBarras"), {{"CodigoBarras", "789"}, {"Produto", "P2"}});
    }
    // The supplier goes into the column Codigo. Prices are the same for each product, so a price
    // shown in a window can be traced to 10.0 in the table or to 50.0 in PrecoTabela02.
    void produto(const char* p, const QString& d, const char* grade, const char* ref, const char* grupo,
                 const char* fornecedor, const char* barras)
    {
        this->inserir(QStringLiteral("Cad_Produtos"),
                      {{"Produto", p}, {"Descricao", d}, {"Grade", grade}, {"Referencia", ref}, {"Grupo", grupo},
                       {"Codigo", fornecedor}, {"CodigoBarras", barras}, {"Inativo", "F"}, {"Tabela", "T"},
                       {"Servico", "F"}, {"Preco_Tabela", 10.0}, {"Custo", 4.0}, {"PrecoTabela02", 50.0},
                       {"Aplicacao", QStringLiteral("USO GERAL ") + p}});
    }
    void estoque(const char* p, double q, const char* cancelado, const char* armazem = nullptr, const char* lote = nullptr)
    {
        bancoteste::Valores v{{"Produto", p}, {"Quantidade", q}, {"Unidade", 1.0}, {"Cancelado", cancelado},
                              {"Tipo", "Balanço"}, {"Data", QDateTime(QDate(2026, 1, 5), QTime())}};
        // Place and lot are left out of the insert when not given, instead of being written as
        // empty strings.
        if (armazem) v.insert(QStringLiteral("Armazenamento"), armazem);
        if (lote) v.insert(QStringLiteral("Lote"), lote);
        this->inserir(QStringLiteral("Estoque"), v);
    }
    void movimento(const char* p, double q, const QString& tipo, const char* cancelado, const char* documento = "")
    {
        this->inserir(QStringLiteral("MovimentoPedidos"),
                      {{"Chave1", "00001"}, {"Produto", p}, {"Quantidade", q}, {"Tipo", tipo}, {"Cancelado", cancelado},
                       {"Documento", documento}, {"Data", QDateTime(QDate(2026, 2, 1), QTime())}});
    }
    QStringList codigos(const Busca& b)
    {
        // Keeps the order of the result, so comparing with a list checks the sorting as well as
        // the selection.
        QStringList r;
        for (const Produto& p : ProdutosModelo02(this->d, b)) r << p.produto;
        return r;
    }
    Busca busca(Modo m, const QString& texto)
    {
        Busca b;
        // Both mode fields are set together, so a search built here does not mix two modes.
        b.modo = b.modoTexto = m;
        b.texto = texto;
        return b;
    }
};
TYPED_TEST_SUITE(VendasEstoque, Todos);

TYPED_TEST(VendasEstoque, FiguresColoursAndTheNF25Columns)
{
    const QHash<QString, Figuras> f = FigurasProdutos(this->d, {"P1", "P2", "P3", "P9"});
    EXPECT_DOUBLE_EQ(f.value("P1").estoque, 5);
    // The sum of the reservation rows with the sign turned: only the uncancelled -8 counts.
    EXPECT_DOUBLE_EQ(f.value("P1").reservas, 8);
    EXPECT_DOUBLE_EQ(f.value("P1").saldo(), -3);
    // The forecast is reported apart: with it the balance would be -3 + 10 = 7, not -3.
    EXPECT_DOUBLE_EQ(f.value("P1").previsoes, 10);
    EXPECT_DOUBLE_EQ(f.value("P1").emProducao, 6);   // the finished one is not open
    // Checked with contains, because value() on a QHash would answer a default Figuras for a key
    // that is not there.
    EXPECT_FALSE(f.contains("P9"));

    {
        // This window lives in its own block, so the normal columns are checked on one built
        // before the profile is marked and the other columns on one built after.
        TFVendasEstoque2 w(this->d);
        ASSERT_EQ(w.Modelo->Produtos().size(), 7);
        auto cor = [&](int linha) { return qvariant_cast<QColor>(w.Modelo->data(w.Modelo->index(linha, 0), Qt::ForegroundRole)); };
        auto celula = [&](int linha, int coluna) { return w.Modelo->data(w.Modelo->index(linha, coluna)).toString(); };
        EXPECT_EQ(cor(0), QColor(Qt::red));       // P1: -3
        EXPECT_EQ(celula(0, 8), QStringLiteral("-3"));
        // The grade decides the colour here, although the balance of 2 is positive.
        EXPECT_EQ(cor(1), QColor(Qt::magenta));   // P2: Grade "P"
        EXPECT_FALSE(cor(2).isValid());                              // P3: 4 available
        // No stock rows means a balance of 0, which is red like a negative one.
        EXPECT_EQ(cor(3), QColor(Qt::red));       // P4: nothing at all
        EXPECT_EQ(w.Modelo->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Reservas"));
        EXPECT_EQ(w.Modelo->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Saldo"));
    }
    // Marked before the window is built; columns 7 and 8 then show two prices in place of
    // reservations and balance.
    perfil::Marcar(25);
    TFVendasEstoque2 w(this->d);
    EXPECT_EQ(w.Modelo->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Varejo"));
    EXPECT_EQ(w.Modelo->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Cartão"));
    EXPECT_EQ(w.Modelo->data(w.Modelo->index(0, 7)).toString(), QStringLiteral("10,00"));
    // 8% above the 10,00 of the column before; the 50.0 of PrecoTabela02 appears in neither.
    EXPECT_EQ(w.Modelo->data(w.Modelo->index(0, 8)).toString(), QStringLiteral("10,80"));
}

TYPED_TEST(VendasEstoque, SearchesByEachModeWithTypedWildcardsAndAccents)
{
    // The extra bar-code table first, the product's own code otherwise.
    EXPECT_EQ(this->codigos(this->busca(Modo::CodigoBarras, "789")), QStringList{"P2"});
    EXPECT_EQ(this->codigos(this->busca(Modo::CodigoBarras, "111")), QStringList{"P1"});
    // An unknown code gives an empty list, not the whole table and not the products whose bar code
    // is empty.
    EXPECT_TRUE(this->codigos(this->busca(Modo::CodigoBarras, "000")).isEmpty());
    // A typed % or _ is text, not a wildcard; blanks are.
    EXPECT_EQ(this->codigos(this->busca(Modo::Descricao, "10%")), QStringList{"P4"});
    EXPECT_EQ(this->codigos(this->busca(Modo::Descricao, "a_b")), QStringList{"P6"});
    // The blank matches whatever lies between "desc" and "off", so both discount products are
    // found.
    EXPECT_EQ(this->codigos(this->busca(Modo::Descricao, "desc off")), (QStringList{"P4", "P5"}));
    // Accented capitals found by their lower-case text.
    EXPECT_EQ(this->codigos(this->busca(Modo::Descricao, "válvula esf")), QStringList{"P3"});
    // References: one entry of a " / " list, or the start or the end.
    EXPECT_EQ(this->codigos(this->busca(Modo::Referencia, "ref-b")), QStringList{"P1"});
    EXPECT_EQ(this->codigos(this->busca(Modo::Referencia, "REF-C")), QStringList{"P2"});
    // "EF-" occurs inside several references but is neither an entry, a start nor an end, so a
    // plain substring search would fail here.
    EXPECT_TRUE(this->codigos(this->busca(Modo::Referencia, "EF-")).isEmpty());
    EXPECT_EQ(this->codigos(this->busca(Modo::Aplicacao, "geral p3")), QStringList{"P3"});
    // Code, supplier and group only order and locate.
    EXPECT_EQ(this->codigos(this->busca(Modo::Fornecedor, "F2")).size(), 7);
    // Unlike the search modes, the fields grupo and fornecedor do narrow the list: G1 gives P1 and
    // P2, and F2 keeps P2.
    Busca filtro = this->busca(Modo::Codigo, "");
    filtro.grupo = QStringLiteral("G1");
    filtro.fornecedor = QStringLiteral("F2");
    EXPECT_EQ(this->codigos(filtro), QStringList{"P2"});

    // The window: Enter locates, an empty result says so.
    RespostasRoteirizadas r;
    TFVendasEstoque2 w(this->d);
    // The button steps through the modes: six clicks from a new window reach the bar code, and one
    // more goes on to Código.
    for (int i = 0; i < 6; ++i) w.SBLocalizarClick();
    EXPECT_EQ(w.SBLocalizar->text(), QStringLiteral("Localizar por: Código de barras"));
    w.ELocalizar->setText(QStringLiteral("789"));
    w.ELocalizarEnter();
    // An ASSERT, because the pointer is dereferenced on the next line.
    ASSERT_NE(w.ProdutoAtual(), nullptr);
    EXPECT_EQ(w.ProdutoAtual()->produto, QStringLiteral("P2"));
    w.SBLocalizarClick();   // back to Código: the bar-code condition stays until the next Enter
    w.ELocalizar->setText(QStringLiteral("p3"));
    w.ELocalizarEnter();
    // The list still held only P2 under the bar-code condition, so finding P3 shows that Enter
    // read the products anew.
    EXPECT_EQ(w.ProdutoAtual()->produto, QStringLiteral("P3"));
    // No message until here, so the one checked below comes from the search for Q9.
    EXPECT_TRUE(r.textos().isEmpty());
    w.ELocalizar->setText(QStringLiteral("Q9"));
    w.ELocalizarEnter();
    EXPECT_EQ(r.ultimo(), QStringLiteral("Não há correspondência"));
}

TYPED_TEST(VendasEstoque, FiltersSimilarProductsAndEmptyListsOpenNothing)
{
    RespostasRoteirizadas r;
    // The pickers are replaceable functions shared by the whole process. They are swapped for
    // fixed answers so that no modal window opens, and the originals are put back at the end.
    const auto grupoOriginal = EscolherGrupo;
    const auto fornecedorOriginal = EscolherFornecedor;
    EscolherGrupo = [](db::Database&) { return std::optional<Escolha>(Escolha{"G1", "FERRAGENS"}); };
    EscolherFornecedor = [](db::Database&) { return std::optional<Escolha>(Escolha{"F1", "METAIS SA"}); };
    TFVendasEstoque2 w(this->d);
    // The button is a switch: pressed it asks for a group and filters, released it drops the
    // filter without touching the supplier's.
    w.SBGrupo->click();
    EXPECT_EQ(w.LGrupo->text(), QStringLiteral("FERRAGENS"));
    EXPECT_EQ(w.Modelo->Produtos().size(), 2);
    w.SBFornecedor->click();
    // Both filters apply together: of P1 and P2 in G1, only P1 has supplier F1.
    ASSERT_EQ(w.Modelo->Produtos().size(), 1);
    EXPECT_EQ(w.Modelo->Produtos().at(0).produto, QStringLiteral("P1"));
    w.SBFornecedor->click();   // released: the group stays
    EXPECT_EQ(w.Modelo->Produtos().size(), 2);
    w.SBGrupo->click();
    EXPECT_EQ(w.Modelo->Produtos().size(), 7);

    // Similar products: by the same reference while the table is empty, by its pairs after.
    w.IrPara(1);   // P2
    // Also a switch: the first call shows the similar products and locks the group filter, the
    // next returns to the full list with the same product current.
    w.ProdutosSimilaresClick();
    EXPECT_EQ(w.windowTitle(), TFVendasEstoque2::TituloSimilares);
    EXPECT_FALSE(w.SBGrupo->isEnabled());
    // No other product has REF-C, so P2 is alone in its list.
    EXPECT_EQ(w.Modelo->Produtos().size(), 1);
    w.ProdutosSimilaresClick();
    EXPECT_EQ(w.windowTitle(), TFVendasEstoque2::Titulo);
    EXPECT_EQ(w.ProdutoAtual()->produto, QStringLiteral("P2"));
    this->inserir(QStringLiteral("ProdutosSimilares"), {{"Produto", "P2"}, {"ProdutoSimilar", "P3"}});
    this->inserir(QStringLiteral("ProdutosSimilares"), {{"Produto", "P2"}, {"ProdutoSimilar", "P4"}});
    w.ProdutosSimilaresClick();
    // With pairs in the table the list holds their other side, P3 and P4, and no longer P2 itself.
    ASSERT_EQ(w.Modelo->Produtos().size(), 2);
    EXPECT_EQ(w.Modelo->Produtos().at(0).produto, QStringLiteral("P3"));
    // Back to the full list, since the row number used next counts in that list.
    w.ProdutosSimilaresClick();

    // P3 has no reservation and no supplier order: a message and no list.
    w.IrPara(2);
    w.ListarReservasClick();
    EXPECT_EQ(r.ultimo(), QStringLiteral("Não há reservas!!"));
    w.ListarPedidosClick();
    EXPECT_EQ(r.ultimo(), QStringLiteral("Não há pedidos pendentes!!"));
    // An empty list must end in the message only, with no modal window left open.
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
    // Ctrl+G belongs to "Grade de produtos" alone.
    EXPECT_EQ(w.Acao("Gradedeprodutos1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_TRUE(w.Acao("Vendasdoproduto1")->shortcut().isEmpty());
    w.GradeProdutosClick();
    EXPECT_EQ(r.ultimo(), comandos::MensagemIndisponivel);
    EscolherGrupo = grupoOriginal;
    EscolherFornecedor = fornecedorOriginal;
}

TYPED_TEST(VendasEstoque, Model01FiltersInMemoryAndLeavesTheMarksAlone)
{
    // The mark is set before the window opens and does not hide P5: the list still has seven
    // products.
    this->exec(QStringLiteral("UPDATE Cad_Produtos SET ExcluirTabela = 'T' WHERE Produto = 'P5'"));
    this->exec(QStringLiteral("UPDATE TabelaPrecos SET Titulo1 = 'Atacado', Titulo2 = 'Varejo', Percentual2 = 20"));
    // The UPDATE above does nothing on an empty table, so the row is inserted only then; either
    // way the titles and the percentage are in place before the window reads them.
    if (this->contar(QStringLiteral("SELECT COUNT(*) FROM TabelaPrecos")) == 0)
        this->inserir(QStringLiteral("TabelaPrecos"), {{"Registro", 1}, {"Titulo1", "Atacado"}, {"Titulo2", "Varejo"}, {"Percentual2", 20.0}});
    const auto grupoOriginal = EscolherGrupo;
    EscolherGrupo = [](db::Database&) { return std::optional<Escolha>(Escolha{"G1", "FERRAGENS"}); };
    TFVendasEstoque w(this->d);
    EXPECT_EQ(w.Modelo->Produtos().size(), 7);
    EXPECT_EQ(w.Modelo->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Atacado"));
    EXPECT_EQ(w.Modelo->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Varejo"));
    EXPECT_EQ(w.Modelo->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Estoque"));
    // 10,00 plus the 20% of Percentual2 is 12,00; the 50.0 stored in PrecoTabela02 is not used.
    EXPECT_EQ(w.Modelo->data(w.Modelo->index(0, 6)).toString(), QStringLiteral("12,00"));
    w.SBGrupo->click();
    EXPECT_EQ(w.Modelo->Produtos().size(), 2);
    // The group filter kept P1 and P2, yet P5 still carries the only mark: filtering did not write
    // to the table.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE ExcluirTabela = 'T'")), 1);
    // Released first, because P5 belongs to G2 and could not be found with the filter on.
    w.SBGrupo->click();
    // Aplicação: "description;application".
    w.SBLocalizarClick();
    w.SBLocalizarClick();
    // "desconto" alone would keep P4 and P5; the part after the semicolon is sought in the
    // application, where only P5 has "GERAL P5".
    w.ELocalizar->setText(QStringLiteral("desconto;geral p5"));
    w.ELocalizarEnter();
    ASSERT_EQ(w.Modelo->Produtos().size(), 1);
    EXPECT_EQ(w.Modelo->Produtos().at(0).produto, QStringLiteral("P5"));
    EscolherGrupo = grupoOriginal;
}

TYPED_TEST(VendasEstoque, TheDrillDownListsReadTheirRows)
{
    using listasproduto::Lista;
    // The key 00001 is the Chave1 of the reservation rows from the fixture; through it the
    // reservation gets its customer.
    this->inserir(QStringLiteral("Pedidos"), {{"Chave", "00001"}, {"Cliente", "C1"}, {"Documento", "PV1"},
                                               {"Emissao", QDateTime(QDate(2026, 2, 1), QTime())}});
    // The key differs from the 00001 of the incoming line, so the document D1 is what joins the
    // two.
    this->inserir(QStringLiteral("PedidoCompras"), {{"Chave", "00009"}, {"Fornecedor", "F1"}, {"Documento", "D1"},
                                                     {"DataEntrega", QDateTime(QDate(2026, 4, 1), QTime())}});
    this->inserir(QStringLiteral("Vendas"), {{"Chave", "V0001"}, {"Pedido", "77"}, {"Cliente", "C1"}});
    // Two lines of the same sale, to be listed as one row: -2 and -1 make -3.
    for (double q : {-2.0, -1.0})
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", "V0001"}, {"Produto", "P1"}, {"Quantidade", q}, {"Preco", 10.0},
                                                  {"Tipo", "Saída2"}, {"Documento", "123"}, {"Cancelado", "F"},
                                                  {"Data", QDateTime(QDate(2026, 2, 3), QTime())}});
    // On a purchase the column Cliente holds the supplier's code, here F1, which the list turns
    // into the name METAIS SA.
    this->inserir(QStringLiteral("Estoque"), {{"Chave1", "C0001"}, {"Produto", "P1"}, {"Quantidade", 4.0}, {"Preco", 2.5},
                                              {"Tipo", "Entrada"}, {"Cliente", "F1"}, {"Cancelado", "F"},
                                              {"Data", QDateTime(QDate(2026, 1, 9), QTime())}, {"Lote", "L1"},
                                              {"Armazenamento", "A1"}});
    this->inserir(QStringLiteral("Lotes"), {{"Produto", "P1"}, {"Lote", "L1"},
                                            {"Validade", QDateTime(QDate(2026, 1, 20), QTime())}});

    const auto reservas = listasproduto::Linhas(this->d, Lista::Reservas, "P1");
    // The cancelled reservation of 4 gives no row of its own and is not added to the 8.
    ASSERT_EQ(reservas.size(), 1);
    EXPECT_EQ(reservas.at(0).at(1).toString(), QStringLiteral("JOSE"));
    EXPECT_DOUBLE_EQ(reservas.at(0).at(5).toDouble(), 8);
    const auto vendas = listasproduto::Linhas(this->d, Lista::Vendas, "P1");
    ASSERT_EQ(vendas.size(), 1);
    // The list shows the sale's Pedido, not its key V0001.
    EXPECT_EQ(vendas.at(0).at(2).toString(), QStringLiteral("77"));
    // Sales keep the sign of the stock row, while the reservations above are shown as positive.
    EXPECT_DOUBLE_EQ(vendas.at(0).at(4).toDouble(), -3);
    // Money arrives as the raw integer of Currency, so it has to go through fromRaw before it is
    // compared: -3 x 10 = -30.
    EXPECT_EQ(Currency::fromRaw(vendas.at(0).at(5).toLongLong()), Currency::fromInt(-30));
    // The date given takes the place of today: from 10 to 20 January there are 10 days left.
    const auto lotes = listasproduto::Linhas(this->d, Lista::Lotes, "P1", QDate(2026, 1, 10));
    ASSERT_EQ(lotes.size(), 1);
    EXPECT_EQ(lotes.at(0).at(1).toString(), QStringLiteral("A1"));
    EXPECT_EQ(lotes.at(0).at(4).toLongLong(), 10);
    // On 1 February the lot is 12 days past its date, and the list gives 0, not -12.
    EXPECT_EQ(listasproduto::Linhas(this->d, Lista::Lotes, "P1", QDate(2026, 2, 1)).at(0).at(4).toLongLong(), 0);
    const auto producoes = listasproduto::Linhas(this->d, Lista::Producoes, "P1");
    // The second production has a final date and is left out.
    ASSERT_EQ(producoes.size(), 1);
    EXPECT_DOUBLE_EQ(producoes.at(0).at(2).toDouble(), 6);
    const auto compras = listasproduto::Linhas(this->d, Lista::Compras, "P1");
    ASSERT_EQ(compras.size(), 1);
    EXPECT_EQ(compras.at(0).at(3).toString(), QStringLiteral("METAIS SA"));
    // 4 units at 2.5 make 10.
    EXPECT_EQ(Currency::fromRaw(compras.at(0).at(5).toLongLong()), Currency::fromInt(10));
    const auto pedidos = listasproduto::Linhas(this->d, Lista::PedidosPendentes, "P1");
    ASSERT_EQ(pedidos.size(), 1);
    // The delivery date comes from the purchase order found through D1, not from the line's own
    // date in February.
    EXPECT_EQ(pedidos.at(0).at(4).toDate(), QDate(2026, 4, 1));

    TFListaVendasProduto janela(this->d, "P1");
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Vendas por produto"));
    EXPECT_EQ(janela.Linhas(), 1);
}

TYPED_TEST(VendasEstoque, StoragePlacesAndFractions)
{
    // Removes the fixture's stock rows, so the sums per place come only from the rows below.
    this->exec(QStringLiteral("DELETE FROM Estoque"));
    this->estoque("P1", 3, "F", "A1");
    this->estoque("P1", -3, "F", "A1");   // a place summing 0 is not listed
    this->estoque("P1", 5, "F", "B2");
    this->estoque("P1", 2, "R", "B2");    // reserved rows count here
    this->estoque("P2", -1, "F", "A1");
    // The only place of P2 sums -1: a negative place is left out like one at 0.
    EXPECT_TRUE(armazenamento::Armazens(this->d, "P2").isEmpty());
    auto lista = armazenamento::Armazens(this->d, "P1");
    ASSERT_EQ(lista.size(), 1);
    EXPECT_DOUBLE_EQ(lista.at(0).saldo.quantidade, 7);

    // Fraction: +q under the description, -q at the place; the total stays.
    const double antes = estoque::SaldoProduto(this->d, "P1").quantidade;
    // Returns the number of rows written, here the pair of +1.5 at CAIXA 1 and -1.5 at B2.
    EXPECT_EQ(armazenamento::GravarFracao(this->d, {"P1", "B2", "CAIXA 1", 1.5, {}}), 2);
    EXPECT_DOUBLE_EQ(estoque::SaldoProduto(this->d, "P1").quantidade, antes);
    lista = armazenamento::Armazens(this->d, "P1");
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista.at(0).armazenamento.trimmed(), QStringLiteral("B2"));
    // 7 less the fraction of 1.5.
    EXPECT_DOUBLE_EQ(lista.at(0).saldo.quantidade, 5.5);
    EXPECT_EQ(lista.at(1).armazenamento.trimmed(), QStringLiteral("CAIXA 1"));
    // "zerar" in any case writes the first row only; an empty place is NULL.
    EXPECT_EQ(armazenamento::GravarFracao(this->d, {"P1", "", "zerar", 2, {}}), 1);
    EXPECT_EQ(armazenamento::GravarFracao(this->d, {"P1", "", "X", 1, {}}), 2);
    // The one row without a place is the counterpart of "X"; "zerar" wrote no counterpart, so it
    // adds none.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = 'Fraca' AND Armazenamento IS NULL")), 1);
    // 2 rows for CAIXA 1, 1 for "zerar" and 2 for "X". The reserved row inserted by hand above has
    // no Chave1 and is not counted.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = 'Fraca' AND Cancelado = 'R'")), 5);

    // The windows: a bad quantity refused, Enter picks a place.
    RespostasRoteirizadas r;
    // A marker value, so that a pick of nothing can be told from one that overwrites or clears the
    // remembered lot.
    producao::LembrarLoteEscolhido(QStringLiteral("ANTES"));
    {
        TFArmazenamento vazio(this->d, QStringLiteral("P2"));
        vazio.Escolher();
        EXPECT_FALSE(vazio.Resultado().has_value());
        // Picking nothing leaves the last pick for the accounting export.
        EXPECT_EQ(producao::UltimoLoteEscolhido(), QStringLiteral("ANTES"));
    }
    TFArmazenamento a(this->d, QStringLiteral("P1"));
    // The key press below needs a shown window and a focused grid.
    ASSERT_TRUE(janelateste::Abrir(a));
    a.DBGrid1->setFocus();
    // Places are sorted by name, so row 1 is CAIXA 1, after B2.
    a.DBGrid1->setCurrentIndex(a.DBGrid1->model()->index(1, 0));
    janelateste::tecla(a.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(a.Resultado(), QStringLiteral("CAIXA 1"));
    EXPECT_EQ(producao::UltimoLoteEscolhido(), QStringLiteral("CAIXA 1"));
    // The remembered pick outlives the window and the test, so it is cleared here.
    producao::LembrarLoteEscolhido({});

    TFQuantidadeFracionada f(this->d);
    f.Produto = QStringLiteral("P1");
    f.Armazem = QStringLiteral("B2");
    // The description is checked before the quantity: with both empty only the first message
    // shows, and filling one field at a time reaches the second.
    f.BOKClick();
    EXPECT_EQ(r.ultimo(), armazenamento::MensagemSemDescricao);
    f.EDescricao->setText(QStringLiteral("SACO"));
    f.BOKClick();
    EXPECT_EQ(r.ultimo(), armazenamento::MensagemSemQuantidade);
    // The whole text must be a number; the valid start "1,2" does not save it.
    f.EQuantidade->setText(QStringLiteral("1,2x"));
    EXPECT_FALSE(f.EQuantidadeExit());
    EXPECT_EQ(r.ultimo(), QStringLiteral("Qauntidade inválida"));
    // A decimal comma without a leading zero is accepted and stored as 0.5.
    f.EQuantidade->setText(QStringLiteral(",5"));
    f.BOKClick();
    EXPECT_EQ(r.ultimo(), armazenamento::MensagemSucesso);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Armazenamento = 'SACO' AND Quantidade = 0.5")), 1);
}

namespace {
// The places the storage-place window lists, as "place=stock".
QStringList lugaresVE(const TFArmazenamento& a)
{
    QStringList r;
    // Reads the list the window holds, not the table, so it shows the state of the window's last
    // load.
    for (const estoque::SaldoArmazenamento& l : a.Armazens)
        r << l.armazenamento.trimmed() + u'=' + vendasestoque::TextoQuantidade(l.saldo.quantidade);
    return r;
}
}

// A fraction tells where part of the stock lies: typed in the windows as
// a clerk does ("zerar" from the storage-place list, a fraction moved to a
// new place, a freight document's fraction), it is listed among the places
// and never changes the product's stock.
TYPED_TEST(VendasEstoque, FractionsTypedInTheWindowsAreListedAndLeaveTheStock)
{
    this->exec(QStringLiteral("DELETE FROM Estoque"));
    this->estoque("P1", 10, "F", "PRATELEIRA 1");
    RespostasRoteirizadas r;
    TFArmazenamento a(this->d, QStringLiteral("P1"));
    ASSERT_TRUE(janelateste::Abrir(a));
    EXPECT_EQ(lugaresVE(a), QStringList{u"PRATELEIRA 1=10"_qs});
    // Selects a row of the place list, which is the place the fraction is taken from, then fills
    // in the fraction window opened from the menu.
    const auto fracionar = [&](const QString& descricao, const QString& quantidade, int linha) {
        a.DBGrid1->setFocus();
        a.DBGrid1->setCurrentIndex(a.DBGrid1->model()->index(linha, 0));
        bool viu = false;
        // Queued before the action is triggered: the fraction window is modal and blocks inside
        // trigger() until it is closed, so only a timer run by its event loop can type into it.
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<TFQuantidadeFracionada*>(QApplication::activeModalWidget());
            if (!f) return;
            viu = true;
            janelateste::digitar(f->EDescricao, descricao);
            janelateste::tecla(f->EDescricao, Qt::Key_Return);
            janelateste::digitar(f->EQuantidade, quantidade);
            janelateste::Foto(*f, QStringLiteral("TFQuantidadeFracionada"));
            f->BOK->click();
        });
        // The popup item "Venda fracionada".
        a.findChild<QAction*>(QStringLiteral("VendaFracionada1"))->trigger();
        // Fails if the timer found some other window or none; without it the typing would be
        // skipped silently.
        EXPECT_TRUE(viu) << descricao.toStdString();
        EXPECT_EQ(r.ultimo(), armazenamento::MensagemSucesso);
    };
    fracionar(u"zerar"_qs, u"6"_qs, 0);
    // The single row of 6 shows as a place but is not added to the product's stock, which would
    // otherwise read 16.
    EXPECT_DOUBLE_EQ(estoque::SaldoProduto(this->d, "P1").quantidade, 10);
    EXPECT_EQ(lugaresVE(a), (QStringList{u"PRATELEIRA 1=10"_qs, u"zerar=6"_qs}));
    // Row 0 is PRATELEIRA 1: it drops from 10 to 6 and CAIXA gets the 4.
    fracionar(u"CAIXA"_qs, u"4"_qs, 0);
    EXPECT_DOUBLE_EQ(estoque::SaldoProduto(this->d, "P1").quantidade, 10);
    EXPECT_EQ(lugaresVE(a), (QStringList{u"CAIXA=4"_qs, u"PRATELEIRA 1=6"_qs, u"zerar=6"_qs}));

    // The freight document's "Fração": one row under the document.
    TFQuantidadeFracionada f(this->d);
    // In this mode the fraction belongs to the document set below, and no source place is given.
    f.Modo = TFQuantidadeFracionada::ModoVendas;
    f.Produto = QStringLiteral("P1");
    f.Documento = {u"00042"_qs, QDate(2026, 5, 4), u"P1"_qs, {}, 0};
    ASSERT_TRUE(janelateste::Abrir(f));
    janelateste::digitar(f.EDescricao, u"METADE"_qs);
    janelateste::tecla(f.EDescricao, Qt::Key_Return);
    janelateste::digitar(f.EQuantidade, u"0,5"_qs);
    f.BOK->click();
    EXPECT_EQ(r.ultimo(), armazenamento::MensagemSucesso);
    EXPECT_DOUBLE_EQ(estoque::SaldoProduto(this->d, "P1").quantidade, 10);
    // The stock is read both for one product and in bulk, since both ways have to leave the
    // fraction rows out.
    EXPECT_DOUBLE_EQ(estoque::SaldosProdutos(this->d, {u"P1"_qs}).value(u"P1"_qs).quantidade, 10);
    // The window still holds the list from before the document's fraction, so it is loaded again.
    // CAIXA and PRATELEIRA 1 keep their 4 and 6: METADE was not taken from another place.
    a.Abrir();
    EXPECT_EQ(lugaresVE(a), (QStringList{u"CAIXA=4"_qs, u"METADE=0,5"_qs, u"PRATELEIRA 1=6"_qs, u"zerar=6"_qs}));
    janelateste::Foto(a, QStringLiteral("TFArmazenamento"));
}

TYPED_TEST(VendasEstoque, TheFreightDocumentFractionGoesThroughTheSalesInterface)
{
    RespostasRoteirizadas r;
    // An empty handler stands for no stock module connected; the call then ends in the
    // "unavailable" message instead of failing.
    sales::DefinirFracaoDocumento({});
    sales::FracaoDocumento({"00042", QDate(2026, 5, 4), "P1"});
    EXPECT_EQ(r.ultimo(), comandos::MensagemIndisponivel);
    sales::DocumentoFracao recebido;
    // The sales side passes only key, date and product; the handler adds the description and
    // quantity a clerk would type and writes the row.
    sales::DefinirFracaoDocumento([&](const sales::DocumentoFracao& d) {
        recebido = d;
        armazenamento::GravarFracaoDocumento(this->d, {d.chave, d.emissao, d.produto, "METADE", 0.5});
    });
    sales::FracaoDocumento({"00042", QDate(2026, 5, 4), "P1"});
    // The handler refers to locals of this test, so it is removed as soon as the call is done.
    sales::DefinirFracaoDocumento({});
    EXPECT_EQ(recebido.chave, QStringLiteral("00042"));
    db::sql::Statement q = db::sql::exec(
        this->d, QStringLiteral("SELECT Produto, Quantidade, Tipo, Data FROM Estoque WHERE Chave1 = '00042'"));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toString().trimmed(), QStringLiteral("P1"));
    EXPECT_DOUBLE_EQ(q->value(1).toDouble(), 0.5);
    EXPECT_EQ(q->value(2).toString().trimmed(), QStringLiteral("Fração"));
    // Back-ends return dates in different forms, so the value is converted before comparing; the
    // row carries the document's date, not today's.
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::DateTime, q->value(3)).toDateTime().date(), QDate(2026, 5, 4));
    // Exactly one row: a document's fraction has no negative counterpart.
    EXPECT_FALSE(q->next());
}

// ---- branches: extra SQLite files as branch databases

namespace {
// Writes a small branch database with one valid stock row and a cancelled one of 100, which would
// turn an expected 3 into 103 if it were counted.
void criarFilialVE(const QString& arquivo, double quantidade)
{
    db::Database b(QStringLiteral("FilialTeste"));
    db::ConnectionParams p;
    p.location = arquivo;
    b.configure(p);
    ASSERT_TRUE(b.open());
    db::sql::execDirect(b, QStringLiteral("CREATE TABLE Estoque (Produto VARCHAR(30), Quantidade REAL, Unidade REAL, "
                                          "Cancelado VARCHAR(1), Data TEXT, ER VARCHAR(1))"));
    db::sql::exec(b, QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Unidade, Cancelado) VALUES ('P1', ?, 1, 'F')"),
                  {quantidade});
    db::sql::exec(b, QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Unidade, Cancelado) VALUES ('P1', 100, 1, 'T')"));
    // Closed here, so the file is complete and free before the window opens it through its own
    // connection.
    b.close();
}
}

TYPED_TEST(VendasEstoque, BranchStockOneColumnPerBranchAndUnreachableOnesMarked)
{
    QTemporaryDir dir;
    criarFilialVE(dir.filePath("loja1.sqlite"), 3);
    criarFilialVE(dir.filePath("loja2.sqlite"), 1234.5);
    // A branch that answers with no stock must show "0", to be told apart from one that cannot be
    // reached.
    criarFilialVE(dir.filePath("loja3.sqlite"), 0);
    const QString ini = dir.filePath("Conexoes.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file names are relative and resolve to the folder of the ini file. LOJA4 points to a
    // database that is not created.
    f.write("[LOJA1]\nTipo=SQLite\nArquivo=loja1.sqlite\n[LOJA2]\nTipo=SQLite\nArquivo=loja2.sqlite\n"
            "[LOJA3]\nTipo=SQLite\nArquivo=loja3.sqlite\n[LOJA4]\nTipo=SQLite\nArquivo=sumiu.sqlite\n");
    // Closing flushes the text to disk before the connections are read from it.
    f.close();
    db::NamedConnections conexoes(this->d, ini);
    // The column IP holds the name of a section in the ini file, not a network address.
    this->inserir(QStringLiteral("Filiais"), {{"Filial", "01"}, {"Descricao", "CENTRO"}, {"IP", "LOJA1"}});
    this->inserir(QStringLiteral("Filiais"), {{"Filial", "02"}, {"Descricao", "NORTE"}, {"IP", "LOJA2"}});
    this->inserir(QStringLiteral("Filiais"), {{"Filial", "03"}, {"Descricao", "SUL"}, {"IP", "LOJA3"}});
    {
        TFEstoqueFiliais w(this->d, conexoes);
        w.Produto = QStringLiteral("P1");
        ASSERT_TRUE(janelateste::Abrir(w));
        // One value per branch in the order of the branch codes, written with a point for
        // thousands and a decimal comma.
        EXPECT_EQ(w.Valores, (QStringList{"3", "1.234,5", "0"}));
        EXPECT_EQ(w.DBGrid1->model()->columnCount(), 3);
        // The width follows the number of branches: 3 x 100 + 23.
        EXPECT_EQ(w.width(), 323);
        // Branches are columns, and the first row holds their names.
        EXPECT_EQ(w.DBGrid1->model()->data(w.DBGrid1->model()->index(0, 1)).toString(), QStringLiteral("NORTE"));
    }
    // An entry no one configured (never the main database) and a missing file.
    this->inserir(QStringLiteral("Filiais"), {{"Filial", "04"}, {"Descricao", "LESTE"}, {"IP", "NENHUMA"}});
    this->inserir(QStringLiteral("Filiais"), {{"Filial", "05"}, {"Descricao", "OESTE"}, {"IP", "LOJA4"}});
    TFEstoqueFiliais w(this->d, conexoes);
    w.Produto = QStringLiteral("P1");
    // Filled without being shown; opening the window above led to the same values for the first
    // three branches.
    w.Preencher();
    // An unreachable branch is marked in its own column and does not keep the others from being
    // read.
    EXPECT_EQ(w.Valores, (QStringList{"3", "1.234,5", "0", "indisponível", "indisponível"}));
    // SQLite by default creates a database file that does not exist when it opens it; reading a
    // branch must not leave such an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("sumiu.sqlite")));
    // Unreachable branches keep their column too: 5 x 100 + 23.
    EXPECT_EQ(w.width(), 523);
}
