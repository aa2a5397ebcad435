/*
 * Lays out a search dialog over a dataset and turns the user's clicks and keys into calls to
 * handlers that each derived dialog supplies. Rows travel from the dataset through its grid model
 * and then ColunasGrade, which picks and orders columns but keeps rows one to one, so a grid row
 * number is also the model's row number. A pick first moves the dataset to the row and then runs
 * the handler, which can read the dataset's current row. Grade must have run before the grid has
 * rows to pick.
 */
#include "platform/ui/DialogoLocalizar.h"

#include "platform/db/DatasetModel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ui {

// ---- ColunasGrade

ColunasGrade::ColunasGrade(db::DatasetModel& fonte, QList<ColunaGrade> colunas, QObject* pai)
    : QSortFilterProxyModel(pai), m_fonte(fonte), m_colunas(std::move(colunas))
{
    // The inherited data() reads cells from this source through the mapToSource below, so no
    // data() of its own is needed.
    setSourceModel(&fonte);
}

// The reset makes an attached view drop its indexes and ask again for the column count and titles,
// which may both differ in the new list.
void ColunasGrade::colunasAlteradas(QList<ColunaGrade> colunas)
{
    beginResetModel();
    m_colunas = std::move(colunas);
    endResetModel();
}

// Finds the source column by field name, without regard to case, on each call, so the order of the
// source's fields does not matter. -1 when the position is out of range or the source has no such
// field; mapToSource then gives an invalid index.
int ColunasGrade::colunaFonte(int coluna) const
{
    if (coluna < 0 || coluna >= m_colunas.size()) return -1;
    for (int c = 0; c < m_fonte.columnCount(); ++c)
        if (m_fonte.fieldAt(c).FieldName().compare(m_colunas[coluna].campo, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// A source field that is not among the chosen columns gives an invalid index; one listed twice
// maps to the first of its columns.
QModelIndex ColunasGrade::mapFromSource(const QModelIndex& i) const
{
    if (!i.isValid()) return {};
    const QString nome = m_fonte.fieldAt(i.column()).FieldName();
    for (int c = 0; c < m_colunas.size(); ++c)
        if (m_colunas[c].campo.compare(nome, Qt::CaseInsensitive) == 0) return createIndex(i.row(), c);
    return {};
}

QModelIndex ColunasGrade::mapToSource(const QModelIndex& i) const
{
    if (!i.isValid()) return {};
    const int c = colunaFonte(i.column());
    return c < 0 ? QModelIndex() : m_fonte.index(i.row(), c);
}

int ColunasGrade::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : int(m_colunas.size()); }
int ColunasGrade::rowCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : m_fonte.rowCount(); }

// Builds the index from row and column alone. The base class keeps its own mapping inside the
// indexes it makes, so index, mapToSource and mapFromSource have to stay overridden together.
QModelIndex ColunasGrade::index(int linha, int coluna, const QModelIndex& pai) const
{
    if (pai.isValid() || linha < 0 || coluna < 0 || linha >= rowCount() || coluna >= columnCount()) return {};
    return createIndex(linha, coluna);
}

QVariant ColunasGrade::headerData(int secao, Qt::Orientation o, int papel) const
{
    if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < m_colunas.size())
        return m_colunas[secao].titulo;
    if (o == Qt::Vertical) return {};
    return QSortFilterProxyModel::headerData(secao, o, papel);
}

Qt::ItemFlags ColunasGrade::flags(const QModelIndex& i) const
{
    return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- DialogoLocalizar

DialogoLocalizar::DialogoLocalizar(const QString& titulo, const QStringList& opcoes, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(titulo);
    setModal(true);
    Corpo = new QVBoxLayout(this);
    Corpo->setContentsMargins(6, 6, 6, 6);
    Corpo->setSpacing(4);

    LinhaBusca = new QWidget(this);
    auto* linha = new QHBoxLayout(LinhaBusca);
    linha->setContentsMargins(0, 0, 0, 0);
    auto* rotulo = new QLabel(QStringLiteral("Localizar"), LinhaBusca);
    ELocalizar = new QLineEdit(LinhaBusca);
    ELocalizar->setObjectName(QStringLiteral("ELocalizar"));
    rotulo->setBuddy(ELocalizar);
    auto* coluna = new QVBoxLayout;
    coluna->setSpacing(2);
    coluna->addWidget(rotulo);
    coluna->addWidget(ELocalizar);
    coluna->addStretch();
    linha->addLayout(coluna, 1);
    if (!opcoes.isEmpty()) {
        RadioGroup1 = new QGroupBox(QStringLiteral("Ordem"), LinhaBusca);
        RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
        auto* botoes = new QHBoxLayout(RadioGroup1);
        botoes->setContentsMargins(6, 2, 6, 2);
        for (int i = 0; i < opcoes.size(); ++i) {
            auto* r = new QRadioButton(opcoes[i], RadioGroup1);
            // Checking by code does not emit clicked, the signal connected below, so the first
            // option is marked without running RadioGroup1Click, still pure virtual during this
            // constructor.
            r->setChecked(i == 0);
            botoes->addWidget(r);
            Opcoes << r;
            connect(r, &QRadioButton::clicked, this, [this, i] { RadioGroup1Click(i); });
        }
        linha->addWidget(RadioGroup1);
    }
    Corpo->addWidget(LinhaBusca);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setAlternatingRowColors(true);
    // Lets eventFilter see Enter before the table does.
    DBGrid1->installEventFilter(this);
    Corpo->addWidget(DBGrid1, 1);

    // textEdited comes only from the user's typing, so a dialog may set the box's text by code
    // without starting a search.
    connect(ELocalizar, &QLineEdit::textEdited, this, [this](const QString& t) { ELocalizarChange(t); });
    connect(ELocalizar, &QLineEdit::returnPressed, this, [this] { ELocalizarEnter(); });
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) { ClicarLinha(i.row()); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { DuploClicarLinha(i.row()); });
}

DialogoLocalizar::~DialogoLocalizar()
{
    // The grid and ColunasGrade are child objects, deleted after the members, so m_modelo goes
    // first while ColunasGrade still refers to it. Detaching the grid keeps it from asking for
    // rows through a model already destroyed.
    DBGrid1->setModel(nullptr);
}

void DialogoLocalizar::Grade(db::Dataset& ds, const QList<ColunaGrade>& colunas)
{
    m_ds = &ds;
    m_modelo = std::make_unique<db::DatasetModel>(ds);
    m_colunas = new ColunasGrade(*m_modelo, colunas, this);
    // The model comes before the widths: without it the header has no sections to size.
    DBGrid1->setModel(m_colunas);
    int largura = 0;
    for (int c = 0; c < colunas.size(); ++c) {
        DBGrid1->setColumnWidth(c, colunas[c].largura);
        largura += colunas[c].largura;
    }
    // Room for the columns plus 24 pixels, up to 1000: widths 100 and 300 give 424, while a sum of
    // 1200 stops at 1000.
    DBGrid1->setMinimumWidth(qMin(largura + 24, 1000));
}

void DialogoLocalizar::RecarregarGrade()
{
    if (m_modelo) m_modelo->reload();
    // Asked for after the reload, so that the row number belongs to the rows just read; -1 leaves
    // the selection alone.
    const int linha = m_modelo ? m_modelo->currentRow() : -1;
    if (linha >= 0) DBGrid1->selectRow(linha);
}

// Unlike RecarregarGrade it reads no rows again; it also scrolls, since the row found may be out
// of view.
void DialogoLocalizar::SeguirDataset()
{
    const int linha = m_modelo ? m_modelo->currentRow() : -1;
    if (linha >= 0) {
        DBGrid1->selectRow(linha);
        DBGrid1->scrollTo(m_colunas->index(linha, 0));
    }
}

// -1 when the dialog was made without options.
int DialogoLocalizar::ItemIndex() const
{
    for (int i = 0; i < Opcoes.size(); ++i)
        if (Opcoes[i]->isChecked()) return i;
    return -1;
}

// A row out of range, or a grid not yet bound, is ignored and the handler does not run.
void DialogoLocalizar::ClicarLinha(int linha)
{
    if (!m_modelo || linha < 0 || linha >= m_modelo->rowCount()) return;
    m_modelo->setCurrentRow(linha);
    DBGrid1CellClick();
}

// Qt reports the first click of a double-click as a click of its own, so with the mouse
// DBGrid1CellClick has already run when this is called.
void DialogoLocalizar::DuploClicarLinha(int linha)
{
    if (!m_modelo || linha < 0 || linha >= m_modelo->rowCount()) return;
    m_modelo->setCurrentRow(linha);
    DBGrid1DblClick();
}

void DialogoLocalizar::keyPressEvent(QKeyEvent* e)
{
    // No Esc: only the close box leaves without a pick.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool DialogoLocalizar::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            const QModelIndex i = DBGrid1->currentIndex();
            // With no current cell the dataset stays where it is, yet DBGrid1Enter still runs, so
            // a handler cannot count on a row having been chosen.
            if (m_modelo && i.isValid()) m_modelo->setCurrentRow(i.row());
            DBGrid1Enter();
            // Ends the key here: neither the table nor the dialog acts on it again.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// A dataset already open is left alone, on the row where another window may have put it.
void AbrirSeFechado(db::Dataset& ds)
{
    if (!ds.Active()) ds.Open();
}

}
