/*
 * Lets a report read a dataset's fields by name or by remembered place. Both ways end in the same
 * conversion, so a field gives the same value whichever is used.
 */
#include "platform/report/DatasetSource.h"

#include "platform/format/Formato.h"   // Currency as a QVariant

namespace report {

QStringList DatasetSource::fieldNames() const
{
    QStringList nomes;
    for (int i = 0; i < m_ds.FieldCount(); ++i) nomes << m_ds.Fields(i).FieldName();
    return nomes;
}

namespace {
// A missing field and a null value both come out as an invalid QVariant; money is converted to
// Currency.
QVariant valorDoCampo(db::Field* f)
{
    const QVariant* v = f ? f->valorAtual() : nullptr;
    if (!v || !v->isValid() || v->isNull()) return {};
    if (f->DataType() == db::FieldType::Money) return QVariant::fromValue(f->AsCurrency());
    return *v;
}
}

QVariant DatasetSource::value(const QString& field) const { return valorDoCampo(m_ds.FindField(field)); }

int DatasetSource::fieldIndex(const QString& field) const
{
    const db::Field* f = m_ds.FindField(field);
    return f ? f->Index() : -1;
}

db::Field* DatasetSource::campoEm(int i, const QString& field) const
{
    if (i < 0 || i >= m_ds.FieldCount()) return nullptr;
    db::Field& f = m_ds.Fields(i);
    // Another name at this place means the columns changed: valueAt() then searches by name, and
    // storedAt() gives null.
    return f.FieldName() == field ? &f : nullptr;
}

QVariant DatasetSource::valueAt(int i, const QString& field) const
{
    db::Field* f = campoEm(i, field);
    return f ? valorDoCampo(f) : value(field);
}

const QVariant* DatasetSource::storedAt(int i, const QString& field) const
{
    const db::Field* f = campoEm(i, field);
    // Money is handed out as Currency, not as it is kept.
    return f && f->DataType() != db::FieldType::Money ? f->valorAtual() : nullptr;
}

}
