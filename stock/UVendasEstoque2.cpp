/*
 * Supplies the choosers, search bar and filter toggle shared by both stock windows, and implements
 * the second window, which queries the database again when its search changes. The search state is
 * held in Busca: handlers edit its mode, text, filters or similar-products part, and Executar
 * turns it into the model's rows and selects the first. The menu actions then work on the current
 * row, most of them opening a dialog for its product. The registration at the end picks one of the
 * two windows from the user's setting when the window is created.
 */
#include "stock/UVendasEstoque2.h"

#include "core/Comandos.h"
#include "core/BancoDados.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "registrations/ConsultaProdutos.h"
#include "registrations/UFornecedores2.h"
#include "registrations/UFotoProduto.h"
#include "registrations/UGrupos2.h"
#include "stock/UArmazenamento.h"
#include "stock/UEstoqueFiliais.h"
#include "stock/UListasProduto.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vendasestoque {

namespace {
// Returns the first column of the first row, trimmed, or an empty string when no row matches.
// AlternarFiltro answers an empty description by showing the code instead.
QString textoDe(db::Database& banco, const QString& sql, const QString& chave)
{
    db::sql::Statement q = db::sql::exec(banco, sql, {chave});
    QString r;
    // A false next() can mean no rows or a failed fetch, so checkFetch is called on that path.
    if (q->next()) r = q->value(0).toString().trimmed();
    else db::sql::checkFetch(*q);
    return r;
}
}

// Gives nullopt when there is no data module, when the chooser is closed without a choice, and
// when the chosen code is blank. The trimmed code is used both for the lookup and as the filter
// value: " 07 " becomes "07".
std::function<std::optional<Escolha>(db::Database&)> EscolherGrupo = [](db::Database& banco) -> std::optional<Escolha> {
    if (!DataModule1) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return std::nullopt;
    }
    const std::optional<ui::Escolha> e = ui::Perguntar<TFGrupos2>();
    if (!e || e->codigo.trimmed().isEmpty()) return std::nullopt;
    const QString c = e->codigo.trimmed();
    return Escolha{c, textoDe(banco, QStringLiteral("SELECT Descricao FROM Cad_Grupos WHERE Grupo = ?"), c)};
};

// Follows the same steps as EscolherGrupo, with the supplier's RazaoSocial as the description.
std::function<std::optional<Escolha>(db::Database&)> EscolherFornecedor = [](db::Database& banco) -> std::optional<Escolha> {
    if (!DataModule1) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return std::nullopt;
    }
    const std::optional<ui::Escolha> e = ui::Perguntar<TFFornecedores2>();
    if (!e || e->codigo.trimmed().isEmpty()) return std::nullopt;
    const QString c = e->codigo.trimmed();
    return Escolha{c, textoDe(banco, QStringLiteral("SELECT RazaoSocial FROM Cad_Fornecedores WHERE Fornecedor = ?"), c)};
};

// The explicit reference return type matters: without it the lambda would return a copy, and the
// caller's reference would outlive that temporary.
std::function<const db::NamedConnections&()> ConexoesFiliais = []() -> const db::NamedConnections& { return bd::Conexoes(); };

void AbrirJanelaRegistrada(const QString& nome)
{
    if (!comandos::Registrado(nome)) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    QWidget* w = comandos::CriarJanela(nome);
    // A dialog blocks in exec and is deleted here. Another kind of widget is shown and outlives
    // this call, so it has to arrange its own deletion, as the factory in RegistrarJanelas does
    // with WA_DeleteOnClose. A null result matches neither branch and nothing opens.
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
        delete w;
    } else if (w) {
        w->show();
    }
}

BarraConsulta CriarBarraConsulta(QWidget* pai, Modelo modelo)
{
    BarraConsulta b;
    // The caption assumes the search starts at Modo::Codigo, so a window using this bar must start
    // in that mode too.
    b.SBLocalizar = new QPushButton(LegendaModo(Modo::Codigo, modelo), pai);
    b.SBLocalizar->setObjectName(QStringLiteral("SBLocalizar"));
    b.SBLocalizar->setMinimumWidth(270);
    b.ELocalizar = new QLineEdit(pai);
    b.ELocalizar->setObjectName(QStringLiteral("ELocalizar"));
    b.SBGrupo = new QPushButton(QStringLiteral("Filtrar por grupo"), pai);
    b.SBGrupo->setObjectName(QStringLiteral("SBGrupo"));
    b.LGrupo = new QLabel(QStringLiteral("Todos"), pai);
    b.LGrupo->setObjectName(QStringLiteral("LGrupo"));
    b.SBFornecedor = new QPushButton(QStringLiteral("Filtrar por fornecedor"), pai);
    b.SBFornecedor->setObjectName(QStringLiteral("SBFornecedor"));
    b.LFornecedor = new QLabel(QStringLiteral("Todos"), pai);
    b.LFornecedor->setObjectName(QStringLiteral("LFornecedor"));
    // Being checkable makes clicked(bool) carry the new state, which the handlers receive as
    // pressionado.
    for (QPushButton* p : {b.SBGrupo, b.SBFornecedor}) p->setCheckable(true);
    // In a dialog, an auto-default button could be pressed by Enter; this leaves Enter to the
    // search edit.
    for (QPushButton* p : {b.SBLocalizar, b.SBGrupo, b.SBFornecedor}) p->setAutoDefault(false);
    return b;
}

bool AlternarFiltro(QPushButton* botao, QLabel* rotulo, bool pressionado, std::optional<QString>& filtro,
                    const std::function<std::optional<Escolha>(db::Database&)>& escolher, db::Database& banco)
{
    // The return value tells the caller whether to refresh. Releasing the button always counts as
    // a change.
    if (!pressionado) {
        filtro.reset();
        rotulo->setText(QStringLiteral("Todos"));
        return true;
    }
    const std::optional<Escolha> e = escolher(banco);
    if (!e) {
        // The click has already put the button down, so a refusal must lift it again. setChecked
        // does not emit clicked, so the handler is not entered a second time; the filter and label
        // are untouched.
        botao->setChecked(false);
        return false;
    }
    filtro = e->codigo;
    // The filter holds the code whatever the label says. Code "12" with an empty description shows
    // "12".
    rotulo->setText(e->descricao.isEmpty() ? e->codigo : e->descricao);
    return true;
}

}

using namespace vendasestoque;

TFVendasEstoque2::TFVendasEstoque2(db::Database& banco, QWidget* pai) : QWidget(pai), m_banco(banco)
{
    setObjectName(QStringLiteral("FVendasEstoque2"));
    setWindowTitle(Titulo);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    const BarraConsulta barra = CriarBarraConsulta(this, Modelo::M02);
    SBLocalizar = barra.SBLocalizar;
    ELocalizar = barra.ELocalizar;
    SBGrupo = barra.SBGrupo;
    SBFornecedor = barra.SBFornecedor;
    LGrupo = barra.LGrupo;
    LFornecedor = barra.LFornecedor;
    topo->addWidget(SBLocalizar);
    topo->addWidget(ELocalizar, 1);
    topo->addWidget(SBGrupo);
    topo->addWidget(LGrupo);
    topo->addWidget(SBFornecedor);
    topo->addWidget(LFornecedor);
    raiz->addLayout(topo);

    Modelo = new ModeloConsulta(banco, this);
    // Profile flag 25 changes what two columns show, not how many there are: the grid has 13
    // columns either way, and the later ones keep their positions.
    const bool nf25 = perfil::Ativo(25);
    Modelo->DefinirColunas({
        {Coluna::Produto, QStringLiteral("Código"), 70},
        {Coluna::Referencia, QStringLiteral("Referência"), 90},
        {Coluna::Descricao, QStringLiteral("Descrição"), 260},
        {Coluna::Localizacao, QStringLiteral("Localização"), 90},
        {Coluna::Unidade, QStringLiteral("Unid."), 45},
        {Coluna::Volumes, QStringLiteral("Vol."), 55},
        {Coluna::Estoque, QStringLiteral("Estoque"), 70},
        nf25 ? ColunaGrade{Coluna::Varejo, QStringLiteral("Varejo"), 70}
             : ColunaGrade{Coluna::Reservas, QStringLiteral("Reservas"), 70},
        nf25 ? ColunaGrade{Coluna::Cartao, QStringLiteral("Cartão"), 70}
             : ColunaGrade{Coluna::Saldo, QStringLiteral("Saldo"), 70},
        {Coluna::Pedidos, QStringLiteral("Pedidos"), 65},
        {Coluna::Producao, QStringLiteral("Produção"), 65},
        {Coluna::Preco, QStringLiteral("Preço"), 75},
        {Coluna::UVenda, QStringLiteral("U. venda"), 80},
    });
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(Modelo);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->verticalHeader()->hide();
    QPalette pal = DBGrid1->palette();
    pal.setColor(QPalette::HighlightedText, Qt::white);   // the selected row in white
    DBGrid1->setPalette(pal);
    // Runs after setModel, because the header has no sections to size before that.
    for (int i = 0; i < Modelo->Colunas().size(); ++i) DBGrid1->setColumnWidth(i, Modelo->Colunas().at(i).largura);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    raiz->addWidget(DBGrid1, 1);

    // One row per menu entry. The table's order is the menu's order, nome is the key Acao looks
    // up, and acao lets a single loop connect all the handlers.
    struct Item {
        const char* nome;
        const char* legenda;
        QKeySequence atalho;
        const char* textoAtalho;   // shown only (the shortcut belongs to an earlier item)
        void (TFVendasEstoque2::*acao)();
    };
    const Item itens[] = {
        {"Aplicacaodoproduto1", "Aplicação do produto", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A), "", &TFVendasEstoque2::AplicacaoProdutoClick},
        {"Armazens1", "Armazens", QKeySequence(Qt::CTRL | Qt::Key_A), "", &TFVendasEstoque2::ArmazensClick},
        {"Comprasdoproduto1", "Compras do produto", QKeySequence(Qt::CTRL | Qt::Key_O), "", &TFVendasEstoque2::ComprasProdutoClick},
        {"Estoquefiliais1", "Estoque filiais", QKeySequence(Qt::Key_F2), "", &TFVendasEstoque2::EstoqueFiliaisClick},
        {"Fotodoproduto1", "Foto do produto", QKeySequence(Qt::CTRL | Qt::Key_F), "", &TFVendasEstoque2::FotoProdutoClick},
        {"Gradedeprodutos1", "Grade de produtos", QKeySequence(Qt::CTRL | Qt::Key_G), "", &TFVendasEstoque2::GradeProdutosClick},
        {"Listarlotes1", "Listar lotes", QKeySequence(Qt::CTRL | Qt::Key_L), "", &TFVendasEstoque2::ListarLotesClick},
        {"Listarproducoes1", "Listar produções", QKeySequence(Qt::CTRL | Qt::Key_P), "", &TFVendasEstoque2::ListarProducoesClick},
        {"Listarpedidos1", "Listar pedidos", QKeySequence(Qt::CTRL | Qt::Key_D), "", &TFVendasEstoque2::ListarPedidosClick},
        {"Listarreservas1", "Listar reservas", QKeySequence(Qt::CTRL | Qt::Key_R), "", &TFVendasEstoque2::ListarReservasClick},
        {"Margensdelucroauxiliares1", "Margens de lucro auxiliares", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M), "", &TFVendasEstoque2::MargensClick},
        {"Produtossimilares1", "Produtos similares", QKeySequence(Qt::CTRL | Qt::Key_S), "", &TFVendasEstoque2::ProdutosSimilaresClick},
        // Both this item and "Grade de produtos" carry Ctrl+G; the key
        // reaches the first of them in menu order.
        {"Vendasdoproduto1", "Vendas do produto", QKeySequence(), "Ctrl+G", &TFVendasEstoque2::VendasProdutoClick},
    };
    for (const Item& it : itens) {
        // The captions contain accented letters, so they are decoded as UTF-8.
        QString legenda = QString::fromUtf8(it.legenda);
        // A menu draws the text after a tab in its shortcut column. It is text alone and binds no
        // key.
        if (*it.textoAtalho) legenda += u'\t' + QString::fromLatin1(it.textoAtalho);
        auto* a = new QAction(legenda, this);
        a->setObjectName(QString::fromLatin1(it.nome));
        a->setShortcut(it.atalho);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, it.acao);
        // Adding the action to the grid puts it in the popup menu; adding it to the window as well
        // makes its shortcut work from the search edit and the buttons.
        DBGrid1->addAction(a);
        addAction(a);
    }
    // Has to follow the loop, since the action is found by the object name given there.
    Acao(QStringLiteral("Produtossimilares1"))->setCheckable(true);

    connect(SBLocalizar, &QPushButton::clicked, this, &TFVendasEstoque2::SBLocalizarClick);
    connect(ELocalizar, &QLineEdit::returnPressed, this, &TFVendasEstoque2::ELocalizarEnter);
    connect(SBGrupo, &QPushButton::clicked, this, &TFVendasEstoque2::SBGrupoClick);
    connect(SBFornecedor, &QPushButton::clicked, this, &TFVendasEstoque2::SBFornecedorClick);

    // Height: the main window's client area less 69.
    int altura = 560;
    // A central widget 700 high gives 631, and one of 350 gives 281, which is raised to 300. With
    // no visible main window the height stays 560.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w); m && m->centralWidget() && m->isVisible())
            altura = std::max(300, m->centralWidget()->height() - 69);
    resize(1000, altura);
    // Runs the first query once the model and grid exist.
    Executar();
}

TFVendasEstoque2::~TFVendasEstoque2() = default;

// Returns null for a name not in the menu table, so the text passed must match it exactly.
QAction* TFVendasEstoque2::Acao(const QString& nome) const { return findChild<QAction*>(nome); }

void TFVendasEstoque2::Executar()
{
    ui::CursorEspera espera;
    // Catches just ErroComMensagem; another exception type passes on to the caller.
    try {
        Modelo->DefinirProdutos(ProdutosModelo02(m_banco, Busca));
    } catch (const ErroComMensagem& e) {
        // The list is emptied: no figures of an earlier search stay shown.
        Modelo->DefinirProdutos({});
        ui::ErroPadrao(e.mensagem());
    }
    // Each successful run with rows ends on row 0, so a handler that wants another row calls
    // IrPara after Executar.
    if (Modelo->rowCount() > 0) IrPara(0);
}

int TFVendasEstoque2::LinhaAtual() const
{
    const QModelIndex i = DBGrid1->currentIndex();
    // -1 stands for an empty grid. With rows but no current cell, the first row counts as current.
    return i.isValid() ? i.row() : (Modelo->rowCount() > 0 ? 0 : -1);
}

// The pointer leads into the model's own list and lasts until the next DefinirProdutos. Copy the
// needed fields before calling Executar.
const Produto* TFVendasEstoque2::ProdutoAtual() const
{
    const int l = LinhaAtual();
    return l >= 0 && l < Modelo->Produtos().size() ? &Modelo->Produtos().at(l) : nullptr;
}

// Callers pass a row they have already checked to be in range.
void TFVendasEstoque2::IrPara(int linha)
{
    const QModelIndex i = Modelo->index(linha, 0);
    DBGrid1->setCurrentIndex(i);
    DBGrid1->scrollTo(i);
}

void TFVendasEstoque2::SBLocalizarClick()
{
    // Only the mode moves on. Text typed without Enter takes no part in the query, which still
    // uses the Busca.texto and modoTexto of the last search.
    Busca.modo = ProximoModo(Busca.modo, Modelo::M02);
    SBLocalizar->setText(LegendaModo(Busca.modo, Modelo::M02));
    Executar();
    ELocalizar->setFocus();
}

void TFVendasEstoque2::ELocalizarEnter()
{
    const QString texto = ELocalizar->text();
    // Blank input does nothing, and the last search text stays in force.
    if (texto.trimmed().isEmpty()) return;
    // Keeps the mode the text was entered in, because the search button can change modo later
    // without changing the text.
    Busca.modoTexto = Busca.modo;
    Busca.texto = texto;
    Executar();
    // Searches the fresh rows, so it must follow Executar.
    const int l = Localizar(Modelo->Produtos(), Busca.modo, texto);
    // In these three modes a row has to match the text, whereas in the others having rows is
    // enough. With 4 rows and l = -1, Codigo reports no match while a mode outside the three goes
    // to row 0.
    const bool soLocaliza = Busca.modo == Modo::Codigo || Busca.modo == Modo::Fornecedor || Busca.modo == Modo::Grupo;
    if (Modelo->rowCount() == 0 || (soLocaliza && l < 0)) {
        ui::ShowMessage(QStringLiteral("Não há correspondência"));
        return;
    }
    IrPara(l >= 0 ? l : 0);
    DBGrid1->setFocus();
}

void TFVendasEstoque2::SBGrupoClick(bool pressionado)
{
    // A refused chooser changes nothing, so no query is run.
    if (!AlternarFiltro(SBGrupo, LGrupo, pressionado, Busca.grupo, EscolherGrupo, m_banco)) return;
    // Released with the supplier button down: its chooser comes again.
    if (!pressionado && SBFornecedor->isChecked())
        if (const std::optional<Escolha> f = EscolherFornecedor(m_banco)) {
            // Giving up this second chooser keeps the earlier supplier. The query runs in either
            // case, because the group has been cleared.
            Busca.fornecedor = f->codigo;
            LFornecedor->setText(f->descricao.isEmpty() ? f->codigo : f->descricao);
        }
    Executar();
}

void TFVendasEstoque2::SBFornecedorClick(bool pressionado)
{
    if (AlternarFiltro(SBFornecedor, LFornecedor, pressionado, Busca.fornecedor, EscolherFornecedor, m_banco)) Executar();
}

void TFVendasEstoque2::ProdutosSimilaresClick()
{
    QAction* a = Acao(QStringLiteral("Produtossimilares1"));
    // Decides by Busca and not by the action's check mark, which Qt has already flipped when
    // triggered arrives. This is why both paths set the mark themselves.
    if (!Busca.similares.ativo) {
        const Produto* p = ProdutoAtual();
        if (!p) {
            a->setChecked(false);
            return;
        }
        // Copied now, because Executar below replaces the list p points into.
        m_lembrado = p->produto;
        Busca.similares.ativo = true;
        Busca.similares.produto = p->produto;
        Busca.similares.referencia = p->referencia;
        ui::ExecutarAcao([&] {
            // Must be settled before Executar, which passes Busca to the query.
            Busca.similares.porTabela = produtos::HaProdutosSimilares(m_banco);
        });
        setWindowTitle(TituloSimilares);
        // Locks the group and supplier choices while the similar view is on. Their values stay in
        // Busca and are still there when the view is left.
        SBGrupo->setEnabled(false);
        SBFornecedor->setEnabled(false);
        a->setChecked(true);
        Executar();
        return;
    }
    // Assigning an empty value resets the whole similar part at once: the flag, product, reference
    // and porTabela.
    Busca.similares = {};
    setWindowTitle(Titulo);
    SBGrupo->setEnabled(true);
    SBFornecedor->setEnabled(true);
    a->setChecked(false);
    Executar();
    const int l = Localizar(Modelo->Produtos(), Modo::Codigo, m_lembrado);
    // Moves only if the row found is exactly the remembered product; otherwise the selection stays
    // on the first row set by Executar.
    if (l >= 0 && Modelo->Produtos().at(l).produto == m_lembrado) IrPara(l);
}

void TFVendasEstoque2::ListarReservasClick()
{
    const int l = LinhaAtual();
    // The row's own figure decides: 3 opens the list, while 0 or less gives the message, as does
    // an empty grid. LinhaAtual is tested first, since FigurasDe needs a real row.
    if (l < 0 || Modelo->FigurasDe(l).reservas <= 0) {
        ui::ShowMessage(QStringLiteral("Não há reservas!!"));
        return;
    }
    // ProdutoAtual reads the same row as l, which is known to exist here, so its pointer is used
    // without a null test.
    TFListaClientesConsignacao f(m_banco, ProdutoAtual()->produto, this);
    f.exec();
}

void TFVendasEstoque2::ListarPedidosClick()
{
    const int l = LinhaAtual();
    // Same guard as in ListarReservasClick, based on the previsoes figure.
    if (l < 0 || Modelo->FigurasDe(l).previsoes <= 0) {
        ui::ShowMessage(QStringLiteral("Não há pedidos pendentes!!"));
        return;
    }
    TFPedidosPendentes f(m_banco, ProdutoAtual()->produto, this);
    f.exec();
}

void TFVendasEstoque2::ListarLotesClick()
{
    // The temporary dialog lives until the end of the statement, so it lasts through exec. An
    // empty grid gives a null product and nothing opens.
    if (const Produto* p = ProdutoAtual()) TFListaLotes(m_banco, p->produto, this).exec();
}

void TFVendasEstoque2::ListarProducoesClick()
{
    if (const Produto* p = ProdutoAtual()) TFListaProducoes(m_banco, p->produto, this).exec();
}

void TFVendasEstoque2::ComprasProdutoClick()
{
    if (const Produto* p = ProdutoAtual()) TFListaComprasProduto(m_banco, p->produto, this).exec();
}

void TFVendasEstoque2::VendasProdutoClick()
{
    if (const Produto* p = ProdutoAtual()) TFListaVendasProduto(m_banco, p->produto, this).exec();
}

void TFVendasEstoque2::ArmazensClick()
{
    const Produto* p = ProdutoAtual();
    if (!p) return;
    TFArmazenamento f(m_banco, p->produto, this);
    f.exec();
}

void TFVendasEstoque2::EstoqueFiliaisClick()
{
    const Produto* p = ProdutoAtual();
    if (!p) return;
    // Uses the same branch dialog as the first window, and again Produto is set before exec.
    TFEstoqueFiliais f(m_banco, ConexoesFiliais(), this);
    f.Produto = p->produto;
    f.exec();
}

void TFVendasEstoque2::AplicacaoProdutoClick()
{
    // Shows the text already loaded with the row, without another query.
    if (const Produto* p = ProdutoAtual()) ui::ShowMessage(p->aplicacao);
}

void TFVendasEstoque2::MargensClick()
{
    // The margins also come from the loaded row, which is why this dialog gets no database.
    if (const Produto* p = ProdutoAtual()) TFMargensProdutos(p->margens, this).exec();
}

void TFVendasEstoque2::FotoProdutoClick()
{
    const Produto* p = ProdutoAtual();
    if (!p) return;
    // Positions the shared product table on this product before the photo is opened. The step is
    // skipped when there is no data module, and MostrarFoto receives the code in any case.
    if (DataModule1) DataModule1->TProdutos.Locate(QStringLiteral("Produto"), p->produto);
    registrations::MostrarFoto(QStringLiteral("Produto"), p->produto);
}

void TFVendasEstoque2::GradeProdutosClick()
{
    const Produto* p = ProdutoAtual();
    if (!p) return;
    // If the name is not registered, the user gets the unavailable message from
    // AbrirJanelaRegistrada.
    AbrirJanelaRegistrada(QStringLiteral("TFGrade"));
}

#include "core/Direitos.h"
#include "stock/UVendasEstoque.h"

namespace vendasestoque {

void RegistrarJanelas()
{
    // Stores a factory and builds nothing yet. The database and the user's setting are read when
    // the window is created, so they reflect the state at that moment.
    comandos::RegistrarJanela(QStringLiteral("VendasEstoque"), []() -> QWidget* {
        // Uses the data module's database when the module exists, and Database1 otherwise.
        db::Database& banco = DataModule1 ? DataModule1->Ravavozov : bd::Bancos().Database1;
        return ui::ExecutarAcao([&] {
            QWidget* w = nullptr;
            // toInt gives 0 for text that is not a number, so "", " 0 " and "abc" all open the
            // first window, while "1" or "2" opens the second.
            if (direitos::Dado(DadoUsuario::VendasEstoque).trimmed().toInt() == 0) w = new TFVendasEstoque(banco);
            else w = new TFVendasEstoque2(banco);
            // The window is created without a parent, so it must delete itself when closed.
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        }, nullptr);
    });
}

}
