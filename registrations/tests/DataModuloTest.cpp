// The rules hung on the shared data module, and the window over it.
#include "BancoCadastros.h"

#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/Comandos.h"
#include "core/UEmpresa.h"
#include "core/UDataModule1.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/db/Query.h"
#include "registrations/Regras.h"
#include "registrations/RegrasProdutos.h"
#include "platform/ui/ControlesDados.h"
#include "registrations/UCadastros.h"
#include "platform/ui/OrdemTab.h"
#include "platform/testsupport/Janelas.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTabWidget>
#include <memory>

using namespace registrations;
using ui::DBGrid;
using ui::DBNavigator;

namespace {

// Runs the registrations window and the rules behind it against a real database seeded with one
// company, one client owing one title, one product and one row of price percentages. Tests act
// through the window's controls and handlers or through the datasets, then compare the dataset's
// view with what SQL finds in the tables. SetUp order matters: settings and seed rows come first,
// then the module, its rules and its creation step. Rights, profile, working folder and the module
// pointer are shared by the whole program, so tests that change them do so within this frame.
// Messages are collected by a scripted responder, and an empty list means that nothing was
// reported.
class ComDataModule : public BancoCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        config::DefinirPastaTrabalho(pasta.path());
        // Every right is granted by default; a test about permissions replaces this source with
        // its own.
        direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
        perfil::Iniciar(0);
        // The window test relies on this option being off when it expects the cost centre column
        // to be hidden.
        ajustes->CentroCustosCadastro = QStringLiteral("Não");
        ajustes.Aplicar();
        // The tax number goes in as bare digits on purpose, so that the punctuation found later
        // can only come from the module's rules.
        exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CGC) VALUES ('TRANSPORTES', '11222333000181')"));
        // The limit of 1000 less the single title of 250 inserted next gives the 750 available
        // that several tests expect.
        exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Tipo, CGC, CCorrente, Limite, Bloqueio) "
                            "VALUES ('00001', 'ALFA LTDA', 'J', '11.222.333/0001-81', 'F', 1000, 'F')"));
        exec(QStringLiteral("INSERT INTO CAReceber (Cliente, Valor, Emissao, Cancelado) VALUES ('00001', 250, '2024-02-03', 'F')"));
        exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Custo, Margem, Preco_Tabela, Servico) "
                            "VALUES ('0001', 'PALETE', 10, 25, 100, 'F')"));
        exec(QStringLiteral("INSERT INTO TabelaPrecos (Percentual1, Percentual3) VALUES (5, -10)"));
        dm = std::make_unique<TDataModule1>(d, d, bd::TipoBanco::Standard);
        DataModule1 = dm.get();
        // The rules are hung on the module before its creation step runs and before a test opens a
        // dataset, so both already work under them.
        InstalarRegras(*dm);
        dm->DataModule1Create();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the module goes, so that nothing can reach a
        // destroyed object through it. The module in turn goes before the base tear-down, because
        // it works over the base's database.
        DataModule1 = nullptr;
        dm.reset();
        direitos::DefinirFonte({});
        config::DefinirPastaTrabalho({});
        BancoCadastros::TearDown();
    }
    config::InstalacaoTemporaria ajustes;
    std::unique_ptr<TDataModule1> dm;
};

TEST_F(ComDataModule, RegrasNosDatasets)
{
    EXPECT_EQ(valor(QStringLiteral("SELECT CGC FROM Cad_Empresa")).toString(), QStringLiteral("11.222.333/0001-81"));
    // The price tables' row closed: every price is the list price.
    dm->TProdutos.Open();
    ASSERT_TRUE(dm->TProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0001")));
    // Cost 10 plus the margin of 25% is 12.50, written here as 1250 cents.
    EXPECT_EQ(dm->TProdutos.FieldByName(QStringLiteral("Ideal")).AsCurrency(), Currency::fromCents(1250));
    EXPECT_EQ(dm->TProdutos.FieldByName(QStringLiteral("Preco01")).AsCurrency(), Currency::fromInt(100));
    EXPECT_EQ(dm->TProdutos.FieldByName(QStringLiteral("Preco06")).AsCurrency(), Currency::fromInt(100));
    // With its row: each price takes its table's percentage.
    db::Query tabela(d, QStringLiteral("SELECT * FROM TabelaPrecos"));
    tabela.Open();
    // Positions count from 0 and columns from 1: Percentual1 lands in p[0] and Percentual3 in
    // p[2]. A negative percentage is a discount, so -10 turns a list price of 100 into 90.
    const auto p = PercentuaisTabelas(&tabela);
    EXPECT_EQ(p[0], Exact(5));
    EXPECT_EQ(p[2], Exact(-10));
    EXPECT_EQ(PrecoComPercentual(Currency::fromInt(100), p[2]), Currency::fromInt(90));
    dm->TClientes.Open();
    EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("SaldoCAR")).AsCurrency(), Currency::fromInt(750));
    // CAR3 carries the issue date of the client's title; with several titles it is the latest one,
    // as the re-reading test further down shows.
    EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("CAR3")).AsDate(), QDate(2024, 2, 3));
    EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("CAR")).AsCurrency(), Currency::fromInt(250));
}

TEST_F(ComDataModule, JanelaSobreOModulo)
{
    RespostasRoteirizadas r;
    {
        TFCadastros w;
        w.resize(1013, 700);
        w.show();
        // The flag is up while the window exists and is checked again after the inner block, where
        // the window's destruction must have lowered it and closed the clients.
        EXPECT_TRUE(dm->DataCadastroClienteAutomatico);
        EXPECT_TRUE(dm->TClientes.Active());
        EXPECT_EQ(w.Controle<QLineEdit>(QStringLiteral("DBENome"))->text(), QStringLiteral("ALFA LTDA"));
        EXPECT_EQ(w.Controle<QLineEdit>(QStringLiteral("DBESaldoCAR"))->text(), QStringLiteral("750,00"));
        // Without the cost-centre option the accounts tab shows no cost centre.
        EXPECT_TRUE(w.aba(TFCadastros::Despesas).grade->isColumnHidden(3));
        const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
        // Each page is shown and painted once, which exercises its controls even when no picture
        // folder is set; with the variable set, each page is also saved as a PNG.
        for (int i = 0; i < 9; ++i) {
            w.PageControl1->setCurrentIndex(i);
            QApplication::processEvents();
            if (!pasta.isEmpty()) w.grab().save(QStringLiteral("%1/modulo-%2.png").arg(pasta).arg(i));
        }
        // A new client typed with an existing client's tax number disappears.
        w.PageControl1->setCurrentIndex(TFCadastros::Clientes);
        w.aba(TFCadastros::Clientes).movimento->Clicar(DBNavigator::Incluir);
        ASSERT_EQ(dm->TClientes.state(), db::State::Insert);
        // Moving to another record is blocked while the insert is pending and allowed again once
        // it is dropped.
        EXPECT_FALSE(w.aba(TFCadastros::Clientes).navegacao->isEnabled());
        // The stored number is punctuated and this one is not, so the duplicate is found only if
        // the two forms are treated as equal.
        dm->TClientes.FieldByName(QStringLiteral("CGC")).SetAsString(QStringLiteral("11222333000181"));
        // The exit handler is called directly, standing in for the focus leaving the tax number
        // box.
        w.DBECGCExit();
        EXPECT_EQ(r.ultimo(), QStringLiteral("Cliente já cadastrado"));
        EXPECT_EQ(dm->TClientes.state(), db::State::Browse);
        // Cancelling the insert must put the cursor back on the existing client.
        EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("Cliente")).AsString(), QStringLiteral("00001"));
        EXPECT_TRUE(w.aba(TFCadastros::Clientes).navegacao->isEnabled());
        // F2 outside the special-price grid does nothing.
        r.limpar();
        w.Produtos1Click();
        EXPECT_TRUE(r.textos().isEmpty());
    }
    // The window is gone by now, so these two checks see what its destruction left behind.
    EXPECT_FALSE(dm->DataCadastroClienteAutomatico);
    EXPECT_FALSE(dm->TClientes.Active());
}

TEST_F(ComDataModule, CodigoDoProdutoLevaOEstoquePelaJanela)
{
    RespostasRoteirizadas r;
    exec(QStringLiteral("UPDATE Cad_Produtos SET Codigo = '00001', Grupo = '0001', ST = '000', CF = '44152000', "
                        "Unidade = 'UN' WHERE Produto = '0001'"));
    // Three stock rows hang on the old product code; all of them must follow when the code
    // changes.
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Cancelado) VALUES ('0001', 1, 'F')"));
    TFCadastros w(nullptr, true);
    auto& a = w.aba(TFCadastros::Produtos);
    ASSERT_TRUE(dm->TProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0001")));
    a.movimento->Clicar(DBNavigator::Alterar);
    ASSERT_EQ(dm->TProdutos.state(), db::State::Edit);
    // Changes the product's key itself, from 0001 to 0100, through the dataset that the window
    // edits.
    dm->TProdutos.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("0100"));
    a.gravacao->Clicar(DBNavigator::Gravar);
    // Back in Browse means that the save went through; if it did not, the collected messages are
    // printed to show what stopped it.
    EXPECT_EQ(dm->TProdutos.state(), db::State::Browse) << r.textos().join(u'|').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Produto = '0100'")).toInt(), 3);
    EXPECT_TRUE(a.movimento->isEnabled());
}

TEST_F(ComDataModule, PrecosEspeciaisDoCliente)
{
    RespostasRoteirizadas r;
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('0002', 'CAIXA', 'F')"));
    TFCadastros w;
    w.show();
    // Qt reports a focus widget only for the active window, and the last checks of this test
    // depend on it.
    QApplication::setActiveWindow(&w);
    w.PageControl2->setCurrentIndex(1);
    auto* g = w.Controle<DBGrid>(QStringLiteral("DBGProdutosCliente"));
    ASSERT_TRUE(g);
    ASSERT_TRUE(dm->TProdutoCliente.Active());
    EXPECT_EQ(g->model()->rowCount(), 1);   // only the blank line
    // The product picked goes into a new row of the client, the focus to "Qt.".
    w.ProdutoEscolhido(QStringLiteral("0001"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Cliente FROM ProdutoCliente WHERE Produto = '0001'")).toString(),
              QStringLiteral("00001"));
    EXPECT_EQ(g->currentIndex().column(), 3);
    // Column 2 is the price. The text uses the decimal comma, and the table must receive 12.5.
    EXPECT_TRUE(g->GravarCelula(0, 2, QStringLiteral("12,50")));
    EXPECT_EQ(valor(QStringLiteral("SELECT Preco FROM ProdutoCliente")).toDouble(), 12.5);
    // Column 1 shows the description belonging to the product code, although only the code was
    // given.
    EXPECT_EQ(g->model()->index(0, 1).data().toString(), QStringLiteral("PALETE"));
    // Enter walks the row, then goes to the next (blank) row.
    g->IrPara(0, 0);
    // Four steps lead from column 0 to column 4, the last one; the fifth leaves the row.
    for (int i = 0; i < 4; ++i) w.GradeEnter(g);
    EXPECT_EQ(g->currentIndex().column(), 4);
    w.GradeEnter(g);
    EXPECT_EQ(g->currentIndex().row(), 1);
    EXPECT_EQ(g->currentIndex().column(), 0);
    // In the period of a row without product the client's name takes the focus.
    g->setFocus();
    // Row 1 is the blank line after the single saved row, so this is the last column of a row
    // without product.
    g->IrPara(1, 4);
    w.GradeEnter(g);
    EXPECT_EQ(QApplication::focusWidget(), w.Controle<QWidget>(QStringLiteral("DBENome")));
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(u'|').toStdString();
}


// "Disponível" follows what the titles are now, as "Débito total" does, each
// time the clients are read again.
TEST_F(ComDataModule, DisponivelLidoDeNovoACadaLeitura)
{
    exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, CCorrente, Limite) VALUES ('00002', 'BETA', 'F', 500)"));
    dm->TClientes.Open();
    ASSERT_TRUE(dm->TClientes.Locate(QStringLiteral("Cliente"), QStringLiteral("00001")));
    // This first read matters: it makes the module work out the figures once, so that a value kept
    // from before the new titles would show up below.
    EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("SaldoCAR")).AsCurrency(), Currency::fromInt(750));
    // A posting elsewhere adds a title to each client.
    exec(QStringLiteral("INSERT INTO CAReceber (Cliente, Valor, Emissao, Cancelado) VALUES ('00001', 100, '2024-03-04', 'F')"));
    exec(QStringLiteral("INSERT INTO CAReceber (Cliente, Valor, Emissao, Cancelado) VALUES ('00002', 40, '2024-03-05', 'F')"));
    // The titles were added by plain SQL, behind the dataset's back; the refresh has to fetch
    // them. Client 00001 then owes 250 + 100 = 350 and has 1000 - 350 = 650 left, and client 00002
    // has 500 - 40 = 460.
    dm->TClientes.Refresh();
    EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("CAR")).AsCurrency(), Currency::fromInt(350));
    EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("SaldoCAR")).AsCurrency(), Currency::fromInt(650));
    EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("CAR3")).AsDate(), QDate(2024, 3, 4));
    ASSERT_TRUE(dm->TClientes.Locate(QStringLiteral("Cliente"), QStringLiteral("00002")));
    EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("SaldoCAR")).AsCurrency(), Currency::fromInt(460));
    EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("CAR")).AsCurrency(), Currency::fromInt(40));
}

// Blocking needs only its own right, and says so only once it is saved.
TEST_F(ComDataModule, BloqueioSoComODireitoDeLiberar)
{
    // Denies the right to edit clients and grants everything else, to show that blocking does not
    // ask for it.
    direitos::DefinirFonte([](const QString& c) { return c == u"CadCliente" ? QStringLiteral("F") : QStringLiteral("T"); });
    RespostasRoteirizadas r;
    TFCadastros w;
    ASSERT_TRUE(dm->TClientes.Locate(QStringLiteral("Cliente"), QStringLiteral("00001")));
    w.SpeedButton9Click();
    // The whole list is compared, so a second message, such as a refusal, would fail the test too.
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Cliente inativado com sucesso")});
    EXPECT_EQ(valor(QStringLiteral("SELECT Bloqueio FROM Cad_Clientes WHERE Cliente = '00001'")).toString(), QStringLiteral("T"));
    // The open dataset must agree with the table without being reopened by the test, and no edit
    // may be left pending.
    EXPECT_EQ(dm->TClientes.FieldByName(QStringLiteral("Bloqueio")).AsString(), QStringLiteral("T"));
    EXPECT_EQ(dm->TClientes.state(), db::State::Browse);
    r.limpar();
    // The same button reverses the state: the client blocked above is released here.
    w.SpeedButton9Click();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Cliente ativado com sucesso")});
    EXPECT_EQ(valor(QStringLiteral("SELECT Bloqueio FROM Cad_Clientes WHERE Cliente = '00001'")).toString(), QStringLiteral("F"));
    // Without the right to release blocks: the refusal alone, nothing saved.
    direitos::DefinirFonte([](const QString& c) { return c == u"LibBloqueio" ? QStringLiteral("F") : QStringLiteral("T"); });
    r.limpar();
    w.SpeedButton9Click();
    EXPECT_EQ(r.textos(), QStringList{direitos::MensagemSemPermissao});
    EXPECT_EQ(valor(QStringLiteral("SELECT Bloqueio FROM Cad_Clientes WHERE Cliente = '00001'")).toString(), QStringLiteral("F"));
}

// The company window opened from the menu works on the shared company
// dataset: opening it reformats the tax number, and what it saves is what
// the other windows read.
TEST_F(ComDataModule, JanelaDaEmpresaNoDatasetCompartilhado)
{
    RespostasRoteirizadas r;
    dm->TEmpresa.Open();
    // The module's creation step has already punctuated the number, so it is stripped again to
    // prove that opening this window formats it by itself.
    exec(QStringLiteral("UPDATE Cad_Empresa SET CGC = '11222333000181'"));
    RegistrarJanelaEmpresa();
    std::unique_ptr<QWidget> j(comandos::CriarJanela(QStringLiteral("TFEmpresa")));
    auto* w = qobject_cast<TFEmpresa*>(j.get());
    ASSERT_TRUE(w);
    // Compares addresses: the window must hold the module's own dataset, not another one over the
    // same table.
    EXPECT_EQ(&w->TEmpresa(), &dm->TEmpresa);
    EXPECT_EQ(valor(QStringLiteral("SELECT CGC FROM Cad_Empresa")).toString(), QStringLiteral("11.222.333/0001-81"));
    auto* fantasia = qobject_cast<QLineEdit*>(w->Controle(QStringLiteral("Fantasia")));
    ASSERT_TRUE(fantasia);
    fantasia->setFocus();
    // Typed as key events, so the text takes the same route through the bound box as a clerk's
    // would.
    janelateste::digitar(fantasia, QStringLiteral("ALFA"));
    // Closing has to save the pending text; the shared dataset and the table are then both
    // checked.
    EXPECT_TRUE(w->FecharEmpresa());
    EXPECT_EQ(dm->TEmpresa.FieldByName(QStringLiteral("Fantasia")).AsString(), QStringLiteral("ALFA"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Fantasia FROM Cad_Empresa")).toString(), QStringLiteral("ALFA"));
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(u'|').toStdString();
}

// The bank operation's Sicredi branch is typed on its tab.
TEST_F(ComDataModule, PostoDaOperacaoBancaria)
{
    RespostasRoteirizadas r;
    TFCadastros w;
    w.PageControl1->setCurrentIndex(TFCadastros::Operacoes);
    auto& a = w.aba(TFCadastros::Operacoes);
    a.movimento->Clicar(DBNavigator::Incluir);
    ASSERT_EQ(dm->TOperacoes.state(), db::State::Insert);
    dm->TOperacoes.FieldByName(QStringLiteral("Operacao")).SetAsString(QStringLiteral("01"));
    dm->TOperacoes.FieldByName(QStringLiteral("Descricao")).SetAsString(QStringLiteral("Bradesco"));
    auto* posto = w.Controle<QLineEdit>(QStringLiteral("DBEPosto"));
    ASSERT_TRUE(posto);
    // A new operation may already show a default branch in the box; selecting it makes the typed
    // digits replace it instead of joining it.
    posto->selectAll();
    janelateste::digitar(posto, QStringLiteral("12"));
    a.gravacao->Clicar(DBNavigator::Gravar);
    EXPECT_EQ(dm->TOperacoes.state(), db::State::Browse) << r.textos().join(u'|').toStdString();
    // The typed value must win over the default of 07 that an operation gets when none is given.
    EXPECT_EQ(valor(QStringLiteral("SELECT Posto FROM Operacoes WHERE Operacao = '01'")).toString(), QStringLiteral("12"));
}

// A new supplier as a clerk types it: Tab goes from the state to its city,
// there is no city to choose before the state, the city list holds the
// state's cities and another state takes the city away, and the tax-number box takes the register's mask as
// the clerk enters it (by person type; none while profile 8 types them free).
TEST_F(ComDataModule, FornecedorDigitadoUFAntesDaCidadeEMascaraDoCNPJ)
{
    // Two cities in one state and one in another, so a list that is not limited to the chosen
    // state would have three entries instead of two.
    exec(QStringLiteral("INSERT INTO MunicipiosIBGE (Cidade, IBGECidade, UF, CodUF) VALUES "
                        "('Campinas', '3509502', 'SP', '35'), ('Santos', '3548500', 'SP', '35'), ('Curitiba', '4106902', 'PR', '41')"));
    RespostasRoteirizadas r;
    TFCadastros w;
    w.resize(1013, 700);
    w.show();
    w.PageControl1->setCurrentIndex(TFCadastros::Fornecedores);
    QApplication::processEvents();
    auto& a = w.aba(TFCadastros::Fornecedores);
    a.movimento->Clicar(DBNavigator::Incluir);
    ASSERT_EQ(dm->TFornecedores.state(), db::State::Insert);

    auto* bairro = w.Controle<QWidget>(QStringLiteral("DBEForBairro"));
    auto* uf = w.Controle<QComboBox>(QStringLiteral("DBCBForUF"));
    auto* cidade = w.Controle<QComboBox>(QStringLiteral("DBLCForCidade"));
    ASSERT_TRUE(bairro && uf && cidade);
    EXPECT_EQ(ui::ProximoNoTab(bairro, &w), uf);

    // Before the state there is no city to choose (nothing typed there is lost).
    EXPECT_FALSE(cidade->isEnabled());

    // The state, then its city: Tab leads from one to the other.
    uf->setCurrentIndex(uf->findText(QStringLiteral("SP")));
    // Setting the index from code does not emit activated, which Qt keeps for the user's choice,
    // so the signal is sent by hand to make the window react.
    emit uf->activated(uf->currentIndex());
    EXPECT_EQ(dm->TFornecedores.FieldByName(QStringLiteral("UF")).AsString(), u"SP");
    EXPECT_TRUE(cidade->isEnabled());
    EXPECT_EQ(ui::ProximoNoTab(uf, &w), cidade);
    cidade->setFocus();
    // Lets the window handle the focus change before the list is counted.
    QApplication::processEvents();
    EXPECT_EQ(cidade->count(), 2);
    // Of Campinas and Santos, only Santos starts with S, so one key picks it and its IBGE code
    // 3548500 goes to the field.
    janelateste::tecla(cidade, Qt::Key_S, Qt::NoModifier, QStringLiteral("S"));
    EXPECT_EQ(dm->TFornecedores.FieldByName(QStringLiteral("IBGECIdade")).AsString(), u"3548500");

    // Another state takes the city away.
    uf->setCurrentIndex(uf->findText(QStringLiteral("PR")));
    emit uf->activated(uf->currentIndex());
    // Both sides must be emptied: the stored code, which belongs to a city of the former state,
    // and the choice shown in the box.
    EXPECT_TRUE(dm->TFornecedores.FieldByName(QStringLiteral("IBGECIdade")).IsNull());
    EXPECT_EQ(cidade->currentIndex(), -1);

    // The tax number's mask as the clerk enters the box, by person type.
    auto* cgc = w.Controle<QLineEdit>(QStringLiteral("DBEForCGC"));
    auto* tipo = w.Controle<QLineEdit>(QStringLiteral("DBEForTipo"));
    ASSERT_TRUE(cgc && tipo);
    struct Caso {
        const char* tipo;
        // The part after the semicolon tells Qt which character to show in the empty places. J
        // comes back as the third case to show that the mask is worked out at each entry, not
        // fixed by the first one.
        const char* mascara;
    } casos[] = {{"J", "00.000.000/0000-00;_"}, {"F", "000.000.000-00;_"}, {"J", "00.000.000/0000-00;_"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        tipo->setFocus();
        tipo->selectAll();
        janelateste::digitar(tipo, QString::fromLatin1(c.tipo));
        // Moving the focus does two things: it leaves the person type box, so the typed letter
        // takes effect, and it enters the tax number box, where the mask is chosen.
        cgc->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(cgc->inputMask(), QString::fromLatin1(c.mascara));
    }
    // Drops the half-typed supplier, so that the window does not close over a pending insert.
    a.gravacao->Clicar(DBNavigator::Cancelar);
}

TEST_F(ComDataModule, FornecedorSemMascaraNoPerfilQueDigitaOsNumerosLivres)
{
    perfil::Iniciar(8);
    // SetUp ran the creation step under profile 0; it is run again so that the module is set up
    // under profile 8 before the window is built.
    dm->DataModule1Create();
    RespostasRoteirizadas r;
    TFCadastros w;
    w.show();
    w.PageControl1->setCurrentIndex(TFCadastros::Fornecedores);
    w.aba(TFCadastros::Fornecedores).movimento->Clicar(DBNavigator::Incluir);
    auto* cgc = w.Controle<QLineEdit>(QStringLiteral("DBEForCGC"));
    ASSERT_TRUE(cgc);
    cgc->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(cgc->inputMask().isEmpty());
    w.aba(TFCadastros::Fornecedores).gravacao->Clicar(DBNavigator::Cancelar);
    // The profile belongs to the whole program, so the default used by the other tests is put
    // back.
    perfil::Iniciar(0);
}
}
