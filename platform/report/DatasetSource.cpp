#include "platform/report/DatasetSource.h"

#include "platform/format/Formato.h"   // Currency as a QVariant

namespace report {

QStringList DatasetSource::fieldNames() const
{
    QStringList nomes;
    for (int i = 0; i < m_ds.FieldCount(); ++i) nomes << m_ds.Fields(i).FieldName();
    return nomes;
}

QVariant DatasetSource::value(const QString& field) const
{
    db::Field* f = m_ds.FindField(field);
    if (!f || f->IsNull()) return {};
    if (f->DataType() == db::FieldType::Money) return QVariant::fromValue(f->AsCurrency());
    return f->Value();
}

}
