#pragma once
// A dataset of the platform's data layer as a report's data source: a
// layout prints a window's query, a table or a memory dataset alike.
// Money fields come out as Currency, so masks show them exactly.
#include "platform/db/Dataset.h"
#include "platform/report/DataSource.h"

namespace report {

class DatasetSource : public DataSource {
public:
    explicit DatasetSource(db::Dataset& ds) : m_ds(ds) {}
    void first() override { m_ds.First(); }
    void next() override { m_ds.Next(); }
    bool eof() const override { return m_ds.Eof(); }
    QStringList fieldNames() const override;
    QVariant value(const QString& field) const override;
    int fieldIndex(const QString& field) const override;
    QVariant valueAt(int i, const QString& field) const override;
    const QVariant* storedAt(int i, const QString& field) const override;
    void beginPass() override { m_ds.SetSequential(true); }
    void endPass() override { m_ds.SetSequential(false); }
    db::Dataset& dataset() const { return m_ds; }

private:
    db::Field* campoEm(int i, const QString& field) const;   // the field at `i` if it is `field`
    db::Dataset& m_ds;
};

}
