/*
 * Maintains product groups in an editable grid over the data module's shared TGrupos, prints them,
 * and recalculates the prices of a whole group on one price list. Leaving a row, sorting,
 * printing, opening the supergroups, updating prices and closing all go through Gravar first,
 * which posts a pending row by the group rule and notes whether promotion or table changed. If it
 * returns false, the step is abandoned. The price update writes straight to the database in one
 * transaction, after which an open product dataset is reopened to pick up the new values. Sorting
 * changes the shared dataset, so closing puts it back in description order.
 */
#include "registrations/UGrupos.h"

#include "core/Perfil.h"
#include "core/RelatorioParametros.h"
#include "core/UDataModule1.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "registrations/Arredondamentos.h"
#include "registrations/CadastrosPequenos.h"
#include "registrations/RegrasProdutos.h"
#include "registrations/RegrasTabelaPrecos.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

using ui::AcaoNavegador;

namespace registrations {

// The position in this list is also the column number: 0 is the standard price and "Tabela 07" is
// 7. AtualizarTabelaGrupo relies on that, so entries must not be reordered or inserted in between.
const QStringList& ListasAtualizacaoGrupo()
{
    static const QStringList listas = [] {
        QStringList l{QStringLiteral("Padrão")};
        for (int i = 1; i <= 20; ++i) l << QStringLiteral("Tabela %1").arg(i, 2, 10, QChar(u'0'));
        return l;
    }();
    return listas;
}

// Sets each price of the group on one list to cost plus the percentage and returns how many
// products were handled, those without a cost included.
int AtualizarTabelaGrupo(db::Database& banco, const QString& grupo, const QString& lista, double percentual)
{
    // The caption must match exactly. "Tabela 07" is found at 7 and gives PrecoTabela07; an
    // unknown name throws before the database is touched.
    const int indice = int(ListasAtualizacaoGrupo().indexOf(lista));
    if (indice < 0) throw std::invalid_argument("lista de preços desconhecida");
    // The column comes from the fixed list, never from the typed text.
    const QString coluna = indice == 0 ? QStringLiteral("Preco_Tabela")
                                       : QStringLiteral("PrecoTabela%1").arg(indice, 2, 10, QChar(u'0'));
    // The percentage as the decimal it was typed as; each new price rounded
    // once to the cent as the database's ROUND does (a half away from zero).
    const Exact taxa = Exact::fromDouble(percentual);
    return SemEstouroDePreco([&] {
        int n = 0;
        db::inTransaction(banco, [&] {
            // All new prices are worked out before the first write. The inner block ends the
            // SELECT statement before the updates start on the same connection.
            std::vector<NovosValoresTabela> novos;
            {
                db::sql::Statement st =
                    db::sql::exec(banco, QStringLiteral("SELECT Produto, Custo FROM Cad_Produtos WHERE Grupo = ?"), {grupo});
                while (st->next()) {
                    const QVariant custoBanco = st->value(1);
                    const Currency custo = custoBanco.isNull()
                        ? Currency()
                        : Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, custoBanco).toLongLong());
                    // A cost of 10.00 with 35 per cent gives 10.00 * 135 / 100 = 13.50. A cost of
                    // 0.50 with 25 per cent gives exactly 0.625, which rounds to 0.63; binary
                    // fractions could land on the wrong side of such a half.
                    const Currency novo = PrecoNoLimite(Exact(custo) * (taxa + 100) / 100, arredondamento::PrecoDoGrupo);
                    // A product without a cost is passed on with a null price, not with the zero
                    // that custo holds for the calculation.
                    novos.push_back({st->value(0).toString(),
                                     custoBanco.isNull() ? QVariant()
                                                         : db::sql::toDb(banco.backend(), db::FieldType::Money,
                                                                         QVariant(qlonglong(novo.raw()))),
                                     QVariant()});
                }
                db::sql::checkFetch(*st);
            }
            GravarValoresEmLotes(banco, {coluna}, novos);
            // Only the standard list records the percentage as the margin. It is in the same
            // transaction as the prices, so both change or neither does.
            if (indice == 0)
                db::sql::exec(banco, QStringLiteral("UPDATE Cad_Produtos SET Margem = ? WHERE Grupo = ?"), {percentual, grupo});
            n = int(novos.size());
        });
        return n;
    });
}

}

using namespace registrations;

// ---- parameters

TFConfAtualizarTabela::TFConfAtualizarTabela(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FConfAtualizarTabela"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    setModal(true);
    CBTabela = new QComboBox(this);
    CBTabela->setObjectName(QStringLiteral("CBTabela"));
    CBTabela->addItems(ListasAtualizacaoGrupo());
    CBTabela->setCurrentIndex(0);
    // Zero is a real setting, not "no change": (0 + 100) / 100 = 1, so the price becomes the cost.
    EPercentual = new QLineEdit(QStringLiteral("0"), this);
    EPercentual->setObjectName(QStringLiteral("EPercentual"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    // Neither button is an automatic default, so Enter in an input cannot confirm a price change
    // by accident.
    ok->setAutoDefault(false);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("BitBtn2"));
    cancelar->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFConfAtualizarTabela::BitBtn1Click);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    CBTabela->installEventFilter(this);
    EPercentual->installEventFilter(this);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Tabela"), this));
    l->addWidget(CBTabela);
    l->addWidget(new QLabel(QStringLiteral("Percentual de ajuste"), this));
    l->addWidget(EPercentual);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(cancelar);
    l->addLayout(b);
    resize(260, 150);
}

bool TFConfAtualizarTabela::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter acts like Tab in the two inputs: from the list to the percentage, and from
            // there to the OK button.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFConfAtualizarTabela::BitBtn1Click()
{
    // "0" in front: an empty box is 0 and a minus sign is no number.
    const QString texto = QStringLiteral("0") + EPercentual->text().trimmed();
    const std::optional<double> v = formato::StrToFloat(texto);
    if (!v) {
        ui::ShowMessage(QStringLiteral("'%1' não é um valor numérico válido.").arg(texto));
        EPercentual->setFocus();
        return;   // the dialog stays open
    }
    // The result is set only here. Cancelling leaves it empty, which is how AtualizarTabelaClick
    // tells the two apart.
    m_resultado = Ajuste{CBTabela->currentText(), *v};
    accept();
}

// ---- listing

namespace {

// The group listing: company header, three columns and a page number. Each heading shares its x
// position (0, 22, 125) with the field below it, so they must be moved together. The field names
// have to match those of the memory source filled in SBImprimirClick. The report gets only a
// pointer to that source, which must outlive it.
class TFRel_Cad_Grupos : public report::Report {
public:
    TFRel_Cad_Grupos(report::DataSource& grupos, const report::DadosEmpresa& empresa)
    {
        title = QStringLiteral("Cadastro dos grupos");
        setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
        setDataSource(&grupos);
        report::cabecalhoEmpresa(*this, empresa, title);
        const double w = contentWidth();
        report::Band& colunas = columnHeader();
        colunas.height = 6;
        for (auto* t : {&colunas.label(0, 0.5, 20, 4.5, QStringLiteral("Código")),
                        &colunas.label(22, 0.5, 100, 4.5, QStringLiteral("Descrição do grupo")),
                        &colunas.label(125, 0.5, 60, 4.5, QStringLiteral("Supergrupo"))})
            t->font = report::fontePadrao(8, true);
        colunas.line(0, 5.5, w);
        detail().height = 4.5;
        detail().field(0, 0, 20, 4.5, QStringLiteral("Grupo"));
        detail().field(22, 0, 100, 4.5, QStringLiteral("Descricao"));
        detail().field(125, 0, 60, 4.5, QStringLiteral("DescricaoSuperGrupo"));
        report::Band& rodape = pageFooter();
        rodape.height = 6;
        rodape.line(0, 0.5, w);
        report::Text& pagina =
            rodape.system(w - 40, 1, 40, 4.5, report::SystemData::PageNumber, QStringLiteral("Página: "));
        pagina.alignment = Qt::AlignRight | Qt::AlignTop;
    }
};

}

// ---- window

TFGrupos::TFGrupos(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FGrupos"));
    setWindowTitle(QStringLiteral("Grupos de produtos"));
    setModal(true);
    db::Dataset& g = DataModule1->TGrupos;
    QStringList supergrupos;
    ui::ExecutarAcao([&] {
        // Another window may already have the shared dataset open; it is then used as it stands.
        if (!g.Active()) g.Open();
        db::sql::Statement st = db::sql::exec(
            DataModule1->Ravavozov, QStringLiteral("SELECT Grupo, Descricao FROM Cad_SuperGruposProdutos ORDER BY Descricao"));
        while (st->next()) supergrupos << st->value(0).toString() + QStringLiteral(" - ") + st->value(1).toString();
        db::sql::checkFetch(*st);
    });
    // The order of these columns matters: elsewhere they are addressed by number, 0 for the code,
    // 1 for the description, 2 for the supergroup list and 4 for the promotion.
    Modelo = new ui::ModeloEdicao(g,
                                  {{QStringLiteral("Grupo"), QStringLiteral("Grupo"), 50, true},
                                   {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 260},
                                   {QStringLiteral("SuperGrupo"), QStringLiteral("Super grupo"), 150},
                                   {QStringLiteral("Tabela"), QStringLiteral("Tabela"), 60},
                                   {QStringLiteral("Promocao"), QStringLiteral("Promoção"), 70}},
                                  true, this);
    // A supergroup is picked as "code - description"; the code is kept.
    Modelo->AoDigitar = [](const QString& campo, const QString& texto) {
        // "12 - Bebidas" is cut at the first " - " and stored as "12". A code typed alone has no
        // separator and is kept whole, trimmed.
        if (campo == u"SuperGrupo") return texto.section(QStringLiteral(" - "), 0, 0).trimmed();
        return texto;
    };
    DBGrid1 = new ui::GradeEdicao(*Modelo, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setItemDelegateForColumn(2, new ui::DelegadoLista(supergrupos, DBGrid1));
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->installEventFilter(this);
    // Enter on "Promoção": next row, back to "Descrição".
    DBGrid1->FimDaLinha = [this](int linha) {
        // The open editor's text must reach the record before Gravar posts it, or the last typed
        // value would be missing.
        DBGrid1->ConfirmarEdicao();
        if (!Gravar()) return false;
        // On the last row the cursor stays there: row 4 of 5 gives min(5, 4) = 4. An empty grid
        // gives -1 and no move. The row count is read after Gravar, which may have reloaded the
        // model.
        const int destino = std::min(linha + 1, Modelo->rowCount() - 1);
        if (destino >= 0) DBGrid1->setCurrentIndex(Modelo->index(destino, 1));
        return false;
    };
    // Leaving a row posts it through the group rule, not a plain post.
    DBGrid1->AntesDeSair = [this](const QModelIndex& de, const QModelIndex& para) {
        // Moving between columns keeps the row in edit; only a change of row posts it. False holds
        // the cursor on a row that could not be saved.
        if (de.isValid() && para.isValid() && de.row() != para.row()) return Gravar();
        return true;
    };
    DBNavigator1 = new ui::Navegador(g, *DBGrid1,
                                     {AcaoNavegador::Primeiro, AcaoNavegador::Anterior, AcaoNavegador::Proximo,
                                      AcaoNavegador::Ultimo, AcaoNavegador::Incluir, AcaoNavegador::Excluir,
                                      AcaoNavegador::Editar, AcaoNavegador::Gravar, AcaoNavegador::Cancelar},
                                     this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // The navigator's save button takes the same route as leaving a row, so the group rule and the
    // change flags are not bypassed.
    DBNavigator1->AoGravar = [this] { return Gravar(); };
    // A new group's code comes by itself: its description is typed first.
    DBNavigator1->AposIncluir = [this] {
        DBGrid1->setFocus();
        DBGrid1->setCurrentIndex(Modelo->index(Modelo->linhaAtual(), 1));
    };

    auto* caixa = new QGroupBox(QStringLiteral("Localizar"), this);
    auto* h = new QHBoxLayout(caixa);
    ELocalizar = new QLineEdit(caixa);
    ELocalizar->setObjectName(QStringLiteral("ELocalizar"));
    RBCodigo = new QRadioButton(QStringLiteral("Código"), caixa);
    RBDescricao = new QRadioButton(QStringLiteral("Descrição"), caixa);
    h->addWidget(ELocalizar, 1);
    h->addWidget(RBCodigo);
    h->addWidget(RBDescricao);
    // These react to clicked, which a checked state set from code does not emit. That is why the
    // constructor calls OrdenarPor itself after setChecked.
    connect(RBCodigo, &QRadioButton::clicked, this, [this] { OrdenarPor(true); });
    connect(RBDescricao, &QRadioButton::clicked, this, [this] { OrdenarPor(false); });
    connect(ELocalizar, &QLineEdit::textChanged, this, &TFGrupos::Localizar);

    auto* mov = new QGroupBox(QStringLiteral("Movimentação"), this);
    auto* hm = new QHBoxLayout(mov);
    hm->addWidget(DBNavigator1);
    auto* imprimir = new QToolButton(mov);
    imprimir->setObjectName(QStringLiteral("SBImprimir"));
    imprimir->setText(QStringLiteral("Imprimir"));
    imprimir->setToolTip(QStringLiteral("Visualizar impressão"));
    connect(imprimir, &QToolButton::clicked, this, &TFGrupos::SBImprimirClick);
    auto* super = new QToolButton(mov);
    super->setObjectName(QStringLiteral("SBSuperGrupo"));
    super->setText(QStringLiteral("Supergrupos"));
    super->setToolTip(QStringLiteral("Supergrupo de produtos"));
    connect(super, &QToolButton::clicked, this, &TFGrupos::SBSuperGrupoClick);
    hm->addWidget(imprimir);
    hm->addWidget(super);
    hm->addStretch();

    auto* atualizar = new QAction(QStringLiteral("Atualizar tabela de preços"), this);
    atualizar->setObjectName(QStringLiteral("Atualizartabeladepreos1"));
    atualizar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    atualizar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(atualizar, &QAction::triggered, this, &TFGrupos::AtualizarTabelaClick);
    addAction(atualizar);
    // The window's own actions make up the right-click menu, so the action added above is
    // reachable there as well as by Ctrl+T.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(caixa);
    l->addWidget(mov);
    l->addWidget(DBGrid1, 1);
    resize(680, 440);
    RBCodigo->setChecked(true);
    OrdenarPor(true);
}

// The model and the grid are both children of the window and are destroyed after this body.
// Detaching them first keeps the grid from working on a model that is going away.
TFGrupos::~TFGrupos() { DBGrid1->setModel(nullptr); }

// Brings the grid cursor to the dataset's current record and keeps the column, or takes the
// description when no cell is current. With no current record it does nothing.
void TFGrupos::seguir()
{
    const int linha = Modelo->linhaAtual();
    if (linha < 0) return;
    const int coluna = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : 1;
    DBGrid1->setCurrentIndex(Modelo->index(linha, coluna));
}

// A pending row is posted before the order changes; if that fails, the old order stays. The rows
// then sit elsewhere, so the model is reloaded before the cursor is placed again.
void TFGrupos::OrdenarPor(bool porCodigo)
{
    const bool gravado = ui::ExecutarAcao([&] {
        if (!Gravar()) return false;
        DataModule1->TGrupos.SetIndexFieldNames(porCodigo ? QStringLiteral("Grupo") : QStringLiteral("Descricao"));
        return true;
    }, true);
    if (!gravado) return;
    Modelo->recarregar();
    seguir();
}

void TFGrupos::Localizar(const QString& texto)
{
    db::Dataset& g = DataModule1->TGrupos;
    ui::ExecutarAcao([&] {
        // Searches the field the list is sorted by, so the radio buttons choose the order and the
        // searched field at once. Without a match the cursor stays where it is.
        if (g.Locate(g.IndexFieldNames(), texto)) seguir();
    });
}

// Posts the row being edited or inserted and tells callers whether they may go on. With nothing
// pending it succeeds without touching the database.
bool TFGrupos::Gravar()
{
    auto& g = DataModule1->TGrupos;
    if (g.state() != db::State::Edit && g.state() != db::State::Insert) return true;
    return ui::ExecutarAcao([&] {
        const GrupoGravado r = GravarGrupo(g, perfil::Ativo(64));
        // The flags are only switched on here, so a later save without such changes does not hide
        // an earlier one.
        if (r.promocaoAlterada) PromocaoAlterada = true;
        if (r.tabelaAlterada) TabelaAlterada = true;
        Modelo->recarregar();
        return r.gravado;
    }, false);
}

bool TFGrupos::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1 && e->type() == QEvent::FocusIn) {
        // Entering the grid goes to the description of the current row. With no current cell the
        // row is -1, which max turns into the first row.
        if (Modelo->rowCount() > 0 && DBGrid1->currentIndex().column() != 1)
            DBGrid1->setCurrentIndex(Modelo->index(std::max(0, DBGrid1->currentIndex().row()), 1));
    }
    if (o == DBGrid1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QModelIndex i = DBGrid1->currentIndex();
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && i.isValid() && i.column() == 0) return true;   // the code column does nothing
        // The promotion cell takes no free text: S or N, in either case, writes "Sim" or "Não" at
        // once. Enter is left out of this branch so that it can still finish the row.
        if (i.isValid() && i.column() == 4 && !enter) {
            const QString t = k->text().toUpper();
            if (t == u"S" || t == u"N") {
                auto& g = DataModule1->TGrupos;
                if (!ui::ExecutarAcao([&] {
                    // The dataset has to be in edit before the value is written; a row already
                    // being edited or inserted is left as it is. If editing cannot start, the key
                    // is dropped.
                    if (g.state() == db::State::Browse) g.Edit();
                })) return true;
                DBGrid1->Digitar(i.row(), i.column(), t == u"S" ? QStringLiteral("Sim") : QStringLiteral("Não"));
            }
            // Arrows and Tab still move; every other key is swallowed.
            const bool move = k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Up
                || k->key() == Qt::Key_Down || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
            return !move;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFGrupos::SBImprimirClick()
{
    if (!Gravar()) return;
    ui::ExecutarAcao([&] {
        // The listing reads its own table in the window's order.
        db::Table grupos(DataModule1->Ravavozov, QStringLiteral("Cad_Grupos"));
        grupos.SetIndexFieldNames(DataModule1->TGrupos.IndexFieldNames());
        grupos.Open();
        // The supergroup's description is not in Cad_Grupos, so each row is put together in memory
        // and the description is looked up by its code. A group without a supergroup gets a blank.
        report::MemoryDataSource dados({QStringLiteral("Grupo"), QStringLiteral("Descricao"),
                                        QStringLiteral("DescricaoSuperGrupo")});
        for (grupos.First(); !grupos.Eof(); grupos.Next()) {
            const QString super = grupos.FieldByName(QStringLiteral("SuperGrupo")).AsString();
            QString descricao;
            if (!super.isEmpty()) {
                db::sql::Statement st = db::sql::exec(
                    DataModule1->Ravavozov, QStringLiteral("SELECT Descricao FROM Cad_SuperGruposProdutos WHERE Grupo = ?"),
                    {super});
                if (st->next()) descricao = st->value(0).toString();
            }
            dados.addRow({grupos.FieldByName(QStringLiteral("Grupo")).AsString(),
                          grupos.FieldByName(QStringLiteral("Descricao")).AsString(), descricao});
        }
        // The rows are all in memory by now, so the table need not stay open while the preview is
        // on screen.
        grupos.Close();
        TFRel_Cad_Grupos r(dados, core::DadosEmpresaRelatorio(DataModule1->Ravavozov));
        r.preview(this);
    });
}

void TFGrupos::SBSuperGrupoClick()
{
    // A refused row keeps the user here, so the supergroup window does not open over an unsaved
    // group.
    if (!Gravar()) return;
    TFSuperGruposProdutos s(this);
    s.exec();
}

void TFGrupos::AtualizarTabelaClick()
{
    if (!Gravar()) return;
    TFConfAtualizarTabela::Ajuste ajuste;
    bool confirmado = false;
    {
        // The dialog lives only in this block, so it is gone before the update runs and its final
        // message appears.
        TFConfAtualizarTabela d(this);
        d.exec();
        if (d.Resultado()) {
            ajuste = *d.Resultado();
            confirmado = true;
        }
    }
    AtualizarTabela(confirmado, ajuste.lista, ajuste.percentual);
}

// Updates the prices of the group under the cursor. Without confirmation, or with no group to work
// on, it returns silently.
void TFGrupos::AtualizarTabela(bool confirmado, const QString& lista, double percentual)
{
    if (!confirmado) return;
    auto& g = DataModule1->TGrupos;
    if (!g.Active() || g.IsEmpty()) return;
    const QString grupo = g.FieldByName(QStringLiteral("Grupo")).AsString();
    if (!ui::ExecutarAcao([&] {
        {
            // The wait cursor covers only the price update and ends with this block.
            ui::CursorEspera espera;
            AtualizarTabelaGrupo(DataModule1->Ravavozov, grupo, lista, percentual);
        }
        // Open product windows show the new prices on the same product.
        db::Dataset& produtos = DataModule1->TProdutos;
        if (produtos.Active()) {
            // The update bypassed this dataset, so it must be closed and reopened to show the new
            // prices. Closing loses the position, hence the product code is remembered first and
            // located again after.
            const QString produto = produtos.IsEmpty() ? QString() : produtos.FieldByName(QStringLiteral("Produto")).AsString();
            produtos.Close();
            produtos.Open();
            if (!produto.isEmpty()) produtos.Locate(QStringLiteral("Produto"), produto);
        }
    })) return;
    ui::ShowMessage(MensagemTabelaAtualizada);
}

// Accepting, rejecting and closing the window all end here, so none of them skips the pending row.
// If that row cannot be saved, the base class is not called and the window stays open.
void TFGrupos::done(int r)
{
    if (!m_fechado) {
        DBGrid1->ConfirmarEdicao();
        if (!Gravar()) return;
        // Marks the closing work as done, so a further call goes straight to the base class.
        m_fechado = true;
        ui::ExecutarAcao([&] {
            // OrdenarPor may have left the shared dataset in code order; other windows find it by
            // description again.
            DataModule1->TGrupos.SetIndexFieldNames(QStringLiteral("Descricao"));
        });
    }
    QDialog::done(r);
}
