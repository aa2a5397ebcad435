// The registrations window over register tables of its own: tabs, rights,
// searches, keyboard and the client handlers, and a picture of each tab.
#include "BancoCadastros.h"

#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "platform/db/Table.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "registrations/RegrasClientes.h"
#include "registrations/RegrasProdutos.h"
#include "registrations/UCadastros.h"
#include "registrations/ListagensCadastros.h"
#include "platform/report/Report.h"
#include <QRegularExpression>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QAbstractButton>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <map>
#include <memory>

using namespace registrations;
using ui::DBEdit;
using ui::DBNavigator;

namespace {

// Keys as the user types them (Qt Test is not linked here).
void tecla(QWidget* w, int key, const QString& texto = {})
{
    // sendEvent delivers at once, so the widget has handled both press and release when this
    // returns. The text is what an editor inserts; the key code serves keys such as Enter.
    QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &p);
    QKeyEvent s(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &s);
}
void digitar(QWidget* w, const QString& texto)
{
    // The upper-case letter gives the key code while the text keeps the case typed: 'x' is sent as
    // the X key with the text "x", so any change to capitals is the window's doing.
    for (QChar c : texto) tecla(w, QKeySequence(c.toUpper())[0].key(), QString(c));
}

// Fixture that stands in for the program around the window. It keeps one table per dataset name
// and hands them out through DefinirFonteDatasets, and it answers questions about rights from the
// list negados. A test adds its own tables or denials first and then builds TFCadastros, which
// finds them by name.
class Janela : public BancoCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        // The list is read on every question, so a test can deny a right after SetUp has run. Any
        // column not in the list is granted.
        direitos::DefinirFonte([this](const QString& c) { return negados.contains(c) ? "F" : "T"; });
        // One company and one person, because the window treats their tax numbers differently; the
        // third client has CCorrente 'T' and so belongs to the internal accounts.
        exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Tipo, CGC, Fone, Endereco, Cidade, UF, CCorrente, "
                            "Limite, Bloqueio, Aniversario) VALUES ('00001', 'TRANSPORTES ALFA LTDA', 'J', "
                            "'11.222.333/0001-81', '(11) 3333-4444', 'RUA DAS FLORES, 100', 'SÃO PAULO', 'SP', 'F', 5000, 'F', "
                            "'2020-05-01')"));
        exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Tipo, CGC, Fone, Endereco, Cidade, UF, CCorrente, "
                            "Limite, Bloqueio) VALUES ('00002', 'MARIA DA SILVA', 'F', '123.456.789-09', '(21) 2222-1111', "
                            "'AV. BRASIL, 2000', 'RIO DE JANEIRO', 'RJ', 'F', 800, 'F')"));
        exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, CCorrente, Bloqueio) VALUES ('0003', 'CAIXA INTERNO', 'T', 'F')"));
        // Cost 10 with a margin of 25 makes an ideal price of 12.50, different from the table
        // price of 15, so a test can tell the two apart.
        exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Custo, Margem, Preco_Tabela, Servico, Grupo, Referencia) "
                            "VALUES ('0001', 'PALETE DE MADEIRA', 10, 25, 15, 'F', '0001', 'PL / 789')"));
        exec(QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, Tabela, Promocao) VALUES ('0001', 'EMBALAGENS', 'Sim', 'Não')"));
        // TClientes and TCCorrente are two views of Cad_Clientes split by CCorrente, as TProdutos
        // and TServicos split Cad_Produtos by Servico.
        abrir("TClientes", "Cad_Clientes", {{"CCorrente", db::Op::Eq, "F"}});
        // Calculated fields are declared before the table is opened, so they exist when
        // OnCalcFields first has to fill them.
        tabelas["TClientes"]->AddCalculatedField(QStringLiteral("SaldoCAR"), db::FieldType::Money);
        tabelas["TClientes"]->AddCalculatedField(QStringLiteral("CAR3"), db::FieldType::DateTime);
        // Kept as a member because the handler below uses it each time a row is calculated, long
        // after SetUp has returned.
        calculo = std::make_unique<CalculoClientes>(d);
        tabelas["TClientes"]->OnCalcFields = [this](db::Dataset& ds) { calculo->Calcular(ds); };
        abrir("TCCorrente", "Cad_Clientes", {{"CCorrente", db::Op::Eq, "T"}});
        abrir("TFornecedores", "Cad_Fornecedores", {{"Transportador", db::Op::Eq, "F"}});
        abrir("TProdutos", "Cad_Produtos", {{"Servico", db::Op::Eq, "F"}});
        tabelas["TProdutos"]->AddCalculatedField(QStringLiteral("Ideal"), db::FieldType::Money);
        tabelas["TProdutos"]->OnCalcFields = [](db::Dataset& ds) { CalcularPrecosProduto(ds, nullptr); };
        abrir("TServicos", "Cad_Produtos", {{"Servico", db::Op::Eq, "T"}});
        abrir("TVendedores", "Cad_Vendedor");
        abrir("TOperacoes", "Operacoes");
        abrir("TDespesas", "Despesas");
        abrir("TFaturadores", "Cad_Faturadores");
        abrir("TGrupos", "Cad_Grupos");
        abrir("TGruposClientes", "Cad_GruposClientes");
        // An unregistered name gives a null pointer. Using find rather than the index operator
        // also keeps a mere question from adding an empty entry to the map.
        DefinirFonteDatasets([this](const QString& n) -> db::Dataset* {
            auto it = tabelas.find(n);
            return it == tabelas.end() ? nullptr : it->second.get();
        });
    }
    void TearDown() override
    {
        // Both sources capture this fixture, so they are removed before the tables go. The tables
        // in turn are destroyed before the base TearDown, since they work on its database.
        DefinirFonteDatasets({});
        direitos::DefinirFonte({});
        tabelas.clear();
        BancoCadastros::TearDown();
    }
    // Despite its name it only creates the table, sets the filter and stores it; opening is left
    // to the window or the test. Repeating a name destroys the earlier table, so no window may
    // still be using it.
    void abrir(const char* nome, const char* tabela, QList<db::Condition> filtro = {})
    {
        auto t = std::make_unique<db::Table>(d, QString::fromLatin1(tabela));
        t->SetFilter(filtro);
        tabelas[QString::fromLatin1(nome)] = std::move(t);
    }
    // The name must already have been given to abrir: an unknown one would add an empty entry and
    // dereference it.
    db::Dataset& ds(const char* nome) { return *tabelas[QString::fromLatin1(nome)]; }

    // Holding pointers means that adding another table never moves the ones the window already
    // uses.
    std::map<QString, std::unique_ptr<db::Table>> tabelas;
    std::unique_ptr<CalculoClientes> calculo;
    // Columns of denied rights, in the form direitos::Coluna gives them.
    QStringList negados;
};

TEST_F(Janela, AbasEFotos)
{
    // Collects the messages shown from here on, so the last line can demand that walking through
    // every tab raised none.
    RespostasRoteirizadas r;
    TFCadastros w;
    w.resize(1013, 700);
    w.show();
    // A minimum wider than 1013 would force the window past the size set above; each page gets a
    // little less because of the frame around it.
    EXPECT_LE(w.minimumSizeHint().width(), 1013);
    for (int i = 0; i < 9; ++i) EXPECT_LE(w.aba(i).pagina->minimumSizeHint().width(), 1000) << i;
    ASSERT_EQ(w.PageControl1->count(), 9);
    const QStringList legendas = {"Clientes", "Fornecedores", "Produtos", "Serviços", "Motoristas", "Operações",
                                  "C/C (interna)", "Plano de contas", "Recebimentos"};
    // Trimmed, so blanks used to pad a caption don't matter.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(w.PageControl1->tabText(i).trimmed(), legendas[i]);
    EXPECT_EQ(w.PageControl1->currentIndex(), int(TFCadastros::Clientes));
    EXPECT_EQ(w.Controle<QLineEdit>(QStringLiteral("DBENome"))->text(), QStringLiteral("TRANSPORTES ALFA LTDA"));

    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    // Every tab is visited even when no pictures are wanted, because showing a page is itself part
    // of the test.
    for (int i = 0; i < 9; ++i) {
        w.PageControl1->setCurrentIndex(i);
        QApplication::processEvents();
        if (!pasta.isEmpty()) {
            QDir().mkpath(pasta);
            w.grab().save(QStringLiteral("%1/cadastros-%2.png").arg(pasta).arg(i));
            // The clients tab has pages of its own. Page 0 is already in the picture just taken,
            // so only 1 and 2 are added, as cadastros-0-1.png and cadastros-0-2.png.
            if (i == 0)
                for (int p = 1; p < 3; ++p) {
                    w.PageControl2->setCurrentIndex(p);
                    QApplication::processEvents();
                    w.grab().save(QStringLiteral("%1/cadastros-0-%2.png").arg(pasta).arg(p));
                }
            w.PageControl2->setCurrentIndex(0);
        }
    }
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(u'|').toStdString();
}

TEST_F(Janela, AbrePelosProdutos)
{
    // The second argument makes the window open on the products tab.
    TFCadastros w(nullptr, true);
    EXPECT_EQ(w.PageControl1->currentIndex(), int(TFCadastros::Produtos));
    // Cost 10 plus 25 percent is 12.50, shown with a decimal comma. The box being filled also
    // proves that the calculated field reached the window.
    EXPECT_EQ(w.Controle<QLineEdit>(QStringLiteral("DBEIdeal"))->text(), QStringLiteral("12,50"));
}

TEST_F(Janela, DireitoPorAba)
{
    // Denied before the window is built, so the window meets the denial from the start.
    negados << direitos::Coluna(Direito::CadFornecedores);
    TFCadastros w;
    // A denied right switches off the bar that changes records; the tab itself stays, as the count
    // of 9 below shows.
    EXPECT_FALSE(w.aba(TFCadastros::Fornecedores).movimento->isEnabled());
    for (int i : {TFCadastros::Clientes, TFCadastros::Produtos, TFCadastros::Servicos, TFCadastros::CCorrente})
        EXPECT_TRUE(w.aba(i).movimento->isEnabled()) << i;
    EXPECT_EQ(w.PageControl1->count(), 9);
}

TEST_F(Janela, BuscaExataEOrdens)
{
    TFCadastros w;
    auto& a = w.aba(TFCadastros::Clientes);
    a.ordem->click();
    EXPECT_EQ(a.ordem->text(), QStringLiteral("Localizar por: Nome"));
    // The button changes more than its caption: the dataset is sorted by the field named on it.
    EXPECT_EQ(ds("TClientes").IndexFieldNames(), QStringLiteral("Nome"));
    ds("TClientes").First();
    const QString antes = ds("TClientes").FieldByName(QStringLiteral("Cliente")).AsString();
    w.BuscaChange(TFCadastros::Clientes, QStringLiteral("MARIA"));   // part of a name: no move
    EXPECT_EQ(ds("TClientes").FieldByName(QStringLiteral("Cliente")).AsString(), antes);
    w.BuscaChange(TFCadastros::Clientes, QStringLiteral("MARIA DA SILVA"));
    EXPECT_EQ(ds("TClientes").FieldByName(QStringLiteral("Cliente")).AsString(), QStringLiteral("00002"));
    // The mask follows the client found: 00002 is a person, so the box takes an 11-digit CPF.
    EXPECT_EQ(w.Controle<QLineEdit>(QStringLiteral("DBECGC"))->inputMask(), QStringLiteral("000.000.000-00;_"));
    // Each click steps to another order; with the one above, the sixth is expected to land on
    // Código.
    for (int i = 0; i < 5; ++i) a.ordem->click();
    EXPECT_EQ(a.ordem->text(), QStringLiteral("Localizar por: Código"));
    // Enter in the internal current accounts' search box goes to its grid.
    w.PageControl1->setCurrentIndex(TFCadastros::CCorrente);
    w.show();
    w.activateWindow();
    // A widget only has keyboard focus inside the active window, so without this hasFocus would be
    // false however Enter was handled.
    QApplication::setActiveWindow(&w);
    auto& cc = w.aba(TFCadastros::CCorrente);
    cc.busca->setFocus();
    tecla(cc.busca, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(cc.grade->hasFocus());
}

TEST_F(Janela, TeclasDoCliente)
{
    TFCadastros w;
    w.show();
    QApplication::setActiveWindow(&w);
    // Puts the record in edit so that what is typed reaches its fields.
    ds("TClientes").Edit();
    auto* tipo = w.Controle<QLineEdit>(QStringLiteral("DBEdit61"));
    tipo->setFocus();
    // Selected so that the accepted letter replaces the one already there.
    tipo->selectAll();
    // The x is refused and the j arrives as a capital J.
    digitar(tipo, QStringLiteral("xj"));
    EXPECT_EQ(ds("TClientes").FieldByName(QStringLiteral("Tipo")).AsString(), QStringLiteral("J"));
    auto* insc = w.Controle<QLineEdit>(QStringLiteral("DBEInscricao"));
    insc->setFocus();
    // A single letter i is enough to fill in the whole word.
    tecla(insc, Qt::Key_I, QStringLiteral("i"));
    EXPECT_EQ(ds("TClientes").FieldByName(QStringLiteral("Inscricao")).AsString(), QStringLiteral("ISENTO"));
    // Enter moves on to another control, so this box must lose the focus.
    tecla(insc, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(insc->hasFocus());
    // The birthday takes day, month and a two-digit year of the last hundred years.
    auto* aniversario = w.Controle<DBEdit>(QStringLiteral("DBEAniversario"));
    ASSERT_NE(aniversario, nullptr);
    EXPECT_EQ(aniversario->inputMask(), QStringLiteral("00/00/99;_"));
    aniversario->setFocus();
    aniversario->selectAll();
    // Clears the selected date. The cursor then goes to the start, because in a masked box the
    // digits land wherever it stands.
    tecla(aniversario, Qt::Key_Backspace);
    aniversario->setCursorPosition(0);
    digitar(aniversario, QStringLiteral("150340"));
    EXPECT_EQ(aniversario->text(), QStringLiteral("15/03/40"));
    // The year 40 is read as 1940: 2040 would lie outside the last hundred years.
    EXPECT_EQ(ds("TClientes").FieldByName(QStringLiteral("Aniversario")).AsDate(), QDate(1940, 3, 15));
    // Drops the edit, so none of the typed values is stored.
    ds("TClientes").Cancel();
}

TEST_F(Janela, PostReabreNavegadores)
{
    TFCadastros w;
    auto& a = w.aba(TFCadastros::Servicos);
    w.PageControl1->setCurrentIndex(TFCadastros::Servicos);
    w.show();
    QApplication::setActiveWindow(&w);
    a.movimento->Clicar(DBNavigator::Incluir);
    // A new service starts with the cursor in its own box, ready for typing.
    EXPECT_EQ(QApplication::focusWidget(), w.Controle<QWidget>(QStringLiteral("DBEServico")));
    // While the record is unsaved both bars are off, so the user can neither move away from it nor
    // start another change.
    EXPECT_FALSE(a.navegacao->isEnabled());
    EXPECT_FALSE(a.movimento->isEnabled());
    ds("TServicos").FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("S001"));
    // With 'T' the new row meets the filter of TServicos; a different value would not belong to
    // this tab.
    ds("TServicos").FieldByName(QStringLiteral("Servico")).SetAsString(QStringLiteral("T"));
    a.gravacao->Clicar(DBNavigator::Gravar);
    EXPECT_TRUE(a.navegacao->isEnabled());
    EXPECT_TRUE(a.movimento->isEnabled());
}

TEST_F(Janela, VariantesDoPerfil)
{
    // One caption expected under one profile. The same control can appear more than once:
    // LDBEObjetivo reads "Frete" under 3, "Desconto" under 67 and "Obj." under 0.
    struct Caso {
        int perfil;
        const char* controle;
        const char* texto;
    } casos[] = {
        {3, "LDBEValorMeta", "Boleto"},      {3, "LDBEObjetivo", "Frete"},
        {23, "LDBEFinal", "Venc. Alvará"},   {23, "LDBEDSP", "DSP"},
        {42, "LDBCBTabela", "Pasta"},        {64, "DBCBPromocao", "IPI Valor"},
        {66, "LDBEVendedorCPF", "CNPJ"},     {66, "LDBEVendedorRG", "Responsável"},
        {67, "LDBEObjetivo", "Desconto"},    {73, "LDBEReferencia", "ONU"},
        {76, "LDBECustoRateiado", "Encargos"}, {84, "LDBLCProdFornecedor", "Fabricante"},
        {85, "LDBEEmbalagem", "Numeração"},  {0, "LDBEObjetivo", "Obj."},
    };
    for (const Caso& c : casos) {
        // Set before the window is built, and each case builds a new window, so no caption is
        // carried over from the previous profile.
        perfil::Iniciar(c.perfil);
        TFCadastros w;
        QWidget* ctl = w.Controle<QWidget>(QString::fromLatin1(c.controle));
        ASSERT_TRUE(ctl) << c.controle;
        // The control may be a label or a button such as a check box. These have no common base
        // with text(), so each is tried by its own cast.
        const QString texto = qobject_cast<QLabel*>(ctl) ? qobject_cast<QLabel*>(ctl)->text()
                                                         : qobject_cast<QAbstractButton*>(ctl)->text();
        EXPECT_EQ(texto, QString::fromUtf8(c.texto)) << c.perfil << " " << c.controle;
    }
    perfil::Iniciar(42);
    {
        TFCadastros w;
        EXPECT_EQ(w.Controle<QComboBox>(QStringLiteral("DBCBTabela"))->count(), 11);
    }
    perfil::Iniciar(244);
    {
        TFCadastros w;
        auto* e = w.Controle<DBEdit>(QStringLiteral("DBEUltimaVenda"));
        ASSERT_TRUE(e);
        // Under this profile the box is tied to CAR3, one of the calculated fields added in SetUp.
        EXPECT_EQ(e->NomeCampo(), QStringLiteral("CAR3"));
    }
    perfil::Iniciar(6);
    // The credit limit is checked for a user without the administration right, so the denial joins
    // the profile before the window is built.
    negados << direitos::Coluna(Direito::Administrar);
    {
        TFCadastros w;
        EXPECT_TRUE(w.Controle<DBEdit>(QStringLiteral("DBELimite"))->SomenteLeitura);
    }
    // The profile outlives the test, so it is put back to 0 for those that follow.
    perfil::Iniciar(0);
}

TEST_F(Janela, RegistradaNoMenu)
{
    RegistrarJanelas();
    EXPECT_TRUE(comandos::Registrado(QStringLiteral("TFCadastros")));
    // The caller owns the window it gets back, hence the unique_ptr.
    std::unique_ptr<QWidget> w(comandos::CriarJanela(QStringLiteral("TFCadastros")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cadastros"));
    ASSERT_TRUE(qobject_cast<TFCadastros*>(w.get()));
    EXPECT_NE(qobject_cast<TFCadastros*>(w.get())->PageControl1->currentIndex(), int(TFCadastros::Produtos));
    // Cadastros > "Produtos" tells the window to open on its products page.
    w.reset(comandos::CriarJanela(QStringLiteral("TFCadastros"), comandos::OpcaoProdutos));
    ASSERT_TRUE(w);
    ASSERT_TRUE(qobject_cast<TFCadastros*>(w.get()));
    EXPECT_EQ(qobject_cast<TFCadastros*>(w.get())->PageControl1->currentIndex(), int(TFCadastros::Produtos));
}

// The client's special prices at the window's width: every column, the
// period included, shows its caption and values whole.
TEST_F(Janela, CondicoesEspeciaisMostramTodasAsColunas)
{
    exec(QStringLiteral("INSERT INTO ProdutoCliente (Preco, Produto, Cliente, Periodo, Quantidade) "
                        "VALUES (12.5, '0001', '00001', 30, 10)"));
    // Registered before the window is built, because the window asks for its datasets by name.
    abrir("TProdutoCliente", "ProdutoCliente");
    // Ties the rows to the current client, so the grid shows only prices of 00001, the first one.
    ds("TProdutoCliente").SetMaster(&ds("TClientes"), {{QStringLiteral("Cliente"), QStringLiteral("Cliente")}});
    RespostasRoteirizadas r;
    TFCadastros w;
    w.resize(1013, 700);
    w.show();
    w.PageControl2->setCurrentIndex(1);
    QApplication::processEvents();
    auto* g = w.findChild<QTableView*>(QStringLiteral("DBGProdutosCliente"));
    ASSERT_TRUE(g);
    ASSERT_EQ(g->model()->columnCount(), 5);
    EXPECT_EQ(g->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Periodo"));
    int soma = 0;
    for (int c = 0; c < 5; ++c) {
        // Each column must fit both its heading and its widest value, so neither is cut.
        EXPECT_GE(g->columnWidth(c), g->horizontalHeader()->sectionSizeHint(c)) << c;
        // QTableView makes this method protected while its base class leaves it public, so the
        // call goes through the base.
        EXPECT_GE(g->columnWidth(c), static_cast<QAbstractItemView*>(g)->sizeHintForColumn(c)) << c;
        soma += g->columnWidth(c);
    }
    // The columns together must also fit the visible width, or the last one would only be reached
    // by scrolling.
    EXPECT_LE(soma, g->viewport()->width());
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    if (!pasta.isEmpty()) w.grab().save(QStringLiteral("%1/cadastros-condicoes-especiais.png").arg(pasta));
}

TEST_F(Janela, ReferenciaDoMeioEDigitoEan)
{
    // Several references share one field, separated by slashes; the search has to compare each of
    // them, not the field as a whole.
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico, Grupo, Referencia) "
                        "VALUES ('0002', 'CAIXA', 'F', '0001', 'CX1 / 000000003159 / CX9')"));
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico, Grupo, Referencia) "
                        "VALUES ('0003', 'FITA', 'F', '0001', '000000005159')"));
    TFCadastros w(nullptr, true);
    db::Dataset& p = ds("TProdutos");
    w.PesquisaReferencia(QStringLiteral("000000003159"));   // the middle of three references
    EXPECT_EQ(p.FieldByName(QStringLiteral("Produto")).AsString(), u"0002");
    // "CX" begins two of the references and equals none, so the search reports no match and the
    // cursor stays on 0002.
    w.PesquisaReferencia(QStringLiteral("CX"));
    EXPECT_EQ(respostas.ultimo(), registrations::MensagemSemCorrespondencia);
    EXPECT_EQ(p.FieldByName(QStringLiteral("Produto")).AsString(), u"0002");

    // Check digit: weighted sum 40 gives 0 (a reference of 12 digits,
    // posted at once when the product was only shown).
    ASSERT_TRUE(p.Locate(QStringLiteral("Produto"), QStringLiteral("0003")));
    // Weights 1 and 3 alternate from the left over 000000005159: 5 + 3 + 5 + 27 = 40. A sum that
    // is already a multiple of ten must give 0 and not 10, so a single 0 is added as the
    // thirteenth digit.
    w.CalcularDigitoEAN13();
    EXPECT_EQ(valor(QStringLiteral("SELECT Referencia FROM Cad_Produtos WHERE Produto = '0003'")).toString(),
              u"0000000051590");
    // Without this the message read below could be one left from the search.
    respostas.limpar();
    w.CalcularDigitoEAN13();   // 13 characters now: refused, unchanged
    EXPECT_EQ(respostas.ultimo(), registrations::MensagemEanDozeNumeros);
    EXPECT_EQ(valor(QStringLiteral("SELECT Referencia FROM Cad_Produtos WHERE Produto = '0003'")).toString(),
              u"0000000051590");
}


// Every button of the tabs' "Relatórios" groups opens a registered window or
// routine; "Recadastramento" leaves the clients tab showing the same clients.
TEST_F(Janela, BotoesDeRelatoriosERecadastramento)
{
    modulo();
    coreteste::ComandosRegistrados registro(RegistrarJanelas, {});
    TFCadastros w;
    QStringList semComando;
    int botoes = 0;
    // The groups are found by how their object names begin, so a new group named the same way is
    // checked without changing the test.
    for (auto* g : w.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^GBRelatorios"))))
        for (auto* b : g->findChildren<QAbstractButton*>()) {
            ++botoes;
            // Each button carries the name of its command in this property; the registry is asked
            // whether that name exists.
            const QString c = b->property("comando").toString();
            if (!comandos::Registrado(c)) semComando << c;
        }
    // Guards the check below, which would pass without testing anything if no button were found.
    EXPECT_GE(botoes, 25);
    EXPECT_TRUE(semComando.isEmpty()) << semComando.join(u' ').toStdString();

    db::Dataset& c = ds("TClientes");
    // A row other than the first, so that a cursor sent back to the start would be noticed.
    ASSERT_TRUE(c.Locate(QStringLiteral("Cliente"), QStringLiteral("00002")));
    const int antes = c.RecordCount();
    QStringList linhas;
    // Takes the listing's text instead of showing it. The function refers to the local linhas, so
    // it is removed again right after the click.
    DefinirMostrarListagem([&](report::Report& r) { linhas = r.textLines(); });
    w.Controle<QAbstractButton>(QStringLiteral("SBRecadastramento"))->click();
    DefinirMostrarListagem({});
    EXPECT_TRUE(linhas.join(u'\n').contains(QStringLiteral("Recadastramento de clientes"))) << linhas.join(u'\n').toStdString();
    // Same count and same current row: whatever the listing did to the clients' dataset has been
    // undone.
    EXPECT_EQ(c.RecordCount(), antes);
    EXPECT_EQ(c.FieldByName(QStringLiteral("Cliente")).AsString(), u"00002");
    for (const QString& t : respostas.textos()) EXPECT_NE(t, comandos::MensagemIndisponivel);

    // The one-supplier question: No lists every supplier (no carrier), Yes
    // the current one; the tab shows the same suppliers afterwards.
    exec(QStringLiteral("INSERT INTO Cad_Fornecedores (Fornecedor, RazaoSocial, Transportador) VALUES ('00001', 'ALFA PAPEIS', 'F')"));
    exec(QStringLiteral("INSERT INTO Cad_Fornecedores (Fornecedor, RazaoSocial, Transportador) VALUES ('00002', 'BETA TINTAS', 'F')"));
    exec(QStringLiteral("INSERT INTO Cad_Fornecedores (Fornecedor, RazaoSocial, Transportador) VALUES ('00003', 'GAMA CARGAS', 'T')"));
    db::Dataset& f = ds("TFornecedores");
    // The suppliers were inserted by plain SQL after the window was built; reopening makes the
    // dataset read them.
    f.Close();
    f.Open();
    ASSERT_TRUE(f.Locate(QStringLiteral("Fornecedor"), QStringLiteral("00002")));
    DefinirMostrarListagem([&](report::Report& r) { linhas = r.textLines(); });
    for (const bool so : {false, true}) {
        respostas.limpar();
        // The question is asked during the click, so its answer has to be waiting beforehand.
        respostas.responder(so ? ui::Botao::Sim : ui::Botao::Nao);
        w.Controle<QAbstractButton>(QStringLiteral("SBFornecedoresCompleto"))->click();
        EXPECT_EQ(respostas.textos().value(0), QStringLiteral("Deseja imprimir só o fornecedor \n\"» BETA TINTAS «\""));
        const QString t = linhas.join(u'\n');
        // ALFA PAPEIS appears only when the answer was No, while the chosen supplier is in both
        // listings and the carrier in neither.
        EXPECT_EQ(t.contains(QStringLiteral("ALFA PAPEIS")), !so);
        EXPECT_TRUE(t.contains(QStringLiteral("BETA TINTAS")));
        EXPECT_FALSE(t.contains(QStringLiteral("GAMA CARGAS")));
        // Two of the three suppliers: the tab's own filter, which hides the carrier, is still in
        // force.
        EXPECT_EQ(f.RecordCount(), 2);
        EXPECT_EQ(f.FieldByName(QStringLiteral("Fornecedor")).AsString(), u"00002");
    }
    DefinirMostrarListagem({});
}

// Suppliers: Enter through the products grid appends after the last row; an
// empty product sends the focus to the supplier's code.
TEST_F(Janela, ProdutosDoFornecedorPeloEnter)
{
    exec(QStringLiteral("INSERT INTO Cad_Fornecedores (Fornecedor, RazaoSocial, Transportador) VALUES ('00001', 'PAPELARIA', 'F')"));
    exec(QStringLiteral("INSERT INTO ProdutoFornecedor (Fornecedor, Produto) VALUES ('00001', '0001')"));
    abrir("TProdutoFornecedor", "ProdutoFornecedor");
    ds("TProdutoFornecedor").SetMaster(&ds("TFornecedores"), {{QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor")}});
    // The master is opened first, so the detail table has a current supplier to follow when it
    // opens.
    ds("TFornecedores").Open();
    ds("TProdutoFornecedor").Open();
    TFCadastros w;
    w.resize(1013, 700);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.PageControl1->setCurrentIndex(TFCadastros::Fornecedores);
    QApplication::processEvents();
    auto* g = w.Controle<ui::DBGrid>(QStringLiteral("DBGProdutoFornecedor"));
    ASSERT_TRUE(g);
    g->setFocus();
    // Starts in the first cell, product 0001 of the supplier, so every step of Enter below begins
    // from a known place.
    g->IrPara(0, 0);
    ASSERT_EQ(g->model()->index(0, 0).data().toString(), u"0001");
    // From the first column Enter only goes to the second one of the same row.
    tecla(g, Qt::Key_Return);
    EXPECT_EQ(g->currentIndex().column(), 1);
    tecla(g, Qt::Key_Return);   // a product on the row: the blank line after the last one
    EXPECT_EQ(g->currentIndex().row(), g->model()->rowCount() - 1);
    EXPECT_EQ(g->currentIndex().column(), 0);
    // Back to the blank row, now in its last column, where Enter has to decide between another row
    // and leaving the grid.
    g->IrPara(g->model()->rowCount() - 1, 1);
    tecla(g, Qt::Key_Return);   // no product: the supplier's code
    // Lets any pending focus change take effect before the focus is read.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.Controle<QWidget>(QStringLiteral("DBEFornecedor")));
}

}  // namespace
