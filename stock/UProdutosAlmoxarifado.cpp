/*
 * Edits, prints and picks warehouse items, all kept in the ProdutosAlmoxarifado table. In the
 * register, a single table object stands behind the navigator, the search box, the field editors
 * and the grid, so they share one current row and one edit state. The checks on deleting and
 * saving sit in that table's events and stop the operation by throwing. The printout takes just
 * the sort order from the register and reads its rows with its own query. The picker opens a table
 * of its own, stores the chosen code as its result, and EscolherItem turns that into a plain
 * string for the caller.
 */
#include "stock/UProdutosAlmoxarifado.h"

#include "core/Comandos.h"
#include "core/Perfil.h"
#include "core/RelatorioParametros.h"
#include "core/UDataModule1.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/LocalizarPor.h"
#include "platform/ui/Mensagens.h"
#include "stock/Almoxarifado.h"

#include <QCompleter>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// ------------------------------------------------------------ register

TFProdutosAlmoxarifado::TFProdutosAlmoxarifado(db::Database& banco, QWidget* pai)
    : QDialog(pai), TProdutos(banco, QStringLiteral("ProdutosAlmoxarifado")),
      TFornecedoresLista(banco, QStringLiteral("Cad_Fornecedores")), TGruposLista(banco, QStringLiteral("Cad_Grupos")),
      TDespesasLista(banco, QStringLiteral("Despesas")), m_banco(banco)
{
    setObjectName(QStringLiteral("FProdutosAlmoxarifado"));
    setWindowTitle(QStringLiteral("Produtos para almoxarifado"));
    setModal(true);
    // The lookup tables are ordered by the text their combo boxes show, not by the code they
    // store.
    TFornecedoresLista.SetIndexFieldNames(QStringLiteral("RazaoSocial"));
    TGruposLista.SetIndexFieldNames(QStringLiteral("Descricao"));
    TDespesasLista.SetIndexFieldNames(QStringLiteral("Descricao"));
    TProdutos.SetIndexFieldNames(QStringLiteral("Produto"));
    // The question comes before the usage check, so the user may confirm and still be refused.
    // ImpedimentoExclusaoItem answers with a reason when the item has to stay and with nothing
    // when it may go. Throwing db::Abort is what stops the deletion, and it carries no text
    // because the message has been shown by then.
    TProdutos.BeforeDelete = [this](db::Dataset& d) {
        if (!ui::Confirmar(QStringLiteral("Deseja excluir?"))) throw db::Abort{};
        if (const auto motivo = almoxarifado::ImpedimentoExclusaoItem(m_banco, d.FieldByName(QStringLiteral("Produto")).AsString())) {
            ui::ShowMessage(*motivo);
            throw db::Abort{};
        }
    };
    // A code made up of spaces counts as missing. The trimmed text serves the test alone; this
    // handler does not write it back to the field.
    TProdutos.BeforePost = [](db::Dataset& d) {
        if (d.FieldByName(QStringLiteral("Produto")).AsString().trimmed().isEmpty()) {
            ui::ShowMessage(QStringLiteral("O código do produto é obrigatório."));
            throw db::Abort{};
        }
        // Incluir already sets this flag, so the default here is for rows that reach a save
        // without it, such as a stored row whose Servico is null. It becomes "F" the next time
        // that row is saved.
        if (d.FieldByName(QStringLiteral("Servico")).IsNull())
            d.FieldByName(QStringLiteral("Servico")).SetAsString(QStringLiteral("F"));
    };
    for (db::Table* t : {&TFornecedoresLista, &TGruposLista, &TDespesasLista, &TProdutos}) t->Open();
    // The controls below take a bare pointer to this source, so it has to be created before them.
    m_fonte = std::make_unique<ui::FonteDados>(&TProdutos, false);
    ui::FonteDados* fonte = m_fonte.get();

    auto* geral = new QVBoxLayout(this);
    geral->setContentsMargins(6, 6, 6, 6);
    auto* barra = new QHBoxLayout;
    DBNavigator1 = new ui::DBNavigator(fonte,
                                       {ui::DBNavigator::Primeiro, ui::DBNavigator::Anterior, ui::DBNavigator::Proximo,
                                        ui::DBNavigator::Ultimo, ui::DBNavigator::Incluir, ui::DBNavigator::Excluir,
                                        ui::DBNavigator::Alterar, ui::DBNavigator::Gravar, ui::DBNavigator::Cancelar},
                                       this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // The navigator only reports which button was pressed; the work is done here. Insert goes
    // through Incluir because a new row needs a code and a default first, while the other buttons
    // map straight to table calls.
    DBNavigator1->Acao = [this](ui::DBNavigator::Botao b) {
        if (b == ui::DBNavigator::Incluir) Incluir();
        else if (b == ui::DBNavigator::Gravar) TProdutos.Post();
        else if (b == ui::DBNavigator::Cancelar) TProdutos.Cancel();
        else if (b == ui::DBNavigator::Excluir) TProdutos.Delete();
        else if (b == ui::DBNavigator::Alterar) TProdutos.Edit();
        else if (b == ui::DBNavigator::Primeiro) TProdutos.First();
        else if (b == ui::DBNavigator::Anterior) TProdutos.Prior();
        else if (b == ui::DBNavigator::Proximo) TProdutos.Next();
        else if (b == ui::DBNavigator::Ultimo) TProdutos.Last();
    };
    barra->addWidget(DBNavigator1);
    Localizar = new ui::LocalizarPor(TProdutos,
                                     {{QStringLiteral("Localizar por: Código"), QStringLiteral("Produto")},
                                      {QStringLiteral("Localizar por: Descrição"), QStringLiteral("Descricao")}},
                                     this);
    // Searching changes the sort order and the current row, so it is allowed only in Browse.
    // During an insert or edit it would move away from the row being typed.
    Localizar->PodeMudar = [this] { return TProdutos.state() == db::State::Browse; };
    barra->addWidget(Localizar, 1);
    geral->addLayout(barra);

    auto* quadro = new QGroupBox(this);
    auto* g = new QGridLayout(quadro);
    g->setVerticalSpacing(3);
    int linha = 0, coluna = 0;
    // Lays out label and editor pairs over four grid columns, two pairs to a row. Código takes
    // columns 0 and 1 and Descrição 2 and 3; coluna then reaches 4, so Unidade starts the next row
    // at column 0. A span of 2 would give the editor 3 columns and fill the row. Each editor is
    // also added to m_campos, which later decides where Enter moves the focus.
    auto por = [&](const QString& rotulo, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(rotulo, quadro), linha, coluna);
        g->addWidget(w, linha, coluna + 1, 1, span * 2 - 1);
        coluna += span * 2;
        if (coluna >= 4) {
            coluna = 0;
            ++linha;
        }
        m_campos << w;
        return w;
    };
    // The object name is derived from the field, so "Minimo" gives DBEMinimo. Renaming a field
    // here renames the widget as well.
    auto edit = [&](const char* campo) {
        auto* e = new ui::DBEdit(fonte, QLatin1String(campo), quadro);
        e->setObjectName(QStringLiteral("DBE") + QLatin1String(campo));
        return e;
    };
    DBEProduto = edit("Produto");
    // The code is the item's key, so the box starts locked. Incluir unlocks it when the user has
    // to type the code.
    DBEProduto->SomenteLeitura = true;
    DBEProduto->Maiusculas = true;
    DBEDescricao = edit("Descricao");
    por(QStringLiteral("Código"), DBEProduto);
    por(QStringLiteral("Descrição"), DBEDescricao);
    por(QStringLiteral("Unidade"), edit("Unidade"));
    por(QStringLiteral("Custo"), edit("Custo"));
    auto* fornecedor = new ui::DBLookupComboBox(fonte, QStringLiteral("Fornecedor"), &TFornecedoresLista,
                                                QStringLiteral("Fornecedor"), QStringLiteral("RazaoSocial"), quadro);
    fornecedor->setObjectName(QStringLiteral("DBLCBFornecedor"));
    por(QStringLiteral("Fornecedor"), fornecedor);
    auto* grupo = new ui::DBLookupComboBox(fonte, QStringLiteral("Grupo"), &TGruposLista, QStringLiteral("Grupo"),
                                           QStringLiteral("Descricao"), quadro);
    grupo->setObjectName(QStringLiteral("DBLCBGrupo"));
    por(QStringLiteral("Grupo"), grupo);
    por(QStringLiteral("Estoque mínimo"), edit("Minimo"));
    por(QStringLiteral("Localização"), edit("Localizacao"));
    por(QStringLiteral("Última compra"), edit("UCompra"));
    por(QStringLiteral("Último preço"), edit("UPreco"));
    por(QStringLiteral("Redução de base (%)"), edit("ReducaoBase"));
    por(QStringLiteral("Tombamento"), edit("Tombamento"));
    por(QStringLiteral("Classificação fiscal"), edit("CF"));
    por(QStringLiteral("Referência auxiliar"), edit("Referencia"));
    // Here the two key names differ: the item's PlanoContas field holds the Despesa code of the
    // Despesas table. For supplier and group both sides use the same name.
    auto* conta = new ui::DBLookupComboBox(fonte, QStringLiteral("PlanoContas"), &TDespesasLista, QStringLiteral("Despesa"),
                                           QStringLiteral("Descricao"), quadro);
    conta->setObjectName(QStringLiteral("DBLCBPlanoContas"));
    por(QStringLiteral("Plano de contas"), conta);
    por(QStringLiteral("ST"), edit("ST"));
    por(QStringLiteral("Gênero"), edit("Genero"));
    por(QStringLiteral("CEST"), edit("CEST"));
    auto* servico = new ui::DBCheckBox(fonte, QStringLiteral("Servico"), QStringLiteral("Serviço"), quadro);
    servico->setObjectName(QStringLiteral("DBCBServico"));
    // The check box carries its own caption, so its label cell is left blank.
    por(QString(), servico);
    geral->addWidget(quadro);
    // This has to run after the last call to por, since a field added later would miss the Enter
    // handling. The grid is not in m_campos and keeps its own keys.
    for (QWidget* w : m_campos) w->installEventFilter(this);

    auto* botoes = new QHBoxLayout;
    auto* bGrupos = new QPushButton(QStringLiteral("Cadastro de grupos"), this);
    bGrupos->setObjectName(QStringLiteral("BGrupos"));
    auto* bImprimir = new QPushButton(QStringLiteral("Visualizar impressão"), this);
    bImprimir->setObjectName(QStringLiteral("SBImprimir"));
    connect(bGrupos, &QPushButton::clicked, this, &TFProdutosAlmoxarifado::BGruposClick);
    connect(bImprimir, &QPushButton::clicked, this, &TFProdutosAlmoxarifado::SBImprimirClick);
    botoes->addWidget(bGrupos);
    botoes->addWidget(bImprimir);
    botoes->addStretch(1);
    geral->addLayout(botoes);

    DBGrid1 = new ui::DBGrid(fonte,
                             {{QStringLiteral("Produto"), QStringLiteral("Código"), 80},
                              {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 280},
                              {QStringLiteral("Unidade"), QStringLiteral("Unidade"), 60},
                              {QStringLiteral("Custo"), QStringLiteral("Custo"), 90},
                              {QStringLiteral("Localizacao"), QStringLiteral("Localização"), 160}},
                             this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    geral->addWidget(DBGrid1, 1);
    resize(760, 600);
}

TFProdutosAlmoxarifado::~TFProdutosAlmoxarifado() = default;

void TFProdutosAlmoxarifado::Incluir()
{
    ui::ExecutarAcao([&] {
        // A row still being typed is saved first. When Post answers false, the new insert is
        // dropped and the user stays on the unsaved row.
        if ((TProdutos.state() == db::State::Edit || TProdutos.state() == db::State::Insert) && !TProdutos.Post()) return;
        // With profile switch 3 on, no code is generated: the box is unlocked and takes the focus.
        // Otherwise the code is filled in, the box is locked again and typing starts at the
        // description.
        if (perfil::Ativo(3)) {
            TProdutos.Insert();
            TProdutos.FieldByName(QStringLiteral("Servico")).SetAsString(QStringLiteral("F"));
            DBEProduto->SomenteLeitura = false;
            m_fonte->Atualizar();
            DBEProduto->setFocus();
            return;
        }
        // The code is fetched before Insert, so a failure here leaves the table without a
        // half-started row.
        const QString codigo = almoxarifado::ProximoCodigoItem(m_banco);
        TProdutos.Insert();
        TProdutos.FieldByName(QStringLiteral("Produto")).SetAsString(codigo);
        TProdutos.FieldByName(QStringLiteral("Servico")).SetAsString(QStringLiteral("F"));
        DBEProduto->SomenteLeitura = true;
        // The values were set on the table and not through the controls, so the controls are
        // refreshed before the focus moves.
        m_fonte->Atualizar();
        DBEDescricao->setFocus();
    });
}

void TFProdutosAlmoxarifado::BGruposClick()
{
    // The groups window is reached through the command registry, not by its class, so it may not
    // be registered; the user then gets a message.
    if (!comandos::Registrado(QStringLiteral("TFGrupos"))) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    QWidget* w = comandos::CriarJanela(QStringLiteral("TFGrupos"));
    // Only a dialog is run, and exec returns once it is closed. The window is deleted in either
    // case, and a null pointer passes through both steps harmlessly.
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    delete w;
    // Groups added or renamed in that window would not show in the combo box without reading the
    // list again.
    TGruposLista.Refresh();
}

void TFProdutosAlmoxarifado::SBImprimirClick()
{
    ui::ExecutarAcao([&] {
        TFRel_ProdutosAlmoxarifado r(core::DadosEmpresaRelatorio(m_banco));
        // The register's current order.
        const QString ordem = TProdutos.IndexFieldNames() == QStringLiteral("Descricao") ? QStringLiteral("P.Descricao, P.Produto")
                                                                                      : QStringLiteral("P.Produto");
        // The LEFT JOIN keeps items whose supplier is blank or no longer exists; their supplier
        // column prints empty. The text appended to ORDER BY is one of the two constants above,
        // where the code breaks ties between equal descriptions. The rows come from the database,
        // so an edit not yet saved in the register is not printed.
        db::sql::Statement st = db::sql::exec(
            m_banco, QStringLiteral("SELECT P.Produto, P.Descricao, F.RazaoSocial, P.Custo FROM ProdutosAlmoxarifado P "
                                    "LEFT JOIN Cad_Fornecedores F ON F.Fornecedor = P.Fornecedor ORDER BY ") + ordem);
        // The cost passes through fromDb because the raw form of a money value depends on the
        // database backend.
        while (st->next())
            r.Itens.addRow({st->value(0).toString(), st->value(1).toString(), st->value(2).toString(),
                            db::sql::fromDb(m_banco.backend(), db::FieldType::Money, st->value(3))});
        r.preview(this);
    });
}

bool TFProdutosAlmoxarifado::eventFilter(QObject* o, QEvent* e)
{
    // Enter moves to the next field (in a list only while it is closed).
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // While the list is open, Enter has to reach it to pick the highlighted entry.
            if (auto* c = qobject_cast<QComboBox*>(o); c && c->view() && c->view()->isVisible()) return false;
            focusNextChild();
            // The key is swallowed here, because a QDialog would otherwise take Enter as a press
            // on one of its buttons.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ------------------------------------------------------------ printout

TFRel_ProdutosAlmoxarifado::TFRel_ProdutosAlmoxarifado(const report::DadosEmpresa& empresa)
    : Itens({QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("Fornecedor"), QStringLiteral("Custo")})
{
    using report::fontePadrao;
    title = QStringLiteral("Produtos do almoxarifado");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    // Rows are added to Itens by position and read by name, so the order used in SBImprimirClick
    // has to match the column names given in the constructor above.
    setDataSource(&Itens);
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();
    report::Band& cab = columnHeader();
    cab.height = 6;
    // The texts are narrow literals with accents, hence fromUtf8. On A4 with margins of 10 the
    // usable width is 210 - 20 = 190, so the cost column runs from 165 to 190 and starts just
    // where the supplier column ends (110 + 55).
    for (auto [x, largura, texto] : {std::tuple{0.0, 25.0, "Código"}, std::tuple{27.0, 80.0, "Descrição do produto"},
                                     std::tuple{110.0, 55.0, "Fornecedor"}})
        cab.label(x, 0.5, largura, 4.5, QString::fromUtf8(texto)).font = fontePadrao(8, true);
    report::Text& cc = cab.label(w - 25, 0.5, 25, 4.5, QStringLiteral("Custo"));
    cc.font = fontePadrao(8, true);
    cc.alignment = Qt::AlignRight | Qt::AlignTop;
    cab.line(0, 5.5, w);
    detail().height = 4.5;
    // The positions and widths repeat those of the header band; a column moved in one has to be
    // moved in the other.
    detail().field(0, 0, 25, 4.5, QStringLiteral("Produto"));
    detail().field(27, 0, 80, 4.5, QStringLiteral("Descricao"));
    detail().field(110, 0, 55, 4.5, QStringLiteral("Fornecedor"));
    detail().field(w - 25, 0, 25, 4.5, QStringLiteral("Custo"), QStringLiteral("#,##0.00")).alignment =
        Qt::AlignRight | Qt::AlignTop;
}

// ------------------------------------------------------------ picker

TFProdutosAlmoxar::TFProdutosAlmoxar(db::Database& banco, QWidget* pai)
    : QDialog(pai), TProdutos(banco, QStringLiteral("ProdutosAlmoxarifado"))
{
    setObjectName(QStringLiteral("FProdutosAlmoxar"));
    setWindowTitle(QStringLiteral("Localizar produtos"));
    setModal(true);
    TProdutos.SetIndexFieldNames(QStringLiteral("Descricao"));
    TProdutos.Open();
    m_fonte = std::make_unique<ui::FonteDados>(&TProdutos, false);
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    EDescricao = new QLineEdit(this);
    EDescricao->setObjectName(QStringLiteral("EDescricao"));
    ECodigo = new QLineEdit(this);
    ECodigo->setObjectName(QStringLiteral("ECodigo"));
    h->addWidget(new QLabel(QStringLiteral("Descrição"), this));
    h->addWidget(EDescricao, 3);
    h->addWidget(new QLabel(QStringLiteral("Código"), this));
    h->addWidget(ECodigo, 1);
    v->addLayout(h);
    DBGrid1 = new ui::DBGrid(m_fonte.get(),
                             {{QStringLiteral("Produto"), QStringLiteral("Código"), 90},
                              {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 320}},
                             this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(DBGrid1, 1);
    // Each box searches its own field, so typing in one switches the list to that field's order.
    connect(EDescricao, &QLineEdit::textChanged, this,
            [this](const QString& t) { buscar(QStringLiteral("Descricao"), t); });
    connect(ECodigo, &QLineEdit::textChanged, this, [this](const QString& t) { buscar(QStringLiteral("Produto"), t); });
    // A single click already stores the code but leaves the dialog open. A double click goes on to
    // Escolher, which stores the code and closes.
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this] { m_resultado = ui::Escolha{TProdutos.FieldByName(QStringLiteral("Produto")).AsString()}; });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Escolher(); });
    for (QWidget* w : {static_cast<QWidget*>(EDescricao), static_cast<QWidget*>(ECodigo), static_cast<QWidget*>(DBGrid1)})
        w->installEventFilter(this);
    resize(520, 420);
}

TFProdutosAlmoxar::~TFProdutosAlmoxar() = default;

void TFProdutosAlmoxar::buscar(const QString& indice, const QString& texto)
{
    // The order is set before the lookup because FindKey compares the text with the fields of the
    // current index. An empty text changes the order at most and looks nothing up.
    if (TProdutos.IndexFieldNames() != indice) TProdutos.SetIndexFieldNames(indice);
    if (!texto.isEmpty()) TProdutos.FindKey({texto});
    m_fonte->Atualizar();
}

void TFProdutosAlmoxar::Escolher()
{
    // With an empty table there is no code to read, so the dialog closes without storing one.
    if (!TProdutos.IsEmpty()) m_resultado = ui::Escolha{TProdutos.FieldByName(QStringLiteral("Produto")).AsString()};
    accept();
}

bool TFProdutosAlmoxar::eventFilter(QObject* o, QEvent* e)
{
    // The empty text passed to buscar switches the order without starting a search, even if the
    // box still holds text from earlier.
    if (e->type() == QEvent::FocusIn) {
        // The box that takes the focus sets the order it searches in.
        if (o == EDescricao && TProdutos.IndexFieldNames() != QStringLiteral("Descricao"))
            buscar(QStringLiteral("Descricao"), {});
        else if (o == ECodigo && TProdutos.IndexFieldNames() != QStringLiteral("Produto"))
            buscar(QStringLiteral("Produto"), {});
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Unlike in the register, Enter does not move to the next field: from either box or
            // from the grid it takes the current row.
            Escolher();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

namespace almoxarifado {
QString EscolherItem(db::Database& banco, QWidget* pai)
{
    // Closing without a choice gives an empty string, so callers test for that and need not handle
    // an optional.
    const std::optional<ui::Escolha> e = ui::Perguntar<TFProdutosAlmoxar>(banco, pai);
    return e ? e->codigo.trimmed() : QString();
}
}
