/*
 * Feeds a grid from its own copy of the dataset's rows, so a cell is answered without moving the
 * dataset's cursor. reload() replaces the copy with the first page and fetchMore() appends the
 * page after the last row held, until a short page marks the end. A change the dataset reports
 * runs reload() again, which drops the pages gathered by scrolling. setCurrentRow() and
 * currentRow() translate between grid rows and the dataset's current row.
 */
#include "platform/db/DatasetModel.h"

namespace db {

DatasetModel::DatasetModel(Dataset& ds, QObject* parent)
    : QAbstractTableModel(parent), m_ds(ds), m_listening(ds, [this] { reload(); })
{
    reload();
}

DatasetModel::~DatasetModel() = default;

void DatasetModel::reload()
{
    beginResetModel();
    m_rows.clear();
    m_cols.clear();
    // A closed dataset counts as read to its end, so canFetchMore() refuses and the grid stays
    // empty.
    m_atEnd = !m_ds.Active();
    if (m_ds.Active()) {
        for (int i = 0; i < m_ds.FieldCount(); ++i)
            if (m_ds.Fields(i).Visible) m_cols << i;
        m_rows = m_ds.FetchRows(nullptr, Page);
        // A full page leaves the end open: with exactly 100 rows this stays false, and the next
        // fetchMore() gets none and sets it.
        m_atEnd = int(m_rows.size()) < Page;
    }
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cols.size()); }

// `column` must be below columnCount(): it indexes the visible fields only. With field 1 of 0, 1,
// 2 hidden, column 1 is field 2.
Field& DatasetModel::fieldAt(int column) const { return m_ds.Fields(m_cols[column]); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const Field& f = fieldAt(index.column());
    const QVariant v = m_rows[size_t(index.row())].v.value(f.Index());
    // Answered before the null test, so empty cells keep their column's alignment.
    if (role == Qt::TextAlignmentRole) {
        const bool number = f.DataType() == FieldType::Integer || f.DataType() == FieldType::Money
            || f.DataType() == FieldType::Float;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    if (!v.isValid() || v.isNull()) return {};
    switch (f.DataType()) {
    case FieldType::Money: {
        // Grids show money as every window shows it ("1.500,00"), in the
        // places its field keeps; a cell opened for typing holds the bare
        // digits with the comma.
        return TextoDoValor(f, Currency::fromRaw(v.toLongLong()), role == Qt::DisplayRole);
    }
    case FieldType::Date: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::DateTime: return TextoDataHora(v.toDateTime());
    case FieldType::Blob: return {};
    default: return v;
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    if (section < 0 || section >= m_cols.size()) return {};
    const Field& f = fieldAt(section);
    return f.DisplayLabel.isEmpty() ? f.FieldName() : f.DisplayLabel;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd && !m_fetching;
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_atEnd || m_rows.empty() || m_fetching) return;
    std::vector<Row> more = m_ds.FetchRows(&m_rows.back(), Page);
    m_atEnd = int(more.size()) < Page;
    // Leaves before beginInsertRows(), whose range cannot be empty.
    if (more.empty()) return;
    m_fetching = true;
    // The last index is inclusive: 100 rows held and 40 more announce 100 to 139.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + more.size()) - 1);
    for (Row& r : more) m_rows.push_back(std::move(r));
    endInsertRows();
    m_fetching = false;
}

void DatasetModel::setCurrentRow(int row)
{
    if (row < 0 || row >= int(m_rows.size())) return;
    m_ds.GotoRow(m_rows[size_t(row)]);
}

int DatasetModel::currentRow() const
{
    const Row* cur = m_ds.CurrentRow();
    if (!cur) return -1;
    // Searches only the rows loaded so far, comparing by SameRow() because the dataset knows no
    // grid positions.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_ds.SameRow(m_rows[i], *cur)) return int(i);
    return -1;
}

}
