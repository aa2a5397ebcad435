#pragma once
// Shows a dataset in any QTableView: one column per visible field, rows read
// window by window as the view scrolls (canFetchMore/fetchMore). Follows the
// dataset's changes; setCurrentRow moves the dataset to a row of the grid.
#include "platform/db/Dataset.h"

#include <QAbstractTableModel>

namespace db {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset& ds, QObject* parent = nullptr);
    ~DatasetModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    void reload();
    void setCurrentRow(int row);         // moves the dataset
    int currentRow() const;              // the dataset's row in the grid, -1 if not loaded
    Field& fieldAt(int column) const;

    static constexpr int Page = 100;

private:
    Dataset& m_ds;
    std::vector<Row> m_rows;
    QList<int> m_cols;                   // field indexes shown
    bool m_atEnd = true;
    bool m_fetching = false;   // views may ask again from inside the insertion
    Listening m_listening;
};

}
