#pragma once
// What a report layout reads its rows from. A layout binds to any dataset
// through this interface: the engine only walks forward and reads fields by
// name, so a query of another window, a memory table or a generated list
// serve alike.
#include <QStringList>
#include <QVariant>
#include <vector>

namespace report {

class DataSource {
public:
    virtual ~DataSource() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Field names of the current row, as value() takes them.
    virtual QStringList fieldNames() const = 0;
    // Value of a field of the current row; an invalid QVariant for an
    // unknown name.
    virtual QVariant value(const QString& field) const = 0;
    // A shortcut for a reader that asks for one field row after row: where
    // the field stands now (-1: no shortcut), then its value by that place.
    // valueAt() checks that the place still holds `field` (a source may be
    // reopened with other columns) and falls back to value() otherwise.
    virtual int fieldIndex(const QString&) const { return -1; }
    virtual QVariant valueAt(int, const QString& field) const { return value(field); }
    // The same without a copy, for a reader that only looks at it: the value
    // as the source keeps it (as valueAt() would give it), or null when the
    // source has no such shortcut (valueAt() answers then).
    virtual const QVariant* storedAt(int, const QString&) const { return nullptr; }
    // Around a report's single forward pass over the rows: a source may read
    // ahead, keeping its statement open until the pass ends.
    virtual void beginPass() {}
    virtual void endPass() {}
};

// Rows held in memory: generated listings, tests, small summaries.
class MemoryDataSource : public DataSource {
public:
    explicit MemoryDataSource(QStringList fields = {}) : m_fields(std::move(fields)) {}
    void addRow(const QVariantList& values) { m_rows.push_back(values); }
    void clear() { m_rows.clear(); m_pos = 0; }
    int rowCount() const { return int(m_rows.size()); }

    void first() override { m_pos = 0; }
    void next() override { if (m_pos < m_rows.size()) ++m_pos; }
    bool eof() const override { return m_pos >= m_rows.size(); }
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(const QString& field) const override;
    int fieldIndex(const QString& field) const override { return int(m_fields.indexOf(field)); }
    QVariant valueAt(int i, const QString& field) const override
    {
        if (i < 0 || i >= m_fields.size() || m_fields[i] != field) return value(field);
        return eof() ? QVariant() : m_rows[m_pos].value(i);
    }

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    size_t m_pos = 0;
};

}
