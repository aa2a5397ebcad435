/*
 * Shows a dataset's rows in a table view and turns typed text into posted field values. The model
 * holds its own copy of the rows, refilled when the dataset sends a notice, while the view moves
 * the dataset's cursor as the current row changes. An edit is converted first, then the dataset
 * goes to the row or opens a new one, the field is set and the row is posted. The dataset is held
 * by reference, so it must outlive the model.
 */
#include "sales/GradeEdicao.h"

#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace sales {

namespace {
constexpr int Janela = 500;   // rows read at once; a document carries a handful

QString exibir(const db::Field& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    switch (f.DataType()) {
    case db::FieldType::Money: return Currency::fromRaw(v.toLongLong()).rounded(2).toPlainString(2).replace('.', ',');
    case db::FieldType::Date: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case db::FieldType::DateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    case db::FieldType::Float: return QString::number(v.toDouble(), 'f', 2).replace('.', ',');
    default: return v.toString();
    }
}

// Text typed in a cell -> the field's value; false with a message for bad input.
bool converter(const db::Field& f, const QString& texto, QVariant& saida)
{
    const QString t = texto.trimmed();
    // Blank text is accepted for every type and means null, so clearing a stored cell empties its
    // field.
    if (t.isEmpty()) {
        saida = QVariant();
        return true;
    }
    switch (f.DataType()) {
    case db::FieldType::Money: {
        auto c = Currency::parse(t);
        if (!c) return false;
        saida = QVariant(qlonglong(c->raw()));
        return true;
    }
    case db::FieldType::Float: {
        auto c = Currency::parse(t);
        if (!c) return false;
        saida = c->toDouble();
        return true;
    }
    case db::FieldType::Integer: {
        bool ok = false;
        // The whole text must be an integer: 12 passes, while 12,5 leaves ok false and the value
        // is refused.
        const qlonglong n = t.toLongLong(&ok);
        saida = n;
        return ok;
    }
    case db::FieldType::Date:
    case db::FieldType::DateTime: {
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) return false;
        // The typed text has no time part, so a DateTime is stored at midnight.
        saida = f.DataType() == db::FieldType::Date ? QVariant(d) : QVariant(QDateTime(d, QTime(0, 0)));
        return true;
    }
    default:
        // Longer text is cut, not refused: with a Size of 5, ABCDEFG becomes ABCDE. A Size of 0
        // sets no limit.
        saida = f.Size() > 0 ? t.left(f.Size()) : t;
        return true;
    }
}
}

ModeloEdicao::ModeloEdicao(db::Dataset& ds, QList<Coluna> colunas, QObject* parent)
    : QAbstractTableModel(parent), m_ds(ds), m_colunas(std::move(colunas))
{
    // The callback captures this, so its id is kept for the destructor to remove; a notice
    // arriving later would call into a destroyed model.
    m_ouvinte = m_ds.AddListener([this] {
        if (!m_gravando) recarregar();
    });
    recarregar();
}

ModeloEdicao::~ModeloEdicao() { m_ds.RemoveListener(m_ouvinte); }

void ModeloEdicao::recarregar()
{
    // The reset pair tells attached views that their old indexes no longer hold. A closed dataset
    // leaves the list empty.
    beginResetModel();
    m_linhas.clear();
    if (m_ds.Active()) m_linhas = m_ds.FetchRows(nullptr, Janela);
    endResetModel();
}

int ModeloEdicao::rowCount(const QModelIndex& p) const
{
    if (p.isValid() || !m_ds.Active()) return 0;
    // One more than the loaded rows, for the blank line: with 3 rows the count is 4 and row 3 is
    // the blank one.
    return int(m_linhas.size()) + 1;
}

int ModeloEdicao::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(m_colunas.size()); }

QVariant ModeloEdicao::data(const QModelIndex& i, int role) const
{
    // The blank line has no entry in m_linhas, so it must be answered before the row is looked up.
    if (!i.isValid() || i.row() >= int(m_linhas.size())) return {};
    db::Field* f = m_ds.FindField(m_colunas[i.column()].campo);
    if (!f) return {};
    const QVariant v = m_linhas[size_t(i.row())].v.value(f->Index());
    if (role == Qt::TextAlignmentRole) {
        const bool numero = f->DataType() == db::FieldType::Money || f->DataType() == db::FieldType::Float
            || f->DataType() == db::FieldType::Integer;
        return int((numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return exibir(*f, v);
}

QVariant ModeloEdicao::headerData(int s, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || o != Qt::Horizontal || s < 0 || s >= m_colunas.size()) return {};
    return m_colunas[s].titulo.isEmpty() ? m_colunas[s].campo : m_colunas[s].titulo;
}

Qt::ItemFlags ModeloEdicao::flags(const QModelIndex& i) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!i.isValid()) return f;
    const Coluna& c = m_colunas[i.column()];
    db::Field* campo = m_ds.FindField(c.campo);
    // Only a Data field that the dataset really has can be edited. setData checks these same
    // flags, so the rule also covers values that come through Digitar.
    if (!c.somenteLeitura && campo && campo->FieldKind() == db::Field::Kind::Data) f |= Qt::ItemIsEditable;
    return f;
}

bool ModeloEdicao::posicionar(int linha)
{
    if (linha < 0 || linha >= int(m_linhas.size())) return false;
    m_ds.GotoRow(m_linhas[size_t(linha)]);
    return true;
}

int ModeloEdicao::linhaAtual() const
{
    const db::Row* cur = m_ds.CurrentRow();
    if (!cur) return -1;
    // Rows are matched with SameRow, not by position; a current row outside the loaded ones gives
    // -1.
    for (size_t i = 0; i < m_linhas.size(); ++i)
        if (m_ds.SameRow(m_linhas[i], *cur)) return int(i);
    return -1;
}

bool ModeloEdicao::setData(const QModelIndex& i, const QVariant& valor, int role)
{
    if (!i.isValid() || role != Qt::EditRole || !(flags(i) & Qt::ItemIsEditable)) return false;
    if (PodeEditar && !PodeEditar()) return false;
    db::Field& f = m_ds.FieldByName(m_colunas[i.column()].campo);
    // Decided once, up front, because a reload set off by the writing below can change the size of
    // m_linhas.
    const bool nova = i.row() >= int(m_linhas.size());
    QVariant v;
    // Converting before Insert or Edit means that bad text leaves the dataset as it was.
    if (!converter(f, valor.toString(), v)) {
        ui::ShowMessage(QStringLiteral("'%1' não é um valor válido para %2.").arg(valor.toString(),
                                                                                  headerData(i.column(), Qt::Horizontal).toString()));
        return false;
    }
    if (nova && !v.isValid()) return false;   // nothing typed on the blank line
    try {
        if (nova) {
            m_ds.Insert();
        } else {
            posicionar(i.row());
            m_ds.Edit();
        }
        f.SetValue(v);
        if (!m_ds.Post()) {
            // A refused post is cancelled so that the dataset does not stay in the middle of an
            // edit.
            m_ds.Cancel();
            return false;
        }
    } catch (const db::Error& e) {
        if (m_ds.state() != db::State::Browse) m_ds.Cancel();
        ui::ErroPadrao(e.message());
        return false;
    }
    // The post's notice reloaded the rows; keep the cursor on the row written.
    return true;
}

GradeEdicao::GradeEdicao(db::Dataset& ds, const QList<ModeloEdicao::Coluna>& colunas, QWidget* parent)
    : QTableView(parent), m_modelo(new ModeloEdicao(ds, colunas, this))
{
    setModel(m_modelo);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->hide();
    setAlternatingRowColors(true);
    // Connected after setModel, which gives the view a new selection model. On the blank line
    // posicionar does nothing, so the dataset stays on its earlier row.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { if (atual.isValid()) m_modelo->posicionar(atual.row()); });
}

bool GradeEdicao::Digitar(int linha, int coluna, const QString& texto)
{
    // Passing through setData keeps the same checks and messages as the editor. A linha equal to
    // the number of loaded rows writes the blank line; a cell outside the grid gives false.
    return m_modelo->setData(m_modelo->index(linha, coluna), texto, Qt::EditRole);
}

void GradeEdicao::keyPressEvent(QKeyEvent* e)
{
    // With an editor open, Enter is left to the base class, so the cell being typed is not
    // skipped.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        const QModelIndex atual = currentIndex();
        if (!atual.isValid()) return;
        if (atual.column() + 1 < m_modelo->columnCount()) {
            setCurrentIndex(m_modelo->index(atual.row(), atual.column() + 1));
        } else if (!AoFimDaLinha || AoFimDaLinha(atual.row())) {
            // Held at the blank line: with 3 loaded rows, Enter at the end of row 3 returns to
            // column 0 of that same row.
            const int proxima = std::min(atual.row() + 1, m_modelo->rowCount() - 1);
            setCurrentIndex(m_modelo->index(proxima, 0));
        }
        return;
    }
    QTableView::keyPressEvent(e);
}

}
