// The product lookup: its searches as bound slots on every back-end, the
// stock and reservations of the screen, the picks and the multi-pick text,
// the filters, similar products, the formula's raw materials and the clone.
#include "ProdutosTeste.h"
#include "core/ChaveFormula.h"
#include "platform/db/Transaction.h"
#include "platform/db/Query.h"
#include "registrations/ConsultaProdutos.h"
#include "registrations/UGrade.h"

#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <functional>

namespace {

template <class B>
class LocalizarProdutos : public BancoProdutosEm<B> {
protected:
    // Runs a search without the dialog and returns the product codes in the order the query gives
    // them. Callers that do not care about order pass the result through ordenados first.
    QStringList buscar(const produtos::BuscaProdutos& b)
    {
        db::Query q(this->d);
        produtos::ConsultaProdutos(b).aplicar(q);
        q.Open();
        return this->codigos(q);
    }
    // Opens the dialog on this fixture's database and hands ownership to the caller. modulo() runs
    // first because the tests go on to use DataModule1. With the default argument the list starts
    // with the price-list filter on, which is why an unfiltered list counts 6 rows here and not 7.
    // show() is needed because many tests judge the outcome by isVisible().
    std::unique_ptr<TFProdutos2> abrir(bool somenteTabela = true)
    {
        this->modulo();
        auto dlg = std::make_unique<TFProdutos2>(somenteTabela, &this->d);
        dlg->show();
        return dlg;
    }
    // Selects whole rows and makes the last entry of linhas the current one, so the caller decides
    // which row is current by the order of the list. linhas must not be empty, since last() needs
    // an element.
    void selecionar(TFProdutos2& dlg, const QList<int>& linhas)
    {
        dlg.DBGrid1->clearSelection();
        // NoUpdate moves the current index without touching the selection; the loop below then
        // builds the selection by itself.
        dlg.DBGrid1->selectionModel()->setCurrentIndex(dlg.DBGrid1->model()->index(linhas.last(), 0),
                                                       QItemSelectionModel::NoUpdate);
        // Select without a clearing flag adds each row to those already selected. A flag that
        // clears would leave just the last row.
        for (int l : linhas)
            dlg.DBGrid1->selectionModel()->select(dlg.DBGrid1->model()->index(l, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Looks the product up in the first column of the grid and returns its row number, or -1 when
    // the list does not show it.
    int linhaDe(TFProdutos2& dlg, const QString& produto)
    {
        for (int r = 0; r < dlg.DBGrid1->model()->rowCount(); ++r)
            if (dlg.DBGrid1->model()->index(r, 0).data().toString() == produto) return r;
        return -1;
    }
};
TYPED_TEST_SUITE(LocalizarProdutos, bancoteste::Todos);

TYPED_TEST(LocalizarProdutos, SearchSlotsFindTheRightProducts)
{
    // These two links feed the "similar by table" cases at the end of the list. They expect 0004
    // and 0005 but not 0001, because that search returns the linked products and not the product
    // they are linked to.
    this->inserir(QStringLiteral("ProdutosSimilares"), {{"Produto", "0001"}, {"ProdutoSimilar", "0004"}});
    this->inserir(QStringLiteral("ProdutosSimilares"), {{"Produto", "0001"}, {"ProdutoSimilar", "0005"}});
    using B = produtos::BuscaProdutos;
    // Each case sets a few fields on a default search and names the codes it must find, in
    // ascending order because the result is sorted before the comparison.
    const struct {
        const char* caso;
        std::function<void(B&)> montar;
        QStringList esperado;
    } casos[] = {
        {"neutral: active products of the price list, no services", [](B&) {},
         {"0001", "0002", "0003", "0004", "0005", "0006"}},
        {"blanks are ordered wildcards", [](B& b) { b.descricao = QStringLiteral("CAIXA AZUL"); }, {"0001"}},
        {"a quote typed", [](B& b) { b.descricao = QStringLiteral("D'AGUA"); }, {"0003"}},
        {"a percent sign typed is no wildcard", [](B& b) { b.descricao = QStringLiteral("10%"); }, {"0004"}},
        {"bar code in the description slot",
         [](B& b) {
             // The flag makes the text of the description field count as a bar code: 7890001
             // belongs to product 0001.
             b.descricao = QStringLiteral("7890001");
             b.porCodigoBarras = true;
         },
         {"0001"}},
        {"company matching from the start",
         [](B& b) {
             // The match is anchored at the start of the description, so AZUL finds 0002 and
             // leaves out 0001, which has AZUL after CAIXA.
             b.descricao = QStringLiteral("AZUL");
             b.descricaoPeloInicio = true;
         },
         {"0002"}},
        {"reference contains", [](B& b) { b.referencia = QStringLiteral("CX"); }, {"0001", "0002"}},
        {"profile 206: one entry of the reference list",
         [](B& b) {
             // In list mode the reference is a set of entries parted by a slash. Product 0003
             // carries "AB1 / T9", so it is found by T9 here and by AB1 in the next case.
             b.referencia = QStringLiteral("T9");
             b.listaReferencias = true;
         },
         {"0003", "0004"}},
        {"profile 206: a longer entry does not match",
         [](B& b) {
             b.referencia = QStringLiteral("AB1");
             b.listaReferencias = true;
         },
         {"0003"}},
        {"profile 206: application list",
         [](B& b) {
             // The same word without list mode finds 0003 and 0005, as the "application contains"
             // case shows; in list mode a mere occurrence inside the text is not enough for 0005.
             b.aplicacao = QStringLiteral("MURO");
             b.listaReferencias = true;
         },
         {"0003"}},
        {"application contains", [](B& b) { b.aplicacao = QStringLiteral("MURO"); }, {"0003", "0005"}},
        {"code with wildcards", [](B& b) { b.codigo = QStringLiteral("00 3"); }, {"0003"}},
        {"supergroup of profile 566", [](B& b) { b.supergrupo = QStringLiteral("02"); }, {"0002", "0003", "0005"}},
        {"start filter off", [](B& b) { b.somenteTabela = false; },
         {"0001", "0002", "0003", "0004", "0005", "0006", "0007"}},
        {"group within the start filter", [](B& b) { b.grupo = QStringLiteral("0001"); }, {"0001", "0004", "0006"}},
        {"supplier", [](B& b) { b.fornecedor = QStringLiteral("00002"); }, {"0002"}},
        {"similar by reference",
         [](B& b) { b.similares = {true, false, QStringLiteral("0001"), QStringLiteral("CX-1")}; },
         {"0001", "0002"}},
        {"similar by table, narrowed by a search",
         [](B& b) {
             // The similar-products condition and the typed search both have to hold: the table
             // alone gives 0004 and 0005, and "10%" then leaves 0004.
             b.similares = {true, true, QStringLiteral("0001"), QStringLiteral("CX-1")};
             b.descricao = QStringLiteral("10%");
         },
         {"0004"}},
        {"similar by table", [](B& b) { b.similares = {true, true, QStringLiteral("0001"), QStringLiteral("CX-1")}; },
         {"0004", "0005"}},
    };
    // A fresh search object per case keeps the fields of one case from leaking into the next. The
    // case name is printed when the comparison fails.
    for (const auto& c : casos) {
        B b;
        c.montar(b);
        EXPECT_EQ(this->ordenados(this->buscar(b)), c.esperado) << c.caso;
    }
    // Order lines come from the fixed list.
    B b;
    // Compared without sorting, because here the order of the rows is what is being tested.
    b.ordem = produtos::Ordem::Referencia;
    EXPECT_EQ(this->buscar(b), QStringList({"0003", "0005", "0006", "0001", "0002", "0004"}));
}

// The check answers false on an empty table, and a single row of any product is enough to turn it
// true.
TYPED_TEST(LocalizarProdutos, SimilarTableTestIsAnExists)
{
    EXPECT_FALSE(produtos::HaProdutosSimilares(this->d));
    this->inserir(QStringLiteral("ProdutosSimilares"), {{"Produto", "0001"}, {"ProdutoSimilar", "0004"}});
    EXPECT_TRUE(produtos::HaProdutosSimilares(this->d));
}

TYPED_TEST(LocalizarProdutos, StockAndReservationsOfTheScreen)
{
    // Stock is the sum of the movements of a product: 10 - 3 = 7. The movement of 100 marked "T"
    // must stay out of it, or the screen would show 107.
    this->estoque(QStringLiteral("0001"), 10);
    this->estoque(QStringLiteral("0001"), -3);
    this->estoque(QStringLiteral("0001"), 100, "T");
    // Of these four order lines just the first counts as a reservation, giving 2. The one marked
    // "T", the one with a positive quantity and the "Entrada" one are each there to prove that
    // they are left out.
    this->pedido(QStringLiteral("0001"), -2, "Saída2");
    this->pedido(QStringLiteral("0001"), -5, "Saída2", "T");
    this->pedido(QStringLiteral("0001"), 4, "Saída2");
    this->pedido(QStringLiteral("0001"), -1, "Entrada");
    // Gives 0004 a small positive stock for the green colour check further down.
    this->estoque(QStringLiteral("0004"), 3);
    auto dlg = this->abrir();
    ASSERT_TRUE(dlg->QProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0001")));
    EXPECT_DOUBLE_EQ(dlg->QProdutos.FieldByName(QStringLiteral("Estoque")).AsFloat(), 7);
    EXPECT_DOUBLE_EQ(dlg->QProdutos.FieldByName(QStringLiteral("Reservas")).AsFloat(), 2);
    // The balance is stock less reservations: 7 - 2 = 5.
    EXPECT_DOUBLE_EQ(dlg->QProdutos.FieldByName(QStringLiteral("SaldoEstoque")).AsFloat(), 5);
    EXPECT_EQ(dlg->QProdutos.FieldByName(QStringLiteral("Preco01")).AsCurrency(), Currency::fromDouble(11.5));
    ASSERT_TRUE(dlg->QProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0002")));
    // Product 0002 gets no movements in this test, and its balance must read as 0, which the red
    // colour below also depends on.
    EXPECT_DOUBLE_EQ(dlg->QProdutos.FieldByName(QStringLiteral("SaldoEstoque")).AsFloat(), 0);
    // Colours: no stock red, stock at or below the minimum green, a grid parent fuchsia.
    dlg->DBGrid1->clearSelection();
    // Returns the text colour the grid's delegate sets for column 4 of a product's row. The
    // selected state is taken off the style option first, so that highlighting cannot influence
    // the answer.
    auto cor = [&](const char* produto) {
        const int r = this->linhaDe(*dlg, QString::fromLatin1(produto));
        QStyleOptionViewItem o;
        o.initFrom(dlg->DBGrid1);
        o.state &= ~QStyle::State_Selected;
        auto* delegado = dlg->DBGrid1->itemDelegate();
        struct Acesso : QStyledItemDelegate {
            using QStyledItemDelegate::initStyleOption;
        };
        static_cast<Acesso*>(static_cast<QStyledItemDelegate*>(delegado))
            ->initStyleOption(&o, dlg->DBGrid1->model()->index(r, 4));
        return o.palette.color(QPalette::Text);
    };
    // One product per rule: 0002 has a balance of 0, 0004 has the 3 units entered above, and 0006
    // is the parent of a variant grid.
    EXPECT_EQ(cor("0002"), QColor(Qt::red));
    EXPECT_EQ(cor("0004"), QColor(0, 128, 0));
    EXPECT_EQ(cor("0006"), QColor(Qt::magenta));
}

// The dialog stays open for the whole test, so each step starts from the filters the step before
// it left behind. That is the point: a condition that is not released would show up as a list that
// is too short.
TYPED_TEST(LocalizarProdutos, SearchBoxesShareAndFreeTheirSlots)
{
    auto dlg = this->abrir();
    this->enter(dlg->ELocalizar, QStringLiteral("CAIXA AZUL"));
    EXPECT_EQ(this->codigos(dlg->QProdutos), QStringList({"0001"}));
    EXPECT_TRUE(dlg->DBGrid1->hasFocus() || !dlg->isActiveWindow());
    // The bar code replaces the description condition.
    this->enter(dlg->ELocalizar, QStringLiteral("DESCONTO"));
    // The description box was searched just before. Product 0001 must come back on its bar code
    // alone, without the earlier text still narrowing the list.
    this->enter(dlg->ECodigoBarras, QStringLiteral("7890001"));
    EXPECT_EQ(this->codigos(dlg->QProdutos), QStringList({"0001"}));
    // The description box emptied by the user: the slot goes neutral.
    dlg->ELocalizar->clear();
    // The change handler is called directly, so the check does not depend on which signal of the
    // box it is connected to. Six rows is the full price list.
    dlg->ELocalizarChange(QString());
    EXPECT_EQ(this->codigos(dlg->QProdutos).size(), 6);
    // Reference with blanks kept; emptied box frees it; Enter with an empty box matches all.
    this->enter(dlg->EReferencia, QStringLiteral("AB1 /"));
    EXPECT_EQ(this->codigos(dlg->QProdutos), QStringList({"0003"}));
    dlg->EReferencia->clear();
    dlg->EReferenciaChange(QString());
    EXPECT_EQ(this->codigos(dlg->QProdutos).size(), 6);
    // The blank works as a wildcard in the code box as well: "0 5" matches 0005.
    this->enter(dlg->ECodigo, QStringLiteral("0 5"));
    EXPECT_EQ(this->codigos(dlg->QProdutos), QStringList({"0005"}));
}

// Under this profile, typing in the reference box moves the cursor and leaves the list unfiltered.
// The lower-case t9 still matches, and the cursor lands on 0004 and not on 0003, whose reference
// "AB1 / T9" has T9 further along.
TYPED_TEST(LocalizarProdutos, Profile107ReferenceBoxMovesToTheFirstMatch)
{
    perfil::DefinirNumeroArmazenado(107);
    auto dlg = this->abrir();
    dlg->EReferencia->setText(QStringLiteral("t9"));
    dlg->EReferenciaChange(QStringLiteral("t9"));
    EXPECT_EQ(dlg->QProdutos.FieldByName(QStringLiteral("Produto")).AsString(), QStringLiteral("0004"));
    EXPECT_EQ(this->codigos(dlg->QProdutos).size(), 6);   // no requery
}

TYPED_TEST(LocalizarProdutos, Profile566SeesItsSupergroupOnly)
{
    // Profile and rights source are set before the dialog opens, because the restriction must
    // already be in force in the first list shown.
    perfil::DefinirNumeroArmazenado(566);
    // The source answers by column name: supergroup 01 for "Supergrupo" and "T" for whatever else
    // is asked. The expected codes are the price-list products that the supergroup 02 search
    // leaves out.
    direitos::DefinirFonte([](const QString& coluna) {
        return coluna == u"Supergrupo" ? QStringLiteral("01") : QStringLiteral("T");
    });
    auto dlg = this->abrir();
    EXPECT_EQ(this->ordenados(this->codigos(dlg->QProdutos)), QStringList({"0001", "0004", "0006"}));
}

TYPED_TEST(LocalizarProdutos, CompanyOfTheSettingMatchesDescriptionsFromTheStart)
{
    // Declared before the settings object, so the folder is removed after that object is gone.
    QTemporaryDir pasta;
    config::DefinirPastaTrabalho(pasta.path());
    config::InstalacaoTemporaria ajustes;
    // The setting has punctuation and the company row below has bare digits. They must still be
    // recognised as the same number, otherwise AZUL would match anywhere in the description and
    // 0001 would appear too.
    ajustes->CNPJDescricaoPeloInicio = QStringLiteral("11.222.333/0001-81");
    ajustes.Aplicar();
    this->inserir(QStringLiteral("Cad_Empresa"), {{"CGC", "11222333000181"}});
    auto dlg = this->abrir();
    this->enter(dlg->ELocalizar, QStringLiteral("AZUL"));
    EXPECT_EQ(this->codigos(dlg->QProdutos), QStringList({"0002"}));
    // The dialog is destroyed first, then the global work folder is reset, so that the setting
    // does not go on naming a temporary folder that is deleted at the end of the test.
    dlg.reset();
    config::DefinirPastaTrabalho({});
}

TYPED_TEST(LocalizarProdutos, GroupAndSupplierToggles)
{
    auto dlg = this->abrir();
    // The picker is a replaceable function, which lets the test answer without a modal window.
    // Besides returning the code, this one leaves TGrupos on the chosen row, and the box is then
    // expected to show that group's description.
    TFProdutos2::MostrarGrupos = [] {
        DataModule1->TGrupos.Open();
        DataModule1->TGrupos.Locate(QStringLiteral("Grupo"), QStringLiteral("0001"));
        return std::optional(ui::Escolha(QStringLiteral("0001")));
    };
    dlg->SBGrupoClick(true);
    EXPECT_EQ(dlg->EGrupo->text(), QStringLiteral("Ferragens"));
    EXPECT_EQ(this->ordenados(this->codigos(dlg->QProdutos)), QStringList({"0001", "0004", "0006"}));
    // Supplier picker closed without a choice: filter, box and button as they were.
    TFProdutos2::MostrarFornecedores = [] { return std::optional<ui::Escolha>(); };
    // An empty optional stands for a cancelled picker. The button, checked by the click, has to
    // pop up again, and the three products of the group must still be listed.
    dlg->SBFornecedorClick(true);
    EXPECT_FALSE(dlg->SBFornecedor->isChecked());
    EXPECT_EQ(dlg->EFornecedor->text(), QStringLiteral("Todos"));
    EXPECT_EQ(this->codigos(dlg->QProdutos).size(), 3);
    // Released with the supplier up: every product, also those off the price list.
    dlg->SBGrupoClick(false);
    EXPECT_EQ(dlg->EGrupo->text(), QStringLiteral("Todos"));
    // Product 0007 is outside the price list. Seeing it proves that releasing the group does not
    // bring back the filter the dialog opened with.
    EXPECT_TRUE(this->codigos(dlg->QProdutos).contains(QStringLiteral("0007")));
    TFProdutos2::MostrarFornecedores = [] {
        DataModule1->TFornecedores.Open();
        DataModule1->TFornecedores.Locate(QStringLiteral("Fornecedor"), QStringLiteral("00002"));
        return std::optional(ui::Escolha(QStringLiteral("00002")));
    };
    dlg->SBFornecedorClick(true);
    EXPECT_EQ(dlg->EFornecedor->text(), QStringLiteral("Fornecedor Dois"));
    EXPECT_EQ(this->codigos(dlg->QProdutos), QStringList({"0002"}));
}

TYPED_TEST(LocalizarProdutos, PicksAndTheMultiPickText)
{
    auto dlg = this->abrir();
    // Two rows: "|" code "|1|" each, in grid order; no reference.
    const int a = this->linhaDe(*dlg, QStringLiteral("0004")), b = this->linhaDe(*dlg, QStringLiteral("0001"));
    // Selected as 0004 then 0001, yet the text expected below starts with 0001, so the order of
    // selection has no influence.
    this->selecionar(*dlg, {a, b});
    janelateste::tecla(dlg->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(Escolhido(*dlg), QStringLiteral("|0001|1|0004|1|"));
    EXPECT_TRUE(dlg->Resultado()->referencia.isEmpty());
    EXPECT_FALSE(dlg->isVisible());

    // One row: the plain code and its reference.
    dlg = this->abrir();
    // A single selected row takes a different path: the result is the bare code without separators
    // or quantity, and the reference is filled in as well.
    this->selecionar(*dlg, {this->linhaDe(*dlg, QStringLiteral("0003"))});
    janelateste::tecla(dlg->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(Escolhido(*dlg), QStringLiteral("0003"));
    EXPECT_EQ(dlg->Resultado()->referencia, QStringLiteral("AB1 / T9"));
    // The next opening stands on the last product shown.
    dlg = this->abrir();
    // The new dialog is built before the assignment destroys the old one, so the product must have
    // been remembered by the time of the pick; storing it in the destructor would be too late.
    EXPECT_EQ(dlg->QProdutos.FieldByName(QStringLiteral("Produto")).AsString(), QStringLiteral("0003"));
}

TYPED_TEST(LocalizarProdutos, AGridParentAmongTheSelectedRowsIsRefused)
{
    auto dlg = this->abrir();
    // 0006 is the grid parent, a product that stands for its variants and cannot be sold itself.
    const int pai = this->linhaDe(*dlg, QStringLiteral("0006"));
    // The parent selected but not current.
    this->selecionar(*dlg, {pai, this->linhaDe(*dlg, QStringLiteral("0004"))});
    // The current row is 0004, which could be picked. The refusal therefore depends on checking
    // each selected row and not just the current one, and it leaves the dialog open for another
    // choice.
    janelateste::tecla(dlg->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Este produto faz parte de uma grade e não pode ser vendido."));
    EXPECT_TRUE(Escolhido(*dlg).isEmpty());
    EXPECT_TRUE(dlg->isVisible());
    // Emptied so that the count below sees the messages of the double click alone; it must give
    // exactly one.
    this->respostas.limpar();
    dlg->DuploClicarLinha(pai);
    EXPECT_EQ(this->respostas.textos().size(), 1);
    EXPECT_TRUE(Escolhido(*dlg).isEmpty());
}

TYPED_TEST(LocalizarProdutos, FormulaRawMaterials)
{
    // The head row ties formula key 00001 to product 0001, and the rows below belong to it through
    // Chave. Raw materials have ENSA 2 and a negative quantity; the row with ENSA 1 is the product
    // itself.
    this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00001"}, {"Produto", "0001"}});
    this->inserir(QStringLiteral("FormulacaoConfig"), {{"Chave", "00001"}, {"Produto", "0004"}, {"Quantidade", -2.5}, {"ENSA", "2"}});
    this->inserir(QStringLiteral("FormulacaoConfig"), {{"Chave", "00001"}, {"Produto", "0005"}, {"Quantidade", -1.0}, {"ENSA", "2"}});
    this->inserir(QStringLiteral("FormulacaoConfig"), {{"Chave", "00001"}, {"Produto", "0001"}, {"Quantidade", 1.0}, {"ENSA", "1"}});
    auto dlg = this->abrir();
    ASSERT_TRUE(dlg->QProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0001")));
    dlg->UsarProdutosFormulaClick();
    // Quantities lose their sign and use a decimal comma: -2.5 becomes "2,5" and -1.0 becomes "1".
    // The product's own row does not appear.
    EXPECT_EQ(Escolhido(*dlg), QStringLiteral("|0004|2,5|0005|1|"));
    EXPECT_FALSE(dlg->isVisible());
    // No formula: closed, nothing chosen.
    dlg = this->abrir();
    ASSERT_TRUE(dlg->QProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0002")));
    dlg->UsarProdutosFormulaClick();
    EXPECT_TRUE(Escolhido(*dlg).isEmpty());
    EXPECT_FALSE(dlg->isVisible());
}

TYPED_TEST(LocalizarProdutos, SimilarProductsModeNarrowsAndComesBack)
{
    auto dlg = this->abrir();
    this->enter(dlg->ELocalizar, QStringLiteral("CAIXA"));
    ASSERT_TRUE(dlg->QProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0001")));
    // The same command enters and leaves the mode. No rows were put in ProdutosSimilares, so
    // similarity goes by reference here and yields 0001 and 0002.
    dlg->ProdutosSimilaresClick();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Localizar produtos (produtos similares)"));
    EXPECT_TRUE(dlg->ELocalizar->text().isEmpty());
    EXPECT_FALSE(dlg->SBGrupo->isEnabled());
    EXPECT_EQ(this->ordenados(this->codigos(dlg->QProdutos)), QStringList({"0001", "0002"}));
    // Searching still works inside the mode, and word order matters: 0001 has CAIXA before AZUL,
    // so it drops out.
    this->enter(dlg->ELocalizar, QStringLiteral("AZUL CAIXA"));
    EXPECT_EQ(this->codigos(dlg->QProdutos), QStringList({"0002"}));
    dlg->ELocalizar->clear();
    dlg->ELocalizarChange(QString());
    // Leaving the mode returns to 0001, the product it was entered from, with all six rows listed;
    // the CAIXA search made before entering does not come back.
    dlg->ProdutosSimilaresClick();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Localizar produtos"));
    EXPECT_TRUE(dlg->SBFornecedor->isEnabled());
    EXPECT_EQ(dlg->QProdutos.FieldByName(QStringLiteral("Produto")).AsString(), QStringLiteral("0001"));
    EXPECT_EQ(this->codigos(dlg->QProdutos).size(), 6);
}

TYPED_TEST(LocalizarProdutos, VariantGridOpensFromTheDialogAndItsTextIsTheResult)
{
    auto dlg = this->abrir();
    QString referencia;
    // Records the text the dialog passes on and answers as if 2 units of one variant had been
    // typed.
    TFProdutos2::MostrarGrade = [&referencia](db::Database&, const QString& r) {
        referencia = r;
        ui::Escolha e;
        e.itens = {{QStringLiteral("CAM001010"), QStringLiteral("2")}};
        return std::optional(e);
    };
    ASSERT_TRUE(dlg->QProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0006")));
    dlg->GradeProdutosClick();
    // The grid is opened with CAM, the prefix its variant codes share, and not with the product
    // code 0006.
    EXPECT_EQ(referencia, QStringLiteral("CAM"));
    EXPECT_EQ(Escolhido(*dlg), QStringLiteral("|CAM001010|2|"));
    EXPECT_FALSE(dlg->isVisible());
    // Nothing typed in the grid: the dialog stays open.
    dlg = this->abrir();
    // An empty optional means that the grid was closed without quantities.
    TFProdutos2::MostrarGrade = [](db::Database&, const QString&) { return std::optional<ui::Escolha>(); };
    dlg->GradeProdutosClick();
    EXPECT_TRUE(Escolhido(*dlg).isEmpty());
    EXPECT_TRUE(dlg->isVisible());
}

TYPED_TEST(LocalizarProdutos, PhotoCommandHandsItsCodeBackAfterwards)
{
    auto dlg = this->abrir();
    QString visto;
    TFProdutos2::MostrarFoto = [&visto](const QString& produto) {
        // Joins the code received with the one TProdutos stands on at that moment. "0003/0003"
        // shows that the shared table is already positioned when the photo function runs.
        visto = produto + u'/' + DataModule1->TProdutos.FieldByName(QStringLiteral("Produto")).AsString();
    };
    ASSERT_TRUE(dlg->QProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0003")));
    dlg->FotoProdutoClick();
    EXPECT_EQ(visto, QStringLiteral("0003/0003"));
    EXPECT_FALSE(dlg->Resultado()) << "looking at a photo chooses nothing";
}

TYPED_TEST(LocalizarProdutos, CloneCopiesTheRowAndItsFormulaUnderANewKey)
{
    // This unrelated formula holds the highest key, so the clone's formula must get 00008. Taking
    // the key after the source formula's 00001 would give 00002.
    this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00007"}, {"Produto", "0002"}});
    this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00001"}, {"Produto", "0001"}, {"Manipulacao", "1"}});
    this->inserir(QStringLiteral("FormulacaoConfig"),
                  {{"Chave", "00001"}, {"Produto", "0004"}, {"Quantidade", -2.5}, {"ENSA", "2"}, {"Percentual", 0.0}});
    this->inserir(QStringLiteral("FormulacaoConfig"),
                  {{"Chave", "00001"}, {"Produto", "0001"}, {"Quantidade", 1.0}, {"ENSA", "1"}, {"Percentual", 100.0}});
    // The right answers 2 for FormulaProducao, while the source formula has Manipulacao 1. The two
    // differ on purpose: the clone's formula is expected to end up with 2.
    direitos::DefinirFonte([](const QString& coluna) {
        return coluna == u"FormulaProducao" ? QStringLiteral("2") : QStringLiteral("T");
    });
    auto dlg = this->abrir();
    this->enter(dlg->ELocalizar, QStringLiteral("CAIXA GRANDE"));
    ASSERT_TRUE(dlg->QProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0001")));

    // Codes typed by hand: no clone.
    DataModule1->ProdutoAutomatico = QStringLiteral("Não");
    // Without automatic codes the command stops with a message, and the table keeps its 10
    // products.
    dlg->ClonarProdutoClick();
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("O código precisa ser automático para clonar o produto"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos")), 10);

    DataModule1->ProdutoAutomatico = QStringLiteral("Sim");
    // The answer is queued before the command runs, because the description is asked for while it
    // is running.
    this->respostas.responder(ui::Botao::OK, QStringLiteral("CAIXA CLONADA"));
    dlg->ClonarProdutoClick();
    // The clone takes the next free code, 0011, and the description typed in the prompt.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Descricao FROM Cad_Produtos WHERE Produto = '0011'")).toString(),
              QStringLiteral("CAIXA CLONADA"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT CodigoBarras FROM Cad_Produtos WHERE Produto = '0011'")).toString(),
              QStringLiteral("7890001"));
    // The bar code and the price are copied, but the reference is left empty.
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT Referencia FROM Cad_Produtos WHERE Produto = '0011'")).toString().isEmpty());
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Preco_Tabela FROM Cad_Produtos WHERE Produto = '0011'")).toDouble(), 10);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Transformacao FROM Transformacao WHERE Produto = '0011'")).toString(),
              QStringLiteral("00008"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Manipulacao FROM Transformacao WHERE Produto = '0011'")).toString(),
              QStringLiteral("2"));
    // Both formula rows are copied under the new key. The originals stay, which makes the total of
    // 4 checked further down.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave = '00008'")), 2);
    EXPECT_DOUBLE_EQ(
        this->valor(QStringLiteral("SELECT Quantidade FROM FormulacaoConfig WHERE Chave = '00008' AND ENSA = '2'")).toDouble(),
        -2.5);
    // The description search was emptied and the list stands on the clone.
    EXPECT_TRUE(dlg->ELocalizar->text().isEmpty());
    EXPECT_EQ(dlg->QProdutos.FieldByName(QStringLiteral("Produto")).AsString(), QStringLiteral("0011"));
    // The flag must be off again after a clone, both here after success and below after the
    // failure.
    EXPECT_FALSE(DataModule1->AlteracaoInterna);

    // A failure half-way (a formula key that is no number): nothing of the clone stays.
    this->exec(QStringLiteral("UPDATE Transformacao SET Transformacao = 'X0009' WHERE Transformacao = '00007'"));
    // The list stands on the clone after the first run, so the cursor has to go back to the source
    // product.
    ASSERT_TRUE(dlg->QProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0001")));
    this->respostas.responder(ui::Botao::OK, QStringLiteral("OUTRO CLONE"));
    dlg->ClonarProdutoClick();
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("não é um número inteiro")));
    // The totals are those left by the first clone: 11 products, 3 formula heads and 4 formula
    // rows. A product row written before the key failed would make it 12.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos")), 11);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Transformacao")), 3);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM FormulacaoConfig")), 4);
    EXPECT_FALSE(DataModule1->AlteracaoInterna);
    // Cancelled description: nothing asked further, nothing written.
    this->respostas.responder(ui::Botao::Cancelar);
    dlg->ClonarProdutoClick();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos")), 11);
}

// Keys are five digits with leading zeros, one above the highest stored. An empty table gives
// 00001, and 00009 is followed by 00010.
TYPED_TEST(LocalizarProdutos, FormulaKeyRule)
{
    EXPECT_EQ(core::ProximaChaveFormula(this->d), QStringLiteral("00001"));
    this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00009"}, {"Produto", "0001"}});
    {
        // Inside the caller's transaction the key and the head go together.
        db::Transaction t(this->d);
        const QString k = core::ProximaChaveFormula(this->d);
        EXPECT_EQ(k, QStringLiteral("00010"));
        this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", k}, {"Produto", "0002"}});
        t.commit();
    }
    EXPECT_EQ(core::ProximaChaveFormula(this->d), QStringLiteral("00011"));
    this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "99999"}, {"Produto", "0003"}});
    // After 99999 there is no five-digit key left, so the call throws instead of returning a
    // longer or repeated one.
    EXPECT_THROW(core::ProximaChaveFormula(this->d), db::Error);
}

// ---- the variant grid with quantities

TYPED_TEST(LocalizarProdutos, VariantGridQuantitiesBecomeTheMultiPickText)
{
    // GradeH entries become the rows and GradeV entries the columns. A variant's code is the
    // product, then the row's code, then the column's: M with VERDE is CAM + 002 + 020.
    for (auto [desc, cod] : {std::pair{"P", "001"}, std::pair{"M", "002"}})
        this->inserir(QStringLiteral("GradeH"), {{"Produto", "CAM"}, {"Descricao", desc}, {"Codigo", cod}});
    for (auto [desc, cod] : {std::pair{"AZUL", "010"}, std::pair{"VERDE", "020"}})
        this->inserir(QStringLiteral("GradeV"), {{"Produto", "CAM"}, {"Descricao", desc}, {"Codigo", cod}});
    this->estoque(QStringLiteral("CAM002020"), 1234.5);
    this->modulo();
    {
        TFGradeF2 g(this->d, QStringLiteral("CAM"));
        EXPECT_EQ(g.windowTitle(), QStringLiteral("P: CAM"));
        ASSERT_EQ(g.SGGrade->rowCount(), 2);
        // Each of the two GradeV entries takes a pair of columns, stock then quantity, so stock
        // sits in columns 0 and 2 and quantities in 1 and 3.
        ASSERT_EQ(g.SGGrade->columnCount(), 4);
        EXPECT_EQ(g.SGGrade->horizontalHeaderItem(2)->text(), QStringLiteral("VERDE"));
        EXPECT_EQ(g.SGGrade->horizontalHeaderItem(3)->text(), QStringLiteral("Qtd"));
        EXPECT_EQ(g.SGGrade->item(1, 2)->text(), QStringLiteral("1.234,5"));
        // The arguments count from 1 and number the variant, not the table column: row 2 is M and
        // column 2 is VERDE, although VERDE's stock is in table column 2 counted from 0.
        EXPECT_EQ(g.CodigoVariante(2, 2), QStringLiteral("CAM002020"));
        // The cursor starts on the first quantity cell, ready for typing.
        EXPECT_EQ(g.SGGrade->currentRow(), 0);
        EXPECT_EQ(g.SGGrade->currentColumn(), 1);
        // Stock cells are read-only.
        EXPECT_FALSE(g.SGGrade->item(0, 0)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(g.SGGrade->item(0, 1)->flags() & Qt::ItemIsEditable);
        // Typed from the bottom row up; the result must still follow the grid from the top.
        g.SGGrade->item(1, 3)->setText(QStringLiteral("3"));
        g.SGGrade->item(0, 1)->setText(QStringLiteral("12"));
        g.EnviarProduto();
        EXPECT_EQ(Escolhido(g), QStringLiteral("|CAM001010|12|CAM002020|3|"));
    }
    {
        TFGradeF2 g(this->d, QStringLiteral("CAM"));
        // The quantity is passed on as typed, leading zeros included, while the cell with 0 counts
        // as nothing entered.
        g.SGGrade->item(0, 3)->setText(QStringLiteral("007"));
        g.SGGrade->item(1, 1)->setText(QStringLiteral("0"));
        g.EnviarProduto();
        EXPECT_EQ(Escolhido(g), QStringLiteral("|CAM001020|007|"));
    }
    {
        TFGradeF2 g(this->d, QStringLiteral("CAM"));
        // Return with no quantities gives an empty result.
        janelateste::tecla(g.SGGrade, Qt::Key_Return);
        EXPECT_TRUE(Escolhido(g).isEmpty());
    }
    {
        // The read-only grid: a cell's variant, and its stock as a whole number.
        TFGrade g(this->d, QStringLiteral("CAM"));
        EXPECT_EQ(g.SGGrade->item(1, 1)->text(), QStringLiteral("1234"));
        // This grid has one column per GradeV entry, so column 1 is VERDE itself. The result is
        // the bare variant code, without quantity or separators.
        g.SGGrade->setCurrentCell(1, 1);
        g.EnviarProduto();
        EXPECT_EQ(Escolhido(g), QStringLiteral("CAM002020"));
    }
    {
        // Twenty columns: the window stops at 940 pixels.
        for (int i = 1; i <= 20; ++i)
            this->inserir(QStringLiteral("GradeV"), {{"Produto", "G20"}, {"Descricao", QStringLiteral("C%1").arg(i)},
                                                     {"Codigo", QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))}});
        TFGradeF2 g(this->d, QStringLiteral("G20"));
        EXPECT_EQ(g.width(), 940);
        EXPECT_EQ(g.SGGrade->rowCount(), 1);   // no rows: one row all the same
    }
}

// ---- plain rules

TEST(TextoMultiplo, FormatOfTheMultiPickText)
{
    // An empty list gives an empty string and not a lone separator, so callers can test the result
    // with isEmpty().
    EXPECT_EQ(produtos::TextoMultiplo({}), QString());
    EXPECT_EQ(produtos::TextoMultiplo({{"A", "2,5"}, {"B", "1"}}), QStringLiteral("|A|2,5|B|1|"));
    // The sign is dropped, the decimal mark is a comma, there is no thousands separator, and up to
    // 15 significant digits are kept, as 1/3 shows.
    const struct { double q; const char* texto; } casos[] = {
        {-2.5, "2,5"}, {-1, "1"}, {0.125, "0,125"}, {-1234567.5, "1234567,5"}, {1.0 / 3, "0,333333333333333"},
    };
    for (const auto& c : casos) EXPECT_EQ(produtos::QuantidadeFormula(c.q), QString::fromLatin1(c.texto)) << c.q;
}

}

namespace {

// Column layout is checked on SQLite alone. With a concrete base class the inherited members need
// no this-> here.
class ColunasPorPerfil : public BancoProdutosEm<bancoteste::SQLite> {};

TEST_F(ColunasPorPerfil, GridVariantsOfTheProfiles)
{
    modulo();
    // Column numbers are positions in the grid's model, and one position can carry a different
    // title per profile: 10 is "Preço 01" in the first case and "Inf. complementares" for 192.
    // Column 29 is hidden in all four cases.
    const struct {
        int perfil;
        int coluna;
        const char* titulo;
        QList<int> ocultas, visiveis;
    } casos[] = {
        {0, 10, "Preço 01", {29}, {15, 16, 28}},
        {294, 5, "Grupo", {29}, {16}},
        {521, 2, "% Des", {29}, {16}},
        {192, 10, "Inf. complementares", {11, 12, 13, 14, 16, 29}, {15}},
    };
    for (const auto& c : casos) {
        // Set before the dialog is built, because the titles and hidden columns are checked
        // straight after construction.
        perfil::DefinirNumeroArmazenado(c.perfil);
        TFProdutos2 dlg(true, &d);
        EXPECT_EQ(dlg.DBGrid1->model()->headerData(c.coluna, Qt::Horizontal).toString(), QString::fromUtf8(c.titulo))
            << c.perfil;
        for (int o : c.ocultas) EXPECT_TRUE(dlg.DBGrid1->isColumnHidden(o)) << c.perfil << " coluna " << o;
        for (int v : c.visiveis) EXPECT_FALSE(dlg.DBGrid1->isColumnHidden(v)) << c.perfil << " coluna " << v;
    }
    // 294 and 521 show the manufacturer's trade name; 192 the message.
    perfil::DefinirNumeroArmazenado(294);
    TFProdutos2 dlg(true, &d);
    ASSERT_TRUE(dlg.QProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0002")));
    dlg.DBGrid1->setCurrentIndex(dlg.DBGrid1->model()->index(0, 0));
    EXPECT_EQ(dlg.DBGrid1->model()->index(0, 5).data().toString(), QStringLiteral("DOIS"));
}

}
