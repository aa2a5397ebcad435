/*
 * Loads the price table and the product rows when the window is built, then answers mode changes,
 * filters and plain searches from memory. An application search runs a new query, whose result
 * becomes a second source list beside the first. The handlers change the mode, a filter or the
 * source and then call Mostrar, which rebuilds the model's rows from that state. Row numbers refer
 * to the model's filtered rows and not to m_todos, so a row must be looked up after Mostrar has
 * run.
 */
#include "stock/UVendasEstoque.h"

#include "core/AjustesInstalacao.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "stock/UEstoqueFiliais.h"
#include "stock/UVendasEstoque2.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace vendasestoque;

TFVendasEstoque::TFVendasEstoque(db::Database& banco, QWidget* pai) : QWidget(pai), m_banco(banco)
{
    setObjectName(QStringLiteral("FVendasEstoque"));
    setWindowTitle(TFVendasEstoque2::Titulo);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    // The bar's widgets belong to this window but are in no layout yet. The search button starts
    // with the caption of Modo::Codigo, which has to agree with the initial ModoAtual. Name lookup
    // before "::" ignores variables, so Modelo::M01 means the type although a member is also
    // called Modelo.
    const BarraConsulta barra = CriarBarraConsulta(this, Modelo::M01);
    SBLocalizar = barra.SBLocalizar;
    ELocalizar = barra.ELocalizar;
    SBGrupo = barra.SBGrupo;
    SBFornecedor = barra.SBFornecedor;
    LGrupo = barra.LGrupo;
    LFornecedor = barra.LFornecedor;
    topo->addWidget(SBLocalizar);
    topo->addWidget(ELocalizar, 1);
    raiz->addLayout(topo);
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(SBGrupo);
    filtros->addWidget(LGrupo, 1);
    filtros->addWidget(SBFornecedor);
    filtros->addWidget(LFornecedor, 1);
    raiz->addLayout(filtros);

    // Read before the columns are built, because visiveis and titulos decide how many price
    // columns there are.
    ui::ExecutarAcao([&] {
        Tabela = LerTabelaPrecos(banco);
        m_todos = ProdutosModelo01(banco);
    });
    Modelo = new ModeloConsulta(banco, this);
    Modelo->Colorir = false;
    Modelo->DefinirTabela(Tabela);
    QList<ColunaGrade> colunas = {
        {Coluna::Produto, QStringLiteral("Código"), 55},
        {Coluna::Referencia, QStringLiteral("Referencia"), 70},
        {Coluna::Descricao, QStringLiteral("Descrição"), 190},
        {Coluna::Aplicacao, QStringLiteral("Aplicação"), 90},
        {Coluna::Preco, QStringLiteral("$ padrão"), 62},
    };
    // With visiveis = 2, titles 0 and 1 take grid columns 5 and 6 and Estoque moves to column 7.
    // The last value, i, ties the column to its title.
    for (int i = 0; i < Tabela.visiveis; ++i) colunas.append({Coluna::PrecoTabela, Tabela.titulos[i], 62, i});
    colunas.append({Coluna::Estoque, QStringLiteral("Estoque"), 62});
    // Just the exact text "Não" selects the location; other values, an empty one included, give
    // the packing column.
    if (config::Instalacao().Embalagem == u"Não") colunas.append({Coluna::Localizacao, QStringLiteral("Localização"), 90});
    else colunas.append({Coluna::Embalagem, QStringLiteral("Embalagem"), 90});
    Modelo->DefinirColunas(colunas);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(Modelo);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    // Needs the model attached first, since a header without sections ignores widths. Position i
    // is the same in colunas and in the grid.
    for (int i = 0; i < colunas.size(); ++i) DBGrid1->setColumnWidth(i, colunas.at(i).largura);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* filiais = new QAction(QStringLiteral("Preço filiais"), this);
    filiais->setObjectName(QStringLiteral("Precofiliais1"));
    filiais->setShortcut(QKeySequence(Qt::Key_F2));
    // F2 works with the focus anywhere inside the window, the search edit included. The action is
    // added to the grid for its popup menu and to the window for this shortcut.
    filiais->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(filiais, &QAction::triggered, this, &TFVendasEstoque::PrecoFiliaisClick);
    DBGrid1->addAction(filiais);
    addAction(filiais);
    raiz->addWidget(DBGrid1, 1);

    connect(SBLocalizar, &QPushButton::clicked, this, &TFVendasEstoque::SBLocalizarClick);
    connect(ELocalizar, &QLineEdit::returnPressed, this, &TFVendasEstoque::ELocalizarEnter);
    connect(SBGrupo, &QPushButton::clicked, this, &TFVendasEstoque::SBGrupoClick);
    connect(SBFornecedor, &QPushButton::clicked, this, &TFVendasEstoque::SBFornecedorClick);
    move(4, 4);
    resize(803, 493);
    // Comes last because it uses both Modelo and DBGrid1.
    Mostrar();
}

TFVendasEstoque::~TFVendasEstoque() = default;

void TFVendasEstoque::Mostrar()
{
    const QList<Produto>& fonte = m_porAplicacao ? m_aplicacao : m_todos;
    QList<Produto> visiveis;
    visiveis.reserve(fonte.size());
    for (const Produto& p : fonte) {
        // An unset filter lets all rows pass, and two set filters must both match. With Grupo =
        // "03" and no supplier, the rows of group "03" remain.
        if (Grupo && p.grupo != *Grupo) continue;
        if (Fornecedor && p.fornecedor != *Fornecedor) continue;
        visiveis.append(p);
    }
    // An application result keeps the order its query gave it.
    if (!m_porAplicacao) Ordenar(visiveis, ModoAtual);
    Modelo->DefinirProdutos(std::move(visiveis));
    // The rebuild puts the selection on the first row, so a caller that wants another row selects
    // it afterwards.
    if (Modelo->rowCount() > 0) DBGrid1->setCurrentIndex(Modelo->index(0, 0));
}

int TFVendasEstoque::LinhaAtual() const
{
    // Falls back to row 0 when no cell is current; -1 means the grid is empty.
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? i.row() : (Modelo->rowCount() > 0 ? 0 : -1);
}

void TFVendasEstoque::SBLocalizarClick()
{
    ModoAtual = ProximoModo(ModoAtual, Modelo::M01);
    SBLocalizar->setText(LegendaModo(ModoAtual, Modelo::M01));
    // "Referência auxiliar" brings the grid back to the product table.
    if (ModoAtual == Modo::Referencia) m_porAplicacao = false;
    Mostrar();
    ELocalizar->setFocus();
}

void TFVendasEstoque::ELocalizarEnter()
{
    const QString texto = ELocalizar->text();
    int linha = -1;
    if (ModoAtual == Modo::Referencia) {
        // Searches the rows now in the model, so a product hidden by a filter is not found. A miss
        // returns early and leaves the focus in the edit, ready for another text.
        linha = LocalizarReferenciaContida(Modelo->Produtos(), texto);
        if (linha < 0) {
            ui::ShowMessage(QStringLiteral("Não há correspondência"));
            return;
        }
    } else if (ModoAtual == Modo::Aplicacao) {
        ui::CursorEspera espera;
        ui::ExecutarAcao([&] {
            m_aplicacao = ProdutosPorAplicacao(m_banco, texto);
            // Set after the assignment, so a query that throws leaves the earlier source in use.
            m_porAplicacao = true;
        });
        // Must precede the row count, since the filters may remove rows the query returned.
        Mostrar();
        linha = Modelo->rowCount() > 0 ? 0 : -1;
    } else {
        // A miss here shows no message: the selection stays and the focus goes to the grid.
        linha = LocalizarExato(Modelo->Produtos(), ModoAtual, texto);
    }
    if (linha >= 0) {
        DBGrid1->setCurrentIndex(Modelo->index(linha, 0));
        DBGrid1->scrollTo(Modelo->index(linha, 0));
    }
    DBGrid1->setFocus();
}

void TFVendasEstoque::SBGrupoClick(bool pressionado)
{
    // AlternarFiltro writes Grupo by reference. It returns false when the chooser was refused, and
    // the rows are then left as they are.
    if (AlternarFiltro(SBGrupo, LGrupo, pressionado, Grupo, EscolherGrupo, m_banco)) Mostrar();
}

void TFVendasEstoque::SBFornecedorClick(bool pressionado)
{
    if (AlternarFiltro(SBFornecedor, LFornecedor, pressionado, Fornecedor, EscolherFornecedor, m_banco)) Mostrar();
}

void TFVendasEstoque::PrecoFiliaisClick()
{
    const int l = LinhaAtual();
    if (l < 0) return;
    TFEstoqueFiliais f(m_banco, ConexoesFiliais(), this);
    // Set before exec, which blocks until the dialog closes.
    f.Produto = Modelo->Produtos().at(l).produto;
    f.exec();
}
