// The price table window as a clerk uses it: prices typed in the grid with
// Enter, the history they leave, filters by group, supergroup and
// supplier, the bulk buttons, the validity question on closing, and the
// lists and Word documents built from the same selection.
#include "BancoCadastros.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "platform/word/DocumentoWord.h"
#include "registrations/ListasPrecos.h"
#include "registrations/UTabelaPrecos.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/BancoTeste.h"

#include <QComboBox>
#include <algorithm>
#include <QLabel>
#include <QDir>
#include <QPointer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using namespace registrations;

// Gives each test a fresh set of seeded prices, scripted answers and at most one window under
// test. The helpers that read or type in the grid go through w, so a test calls abrir() before
// using them; dinheiro reads the database and needs no window.
class JanelaTabelaPrecos : public coreteste::BancoAplicacao<bancoteste::SQLite> {
protected:
    JanelaTabelaPrecos()
        : coreteste::BancoAplicacao<bancoteste::SQLite>(
              [] {
                  // The base constructor takes the finished list of tables, so the lambda copies
                  // the shared list, adds the price history table to the copy and is called on the
                  // spot.
                  QList<coreteste::Declaracao> d = DonosDasTabelasDosCadastros;
                  d << DeclararTabelaMudancaPrecos;
                  return d;
              }(),
              true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<bancoteste::SQLite>::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the inserts below would run against a database that was not prepared.
        if (HasFatalFailure()) return;
        // The history rows are expected to carry this user in Responsavel, so signing in comes
        // before any price is typed.
        Entrar(QStringLiteral("ANA"));
        // Column 1 has a title and 10 %, column 2 a title without a percentage, column 3 neither,
        // column 4 a title and 20 %. The tests lean on these gaps: an empty derived price for
        // Varejo and a free Titulo3 to type into.
        inserir(QStringLiteral("TabelaPrecos"), {{"Registro", 1}, {"Titulo1", "Atacado"}, {"Percentual1", 10.0},
                                                 {"Titulo2", "Varejo"}, {"Titulo4", "Prazo"}, {"Percentual4", 20.0}});
        inserir(QStringLiteral("Cad_SuperGruposProdutos"), {{"Grupo", "01"}, {"Descricao", "Motor"}});
        inserir(QStringLiteral("Cad_SuperGruposProdutos"), {{"Grupo", "02"}, {"Descricao", "Transmissão"}});
        // Group 07 hangs under supergroup 01 and group 08 under 02, so choosing supergroup 02
        // reaches the B products and none of the A products.
        inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "07"}, {"Descricao", "Filtros"}, {"SuperGrupo", "01"}, {"Tabela", "Sim"}});
        inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "08"}, {"Descricao", "Correias"}, {"SuperGrupo", "02"}, {"Tabela", "Sim"}});
        inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "0042"}, {"RazaoSocial", "Peças Sul Ltda"}});
        // A1 is the one product in both group 07 and supplier 0042. A2 shares its group alone, B1
        // its supplier alone, and B2 is inactive. A filter that ignores one of its conditions
        // therefore lists a product too many.
        const struct { const char* cod; const char* grupo; const char* forn; const char* inativo; double preco, custo; } linhas[] = {
            {"A1", "07", "0042", "F", 10.0, 6.0}, {"A2", "07", "0050", "F", 20.0, 12.0}, {"B1", "08", "0042", "F", 30.0, 18.0},
            {"B2", "08", "0042", "T", 40.0, 24.0},
        };
        // Custo 6 with Margem 50 gives A1 an ideal price of 9,00, the value the first test reads
        // in column 5.
        for (const auto& l : linhas)
            inserir(QStringLiteral("Cad_Produtos"),
                    {{"Produto", l.cod}, {"Descricao", QStringLiteral("Peça %1").arg(l.cod)}, {"Grupo", l.grupo},
                     {"Codigo", l.forn}, {"Servico", "F"}, {"Tabela", "T"}, {"Inativo", l.inativo},
                     {"Preco_Tabela", l.preco}, {"Grosso", l.preco - 1}, {"Custo", l.custo}, {"Margem", 50.0},
                     {"ExcluirTabela", "F"}, {"Referencia", QStringLiteral("REF-%1").arg(l.cod)}, {"Aplicacao", "Geral"}});
        modulo();
        // The pickers are replaced by fixed choices, so pressing a filter button in a test selects
        // a known code without waiting for a dialog: group 07, supergroup 02 or supplier 0042.
        TFTabelaPrecos::MostrarGrupos = [] { return std::optional(ui::Escolha(QStringLiteral("07"))); };
        TFTabelaPrecos::MostrarSuperGrupos = [] { return std::optional(ui::Escolha(QStringLiteral("02"))); };
        TFTabelaPrecos::MostrarFornecedores = [] { return std::optional(ui::Escolha(QStringLiteral("0042"))); };
    }
    void TearDown() override
    {
        // Tests that never open the window leave w null. Otherwise the standing answer is set
        // first, because closing may ask a question, and the window is deleted before the base
        // TearDown since it was built on the database object d.
        if (w) {
            respostas.padrao(ui::Botao::Sim);
            w->close();
            delete w.data();
        }
        coreteste::BancoAplicacao<bancoteste::SQLite>::TearDown();
    }
    TFTabelaPrecos& abrir()
    {
        // The fixture keeps the window through w, and TearDown closes and deletes it from there.
        // Call this once per test: a second call would replace the pointer and TearDown would no
        // longer reach the first window.
        w = new TFTabelaPrecos(&d, &d);
        w->resize(1269, 700);
        w->show();
        return *w;
    }
    QStringList listados()
    {
        // Reads the products from the window's own dataset in its current order, filters included.
        // The walk moves that dataset's cursor and leaves it at the end, so select a cell again
        // before typing.
        QStringList r;
        for (w->QProdutos->First(); !w->QProdutos->Eof(); w->QProdutos->Next())
            r << w->QProdutos->FieldByName(QStringLiteral("Produto")).AsString();
        return r;
    }
    int linhaDe(const char* produto)
    {
        // Looks for the product code in column 1, among the stored rows alone. An unlisted code
        // gives -1, which celula and the typing helpers pass on unchecked, so ask for products the
        // current filter shows.
        const auto& m = *w->Modelo;
        for (int i = 0; i < m.linhasGravadas(); ++i)
            if (m.data(m.index(i, 1)).toString() == QLatin1String(produto)) return i;
        return -1;
    }
    // Returns the text the grid displays, with a decimal comma as in "11,00", so a comparison
    // covers the formatting as well as the value.
    QString celula(const char* produto, int coluna) { return w->Modelo->data(w->Modelo->index(linhaDe(produto), coluna)).toString(); }
    // Selects the cell, types and presses Enter, as the clerk would. It must return void because
    // ASSERT_TRUE leaves by a bare return; that ends this helper and not the calling test.
    void digitarEnter(int linha, int coluna, const QString& texto)
    {
        w->DBGrid1->setCurrentIndex(w->Modelo->index(linha, coluna));
        ASSERT_TRUE(w->DBGrid1->Digitar(linha, coluna, texto));
        janelateste::tecla(w->DBGrid1, Qt::Key_Return);
    }
    // Reads the stored price, not the grid's copy, so a test can tell a posted value from one
    // merely displayed. The column name is put into the SQL because a name cannot be a bound
    // parameter; pass literals. The value goes through the raw integer of Currency, which keeps
    // the comparison exact.
    Currency dinheiro(const char* coluna, const char* produto)
    {
        const QVariant v = valor(QStringLiteral("SELECT %1 FROM Cad_Produtos WHERE Produto = ?").arg(QLatin1String(coluna)),
                                 {QString::fromLatin1(produto)});
        return Currency::fromRaw(db::sql::fromDb(d.backend(), db::FieldType::Money, v).toLongLong());
    }
    RespostasRoteirizadas respostas;
    // QPointer turns null when the window is destroyed, so TearDown's test of w also holds if the
    // window is already gone.
    QPointer<TFTabelaPrecos> w;
};

TEST_F(JanelaTabelaPrecos, PricesTypedWithEnterLeaveOneHistoryRowEach)
{
    abrir();
    EXPECT_EQ(listados(), QStringList({"A1", "A2", "B1"}));   // the inactive product is not listed
    // Derived prices follow the header; an empty surcharge leaves its price empty.
    EXPECT_EQ(celula("A1", 8), u"11,00");
    EXPECT_EQ(celula("A1", 9), QString());
    EXPECT_EQ(celula("A1", 5), u"9,00");   // ideal: 6 + 50 %
    EXPECT_EQ(celula("A1", 0), u"Filtros");

    // Margin -> normal -> special -> next row's normal: the first row is posted.
    const int a1 = linhaDe("A1");
    // Row A1 is walked with Enter: column 4 leads to 6, 6 to 7, and 7 to column 6 of the next row.
    // Leaving the row is what stores it, so the database is checked after the third Enter.
    digitarEnter(a1, 4, QStringLiteral("60"));
    EXPECT_EQ(w->DBGrid1->currentIndex().column(), 6);
    digitarEnter(a1, 6, QStringLiteral("12"));
    EXPECT_EQ(w->DBGrid1->currentIndex().column(), 7);
    janelateste::tecla(w->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(w->DBGrid1->currentIndex(), w->Modelo->index(a1 + 1, 6));
    EXPECT_EQ(dinheiro("Preco_Tabela", "A1"), Currency::fromInt(12));
    // Margin and price were both changed in this row, yet one history row is expected, for the
    // price: 10 to 12, by ANA.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM MudancaPrecos WHERE Produto = 'A1' AND Tipo = 'Preço' "
                                    "AND Anterior = 10 AND Novo = 12 AND Responsavel = 'ANA'")),
              1);

    // The margin alone writes no history; Enter on the last row's special price posts it and stays there.
    const int b1 = linhaDe("B1");
    digitarEnter(b1, 4, QStringLiteral("40"));
    // The first Enter goes from column 6 to 7. The second leaves column 7 and, with no row below
    // B1, returns to column 6 of the same row.
    janelateste::tecla(w->DBGrid1, Qt::Key_Return);
    janelateste::tecla(w->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(w->DBGrid1->currentIndex(), w->Modelo->index(b1, 6));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Margem FROM Cad_Produtos WHERE Produto = 'B1'")).toDouble(), 40.0);
    // The total is still the one row from A1, although B1's new margin was stored.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM MudancaPrecos")), 1);
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
}

// A price whose history row cannot be written is not stored either: the
// clerk reads why, the grid shows the stored price again, and once the
// history can be written the same typing stores the price with its row.
TEST_F(JanelaTabelaPrecos, APriceIsStoredOnlyWithItsHistoryRow)
{
    // In SQLite, RAISE(ABORT) undoes the failing statement but keeps earlier statements of an open
    // transaction. An unchanged price below therefore shows that price and history are stored or
    // dropped together.
    exec(QStringLiteral("CREATE TRIGGER historico_recusado BEFORE INSERT ON MudancaPrecos "
                        "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    abrir();
    digitarEnter(linhaDe("A1"), 6, QStringLiteral("12"));
    janelateste::tecla(w->DBGrid1, Qt::Key_Return);   // special price -> next row: the row is posted
    EXPECT_EQ(dinheiro("Preco_Tabela", "A1"), Currency::fromInt(10));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM MudancaPrecos")), 0);
    // The trigger's own text must reach the clerk, so the message has to carry the database's
    // reason and not just a general failure.
    EXPECT_TRUE(respostas.ultimo().contains(QStringLiteral("disco cheio"))) << respostas.ultimo().toStdString();
    EXPECT_EQ(celula("A1", 6), u"10,00");

    exec(QStringLiteral("DROP TRIGGER historico_recusado"));
    digitarEnter(linhaDe("A1"), 6, QStringLiteral("12"));
    janelateste::tecla(w->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(dinheiro("Preco_Tabela", "A1"), Currency::fromInt(12));
    // Anterior is 10 again, so the refused attempt left no trace in the stored price or in what
    // the window takes as the old one.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM MudancaPrecos WHERE Produto = 'A1' AND Anterior = 10 AND Novo = 12")), 1);
    EXPECT_EQ(celula("A1", 6), u"12,00");
}

// Two workstations with the price table open: the second types a price of a
// product whose price the first has changed since the grid showed it. Its
// row is refused with the message, the grid shows the stored price, and the
// clerk's second try is written.
TEST_F(JanelaTabelaPrecos, APriceChangedAtAnotherWorkstationIsShownNotOverwritten)
{
    // A second connection to the same database plays the other workstation. It is asserted because
    // the code below dereferences it.
    auto outra = bancoteste::OutraEstacao(d);
    ASSERT_TRUE(outra);
    abrir();
    // The same row number serves both windows, which works because both open with the same
    // unfiltered selection and order.
    const int a1 = linhaDe("A1");
    EXPECT_EQ(celula("A1", 6), u"10,00");
    {
        // This window works on the other connection. It is closed and deleted inside the block,
        // well before that connection is closed at the end of the test.
        QPointer<TFTabelaPrecos> primeira = new TFTabelaPrecos(outra.get(), outra.get());
        primeira->show();
        primeira->DBGrid1->setCurrentIndex(primeira->Modelo->index(a1, 6));
        ASSERT_TRUE(primeira->DBGrid1->Digitar(a1, 6, QStringLiteral("15")));
        janelateste::tecla(primeira->DBGrid1, Qt::Key_Return);
        janelateste::tecla(primeira->DBGrid1, Qt::Key_Return);   // on to the next row: posted
        // dinheiro reads through d, so seeing 15 here proves that the other connection's change is
        // visible outside it.
        EXPECT_EQ(dinheiro("Preco_Tabela", "A1"), Currency::fromInt(15));
        respostas.padrao(ui::Botao::Sim);
        primeira->close();
        delete primeira.data();
    }
    EXPECT_EQ(celula("A1", 6), u"10,00");   // this grid still shows what it read

    // The window still holds 10 as the price it read, while the database holds 15. Storing 12 must
    // be refused on that difference.
    digitarEnter(a1, 6, QStringLiteral("12"));
    janelateste::tecla(w->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(respostas.ultimo(), db::staleMessage());
    EXPECT_EQ(dinheiro("Preco_Tabela", "A1"), Currency::fromInt(15));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM MudancaPrecos")), 1);   // the other workstation's 10 -> 15
    // Back in Browse, the row has no pending edit, so the refused 12 cannot be posted later by
    // moving to another row.
    EXPECT_EQ(w->QProdutos->state(), db::State::Browse);
    EXPECT_EQ(celula("A1", 6), u"15,00");

    // Seen the new price, the clerk types again: written, with its history row.
    digitarEnter(a1, 6, QStringLiteral("12"));
    janelateste::tecla(w->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(dinheiro("Preco_Tabela", "A1"), Currency::fromInt(12));
    // Anterior is 15, not 10: the history records the price that was actually replaced.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM MudancaPrecos WHERE Produto = 'A1' AND Anterior = 15 AND Novo = 12")),
              1);
    // What is cached under this connection's name is dropped before the connection closes.
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

TEST_F(JanelaTabelaPrecos, WithoutThePriceRightTheGridTakesNothing)
{
    semDireito << direitos::Coluna(Direito::AlterarPreco);
    abrir();
    // Row 0 is A1 in the opening order, so the price checked next belongs to the cell that refused
    // the typing.
    EXPECT_FALSE(w->DBGrid1->Digitar(0, 6, QStringLiteral("99")));
    EXPECT_EQ(dinheiro("Preco_Tabela", "A1"), Currency::fromInt(10));
}

TEST_F(JanelaTabelaPrecos, SupergroupFilterIsReadOnlyUntilReleased)
{
    abrir();
    // Switches the group button over to supergroups, so the next press uses the supergroup picker
    // and its fixed 02.
    w->BBAlterarGrupoClick();
    EXPECT_EQ(w->LGrupo->text(), u"Supergrupo");
    w->BBGrupoClick(true);
    EXPECT_EQ(respostas.ultimo(), u"Este filtro torna a tabela \"somente para consulta\"");
    EXPECT_EQ(w->EGrupo->text(), u"Transmissão");
    // Supergroup 02 holds group 08, which has B1 and B2; B2 stays out because it is inactive.
    EXPECT_EQ(listados(), QStringList({"B1"}));
    EXPECT_TRUE(w->SomenteConsulta());
    EXPECT_FALSE(w->DBGrid1->Digitar(0, 6, QStringLiteral("99")));

    // Releasing puts the whole opening selection back, inactive products still out.
    w->BBGrupoClick(false);
    EXPECT_EQ(w->EGrupo->text(), u"Todos");
    EXPECT_EQ(listados(), QStringList({"A1", "A2", "B1"}));
    EXPECT_TRUE(w->DBGrid1->Digitar(0, 6, QStringLiteral("11")));
}

TEST_F(JanelaTabelaPrecos, OneSelectionGivesTheSameProductsToGridBulkChangeAndList)
{
    abrir();
    // Group 07 alone gives A1 and A2, supplier 0042 alone gives A1 and B1; both together leave A1.
    w->BBGrupoClick(true);
    w->BBFornecedorClick(true);
    EXPECT_EQ(w->EFornecedor->text(), u"Peças Sul Ltda");
    EXPECT_EQ(listados(), QStringList({"A1"}));
    // The list gets the window's own selection, so any difference from the grid comes from how the
    // two apply it.
    auto linhas = LinhasLista(d, ListaPrecos::SimplesI, w->Selecao(), {});
    QStringList daLista;
    for (linhas->First(); !linhas->Eof(); linhas->Next()) daLista << linhas->FieldByName(QStringLiteral("Produto")).AsString();
    EXPECT_EQ(daLista, listados());

    // A text that is not a number changes nothing and writes no audit row.
    w->EValor->setText(QStringLiteral("dez"));
    w->AlterarPrecos(TFTabelaPrecos::Alteracao::PrecoPercentual);
    EXPECT_EQ(respostas.ultimo(), MensagemPercentualInvalido);
    w->AlterarPrecos(TFTabelaPrecos::Alteracao::MoedaEstrangeira);
    EXPECT_EQ(respostas.ultimo(), MensagemValorInvalido);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca")), 0);
    // A number that takes a price beyond what a price holds: told, nothing
    // changed, no audit row; one of more digits than a number holds is no
    // number at all.
    w->EValor->setText(QStringLiteral("99999999999999"));
    // Fourteen nines can be read as a number, so the refusal comes from the resulting price.
    // Twenty nines, tried afterwards, already fail as a number and bring the other message.
    for (const auto a : {TFTabelaPrecos::Alteracao::PrecoValor, TFTabelaPrecos::Alteracao::PrecoPercentual}) {
        w->AlterarPrecos(a);
        EXPECT_EQ(respostas.ultimo(), MensagemPrecoForaDoLimite);
    }
    w->EValor->setText(QStringLiteral("99999999999999999999"));
    w->AlterarPrecos(TFTabelaPrecos::Alteracao::PrecoValor);
    EXPECT_EQ(respostas.ultimo(), MensagemValorInvalido);
    EXPECT_EQ(dinheiro("Preco_Tabela", "A1"), Currency::fromInt(10));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca")), 0);

    // 10 % on A1 gives 10 × 1,10 = 11.
    w->EValor->setText(QStringLiteral("10"));
    w->AlterarPrecos(TFTabelaPrecos::Alteracao::PrecoPercentual);
    EXPECT_EQ(respostas.ultimo(), MensagemProcessoRealizado);
    EXPECT_EQ(dinheiro("Preco_Tabela", "A1"), Currency::fromInt(11));
    // A2 shares the group and B1 the supplier, so these two would change if the bulk update
    // ignored either filter.
    EXPECT_EQ(dinheiro("Preco_Tabela", "A2"), Currency::fromInt(20));
    EXPECT_EQ(dinheiro("Preco_Tabela", "B1"), Currency::fromInt(30));
    EXPECT_EQ(celula("A1", 6), u"11,00");   // the grid shows the new price
}

TEST_F(JanelaTabelaPrecos, MarksOfOtherSuppliersAreResetOnClose)
{
    // B2 is marked before the window opens, so its mark is not this window's to clear.
    exec(QStringLiteral("UPDATE Cad_Produtos SET ExcluirTabela = 'T' WHERE Produto = 'B2'"));   // another workstation's
    abrir();
    w->BBFornecedorClick(true);
    w->BBGrupoClick(true);
    w->BBGrupoClick(false);   // released with the supplier down: other suppliers' products are marked
    EXPECT_EQ(w->Marcados(), QStringList({"A2"}));
    // Two marks are stored: B2 from before and A2, whose supplier is 0050, from this window.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE ExcluirTabela = 'T'")), 2);
    respostas.padrao(ui::Botao::Sim);
    EXPECT_TRUE(w->close());
    // One mark is left, B2's. Clearing the whole column on closing would give 0 and wipe the other
    // workstation's mark.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE ExcluirTabela = 'T'")), 1);
}

TEST_F(JanelaTabelaPrecos, ClosingWithoutValidityAsksAndNoKeepsEverything)
{
    abrir();
    // Puts the header record in edit, so closing meets an unsaved title as well as the missing
    // validity period.
    w->DBNavigator1->Clicar(ui::DBNavigator::Alterar);
    janelateste::digitar(w->findChild<QLineEdit*>(QStringLiteral("DBETitulo3")), QStringLiteral("Cartão"));
    respostas.responder(ui::Botao::Nao);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(respostas.ultimo(), u"O período de validade não foi digitado, deseja continuar?");
    EXPECT_TRUE(w->isVisible());
    // After No the typed title is still pending in the open window and not stored. The Yes below
    // closes the window and stores it.
    EXPECT_TRUE(valor(QStringLiteral("SELECT Titulo3 FROM TabelaPrecos")).toString().isEmpty());
    respostas.responder(ui::Botao::Sim);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(valor(QStringLiteral("SELECT Titulo3 FROM TabelaPrecos")).toString(), u"Cartão");
}

// Adds stock to the seeded products for the lists. Most of these tests build lists straight from
// the database and leave w null.
class ListasTabelaPrecos : public JanelaTabelaPrecos {
protected:
    void SetUp() override
    {
        JanelaTabelaPrecos::SetUp();
        if (HasFatalFailure()) return;
        // A1 has a quantity that rounds to 0,00 yet is above zero, A2 has plain stock, and B1's 5
        // is on a cancelled row, so it counts as no stock. B2 has no stock row.
        const struct { const char* produto; double q; const char* cancelado; } estoque[] = {
            {"A1", 0.005, "F"}, {"A2", 3.0, "F"}, {"B1", 5.0, "T"},
        };
        for (const auto& e : estoque)
            inserir(QStringLiteral("Estoque"), {{"Produto", e.produto}, {"Quantidade", e.q}, {"Cancelado", e.cancelado}});
    }
    // Uses a default selection, meaning no group or supplier filter, and returns the codes in
    // printing order.
    QStringList produtos(ListaPrecos l, bool zerado)
    {
        OpcoesLista o;
        o.mostrarZerado = zerado;
        auto m = LinhasLista(d, l, SelecaoTabela{}, o);
        QStringList r;
        for (m->First(); !m->Eof(); m->Next()) r << m->FieldByName(QStringLiteral("Produto")).AsString();
        return r;
    }
};

TEST_F(ListasTabelaPrecos, ZeroStockThresholdsDiffer)
{
    EXPECT_EQ(produtos(ListaPrecos::SimplesI, false), QStringList({"A2"}));           // 0.005 counts as zero here
    EXPECT_EQ(produtos(ListaPrecos::SimplesII, false), QStringList({"A1", "A2"}));    // not here
    EXPECT_EQ(produtos(ListaPrecos::Completa, false), QStringList({"A1", "A2"}));
    // B1 comes first because its group Correias sorts before Filtros, although its code 08 is
    // higher than 07.
    EXPECT_EQ(produtos(ListaPrecos::SimplesI, true), QStringList({"B1", "A1", "A2"}));   // by group name
}

TEST_F(ListasTabelaPrecos, CompleteListPrintsOnlyTitledPriceColumns)
{
    ContextoListas ctx;
    ctx.banco = &d;
    // The header is filled by hand instead of read from TabelaPrecos. The empty third and fifth
    // titles stand between used ones, so columns must be matched by position.
    ctx.cabecalho.titulos = {QStringLiteral("Atacado"), QStringLiteral("Varejo"), QString(), QStringLiteral("Prazo"),
                             QString(), QStringLiteral("Cartão")};
    // With 10 % on the first column, A1's 10 prints as the 11,00 looked for below.
    ctx.cabecalho.percentuais[0] = 10.0;
    OpcoesLista o;
    auto m = LinhasLista(d, ListaPrecos::Completa, {}, o);
    auto r = CriarLista(ListaPrecos::Completa, *m, ctx, o, report::DadosEmpresa{QStringLiteral("Transportes Teste")});
    // The text lines are read from the prepared report, so prepare() comes first.
    r->prepare();
    const QString texto = r->textLines().join(u'\n');
    for (const char* t : {"Atacado", "Varejo", "Prazo", "Cartão", "Embalagem", "Tabela de preços completa (normal)", "11,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
}

// A figure and the text column after it never run together ("17,00 UN"):
// the text starts a clear gap after the figure's right edge, in the column
// headings and in the rows, in every list.
TEST_F(ListasTabelaPrecos, AFigureAndTheTextAfterItNeverRunTogether)
{
    exec(QStringLiteral("UPDATE Cad_Produtos SET Unidade = 'UN', Embalagem = 'CX 12', Preco_Tabela = 17"));
    ContextoListas ctx;
    ctx.banco = &d;
    ctx.cabecalho.titulos = {QStringLiteral("Atacado"), QStringLiteral("Varejo"), QString(), QStringLiteral("Prazo"),
                             QString(), QStringLiteral("Cartão")};
    OpcoesLista o;
    o.mostrarZerado = true;
    for (ListaPrecos l : {ListaPrecos::SimplesI, ListaPrecos::SimplesII, ListaPrecos::Completa, ListaPrecos::Total,
                          ListaPrecos::Continua, ListaPrecos::Promocao}) {
        SCOPED_TRACE(int(l));
        auto m = LinhasLista(d, l, {}, o);
        auto r = CriarLista(l, *m, ctx, o, report::DadosEmpresa{QStringLiteral("Transportes Teste")});
        // The check works on the layout of the bands, before prepare(), so it does not depend on
        // the length of the printed values.
        for (report::Band* b : {&r->columnHeader(), &r->detail()}) {
            std::vector<const report::Text*> textos;
            for (const auto& item : b->items)
                if (const report::Text* t = item->comoTexto()) textos.push_back(t);
            // Sorting by left edge puts each text next to its neighbour on the page, whatever
            // order the items were added in.
            std::sort(textos.begin(), textos.end(),
                      [](const report::Text* a, const report::Text* c) { return a->rect.left() < c->rect.left(); });
            for (size_t i = 1; i < textos.size(); ++i) {
                // Neighbours at different heights sit on different lines of the band and may share
                // horizontal space.
                if (textos[i]->rect.top() != textos[i - 1]->rect.top()) continue;
                // Right alignment is what marks a figure here; anything else counts as text. The
                // order matters: a text followed by a figure is not checked.
                const bool figura = textos[i - 1]->alignment & Qt::AlignRight;
                const bool texto = !(textos[i]->alignment & Qt::AlignRight);
                if (figura && texto) {
                    // A figure ending at 50 needs the next text to start at 52 or later, in the
                    // layout's units.
                    EXPECT_GE(textos[i]->rect.left() - textos[i - 1]->rect.right(), 2.0) << i;
                }
            }
        }
        if (l == ListaPrecos::SimplesI) {
            r->prepare();
            EXPECT_TRUE(r->textLines().join(u'\n').contains(u"17,00"_qs));
            // A PDF is written for viewing when the variable names a folder; ordinary runs skip
            // this.
            if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
                EXPECT_TRUE(r->exportPdf(QDir(pasta).filePath(QStringLiteral("tabela-precos-simples-i.pdf"))));
            }
        }
    }
}

TEST_F(ListasTabelaPrecos, WordListsConvertParagraphsIntoTableRows)
{
    // With B1 moved to group 07 and B2 gone, one group holds three products, which exactly fill
    // one Mod II line.
    exec(QStringLiteral("UPDATE Cad_Produtos SET Grupo = '07' WHERE Produto = 'B1'"));
    exec(QStringLiteral("DELETE FROM Cad_Produtos WHERE Produto = 'B2'"));
    const DocumentoLista mod2 = MontarDocumentoWord(d, ModeloWord::ModII, {}, true, true, QStringLiteral("Transportes Teste"));
    // Six columns are three pairs of code and price. The five paragraphs are the title, three for
    // the group and one product line.
    EXPECT_EQ(mod2.colunas, 6);
    ASSERT_EQ(mod2.paragrafos.size(), 5);
    EXPECT_EQ(mod2.paragrafos[0], qMakePair(QStringLiteral("Tabela de preços - Transportes Teste"), 14.0));
    EXPECT_EQ(mod2.paragrafos[2].first, u"Grupo = \tFiltros");
    EXPECT_EQ(mod2.paragrafos[4].first, u"A1\tR$ 10,00\tA2\tR$ 20,00\tB1\tR$ 30,00");

    // Mod I without price shows the reference; a product with stock 0 is left out when asked.
    const DocumentoLista mod1 = MontarDocumentoWord(d, ModeloWord::ModI, {}, false, false, QStringLiteral("Transportes Teste"));
    EXPECT_EQ(mod1.colunas, 5);
    // The title, three group paragraphs and two products make six. B1 is left out for its
    // cancelled stock, while A1's 0.005 keeps it in although it prints as 0,00.
    ASSERT_EQ(mod1.paragrafos.size(), 6);
    EXPECT_EQ(mod1.paragrafos[4].first, u"A1\tPeça A1\tGeral\tREF-A1\t0,00");
    EXPECT_EQ(mod1.paragrafos[5].first, u"A2\tPeça A2\tGeral\tREF-A2\t3,00");

    QTemporaryDir pasta;
    QList<word::Paragrafo> ps;
    for (const auto& p : mod1.paragrafos) ps << word::Paragrafo{p.first, p.second};
    const QString arquivo = pasta.filePath(QStringLiteral("lista.docx"));
    ASSERT_TRUE(word::SalvarTabela(arquivo, ps, mod1.colunas));
    const auto lidas = word::LerTabela(arquivo);
    ASSERT_EQ(lidas.size(), 6);
    // Tabs in a paragraph become cell borders. The title has none, so it fills the first cell and
    // the row is padded to five.
    EXPECT_EQ(lidas[0].celulas, QStringList({"Tabela de preços - Transportes Teste", "", "", "", ""}));
    EXPECT_EQ(lidas[0].pontos, 14);
    EXPECT_EQ(lidas[2].celulas, QStringList({"Grupo = ", "Filtros", "", "", ""}));
    EXPECT_EQ(lidas[5].celulas, QStringList({"A2", "Peça A2", "Geral", "REF-A2", "3,00"}));
    EXPECT_EQ(lidas[5].pontos, 12);
}

TEST_F(ListasTabelaPrecos, WordButtonWritesTheDocumentInTheWorkingFolder)
{
    exec(QStringLiteral("DELETE FROM Cad_Produtos WHERE Produto = 'B2'"));
    QTemporaryDir pasta;
    // The document goes to the current folder, so the test moves there and moves back before the
    // temporary folder is removed.
    const QString antes = QDir::currentPath();
    QDir::setCurrent(pasta.path());
    QString aberto;
    const auto abrirAntes = AbrirDocumentoWord;
    // The replacement notes the path instead of opening the document. It refers to a local
    // variable, so the former function must be put back before the test ends.
    AbrirDocumentoWord = [&](const QString& a) { aberto = a; };
    abrir();
    respostas.padrao(ui::Botao::Sim);
    w->RelatorioClick(8);
    AbrirDocumentoWord = abrirAntes;
    QDir::setCurrent(antes);
    EXPECT_EQ(aberto, pasta.filePath(QStringLiteral("Tabela de precos Mod II.docx")));
    // Two groups give 1 + 2 × (3 + 1) = 9 rows: A1 and A2 share one line, B1 has its own.
    EXPECT_EQ(word::LerTabela(aberto).size(), 9);   // title, then per group three paragraphs and one line
}

}
