/*
 * Runs the product search dialog. The search boxes and filter buttons write into m_busca, and
 * reabrir turns that object into SQL, reopens QProdutos and returns to a remembered product, so
 * criteria add up until they are replaced or reset. ListaProdutos reads stock in batches as rows
 * are fetched, and OnCalcFields copies it into calculated fields, which the row colours then use.
 * A pick is put in m_resultado before accept; done notes the current product and closes the query.
 * The end of the file registers the windows with the application's commands.
 */
#include "registrations/UProdutos2.h"

#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"
#include "registrations/Consultas.h"
#include "registrations/UFornecedores2.h"
#include "registrations/UFotoProduto.h"
#include "registrations/UGrade.h"
#include "registrations/UGrupos2.h"
#include "registrations/TabelasProdutos.h"
#include "core/Comandos.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Shared by all instances: done writes it and reabrir reads it, so the next dialog opens on the
// product where the last one stood.
QString TFProdutos2::UltimoProduto;

// The windows this dialog opens are held in replaceable functions. An empty optional or an empty
// code counts as nothing chosen.
std::function<std::optional<ui::Escolha>()> TFProdutos2::MostrarGrupos = [] { return ui::Perguntar<TFGrupos2>(); };
std::function<std::optional<ui::Escolha>()> TFProdutos2::MostrarFornecedores = [] {
    return ui::Perguntar<TFFornecedores2>();
};
std::function<void(const QString&)> TFProdutos2::MostrarFoto = [](const QString& produto) {
    TFFotoProduto f(QStringLiteral("Produto"), produto);
    f.exec();
};
// Receives the dialog's own database, so the product grid is searched on the same connection as
// the list.
std::function<std::optional<ui::Escolha>(db::Database&, const QString&)> TFProdutos2::MostrarGrade =
    [](db::Database& banco, const QString& referencia) { return ui::Perguntar<TFGradeF2>(banco, referencia); };
std::function<void(const QString&)> TFProdutos2::MostrarAplicacao = [](const QString& texto) {
    TFAplicacaoDetalhada a(texto);
    a.exec();
};

namespace {

const QString kTituloProdutos = QStringLiteral("Localizar produtos");
// The title is also the mode flag: ProdutosSimilaresClick compares the window title with this text
// to know whether it is entering or leaving the similar products.
const QString kTituloSimilares = QStringLiteral("Localizar produtos (produtos similares)");
const QString kMensagemGrade = QStringLiteral("Este produto faz parte de uma grade e não pode ser vendido.");

db::Database& bancoProdutos(db::Database* banco)
{
    // Without a database of its own the dialog uses the data module's, so DataModule1 must exist
    // in that case.
    if (banco) return *banco;
    return DataModule1->Ravavozov;
}

// Two digits, zero-filled: 3 gives Preco03 and 12 gives Preco12, matching the field names.
QString precoN(int i) { return QStringLiteral("Preco%1").arg(i, 2, 10, QLatin1Char('0')); }
QString precoTabelaN(int i) { return QStringLiteral("PrecoTabela%1").arg(i, 2, 10, QLatin1Char('0')); }

// Row colours: a grid parent fuchsia, no stock red, stock at or below the
// minimum green; a selected row white.
class CoresProdutos : public QStyledItemDelegate {
public:
    CoresProdutos(db::DatasetModel& m, bool colorir, QObject* pai)
        : QStyledItemDelegate(pai), m_modelo(m), m_colorir(colorir)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        // The base fills the option first, then text and colours are changed in it. Only the
        // drawing is affected, never the data.
        QStyledItemDelegate::initStyleOption(o, i);
        // The view may hand over an index of a proxy, while m_modelo knows its own columns; the
        // index is mapped back before the field is looked up.
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(i.model());
        const QModelIndex fonte = proxy ? proxy->mapToSource(i) : i;
        if (fonte.isValid()) {
            const QString campo = m_modelo.fieldAt(fonte.column()).FieldName().toUpper();
            if (campo == u"SALDOESTOQUE" || campo == u"RESERVAS")
                o->text = formato::FormatFloat(QStringLiteral("#,##0.####"), fonte.data(Qt::EditRole).toDouble());
        }
        // Comes after the number format, so a grid without colours still shows stock and
        // reservations formatted.
        if (!m_colorir) return;
        // A selected row leaves here, so the stock colours are not worked out for it.
        if (o->state & QStyle::State_Selected) {
            o->palette.setColor(QPalette::HighlightedText, Qt::white);
            return;
        }
        const int r = i.row();
        QColor cor;
        if (valor(r, QStringLiteral("Grade")).toString() == u"P") {
            cor = QColor(Qt::magenta);
        } else {
            // With a minimum of 10, a balance of 10 is green, 11 keeps the normal colour and 0 is
            // red. The test for zero comes first, since a balance of 0 with a minimum of 0 would
            // also pass the second one.
            const double saldo = valor(r, QStringLiteral("SaldoEstoque")).toDouble();
            const double minimo = valor(r, QStringLiteral("Minimo")).toDouble();
            if (saldo <= 0) cor = QColor(Qt::red);
            else if (minimo >= saldo) cor = QColor(0, 128, 0);
        }
        if (cor.isValid()) o->palette.setColor(QPalette::Text, cor);
    }

private:
    QVariant valor(int linha, const QString& campo) const
    {
        // A field that is not among the model's columns gives an invalid QVariant, which reads as
        // an empty text or 0.
        for (int c = 0; c < m_modelo.columnCount(); ++c)
            if (m_modelo.fieldAt(c).FieldName().compare(campo, Qt::CaseInsensitive) == 0) return m_modelo.index(linha, c).data(Qt::EditRole);
        return {};
    }
    db::DatasetModel& m_modelo;
    bool m_colorir;
};

// Appends a caption with its box below to the search line and returns the box. Both widgets are
// children of pai, which frees them.
QLineEdit* caixaBusca(QWidget* pai, QHBoxLayout* linha, const QString& rotulo, const QString& nome, int largura)
{
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* l = new QLabel(rotulo, pai);
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setFixedWidth(largura);
    l->setBuddy(e);
    col->addWidget(l);
    col->addWidget(e);
    col->addStretch();
    linha->addLayout(col);
    return e;
}

// A filter toggle: read-only box showing "Todos" or the chosen name.
QToolButton* filtro(QWidget* pai, QHBoxLayout* linha, const QString& rotulo, const QString& nomeBotao,
                    const QString& nomeCaixa, QLineEdit** caixa)
{
    // The box comes back through caixa, which must point to a valid pointer; the button is the
    // return value.
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(new QLabel(rotulo, pai));
    auto* h = new QHBoxLayout;
    *caixa = new QLineEdit(QStringLiteral("Todos"), pai);
    (*caixa)->setObjectName(nomeCaixa);
    (*caixa)->setReadOnly(true);
    (*caixa)->setFocusPolicy(Qt::NoFocus);
    (*caixa)->setFixedWidth(150);
    auto* b = new QToolButton(pai);
    b->setObjectName(nomeBotao);
    b->setText(QStringLiteral("..."));
    // Being checkable, the button sends its new state with clicked, and the handlers read that as
    // filter on or filter off.
    b->setCheckable(true);
    b->setToolTip(QStringLiteral("Filtrar por ") + rotulo.toLower());
    h->addWidget(*caixa);
    h->addWidget(b);
    col->addLayout(h);
    col->addStretch();
    linha->addLayout(col);
    return b;
}

}

// ---- ListaProdutos

ListaProdutos::ListaProdutos(db::Database& banco) : db::Query(banco), m_banco(banco) {}

// The pointer leads into the cache, so it must not be kept: a later fetch may move the entries and
// closing the query removes them. Null means that no stock is held for the product.
const produtos::EstoqueTela* ListaProdutos::Estoque(const QString& produto) const
{
    auto i = m_estoques.constFind(produto);
    return i == m_estoques.cend() ? nullptr : &*i;
}

std::vector<db::Row> ListaProdutos::fetch(Dir d, const db::Row* anchor, int n)
{
    // The stock of a whole screen is read at once: the rows after these
    // are read ahead (the query keeps them), so the grid's first screen
    // costs one statement for its stock and one for its reservations.
    const bool adiante = (d == Dir::First || d == Dir::After || d == Dir::AtOrAfter) && n < db::DatasetModel::Page;
    // A forward request for fewer rows than a page is widened to a page. Requests in the other
    // directions keep their size, and so do larger ones.
    std::vector<db::Row> linhas = db::Query::fetch(d, anchor, adiante ? db::DatasetModel::Page : n);
    // Without a Produto field the index is negative, the loop below stops at once and no stock is
    // read.
    const int i = fieldIndex(QStringLiteral("Produto"));
    QStringList novos;
    for (const db::Row& r : linhas) {
        if (i < 0) break;
        const QString p = r.v.value(i).toString();
        // m_lidos remembers the products asked for, not those answered, so a product without a
        // stock entry is not queried again at each fetch.
        if (!m_lidos.contains(p)) {
            m_lidos.insert(p);
            novos << p;
        }
    }
    if (!novos.isEmpty()) {
        const QHash<QString, produtos::EstoqueTela> e = produtos::EstoquesTela(m_banco, novos);
        for (auto k = e.cbegin(); k != e.cend(); ++k) m_estoques.insert(k.key(), k.value());
    }
    // The caller asked for n rows; those beyond it were read for their product codes and are
    // dropped from the answer.
    if (int(linhas.size()) > n) linhas.resize(size_t(n));
    return linhas;
}

// The stock lives as long as one opening, so reopening the list reads it anew. Both containers
// have to be emptied together: a product left in m_lidos without its entry would never be read
// again and would show default figures.
void ListaProdutos::sourceClosed()
{
    db::Query::sourceClosed();
    m_estoques.clear();
    m_lidos.clear();
}

// ---- TFProdutos2

TFProdutos2::TFProdutos2(bool somenteTabela, db::Database* banco, QWidget* pai)
    : DialogoLocalizar(kTituloProdutos, {}, pai), QProdutos(bancoProdutos(banco)), m_banco(bancoProdutos(banco))
{
    setObjectName(QStringLiteral("FProdutos2"));
    // The search criteria set in this constructor have to be in place before its last call,
    // reabrir, builds the first query.
    m_busca.somenteTabela = somenteTabela;
    m_perfil = perfil::NumeroArmazenado();

    // Relies on the base dialog giving LinhaBusca a horizontal layout.
    auto* linha = static_cast<QHBoxLayout*>(LinhaBusca->layout());
    // Done before further boxes are added, while the base's own caption is the label to be found.
    if (auto* r = LinhaBusca->findChild<QLabel*>()) r->setText(QStringLiteral("Descrição"));
    ECodigo = caixaBusca(LinhaBusca, linha, QStringLiteral("Código"), QStringLiteral("ECodigo"), 90);
    EReferencia = caixaBusca(LinhaBusca, linha, QStringLiteral("Referência"), QStringLiteral("EReferencia"), 110);
    EAplicacao = caixaBusca(LinhaBusca, linha, QStringLiteral("Aplicação"), QStringLiteral("EAplicacao"), 130);
    ECodigoBarras = caixaBusca(LinhaBusca, linha, QStringLiteral("Cod. barras"), QStringLiteral("ECodigoBarras"), 110);
    SBGrupo = filtro(LinhaBusca, linha, QStringLiteral("Grupo"), QStringLiteral("SBGrupo"), QStringLiteral("EGrupo"), &EGrupo);
    SBFornecedor = filtro(LinhaBusca, linha, QStringLiteral("Fornecedor"), QStringLiteral("SBFornecedor"),
                          QStringLiteral("EFornecedor"), &EFornecedor);

    // The current row's application and location, above the grid.
    auto* info = new QWidget(this);
    auto* li = new QHBoxLayout(info);
    li->setContentsMargins(0, 0, 0, 0);
    auto somenteLeitura = [&](const QString& rotulo, const QString& nome) {
        li->addWidget(new QLabel(rotulo, info));
        auto* e = new QLineEdit(info);
        e->setObjectName(nome);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        li->addWidget(e, 1);
        return e;
    };
    DBEAplicacao = somenteLeitura(QStringLiteral("Aplicação"), QStringLiteral("DBEAplicacao"));
    DBELocalizacao = somenteLeitura(QStringLiteral("Localização"), QStringLiteral("DBELocalizacao"));
    Corpo->insertWidget(1, info);

    connect(ECodigo, &QLineEdit::returnPressed, this, [this] { ECodigoEnter(); });
    connect(EReferencia, &QLineEdit::returnPressed, this, [this] { EReferenciaEnter(); });
    // textEdited reports typing only. The handlers of the pop-up commands can therefore clear a
    // box from code without this reopening the query.
    connect(EReferencia, &QLineEdit::textEdited, this, [this](const QString& t) { EReferenciaChange(t); });
    connect(EAplicacao, &QLineEdit::returnPressed, this, [this] { EAplicacaoEnter(); });
    connect(EAplicacao, &QLineEdit::textEdited, this, [this](const QString& t) { EAplicacaoChange(t); });
    connect(ECodigoBarras, &QLineEdit::returnPressed, this, [this] { ECodigoBarrasEnter(); });
    connect(ECodigoBarras, &QLineEdit::textEdited, this, [this](const QString& t) { ECodigoBarrasChange(t); });
    // clicked and not toggled: the handlers call setChecked themselves, and that must not start
    // them again.
    connect(SBGrupo, &QToolButton::clicked, this, [this](bool b) { SBGrupoClick(b); });
    connect(SBFornecedor, &QToolButton::clicked, this, [this](bool b) { SBFornecedorClick(b); });

    // Pop-up menu of the dialog and of the grid.
    PopupMenu1 = new QMenu(this);
    // Binds an action's object name, caption, shortcut and method, so a new command needs just one
    // more row in the table below.
    struct Item {
        const char* nome;
        const char* legenda;
        QKeySequence atalho;
        void (TFProdutos2::*acao)();
    };
    const Item itens[] = {
        {"Aplicaodetalhada1", "Aplicação detalhada", QKeySequence(Qt::CTRL | Qt::Key_A), &TFProdutos2::AplicacaoDetalhadaClick},
        {"Clonarproduto1", "Clonar produto", QKeySequence(Qt::CTRL | Qt::Key_L), &TFProdutos2::ClonarProdutoClick},
        {"Fotodoproduto1", "Foto do produto", QKeySequence(Qt::CTRL | Qt::Key_F), &TFProdutos2::FotoProdutoClick},
        {"Gradedeprodutos1", "Grade de produtos", QKeySequence(Qt::CTRL | Qt::Key_G), &TFProdutos2::GradeProdutosClick},
        {"ProdutosSimilares1", "Produtos Similares", QKeySequence(Qt::CTRL | Qt::Key_S), &TFProdutos2::ProdutosSimilaresClick},
        {"Usarprodutosdafrmula1", "Usar produtos da fórmula", QKeySequence(Qt::CTRL | Qt::Key_P),
         &TFProdutos2::UsarProdutosFormulaClick},
    };
    for (const Item& it : itens) {
        auto* a = PopupMenu1->addAction(QString::fromUtf8(it.legenda));
        a->setObjectName(QString::fromLatin1(it.nome));
        a->setShortcut(it.atalho);
        a->setShortcutContext(Qt::WindowShortcut);
        // The action is added to the dialog as well, because a shortcut works through a visible
        // widget that owns the action, and the menu is closed most of the time.
        addAction(a);
        // The method pointer is copied into the lambda, since the table is local to the
        // constructor.
        connect(a, &QAction::triggered, this, [this, f = it.acao] { (this->*f)(); });
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    // The grid needs its own handler: its menu position is given in viewport coordinates, which
    // would be mapped wrongly by the dialog.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    // Fields: prices as money where stored so, stock and reservations of the screen.
    for (const char* m : {"Grosso", "Custo", "Preco_Tabela"}) QProdutos.SetFieldType(QLatin1String(m), db::FieldType::Money);
    // Types and calculated fields are declared while the query is still closed, so the first
    // opening already has them.
    for (int i = 1; i <= 6; ++i) QProdutos.SetFieldType(precoTabelaN(i), db::FieldType::Money);
    QProdutos.AddCalculatedField(QStringLiteral("Estoque"), db::FieldType::Float);
    QProdutos.AddCalculatedField(QStringLiteral("Reservas"), db::FieldType::Float);
    QProdutos.AddCalculatedField(QStringLiteral("SaldoEstoque"), db::FieldType::Float);
    // Preco01 to Preco06 are money and Preco07 to Preco20 are floating point, in step with the
    // PrecoTabela fields whose values they copy.
    for (int i = 1; i <= 20; ++i)
        QProdutos.AddCalculatedField(precoN(i), i <= 6 ? db::FieldType::Money : db::FieldType::Float);
    // The fields the calculation touches, found at its first row after each
    // opening: it runs for every row the grid shows.
    auto campos = [this](db::Dataset& d) {
        // These pointers hold for one opening of the query.
        m_calculo.produto = &d.FieldByName(QStringLiteral("Produto"));
        m_calculo.estoque = &d.FieldByName(QStringLiteral("Estoque"));
        m_calculo.reservas = &d.FieldByName(QStringLiteral("Reservas"));
        m_calculo.saldo = &d.FieldByName(QStringLiteral("SaldoEstoque"));
        for (int i = 0; i < 20; ++i) {
            m_calculo.precos[i] = &d.FieldByName(precoN(i + 1));
            m_calculo.tabelas[i] = &d.FieldByName(precoTabelaN(i + 1));
        }
    };
    QProdutos.OnCalcFields = [this, campos](db::Dataset& d) {
        // A null produto marks pointers that have not been looked up since the last opening.
        if (!m_calculo.produto) campos(d);
        const Calculo& c = m_calculo;
        const produtos::EstoqueTela* e = QProdutos.Estoque(c.produto->AsString());
        // A product without a stock entry gets a default EstoqueTela, so the three fields are
        // filled in either case.
        const produtos::EstoqueTela v = e ? *e : produtos::EstoqueTela{};
        c.estoque->SetAsFloat(v.estoque);
        c.reservas->SetAsFloat(v.reservas);
        c.saldo->SetAsFloat(v.saldo());
        // The arrays start at 0 and the names at 01: position 0 copies PrecoTabela01 into Preco01,
        // position 19 copies PrecoTabela20 into Preco20.
        for (int i = 0; i < 20; ++i) c.precos[i]->SetValue(c.tabelas[i]->Value());
    };
    // Without this, the next opening would calculate through field pointers of the previous one.
    QProdutos.AfterClose = [this](db::Dataset&) { m_calculo = {}; };
    QProdutos.AfterScroll = [this](db::Dataset&) { seguirLinha(); };

    // Profile 566: the user sees the groups of his supergroup only.
    if (m_perfil == 566) m_busca.supergrupo = direitos::Dado(DadoUsuario::Supergrupo).trimmed();
    // The installation whose description search matches from the start
    // (its tax number is a setting; none by default).
    const QString cnpjInicio = config::Instalacao().CNPJDescricaoPeloInicio.trimmed();
    if (!cnpjInicio.isEmpty()) {
        // Both numbers are reduced to their digits, so punctuation does not matter: "12.3-4"
        // equals "1234".
        auto digitos = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("[^0-9]"))); };
        ui::ExecutarAcao([&] {
            db::sql::Statement q = db::sql::exec(m_banco, QStringLiteral("SELECT CGC FROM Cad_Empresa"));
            // With no company row, or when the query fails, the search keeps its default way of
            // matching.
            if (q->next()) m_busca.descricaoPeloInicio = digitos(q->value(0).toString()) == digitos(cnpjInicio);
            db::sql::checkFetch(*q);
        });
    }
    m_busca.listaReferencias = m_perfil == 206;

    // Comes before the connection to the selection model, because a view gets a new selection
    // model whenever a model is set on it.
    aplicarPerfil();
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The arrows move the list's row too, so the boxes above follow them.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                // The comparison ends the round trip: when the grid was moved to follow the list,
                // both rows already agree and nothing is set again.
                if (i.isValid() && i.row() != modelo().currentRow()) modelo().setCurrentRow(i.row());
            });
    // Profile 4 gets the number format without the row colours.
    DBGrid1->setItemDelegate(new CoresProdutos(modelo(), m_perfil != 4, DBGrid1));
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    resize(1000, 560);
    // Last on purpose: the criteria, calculated fields and columns it depends on are all set
    // above.
    reabrir();
}

TFProdutos2::~TFProdutos2() = default;

void TFProdutos2::aplicarPerfil()
{
    // Ten fixed columns take positions 0 to 9 and the twenty prices 10 to 29, so price n sits at 9
    // + n. The profile changes below go by these positions; a column inserted here shifts all of
    // them.
    QList<ui::ColunaGrade> c = {
        {QStringLiteral("Produto"), QStringLiteral("Código"), 95},
        {QStringLiteral("Referencia"), QStringLiteral("Referência"), 90},
        {QStringLiteral("DescontoMaximo"), QStringLiteral("% Des"), 40},
        {QStringLiteral("Unidade"), QStringLiteral("Un"), 25},
        {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 220},
        {QStringLiteral("DescricaoGrupo"), QStringLiteral("Grupo"), 106},
        {QStringLiteral("UCompra"), QStringLiteral("U. Compra"), 62},
        {QStringLiteral("Reservas"), QStringLiteral("Reservas"), 50},
        {QStringLiteral("SaldoEstoque"), QStringLiteral("Saldo"), 50},
        {QStringLiteral("Preco_Tabela"), QStringLiteral("$ padrão"), 55},
    };
    for (int i = 1; i <= 20; ++i) c.append({precoN(i), precoN(i), i <= 6 ? 50 : 64});
    // Hides positions 16 to 29, which are Preco07 to Preco20, as the starting point for the
    // profile cases.
    QList<bool> oculta(30, false);
    for (int i = 16; i < 30; ++i) oculta[i] = true;
    // Profiles 294 and 521 show another field in an existing column; the caption and the position
    // stay.
    if (m_perfil == 294) c[5] = {QStringLiteral("Fantasia"), QStringLiteral("Grupo"), 106};
    if (m_perfil == 521) c[2] = {QStringLiteral("Fantasia"), QStringLiteral("% Des"), 40};
    // Here position 10 becomes the message and 11 to 14 are hidden. Of the prices only Preco06, at
    // position 15, remains visible.
    if (m_perfil == 192) {
        for (int i = 11; i <= 14; ++i) oculta[i] = true;
        c[10] = {QStringLiteral("Mensagem"), QStringLiteral("Inf. complementares"), 275};
    } else {
        // For the other profiles positions 10 to 15 show PrecoTabela01 to PrecoTabela06 in place
        // of the calculated prices. Positions 16 to 28 come back into view, so just Preco20 at
        // position 29 stays hidden.
        for (int i = 1; i <= 6; ++i) c[9 + i] = {precoTabelaN(i), QStringLiteral("Preço %1").arg(i, 2, 10, QLatin1Char('0')), 50};
        for (int i = 16; i <= 28; ++i) oculta[i] = false;
    }
    // The list must be final here, since the grid is built from it and the loop below applies
    // oculta by the same positions.
    Grade(QProdutos, c);
    // Every caption shows whole, also in a font larger than the designed one.
    for (int i = 0; i < 30; ++i) {
        DBGrid1->setColumnHidden(i, oculta[i]);
        DBGrid1->setColumnWidth(i, qMax(c[i].largura, DBGrid1->horizontalHeader()->sectionSizeHint(i)));
    }
}

// Reads a field of any row without moving the list, unlike atual, which reads the current row. A
// field the model lacks gives an invalid value.
QVariant TFProdutos2::valorLinha(int linha, const QString& campo) const
{
    for (int c = 0; c < modelo().columnCount(); ++c)
        if (modelo().fieldAt(c).FieldName().compare(campo, Qt::CaseInsensitive) == 0) return modelo().index(linha, c).data(Qt::EditRole);
    return {};
}

QString TFProdutos2::atual(const char* campo) const
{
    // The const_cast is there because the query's methods are not const; nothing is changed.
    auto& q = const_cast<ListaProdutos&>(QProdutos);
    // A closed or empty list gives an empty text, so callers can compare the result without
    // testing first.
    return q.Active() && !q.IsEmpty() ? q.FieldByName(QLatin1String(campo)).AsString() : QString();
}

void TFProdutos2::seguirLinha()
{
    DBEAplicacao->setText(atual("Aplicacao"));
    DBELocalizacao->setText(atual("Localizacao"));
}

void TFProdutos2::reabrir()
{
    // The statement is made from the criteria before the list is closed. Closing also drops the
    // cached stock and the field pointers of the old opening.
    const core::ComandoSQL c = produtos::ConsultaProdutos(m_busca);
    QProdutos.Close();
    c.aplicar(QProdutos);
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QProdutos.Open();
        QApplication::restoreOverrideCursor();
    } catch (const ErroComMensagem& e) {
        // The cursor is given back before the message.
        QApplication::restoreOverrideCursor();
        ui::ErroPadrao(e.mensagem());
    }
    // Also runs after a failed opening, so the grid does not go on showing rows of the old query.
    RecarregarGrade();
    // Goes to the product noted when a dialog was last closed, not to the row that was current
    // before this search. Callers that want another product call irParaUltimo again afterwards.
    irParaUltimo(UltimoProduto);
}

void TFProdutos2::irParaUltimo(const QString& produto)
{
    // The query is inactive when its opening failed; the search is then skipped.
    if (!produto.isEmpty() && QProdutos.Active()) {
        ui::ExecutarAcao([&] {
            if (QProdutos.Locate(QStringLiteral("Produto"), produto)) SeguirDataset();
        });
    }
    // Called even when nothing was located, because the boxes above the grid must be emptied or
    // refilled for the new result.
    seguirLinha();
}

// ---- searches

void TFProdutos2::ELocalizarEnter()
{
    const QString t = ELocalizar->text();
    if (!t.isEmpty()) {
        m_busca.descricao = t;
        // Description and bar code share m_busca.descricao, and this flag says which of them it
        // holds. Left on from an earlier bar code search, it would make the description be
        // searched as a code.
        m_busca.porCodigoBarras = false;
        m_busca.ordem = produtos::Ordem::Descricao;
        reabrir();
    }
    DBGrid1->setFocus();
}

void TFProdutos2::ELocalizarChange(const QString& texto)
{
    // Typing waits for Enter, which spares a query per letter. Emptying the box drops the shared
    // criterion at once, a bar code search included.
    if (!texto.isEmpty()) return;
    m_busca.descricao.reset();
    m_busca.porCodigoBarras = false;
    reabrir();
}

void TFProdutos2::ECodigoEnter()
{
    const QString t = ECodigo->text();
    // An empty box starts no search; Enter then just moves to the grid.
    if (!t.isEmpty()) {
        m_busca.codigo = t;
        m_busca.ordem = produtos::Ordem::Produto;
        reabrir();
    }
    DBGrid1->setFocus();
}

void TFProdutos2::EReferenciaEnter()
{
    // For this profile the box moves through the open list while typing, so Enter has nothing to
    // search.
    if (m_perfil == 107) return;
    m_busca.referencia = EReferencia->text();
    m_busca.ordem = produtos::Ordem::Referencia;
    reabrir();
    DBGrid1->setFocus();
}

void TFProdutos2::EReferenciaChange(const QString& texto)
{
    if (m_perfil == 107) {
        // Moves to the first row whose reference begins with the text.
        ui::ExecutarAcao([&] {
            if (QProdutos.Active()
                && QProdutos.Locate(QStringLiteral("Referencia"), texto, db::CaseInsensitive | db::PartialKey))
                SeguirDataset();
        });
        return;
    }
    // A criterion that was never set needs no reset, so emptying a box whose text was not searched
    // costs no query.
    if (!texto.isEmpty() || !m_busca.referencia) return;
    m_busca.referencia.reset();
    reabrir();
}

void TFProdutos2::EAplicacaoEnter()
{
    m_busca.aplicacao = EAplicacao->text();
    m_busca.ordem = produtos::Ordem::Descricao;
    reabrir();
    DBGrid1->setFocus();
}

void TFProdutos2::EAplicacaoChange(const QString& texto)
{
    // As in the reference box, the query is reopened only when there was a criterion to remove.
    if (!texto.isEmpty() || !m_busca.aplicacao) return;
    m_busca.aplicacao.reset();
    reabrir();
}

void TFProdutos2::ECodigoBarrasEnter()
{
    const QString t = ECodigoBarras->text();
    if (!t.isEmpty()) {
        // Takes the place of a description search, since both use this field; the flag below makes
        // it a bar code.
        m_busca.descricao = t;
        m_busca.porCodigoBarras = true;
        m_busca.ordem = produtos::Ordem::CodigoBarras;
        reabrir();
    }
    DBGrid1->setFocus();
}

void TFProdutos2::ECodigoBarrasChange(const QString&)
{
    // The reference box's emptied-text rule.
    if (m_perfil != 107 && EReferencia->text().isEmpty() && m_busca.referencia) {
        m_busca.referencia.reset();
        reabrir();
    }
}

// ---- group and supplier filters

void TFProdutos2::SBGrupoClick(bool pressionado)
{
    // Brings the button in line when the method is called from code. setChecked does not emit
    // clicked, so the method is not entered twice.
    if (SBGrupo->isChecked() != pressionado) SBGrupo->setChecked(pressionado);
    if (pressionado) {
        const std::optional<ui::Escolha> escolha = MostrarGrupos();
        const QString grupo = escolha ? escolha->codigo : QString();
        if (grupo.isEmpty()) {
            // Nothing chosen: filter, box and button stay as they were.
            SBGrupo->setChecked(false);
            return;
        }
        db::Dataset* g = DataModule1 ? &DataModule1->TGrupos : nullptr;
        // The name is taken from the shared register only if that stands on the chosen group;
        // otherwise the box shows the code, never another group's name.
        EGrupo->setText(g && g->Active() && !g->IsEmpty() && g->FieldByName(QStringLiteral("Grupo")).AsString() == grupo
                            ? g->FieldByName(QStringLiteral("Descricao")).AsString()
                            : grupo);
        m_busca.grupo = grupo;
    } else {
        EGrupo->setText(QStringLiteral("Todos"));
        m_busca.grupo.reset();
        // Released: the start filter goes too; the supplier's stays.
        m_busca.somenteTabela = false;
    }
    reabrir();
}

void TFProdutos2::SBFornecedorClick(bool pressionado)
{
    if (SBFornecedor->isChecked() != pressionado) SBFornecedor->setChecked(pressionado);
    if (pressionado) {
        const std::optional<ui::Escolha> escolha = MostrarFornecedores();
        const QString fornecedor = escolha ? escolha->codigo : QString();
        // An empty choice leaves before anything is changed, so the list is not reopened.
        if (fornecedor.isEmpty()) {
            SBFornecedor->setChecked(false);
            return;
        }
        db::Dataset* f = DataModule1 ? &DataModule1->TFornecedores : nullptr;
        // Same check as for the group: the company name if the register stands on the supplier
        // chosen, else the code.
        EFornecedor->setText(f && f->Active() && !f->IsEmpty()
                                     && f->FieldByName(QStringLiteral("Fornecedor")).AsString() == fornecedor
                                 ? f->FieldByName(QStringLiteral("RazaoSocial")).AsString()
                                 : fornecedor);
        m_busca.fornecedor = fornecedor;
    } else {
        EFornecedor->setText(QStringLiteral("Todos"));
        m_busca.fornecedor.reset();
        m_busca.somenteTabela = false;
    }
    reabrir();
}

// ---- picks

QList<int> TFProdutos2::LinhasSelecionadas() const
{
    QList<int> linhas;
    if (QItemSelectionModel* s = DBGrid1->selectionModel())
        for (const QModelIndex& i : s->selectedRows()) linhas << i.row();
    // Qt returns the rows in no promised order; sorting puts the picked items in the order shown
    // on screen.
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

// A single pick fills codigo and referencia, a multiple one fills itens instead. Callers of the
// dialog have to handle both forms.
void TFProdutos2::escolherUm()
{
    ui::Escolha e;
    e.codigo = atual("Produto");
    e.referencia = atual("Referencia");
    m_resultado = e;
    accept();
}

void TFProdutos2::DBGrid1DblClick()
{
    if (!QProdutos.Active() || QProdutos.IsEmpty()) return;
    // A double-click picks the current row alone, so that row is the one checked.
    if (atual("Grade") == u"P") {
        ui::MessageDlg(kMensagemGrade, ui::TipoMensagem::Informacao, {ui::Botao::OK});
        return;
    }
    escolherUm();
}

void TFProdutos2::DBGrid1Enter()
{
    if (!QProdutos.Active() || QProdutos.IsEmpty()) return;
    const QList<int> linhas = LinhasSelecionadas();
    // Every selected row is checked, not only the current one: a grid
    // parent among them cannot be sold.
    bool pai = atual("Grade") == u"P";
    // valorLinha is used so that checking does not move the list. One grid parent among the rows
    // refuses the whole pick, and the dialog stays open.
    for (int l : linhas) pai = pai || valorLinha(l, QStringLiteral("Grade")).toString() == u"P";
    if (pai) {
        ui::MessageDlg(kMensagemGrade, ui::TipoMensagem::Informacao, {ui::Botao::OK});
        return;
    }
    // With one row or none selected, the current row is the pick.
    if (linhas.size() < 2) {
        escolherUm();
        return;
    }
    ui::Escolha e;
    for (int l : linhas) {
        // atual reads the list's current row, so each selected row is made current before its code
        // is taken. Each item gets the quantity "1".
        modelo().setCurrentRow(l);
        e.itens.append({atual("Produto"), QStringLiteral("1")});
    }
    m_resultado = e;
    accept();
}

// ---- pop-up commands

void TFProdutos2::AplicacaoDetalhadaClick() { MostrarAplicacao(atual("Aplicacao")); }

void TFProdutos2::FotoProdutoClick()
{
    const QString produto = atual("Produto");
    if (produto.isEmpty() || !DataModule1) return;
    ui::ExecutarAcao([&] {
        // Places the shared product register on the same product before the photo window is
        // opened.
        ui::AbrirSeFechado(DataModule1->TProdutos);
        DataModule1->TProdutos.Locate(QStringLiteral("Produto"), produto);
    });
    MostrarFoto(produto);
}

void TFProdutos2::GradeProdutosClick()
{
    if (!QProdutos.Active() || QProdutos.IsEmpty()) return;
    const QString referencia = atual("Referencia");
    std::optional<ui::Escolha> grade;
    // An error in the grid window ends the command here and leaves this dialog open with its
    // previous result.
    if (!ui::ExecutarAcao([&] { grade = MostrarGrade(m_banco, referencia); })) return;
    // The grid's pick is this dialog's.
    if (grade && !produtos::TextoEscolhido(*grade).isEmpty()) {
        // An empty pick does not come this far, so cancelling the grid returns to the list.
        m_resultado = grade;
        accept();
    }
}

void TFProdutos2::ProdutosSimilaresClick()
{
    // The same command leaves the mode: the similar products are dropped and the list is reopened
    // with the remaining criteria.
    if (windowTitle() == kTituloSimilares) {
        setWindowTitle(kTituloProdutos);
        m_busca.similares = {};
        reabrir();
        // reabrir has gone to the last closed dialog's product; this moves on to the one from
        // which the similar products were called.
        irParaUltimo(m_produtoConsultado);
        SBGrupo->setEnabled(true);
        SBFornecedor->setEnabled(true);
        return;
    }
    if (!QProdutos.Active() || QProdutos.IsEmpty()) return;
    setWindowTitle(kTituloSimilares);
    // Noted before the list is reopened, when the current row will be another.
    m_produtoConsultado = atual("Produto");
    produtos::Similares s;
    s.ativo = true;
    s.produto = m_produtoConsultado;
    s.referencia = atual("Referencia");
    // Boxes with text are emptied together with their criteria, so the similar products are not
    // narrowed by them. The pairs hold pointers into m_busca, so reset acts on the criteria
    // themselves.
    for (auto [caixa, slot] : {std::pair{ELocalizar, &m_busca.descricao}, std::pair{EReferencia, &m_busca.referencia},
                               std::pair{EAplicacao, &m_busca.aplicacao}})
        if (!caixa->text().isEmpty()) {
            caixa->clear();
            slot->reset();
        }
    m_busca.ordem = produtos::Ordem::Descricao;
    ui::ExecutarAcao([&] {
        s.porTabela = produtos::HaProdutosSimilares(m_banco);
    });
    // Assigned after the table check, so reabrir sees the finished set of values.
    m_busca.similares = s;
    reabrir();
    // The two filters cannot be changed while similar products are shown; leaving the mode enables
    // them again. A filter already set stays in m_busca.
    SBGrupo->setEnabled(false);
    SBFornecedor->setEnabled(false);
}

void TFProdutos2::UsarProdutosFormulaClick()
{
    const QString produto = atual("Produto");
    if (!produto.isEmpty()) {
        ui::ExecutarAcao([&] {
            // Built apart from m_resultado, so an error while the materials are read leaves no
            // half-filled result.
            ui::Escolha e;
            for (const auto& [p, q] : produtos::MateriasPrimas(m_banco, produto))
                e.itens.append({p, produtos::QuantidadeFormula(q)});
            // A product without materials leaves the result as it was; the dialog closes in both
            // cases.
            if (!e.itens.isEmpty()) m_resultado = e;
        });
    }
    accept();
}

void TFProdutos2::ClonarProdutoClick()
{
    if (!QProdutos.Active() || QProdutos.IsEmpty() || !DataModule1) return;
    // The user is asked for a description only, so the new product's code has to come from the
    // automatic numbering.
    if (DataModule1->ProdutoAutomatico != u"Sim") {
        ui::ShowMessage(QStringLiteral("O código precisa ser automático para clonar o produto"));
        return;
    }
    const std::optional<QString> descricao = ui::InputBox(QStringLiteral("Descrição"), QStringLiteral("Nova descrição do produto"));
    // No value means the input was cancelled, and nothing has been written yet.
    if (!descricao) return;
    // Declared outside the action because the new code is needed after it, to place the list on
    // the clone.
    QString novo;
    if (!ui::ExecutarAcao([&] {
        ui::AbrirSeFechado(DataModule1->TProdutos);
        novo = produtos::ClonarProduto(DataModule1->TProdutos, atual("Produto"), *descricao,
                                       direitos::Dado(DadoUsuario::FormulaProducao));
    })) return;
    // The clone has a new description that the old search might not match, so that criterion is
    // removed before reopening. The other criteria stay.
    if (!ELocalizar->text().isEmpty()) {
        ELocalizar->clear();
        m_busca.descricao.reset();
        m_busca.porCodigoBarras = false;
    }
    reabrir();
    // Replaces the position reabrir has just taken with that of the clone.
    irParaUltimo(novo);
}

void TFProdutos2::done(int r)
{
    // Must come before Close, since atual gives an empty text for a closed list. This also runs
    // when the dialog is cancelled, so the position is remembered either way.
    UltimoProduto = atual("Produto");
    QProdutos.Close();
    DialogoLocalizar::done(r);
}

namespace registrations {

void RegistrarLocalizarProdutos()
{
    DeclararTabelasProdutos();
    // Both work on the shared data module, which exists once a user has logged in.
    auto fabrica = [](auto criar) {
        // The check for the data module sits in the inner function, so it is made when a command
        // runs and not when it is registered.
        return [criar]() -> QWidget* {
            if (!DataModule1) {
                ui::ShowMessage(comandos::MensagemIndisponivel);
                return nullptr;
            }
            // The null pointer is the answer when creating the window fails, the same as when
            // there is no data module.
            return ui::ExecutarAcao([&] {
                return criar();
            }, nullptr);
        };
    };
    comandos::RegistrarJanela(ComandosLocalizarProdutos[0], fabrica([] { return new TFProdutos2; }));
    // The same command is registered a second time as a lookup; window and lookup each create
    // their own dialog when called.
    comandos::RegistrarConsulta(ComandosLocalizarProdutos[0], ConsultaDe(fabrica([] { return new TFProdutos2; })));
    comandos::RegistrarJanela(ComandosLocalizarProdutos[1], fabrica([] { return new TFFotoProduto(QString()); }));
}

}
