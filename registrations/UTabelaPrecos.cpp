/*
 * Shows product prices in an editable grid, below the header of the price lists and a row of
 * filters. The filter handlers change m_selecao and call reabrirGrade, which posts a row being
 * edited and rereads the grid; bulk changes and printed lists take the same selection. The window
 * edits through m_banco, while m_principal takes the price history, the supplier marks and the
 * bulk changes. montar must run before abrir, and without a connection it still builds the window,
 * but with no grid. PodeFechar posts, unmarks and closes the datasets before the window may go.
 */
#include "registrations/UTabelaPrecos.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "platform/db/Transaction.h"
#include "platform/ui/OrdemTab.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/Mensagens.h"
#include "registrations/Arredondamentos.h"
#include "registrations/ListasPrecos.h"
#include "registrations/RegrasProdutos.h"
#include "registrations/UFornecedores2.h"
#include "registrations/UGrupos2.h"
#include "registrations/USuperGrupos2.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

// The choosers are std::function members, so another source of choices can be put in place of the
// windows. An empty optional or an empty code counts as nothing chosen.
std::function<std::optional<ui::Escolha>()> TFTabelaPrecos::MostrarGrupos = [] { return ui::Perguntar<TFGrupos2>(); };
std::function<std::optional<ui::Escolha>()> TFTabelaPrecos::MostrarSuperGrupos = [] {
    return ui::Perguntar<TFSuperGrupos2>();
};
std::function<std::optional<ui::Escolha>()> TFTabelaPrecos::MostrarFornecedores = [] {
    return ui::Perguntar<TFFornecedores2>();
};

namespace {

const QString kTodosTabela = QStringLiteral("Todos");

// Positions in colunasTabelaPrecos, from CGrupo = 0 to CDesconto = 7, on which the cursor moves
// depend; a column has to be added or moved in both places. The six calculated prices follow at 8
// to 13.
enum ColunaTabelaPrecos { CGrupo, CProduto, CDescricao, CCusto, CMargem, CIdeal, CNormal, CDesconto };

// The last value is false just for Margem, Preco_Tabela and Grosso, the three columns that
// EnterTabela steps through.
QList<ui::ColunaEdicao> colunasTabelaPrecos()
{
    QList<ui::ColunaEdicao> c = {
        {QStringLiteral("DescricaoGrupo"), QStringLiteral("Grupo"), 128, true},
        {QStringLiteral("Produto"), QStringLiteral("Código"), 102, true},
        {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 306, true},
        {QStringLiteral("Custo"), QStringLiteral("Custo"), 62, true},
        {QStringLiteral("Margem"), QStringLiteral("Margem"), 47, false},
        {QStringLiteral("PrecoIdeal"), QStringLiteral("Pr. ideal"), 62, true},
        {QStringLiteral("Preco_Tabela"), QStringLiteral("Pr. normal"), 62, false},
        {QStringLiteral("Grosso"), QStringLiteral("Pr. desconto"), 62, false},
    };
    for (int n = 1; n <= 6; ++n)
        c << ui::ColunaEdicao{QStringLiteral("Preco0%1").arg(n), QStringLiteral("Preço 0%1").arg(n), 62, true};
    return c;
}

// With alterna the button stays down when pressed, as the filter buttons need: their pressed state
// says that the filter is on.
QToolButton* botaoTabela(const QString& nome, const QString& texto, const QString& dica, QWidget* pai, bool alterna = false)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setCheckable(alterna);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLineEdit* caixaSomenteLeitura(const QString& nome, QWidget* pai)
{
    auto* e = new QLineEdit(kTodosTabela, pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

}

// ---- grid

namespace registrations {

void GradeTabelaPrecos::focusInEvent(QFocusEvent* e)
{
    ui::GradeEdicao::focusInEvent(e);
    // Entering the grid starts on the list price.
    const QModelIndex i = currentIndex();
    // The row is kept and only the column changes; without a current cell the cursor goes to row
    // 0. An empty grid has no cell to go to, hence the test of the row count.
    if (model() && model()->rowCount() > 0 && (!i.isValid() || i.column() != CNormal))
        setCurrentIndex(model()->index(i.isValid() ? i.row() : 0, CNormal));
}

// Enter walks from Margem to Preco_Tabela, then to Grosso, then to Preco_Tabela of the next row,
// so prices can be typed down the list from the keyboard. In any other column it just confirms the
// edit.
void GradeTabelaPrecos::EnterTabela()
{
    ConfirmarEdicao();
    const QModelIndex i = currentIndex();
    if (!i.isValid()) return;
    switch (i.column()) {
    case CMargem: setCurrentIndex(model()->index(i.row(), CNormal)); break;
    case CNormal: setCurrentIndex(model()->index(i.row(), CDesconto)); break;
    case CDesconto: {
        // Moving to another row posts the present one through AntesDeSair. The last row has
        // nowhere to move to, so GravarUltima has to post it.
        if (i.row() + 1 < Modelo()->linhasGravadas()) {
            setCurrentIndex(model()->index(i.row() + 1, CNormal));
        } else {
            // The last row: posted, and the cursor stays on it.
            if (GravarUltima) GravarUltima();
            // GravarUltima reloads the model, so a new index is made from the row number instead
            // of reusing the old one.
            setCurrentIndex(model()->index(i.row(), CNormal));
        }
        break;
    }
    default: break;
    }
}

void GradeTabelaPrecos::keyPressEvent(QKeyEvent* e)
{
    // Return and the keypad's Enter act alike, and accepting the event keeps it from going on to
    // the parent.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        EnterTabela();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Delete && e->modifiers() & Qt::ControlModifier) {
        // Deleting a product here is refused without a message.
        e->accept();
        return;
    }
    ui::GradeEdicao::keyPressEvent(e);
}

}

// ---- window

TFTabelaPrecos::TFTabelaPrecos(db::Database* banco, db::Database* principal, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("FTabelaPrecos"));
    setWindowTitle(QStringLiteral("Tabela de preços"));
    // Qt deletes the window after an accepted close, so its pointer must not be used past that
    // point.
    setAttribute(Qt::WA_DeleteOnClose);
    m_podeAlterarPreco = direitos::Tem(Direito::AlterarPreco);
    m_perfil76 = perfil::Ativo(76);
    ui::ExecutarAcao([&] {
        // Only the default connection is checked; a database passed in is used as it is. The throw
        // leaves m_banco null, and the window is then built without datasets and abrir is not
        // called.
        if (!banco) {
            const QString problema = registrations::ProblemaConexaoTabelaPrecos(bd::Conexoes(), bd::ConexaoTabelaPrecos);
            if (!problema.isEmpty()) throw db::Error(problema);
        }
        m_banco = banco ? banco : &bd::BancoNomeado(bd::ConexaoTabelaPrecos);
        m_principal = principal ? principal : &bd::Bancos().Database1;
    });
    montar();
    if (m_banco) abrir();
}

TFTabelaPrecos::~TFTabelaPrecos()
{
    // Marks this window set are never left behind, however it ends.
    if (!m_fechada && m_principal && !m_marcados.isEmpty()) {
        // An exception must not leave a destructor, so a database error while unmarking ends here.
        try {
            registrations::DesmarcarProdutos(*m_principal, m_marcados);
        } catch (const db::Error&) {
        }
    }
    // The controls and the grid's model follow the datasets: they go
    // before the datasets this window owns.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    DBGrid1 = nullptr;
    // DSTabelaPrecos is no widget, so the sweep above misses it, and QWidget's own destructor
    // would delete it only after the datasets held by this class are gone. Modelo was created
    // without this window as parent and goes here for the same order.
    delete DSTabelaPrecos;
    DSTabelaPrecos = nullptr;
    delete Modelo;
    Modelo = nullptr;
}

// Without m_banco the datasets, the model and the grid stay null, while the header boxes are still
// made on an empty source. Handlers that can run in that state therefore test the pointers first.
void TFTabelaPrecos::montar()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->setSpacing(4);

    // Header datasets exist before their controls.
    if (m_banco) {
        TTabelaPrecos = std::make_unique<db::Table>(*m_banco, QStringLiteral("TabelaPrecos"));
        TTabelaPrecos->SetIndexFieldNames(QStringLiteral("Inicio;Final"));
        TGrupos = std::make_unique<db::Table>(*m_banco, QStringLiteral("Cad_Grupos"));
        TGrupos->SetIndexFieldNames(QStringLiteral("Descricao"));
        QProdutos = std::make_unique<registrations::ProdutosTabelaPrecos>(*m_banco);
    }
    DSTabelaPrecos = new ui::FonteDados(TTabelaPrecos.get(), false, this);

    // Upper bar.
    auto* barra = new QHBoxLayout;
    auto* gNav = new QGroupBox(QStringLiteral("Navegação"), this);
    auto* lNav = new QHBoxLayout(gNav);
    // The header row can be edited, saved or cancelled here; no button inserts or deletes it.
    DBNavigator1 = new ui::DBNavigator(DSTabelaPrecos, {ui::DBNavigator::Alterar, ui::DBNavigator::Gravar,
                                                        ui::DBNavigator::Cancelar}, gNav);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    lNav->addWidget(DBNavigator1);
    barra->addWidget(gNav);

    auto* gLoc = new QGroupBox(QStringLiteral("Localizar"), this);
    auto* lLoc = new QHBoxLayout(gLoc);
    BLocalizar = new QPushButton(QStringLiteral("Localizar por: Código"), gLoc);
    BLocalizar->setObjectName(QStringLiteral("BLocalizar"));
    ELocalizar = new QLineEdit(gLoc);
    ELocalizar->setObjectName(QStringLiteral("ELocalizar"));
    ELocalizar->setMinimumWidth(180);
    lLoc->addWidget(BLocalizar);
    lLoc->addWidget(ELocalizar);
    barra->addWidget(gLoc);

    auto* gAlt = new QGroupBox(QStringLiteral("Alt. de preços"), this);
    auto* lAlt = new QHBoxLayout(gAlt);
    lAlt->addWidget(new QLabel(QStringLiteral("Valor"), gAlt));
    EValor = new QLineEdit(gAlt);
    EValor->setObjectName(QStringLiteral("EValor"));
    EValor->setMaximumWidth(70);
    lAlt->addWidget(EValor);
    BBCustoPercentual = botaoTabela(QStringLiteral("BBCustoPercentual"), QStringLiteral("Custo %"),
                                    QStringLiteral("Alterar custo em percentual"), gAlt);
    BBPrecoPercentual = botaoTabela(QStringLiteral("BBPrecoPercentual"), QStringLiteral("Preço %"),
                                    QStringLiteral("Alterar preço em percentual"), gAlt);
    BBPrecoValor = botaoTabela(QStringLiteral("BBPrecoValor"), QStringLiteral("Preço R$"),
                               QStringLiteral("Alterar preço em valor"), gAlt);
    BBMoedaEstrangeira = botaoTabela(QStringLiteral("BBMoedaEstrangeira"), QStringLiteral("Moeda"),
                                     QStringLiteral("Alterar preço por moeda estrangeira"), gAlt);
    for (QToolButton* b : {BBCustoPercentual, BBPrecoPercentual, BBPrecoValor, BBMoedaEstrangeira}) lAlt->addWidget(b);
    barra->addWidget(gAlt);

    auto* gRel = new QGroupBox(QStringLiteral("Relatórios"), this);
    auto* lRel = new QHBoxLayout(gRel);
    lRel->setSpacing(2);
    const QStringList& dicas = registrations::BotoesListasPrecos();
    const QStringList curtos = {"Simples I", "Simples II", "Completa", "Total", "Contínua", "Promoção",
                                "Cadastro de produtos", "Word Mod I", "Word Mod II"};
    // The index counts from 0 and the object names from 1, so BBRelatorio6 calls
    // RelatorioClick(5). If there were more hints than captions, curtos.value would give an empty
    // caption instead of reading past the list.
    for (int i = 0; i < dicas.size(); ++i) {
        QToolButton* b = botaoTabela(QStringLiteral("BBRelatorio%1").arg(i + 1), curtos.value(i), dicas[i], gRel);
        b->setMinimumWidth(b->sizeHint().width() + 8);
        lRel->addWidget(b);
        BotoesRelatorios << b;
        connect(b, &QToolButton::clicked, this, [this, i] { RelatorioClick(i); });
    }
    barra->addStretch();
    raiz->addLayout(barra);
    // The nine list buttons get a row of their own, so every caption shows.
    auto* barraRelatorios = new QHBoxLayout;
    barraRelatorios->addWidget(gRel);
    barraRelatorios->addStretch();
    raiz->addLayout(barraRelatorios);

    // Header of the price lists.
    auto* gCab = new QGroupBox(this);
    ui::LerPorColunas(gCab);   // each list's title, rate and commission, list after list
    auto* lCab = new QGridLayout(gCab);
    lCab->setContentsMargins(6, 4, 6, 4);
    lCab->setVerticalSpacing(2);
    QList<QWidget*> ordemCabecalho;
    for (int n = 1; n <= 6; ++n) {
        lCab->addWidget(new QLabel(QStringLiteral("Título 0%1").arg(n), gCab), 0, n - 1);
        auto* t = new ui::DBEdit(DSTabelaPrecos, QStringLiteral("Titulo%1").arg(n), gCab);
        t->setObjectName(QStringLiteral("DBETitulo%1").arg(n));
        lCab->addWidget(t, 1, n - 1);
        auto* linha = new QHBoxLayout;
        auto* p = new ui::DBEdit(DSTabelaPrecos, QStringLiteral("Percentual%1").arg(n), gCab);
        p->setObjectName(QStringLiteral("DBEPercentual%1").arg(n));
        auto* c = new ui::DBEdit(DSTabelaPrecos, QStringLiteral("Comissao%1").arg(n), gCab);
        c->setObjectName(QStringLiteral("DBEComissao%1").arg(n));
        linha->addWidget(new QLabel(QStringLiteral("Ágio %1").arg(n), gCab));
        linha->addWidget(p);
        linha->addWidget(new QLabel(QStringLiteral("Com. %1").arg(n), gCab));
        linha->addWidget(c);
        lCab->addLayout(linha, 2, n - 1);
        ordemCabecalho << t << p << c;
    }
    auto* gVal = new QGroupBox(QStringLiteral("Validade da tabela"), gCab);
    auto* lVal = new QGridLayout(gVal);
    lVal->setContentsMargins(6, 2, 6, 2);
    auto* inicio = new ui::DBEdit(DSTabelaPrecos, QStringLiteral("Inicio"), gVal);
    inicio->setObjectName(QStringLiteral("DBEInicio"));
    auto* final_ = new ui::DBEdit(DSTabelaPrecos, QStringLiteral("Final"), gVal);
    final_->setObjectName(QStringLiteral("DBEFinal"));
    inicio->setMinimumWidth(90);
    final_->setMinimumWidth(90);
    lVal->addWidget(new QLabel(QStringLiteral("Inicio"), gVal), 0, 0);
    lVal->addWidget(new QLabel(QStringLiteral("Final"), gVal), 0, 1);
    lVal->addWidget(inicio, 1, 0);
    lVal->addWidget(final_, 1, 1);
    lCab->addWidget(gVal, 0, 6, 3, 1);
    ordemCabecalho << inicio << final_;
    // Enter in a header box moves to the next one.
    for (int i = 0; i < ordemCabecalho.size(); ++i) {
        // There are 6 x 3 + 2 = 20 boxes and the remainder closes the ring: from the last one,
        // index 19, Enter goes to (19 + 1) % 20 = 0, the first title.
        QWidget* proximo = ordemCabecalho[(i + 1) % ordemCabecalho.size()];
        if (auto* e = qobject_cast<QLineEdit*>(ordemCabecalho[i]))
            connect(e, &QLineEdit::returnPressed, proximo, [proximo] { proximo->setFocus(); });
    }
    raiz->addWidget(gCab);

    // Filters.
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Tipo"), this));
    CBTipo = new QComboBox(this);
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->addItems({QStringLiteral("Produtos"), QStringLiteral("Serviços"), QStringLiteral("Total")});
    // CBTipoChange reads the items by position. The first reading of the grid uses m_selecao as
    // constructed, not this box, so index 2 has to agree with the type the selection starts with.
    CBTipo->setCurrentIndex(2);
    filtros->addWidget(CBTipo);
    filtros->addSpacing(8);
    filtros->addWidget(new QLabel(QStringLiteral("Cod. inicial"), this));
    ECodInicial = new QLineEdit(this);
    ECodInicial->setObjectName(QStringLiteral("ECodInicial"));
    ECodInicial->setMaximumWidth(90);
    filtros->addWidget(ECodInicial);
    filtros->addWidget(new QLabel(QStringLiteral("Cod. final"), this));
    ECodFinal = new QLineEdit(this);
    ECodFinal->setObjectName(QStringLiteral("ECodFinal"));
    ECodFinal->setMaximumWidth(90);
    filtros->addWidget(ECodFinal);
    BBIntervalo = botaoTabela(QStringLiteral("BBIntervalo"), QStringLiteral("Intervalo"),
                              QStringLiteral("Filtrar por intervalo de código"), this, true);
    filtros->addWidget(BBIntervalo);
    filtros->addSpacing(8);
    LGrupo = new QLabel(QStringLiteral("Grupo"), this);
    LGrupo->setObjectName(QStringLiteral("LGrupo"));
    filtros->addWidget(LGrupo);
    EGrupo = caixaSomenteLeitura(QStringLiteral("EGrupo"), this);
    filtros->addWidget(EGrupo, 1);
    BBGrupo = botaoTabela(QStringLiteral("BBGrupo"), QStringLiteral("Filtrar"),
                          QStringLiteral("Filtrar por grupos / supergrupos"), this, true);
    filtros->addWidget(BBGrupo);
    BBAlterarGrupo = botaoTabela(QStringLiteral("BBAlterarGrupo"), QStringLiteral("Alterar"),
                                 QStringLiteral("Alterar grupo / supergrupo"), this);
    filtros->addWidget(BBAlterarGrupo);
    filtros->addSpacing(8);
    filtros->addWidget(new QLabel(QStringLiteral("Fornecedor"), this));
    EFornecedor = caixaSomenteLeitura(QStringLiteral("EFornecedor"), this);
    filtros->addWidget(EFornecedor, 1);
    BBFornecedor = botaoTabela(QStringLiteral("BBFornecedor"), QStringLiteral("Filtrar"),
                               QStringLiteral("Filtrar por fornecedor"), this, true);
    filtros->addWidget(BBFornecedor);
    raiz->addLayout(filtros);

    // Grid.
    if (QProdutos) {
        // The group's name is found in TGrupos by the product's Grupo code, which is why abrir
        // opens TGrupos before the grid's dataset.
        QProdutos->AddLookupField(QStringLiteral("DescricaoGrupo"), db::FieldType::Text, QStringLiteral("Grupo"), *TGrupos,
                                  QStringLiteral("Grupo"), QStringLiteral("Descricao"));
        QProdutos->AddCalculatedField(QStringLiteral("PrecoIdeal"), db::FieldType::Money);
        for (int n = 1; n <= 6; ++n) QProdutos->AddCalculatedField(QStringLiteral("Preco0%1").arg(n), db::FieldType::Money);
        QProdutos->OnCalcFields = [this](db::Dataset& d) { calcular(d); };
        QProdutos->AfterEdit = [this](db::Dataset& d) {
            const db::Field& p = d.FieldByName(QStringLiteral("Preco_Tabela"));
            const db::Field& c = d.FieldByName(QStringLiteral("Custo"));
            // The values as the row enters edit, kept because by AfterPost the dataset holds the
            // new ones. The null flags tell an empty price from a price of zero, so going from
            // empty to 0.00 still counts as a change.
            m_precoAnterior = p.AsCurrency();
            m_precoAnteriorNulo = p.IsNull();
            m_custoAnterior = c.AsCurrency();
            m_custoAnteriorNulo = c.IsNull();
        };
        QProdutos->BeforePost = [this](db::Dataset& d) {
            // The right of the user logged in as the price is written (another
            // may have typed it before "Logar com outro usuário").
            acoes::Exigir(AcaoGuardada::AlterarPrecoTabela);
            // Noted before the post, since the dataset is no longer in edit when AfterPost runs.
            m_postandoEdicao = d.state() == db::State::Edit;
            d.FieldByName(QStringLiteral("Sincronizacao")).SetAsDateTime(QDateTime::currentDateTime());
        };
        QProdutos->AfterPost = [this](db::Dataset& d) {
            // History is written only for a row that was edited, and the flag is lowered so that
            // it serves one post.
            if (!m_postandoEdicao || !m_principal) return;
            m_postandoEdicao = false;
            const QString produto = d.FieldByName(QStringLiteral("Produto")).AsString();
            const db::Field& p = d.FieldByName(QStringLiteral("Preco_Tabela"));
            const db::Field& c = d.FieldByName(QStringLiteral("Custo"));
            // Price and cost are compared apart and each change makes its own history row. A price
            // going from 10.00 to 12.00 with the cost untouched gives one row, with 10.00 as the
            // old value and 12.00 as the new. A change of Margem or Grosso alone gives none.
            if (p.AsCurrency() != m_precoAnterior || p.IsNull() != m_precoAnteriorNulo)
                registrations::GravarMudancaPreco(*m_principal, produto, registrations::TipoMudancaPreco, m_precoAnterior,
                                                  p.AsCurrency());
            if (c.AsCurrency() != m_custoAnterior || c.IsNull() != m_custoAnteriorNulo)
                registrations::GravarMudancaPreco(*m_principal, produto, registrations::TipoMudancaCusto, m_custoAnterior,
                                                  c.AsCurrency());
        };
        // Rows are only edited in this window, so Abort refuses a deletion or an insertion at the
        // dataset itself, wherever it is asked for.
        QProdutos->BeforeDelete = [](db::Dataset&) { throw db::Abort{}; };
        QProdutos->BeforeInsert = [](db::Dataset&) { throw db::Abort{}; };
        Modelo = new ui::ModeloEdicao(*QProdutos, colunasTabelaPrecos(), m_podeAlterarPreco);
        // Worked out at each call, not stored, because the logged-in user may change and a
        // supergroup filter can set m_somenteConsulta while the window is open.
        Modelo->PodeEditar = [this] { return acoes::Tem(AcaoGuardada::AlterarPrecoTabela) && !m_somenteConsulta; };
        DBGrid1 = new registrations::GradeTabelaPrecos(*Modelo, this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->GravarUltima = [this] {
            gravarLinhaGrade();
            Modelo->recarregar();
        };
        // Leaving an edited row posts it here, where a refusal is shown.
        DBGrid1->AntesDeSair = [this](const QModelIndex& de, const QModelIndex& para) {
            // A move inside the row passes without posting. A move to another row is allowed only
            // when the edited row was written or nothing was being edited.
            return de.row() == para.row() || gravarLinhaGrade();
        };
        raiz->addWidget(DBGrid1, 1);
    } else {
        raiz->addStretch(1);
    }

    PopupMenu1 = new QMenu(this);
    QAction* ideal = PopupMenu1->addAction(QStringLiteral("Atualizar preço de venda pelo preço ideal"));
    ideal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // The shortcut answers only while the focus is in this window or its children, which leaves
    // the same keys free for other open windows.
    ideal->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(ideal);
    connect(ideal, &QAction::triggered, this, &TFTabelaPrecos::AtualizarPeloIdealClick);
    // The import item is not shown; its shortcut still works.
    auto* importar = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    importar->setContext(Qt::WidgetWithChildrenShortcut);
    connect(importar, &QShortcut::activated, this, &TFTabelaPrecos::ImportarTabelaClick);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    if (DBGrid1) {
        DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
        // The grid reports the click relative to its viewport, so it needs its own mapping to the
        // screen, apart from the window's.
        connect(DBGrid1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    }

    connect(BLocalizar, &QPushButton::clicked, this, &TFTabelaPrecos::BLocalizarClick);
    // textEdited comes only from the user's typing, so a text set by code starts no search and
    // does not release the code range.
    connect(ELocalizar, &QLineEdit::textEdited, this, &TFTabelaPrecos::ELocalizarChange);
    connect(ELocalizar, &QLineEdit::returnPressed, this, &TFTabelaPrecos::ELocalizarEnter);
    connect(BBIntervalo, &QToolButton::clicked, this, &TFTabelaPrecos::BBIntervaloClick);
    connect(ECodInicial, &QLineEdit::textEdited, this, &TFTabelaPrecos::CodigoIntervaloChange);
    connect(ECodFinal, &QLineEdit::textEdited, this, &TFTabelaPrecos::CodigoIntervaloChange);
    connect(ECodInicial, &QLineEdit::returnPressed, ECodFinal, [this] { ECodFinal->setFocus(); });
    connect(ECodFinal, &QLineEdit::returnPressed, ECodInicial, [this] { ECodInicial->setFocus(); });
    connect(CBTipo, &QComboBox::activated, this, &TFTabelaPrecos::CBTipoChange);
    connect(BBGrupo, &QToolButton::clicked, this, &TFTabelaPrecos::BBGrupoClick);
    connect(BBAlterarGrupo, &QToolButton::clicked, this, &TFTabelaPrecos::BBAlterarGrupoClick);
    connect(BBFornecedor, &QToolButton::clicked, this, &TFTabelaPrecos::BBFornecedorClick);
    connect(BBCustoPercentual, &QToolButton::clicked, this, [this] { AlterarPrecos(Alteracao::CustoPercentual); });
    connect(BBPrecoPercentual, &QToolButton::clicked, this, [this] { AlterarPrecos(Alteracao::PrecoPercentual); });
    connect(BBPrecoValor, &QToolButton::clicked, this, [this] { AlterarPrecos(Alteracao::PrecoValor); });
    connect(BBMoedaEstrangeira, &QToolButton::clicked, this, [this] { AlterarPrecos(Alteracao::MoedaEstrangeira); });
}

// The header and the groups open before the grid, because calcular reads the percentages from the
// first and the group name is looked up in the second. m_aberta is set last, so after a failed
// opening PodeFechar returns at once.
void TFTabelaPrecos::abrir()
{
    ui::ExecutarAcao([&] {
        TTabelaPrecos->Open();
        TGrupos->Open();
        reabrirGrade();
        DSTabelaPrecos->Atualizar();
        m_aberta = true;
    });
}

void TFTabelaPrecos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The window is placed only the first time it is shown, so hiding and showing it again does
    // not undo the user's own position.
    if (m_ajustada) return;
    m_ajustada = true;
    ui::PosicionarNaAreaMDI(this, 1269, 69, 400);
}

// Fills the calculated columns of one row. PrecoIdeal stays unset when PrecoIdealTabela gives no
// value, and the six list prices come from Preco_Tabela and the percentages in the header's
// current row.
void TFTabelaPrecos::calcular(db::Dataset& d)
{
    const Currency custo = d.FieldByName(QStringLiteral("Custo")).AsCurrency();
    const auto ideal = registrations::PrecoIdealTabela(custo, Exact::fromDouble(d.FieldByName(QStringLiteral("Margem")).AsFloat()),
                                                       d.FieldByName(QStringLiteral("CustoRateiado")).AsCurrency(), m_perfil76);
    if (ideal) d.FieldByName(QStringLiteral("PrecoIdeal")).SetAsCurrency(*ideal);
    const Currency preco = d.FieldByName(QStringLiteral("Preco_Tabela")).AsCurrency();
    for (int n = 1; n <= 6; ++n) {
        // A closed or empty header gives no field, so all six prices stay empty. A percentage of
        // zero is not the same as an empty one: its price is still worked out.
        const db::Field* perc = TTabelaPrecos && TTabelaPrecos->Active() && !TTabelaPrecos->IsEmpty()
                                    ? TTabelaPrecos->FindField(QStringLiteral("Percentual%1").arg(n))
                                    : nullptr;
        // An empty surcharge leaves its price empty.
        if (!perc || perc->IsNull()) continue;
        d.FieldByName(QStringLiteral("Preco0%1").arg(n))
            .SetAsCurrency(registrations::PrecoComPercentual(preco, Exact::fromDouble(perc->AsFloat())));
    }
}

// The common way to refresh after a change of selection. The edited row is posted first, because
// lerGrade closes the dataset and would lose the typing. When gravarLinhaGrade fails but has
// already dropped the row, the dataset is out of edit and the reading goes on.
void TFTabelaPrecos::reabrirGrade()
{
    if (!QProdutos) return;
    // A row that could not be written stays in edit, as typed.
    if (!gravarLinhaGrade() && QProdutos->state() == db::State::Edit) return;
    lerGrade();
}

// Rereads the grid from m_selecao without posting anything, so gravarLinhaGrade can call it
// without coming back to itself. The dataset is closed while its order and filter change.
void TFTabelaPrecos::lerGrade()
{
    ui::ExecutarAcao([&] {
        QProdutos->Close();
        // Products with the same description are put in code order, so their sequence is settled.
        QProdutos->SetIndexFieldNames(m_selecao.porDescricao ? QStringLiteral("Descricao;Produto") : QStringLiteral("Produto"));
        QList<db::Condition> c = registrations::CondicoesTabela();
        c << registrations::CondicoesSelecao(m_selecao);
        QProdutos->SetFilter(c);
        QProdutos->Open();
    });
    // Outside the action, so the model follows the dataset even after a failed opening.
    if (Modelo) Modelo->recarregar();
}

// Posts the grid row being edited. When another workstation changed that
// product's prices since the grid showed them, nothing is written: the
// clerk reads why, the typing is dropped and the grid shows the stored
// prices. False when the row was not written.
bool TFTabelaPrecos::gravarLinhaGrade()
{
    // With no row in edit there is nothing to write, and that counts as success for the callers.
    if (!QProdutos || QProdutos->state() != db::State::Edit) return true;
    // The three flags carry the outcome out of the action: gravada for a row posted and committed,
    // alterada for one changed by another workstation, desfeita for one the dataset took but the
    // database did not keep.
    bool gravada = false;
    bool alterada = false;
    bool desfeita = false;
    ui::ExecutarAcao(
        [&] {
            // The price and its history row are one action: the history is
            // written by the post's AfterPost and joins this transaction, so
            // a history that cannot be written takes the price back with it.
            // When the window's own connection is another database, its
            // transaction is opened inside the main one's and committed first.
            std::optional<db::Transaction> historico;
            // When both pointers name the same database, the one transaction below covers price
            // and history, and a second is not opened.
            if (m_principal && m_principal != m_banco) historico.emplace(*m_principal);
            db::Transaction t(*m_banco);
            try {
                gravada = QProdutos->Post();
                t.commit();
                if (historico) historico->commit();
            } catch (...) {
                gravada = false;
                // Posted in the dataset but rolled back in the database.
                desfeita = QProdutos->state() == db::State::Browse;
                // Rethrown so that ExecutarAcao deals with the error. A row the post itself
                // refused is still in edit at this point, so desfeita stays false and the typing
                // is kept.
                throw;
            }
        },
        [&] { alterada = true; });
    // The dataset already shows the new price as posted, so only a fresh reading brings back what
    // the database holds.
    if (desfeita) {
        lerGrade();
        return false;
    }
    if (alterada) {
        // Cancel takes the row out of edit before the dataset is closed and read again.
        QProdutos->Cancel();
        lerGrade();
    }
    return gravada;
}

// Posts the grid row first and stops if it was not written. The header is posted only when asked
// for and when it is being edited or inserted. That post is not wrapped here, so a caller that
// passes true has to run inside ExecutarAcao, as PodeFechar and RelatorioClick do.
bool TFTabelaPrecos::gravarPendentes(bool cabecalho)
{
    if (!gravarLinhaGrade()) return false;
    if (cabecalho && TTabelaPrecos && (TTabelaPrecos->state() == db::State::Edit || TTabelaPrecos->state() == db::State::Insert))
        TTabelaPrecos->Post();
    return true;
}

// ---- search

void TFTabelaPrecos::BLocalizarClick()
{
    // The mode decides how the search box works and, in lerGrade, the order of the grid. Going
    // back to codes also drops the description condition, which could no longer be seen or changed
    // from the box.
    if (!m_selecao.porDescricao) {
        m_selecao.porDescricao = true;
        BLocalizar->setText(QStringLiteral("Localizar por: Descrição"));
    } else {
        m_selecao.porDescricao = false;
        BLocalizar->setText(QStringLiteral("Localizar por: Código"));
        m_selecao.descricao.clear();
    }
    reabrirGrade();
}

// In code mode the search follows each key typed and only moves the cursor: "12" goes to a code
// that begins with 12, and a text not found leaves the cursor where it was. In description mode
// the search waits for Enter, because it rereads the grid.
void TFTabelaPrecos::ELocalizarChange(const QString& texto)
{
    if (m_selecao.porDescricao || !QProdutos || !QProdutos->Active()) return;
    if (QProdutos->Locate(QStringLiteral("Produto"), texto, db::CaseInsensitive | db::PartialKey) && Modelo && DBGrid1)
        DBGrid1->setCurrentIndex(Modelo->index(Modelo->linhaAtual(), CNormal));
}

void TFTabelaPrecos::ELocalizarEnter()
{
    if (!m_selecao.porDescricao) return;
    // The description search and the code range share one slot.
    m_selecao.descricao = ELocalizar->text();
    // The range is let go before the reading, as BBIntervaloClick drops the description on its
    // side, so the two conditions are not sent together.
    if (m_selecao.intervaloAtivo) {
        m_selecao.intervaloAtivo = false;
        BBIntervalo->setChecked(false);
    }
    reabrirGrade();
}

// Also called by CodigoIntervaloChange to release the filter. The limits are copied at each click,
// so a later press takes the codes then in the boxes.
void TFTabelaPrecos::BBIntervaloClick(bool pressionado)
{
    if (BBIntervalo->isChecked() != pressionado) BBIntervalo->setChecked(pressionado);
    m_selecao.intervaloAtivo = pressionado;
    m_selecao.codigoInicial = ECodInicial->text();
    m_selecao.codigoFinal = ECodFinal->text();
    if (pressionado) m_selecao.descricao.clear();
    reabrirGrade();
}

// Typing in either limit releases the filter until the button is pressed again, so the grid is not
// left under limits that differ from the boxes.
void TFTabelaPrecos::CodigoIntervaloChange()
{
    if (BBIntervalo->isChecked()) BBIntervaloClick(false);
}

// Follows the order of the items added to CBTipo: 0 products, 1 services, anything else both.
void TFTabelaPrecos::CBTipoChange(int indice)
{
    m_selecao.tipo = indice == 0 ? registrations::TipoProduto::Produtos
                     : indice == 1 ? registrations::TipoProduto::Servicos
                                   : registrations::TipoProduto::Total;
    reabrirGrade();
}

// ---- group, supergroup, supplier

void TFTabelaPrecos::refazerMarcas()
{
    // The old marks come off before new ones are set for the supplier in force. m_marcados is
    // emptied only after the unmarking succeeds, so after an error the codes are still known for
    // another try.
    if (!m_principal) return;
    ui::ExecutarAcao([&] {
        registrations::DesmarcarProdutos(*m_principal, m_marcados);
        m_marcados.clear();
        if (m_selecao.fornecedorAtivo) m_marcados = registrations::MarcarOutrosFornecedores(*m_principal, m_selecao.fornecedor);
    });
}

// Resets button, text, selection and the read-only state together, but leaves modoSuperGrupo alone
// and does not reread the grid; that is left to the caller.
void TFTabelaPrecos::liberarGrupo()
{
    BBGrupo->setChecked(false);
    EGrupo->setText(kTodosTabela);
    m_selecao.grupoAtivo = false;
    m_selecao.grupo.clear();
    m_selecao.superGrupo.clear();
    m_selecao.gruposDoSuperGrupo.clear();
    m_somenteConsulta = false;
}

void TFTabelaPrecos::BBGrupoClick(bool pressionado)
{
    // Brings the button into line when the call comes from code; setChecked does not emit clicked,
    // so the handler is not entered again.
    if (BBGrupo->isChecked() != pressionado) BBGrupo->setChecked(pressionado);
    if (!pressionado) {
        liberarGrupo();
        refazerMarcas();
        reabrirGrade();
        return;
    }
    try {
        // The edited row is posted before a chooser opens. If it cannot be written, the button
        // comes up again and no filter is applied.
        if (!gravarPendentes(false)) {
            BBGrupo->setChecked(false);
            return;
        }
        if (m_selecao.modoSuperGrupo) {
            ui::ShowMessage(QStringLiteral("Este filtro torna a tabela \"somente para consulta\""));
            const std::optional<ui::Escolha> escolha = MostrarSuperGrupos();
            if (!escolha || escolha->codigo.isEmpty()) {
                // Nothing chosen: no filter, rather than a filter on no supergroup.
                BBGrupo->setChecked(false);
                return;
            }
            m_selecao.superGrupo = escolha->codigo;
            // The supergroup is turned into its list of groups now, so the selection carries both
            // the supergroup's code and the groups under it.
            m_selecao.gruposDoSuperGrupo = registrations::GruposDoSuperGrupo(*m_banco, m_selecao.superGrupo);
            auto q = db::sql::exec(*m_banco, QStringLiteral("SELECT Descricao FROM Cad_SuperGruposProdutos WHERE Grupo = ?"),
                                   {m_selecao.superGrupo});
            // Without a description to show, the code stands in its place.
            EGrupo->setText(q->next() ? q->value(0).toString() : m_selecao.superGrupo);
            // From here PodeEditar answers no for the grid, until liberarGrupo lifts it.
            m_somenteConsulta = true;
        } else {
            const std::optional<ui::Escolha> escolha = MostrarGrupos();
            if (!escolha || escolha->codigo.isEmpty()) {
                BBGrupo->setChecked(false);
                return;
            }
            m_selecao.grupo = escolha->codigo;
            const QVariant d = TGrupos->Lookup(QStringLiteral("Grupo"), m_selecao.grupo, QStringLiteral("Descricao"));
            EGrupo->setText(d.isValid() && !d.isNull() ? d.toString() : m_selecao.grupo);
        }
        // Set only after the choice and its names were read, so an error on the way does not leave
        // a half-made filter switched on.
        m_selecao.grupoAtivo = true;
    } catch (const ErroComMensagem& e) {
        // Told, and the group chosen is let go.
        ui::ErroPadrao(e.mensagem());
        liberarGrupo();
    }
    reabrirGrade();
}

void TFTabelaPrecos::BBAlterarGrupoClick()
{
    // The mode changes before the old filter is released, because a group chosen in one mode means
    // nothing in the other. liberarGrupo does not touch the mode, so the new one stays.
    m_selecao.modoSuperGrupo = !m_selecao.modoSuperGrupo;
    LGrupo->setText(m_selecao.modoSuperGrupo ? QStringLiteral("Supergrupo") : QStringLiteral("Grupo"));
    if (BBGrupo->isChecked()) liberarGrupo();
    refazerMarcas();
    reabrirGrade();
}

void TFTabelaPrecos::BBFornecedorClick(bool pressionado)
{
    if (BBFornecedor->isChecked() != pressionado) BBFornecedor->setChecked(pressionado);
    // Releasing clears the supplier along with the flag, so the selection keeps no code from a
    // filter that is off.
    if (!pressionado) {
        EFornecedor->setText(kTodosTabela);
        m_selecao.fornecedorAtivo = false;
        m_selecao.fornecedor.clear();
        reabrirGrade();
        return;
    }
    const std::optional<ui::Escolha> escolha = MostrarFornecedores();
    // Leaving the chooser without a supplier only brings the button up; selection and grid stay as
    // they are.
    if (!escolha || escolha->codigo.isEmpty()) {
        BBFornecedor->setChecked(false);
        return;
    }
    m_selecao.fornecedor = escolha->codigo;
    m_selecao.fornecedorAtivo = true;
    ui::ExecutarAcao([&] {
        auto q = db::sql::exec(*m_banco, QStringLiteral("SELECT RazaoSocial FROM Cad_Fornecedores WHERE Fornecedor = ?"),
                               {m_selecao.fornecedor});
        EFornecedor->setText(q->next() ? q->value(0).toString() : m_selecao.fornecedor);
    });
    reabrirGrade();
}

// ---- bulk changes

void TFTabelaPrecos::AlterarPrecos(Alteracao a)
{
    // All four changes share this path: read the value, post the edited row, change the products
    // of m_selecao in m_principal, reread the grid. The kind of change also settles whether an
    // invalid text is reported as a percentage or as an amount.
    if (!m_principal) return;
    const bool percentual = a == Alteracao::CustoPercentual || a == Alteracao::PrecoPercentual;
    const auto valor = registrations::LerValorDigitado(EValor->text());
    if (!valor) {
        // Nothing runs on a text that is not a number.
        ui::ShowMessage(percentual ? registrations::MensagemPercentualInvalido : registrations::MensagemValorInvalido);
        return;
    }
    try {
        // A row still in edit is posted first, so the bulk change works on it as stored and the
        // reading afterwards has no typing to post over the new prices.
        if (!gravarPendentes(false)) return;
        {
            // The block ends the wait cursor before the closing message is shown.
            ui::CursorEspera espera;
            switch (a) {
            case Alteracao::CustoPercentual: registrations::AlterarCustoPercentual(*m_principal, m_selecao, *valor); break;
            case Alteracao::PrecoPercentual: registrations::AlterarPrecoPercentual(*m_principal, m_selecao, *valor); break;
            case Alteracao::PrecoValor:
                // Here the typed number is an amount, so PrecoNoLimite makes it a price before the
                // change, and both steps run inside SemEstouroDePreco.
                registrations::SemEstouroDePreco([&] {
                    return registrations::AlterarPrecoValor(*m_principal, m_selecao,
                                                            registrations::PrecoNoLimite(*valor, registrations::arredondamento::ValorSomado));
                });
                break;
            case Alteracao::MoedaEstrangeira:
                registrations::AlterarPrecoMoedaEstrangeira(*m_principal, m_selecao, *valor);
                break;
            }
        }
        reabrirGrade();
        // After a change by foreign currency the cursor goes to the last product, on its list
        // price.
        if (a == Alteracao::MoedaEstrangeira && QProdutos && QProdutos->Active()) {
            QProdutos->Last();
            if (DBGrid1 && Modelo) DBGrid1->setCurrentIndex(Modelo->index(Modelo->linhaAtual(), CNormal));
        }
        ui::ShowMessage(registrations::MensagemProcessoRealizado);
    } catch (const ErroComMensagem& e) {
        // Told, and the grid shows the prices as they now stand.
        ui::ErroPadrao(e.mensagem());
        reabrirGrade();
    }
}

void TFTabelaPrecos::AtualizarPeloIdealClick()
{
    if (!m_principal) return;
    // When the edited row cannot be written, the lambda gives false before any price is touched,
    // and the grid is not reread, so a row still in edit keeps its typing.
    const bool gravado = ui::ExecutarAcao([&] {
        if (!gravarPendentes(false)) return false;
        ui::CursorEspera espera;
        registrations::AtualizarPrecoPeloIdeal(*m_principal, m_selecao);
        return true;
    }, true);
    if (!gravado) return;
    reabrirGrade();
}

void TFTabelaPrecos::ImportarTabelaClick()
{
    const QString nome = QStringLiteral("TFPar_ImportPreco408");
    // The window is made by its registered name, so it has to be registered before the shortcut
    // can do anything but show the message.
    if (!comandos::Registrado(nome)) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    QWidget* w = comandos::CriarJanela(nome);
    // Only a dialog is run, and exec returns after it closes. The object belongs to this method,
    // which deletes it whatever its type.
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    delete w;
    // The import may have changed prices, so the grid is read again even if the dialog was
    // cancelled.
    reabrirGrade();
}

// The position of the button decides what is saved first: index 0 posts the grid row, 5 posts
// nothing, and the others post the row and the header. If something could not be posted, the list
// is not opened.
void TFTabelaPrecos::RelatorioClick(int indice)
{
    if (!m_banco) return;
    if (!ui::ExecutarAcao([&] {
        // "Simples I" posts only the grid row; the promotion list posts nothing.
        return indice == 5 || gravarPendentes(indice != 0);
    }, false)) return;
    registrations::ContextoListas ctx;
    ctx.banco = m_banco;
    ctx.selecao = m_selecao;
    // Read after the posting, so the list gets the titles and percentages just saved.
    ctx.cabecalho = registrations::LerCabecalhoListas(*TTabelaPrecos);
    registrations::AbrirListaPrecos(indice, ctx, this);
}

// ---- closing

bool TFTabelaPrecos::PodeFechar()
{
    // A window that did not finish opening has nothing to save or undo, and its datasets may not
    // even exist. Past this line TTabelaPrecos and QProdutos do.
    if (!m_aberta) return true;
    // A missing header row, or either end of the period left empty, counts as no validity. The
    // user may still close after confirming.
    const bool semValidade = !TTabelaPrecos->Active() || TTabelaPrecos->IsEmpty() ||
                             TTabelaPrecos->FieldByName(QStringLiteral("Inicio")).IsNull() ||
                             TTabelaPrecos->FieldByName(QStringLiteral("Final")).IsNull();
    if (semValidade && !ui::Confirmar(QStringLiteral("O período de validade não foi digitado, deseja continuar?")))
        return false;
    // Nothing has been closed or unmarked yet, so a row or header that cannot be saved leaves the
    // window open and working.
    if (!ui::ExecutarAcao([&] {
        return gravarPendentes(true);
    }, false)) return false;
    if (!m_marcados.isEmpty() && m_principal) {
        ui::ExecutarAcao([&] {
            registrations::DesmarcarProdutos(*m_principal, m_marcados);
            m_marcados.clear();
        });
    }
    TTabelaPrecos->Close();
    QProdutos->Close();
    // The data module keeps its own products table; refreshing it lets other windows see the
    // prices changed here. It is opened first if closed, since a refresh needs an open table.
    if (DataModule1) {
        ui::ExecutarAcao([&] {
            ui::AbrirSeFechado(DataModule1->TProdutos);
            DataModule1->TProdutos.Refresh();
        });
    }
    // m_fechada tells the destructor that the marks were dealt with here, and with m_aberta false
    // a second call returns true without asking again.
    m_fechada = true;
    m_aberta = false;
    return true;
}

void TFTabelaPrecos::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the window open; otherwise the base accepts it and WA_DeleteOnClose
    // has the window deleted.
    if (!PodeFechar()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

namespace registrations {

// To be called before the window is asked for by name. The factory passes no databases, so the
// constructor takes the price table's own connection and Database1.
void RegistrarTabelaPrecos()
{
    DeclararTabelaMudancaPrecos();
    comandos::RegistrarJanela(QStringLiteral("TFTabelaPrecos"), [] { return new TFTabelaPrecos; });
}

}
