#pragma once
// An in-memory dataset with the same interface as tables (the platform's
// client datasets): fields declared in code, rows kept in memory, filters,
// order and Locate evaluated here.
//
//   db::MemoryDataset m;
//   m.AddField("Codigo", db::FieldType::Text, 5);
//   m.AddField("Valor", db::FieldType::Money);
//   m.CreateDataSet();
#include "platform/db/Dataset.h"

namespace db {

class MemoryDataset : public Dataset {
public:
    MemoryDataset();
    ~MemoryDataset() override;
    void AddField(const QString& name, FieldType type, int size = 0, const QVariant& defaultValue = {});
    // A number field of the domain given (its type by the domain's kind).
    void AddField(const QString& name, const formato::CampoNumero& dominio, const QVariant& defaultValue = {});
    void CreateDataSet() { Open(); }
    void EmptyDataSet();                 // removes every row, stays open

protected:
    QList<FieldDesc> describe() override { return m_desc; }
    std::vector<Row> fetch(Dir d, const Row* anchor, int n) override;
    std::optional<Row> find(const QList<Condition>& extra) override;
    void insertRow(Row& r) override;
    void updateRow(const Row& old, Row& r) override;
    void deleteRow(const Row& r) override;
    int countRows() override;

private:
    std::vector<qint64> view() const;    // ids in order, deleted and filtered included
    bool visible(const Row& r, const QList<Condition>& extra = {}) const;
    bool less(const Row& a, const Row& b) const;
    QList<FieldDesc> m_desc;
    std::vector<Row> m_rows;             // index = id
    std::vector<bool> m_deleted;
};

// Evaluates one condition on a value of the given type (memory datasets and
// query searches).
bool matches(const Condition& c, FieldType t, const QVariant& value);

}
