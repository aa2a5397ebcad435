/*
 * Reads a field of the current in-memory row, trying the exact name before ignoring case.
 */
#include "platform/report/DataSource.h"

namespace report {

QVariant MemoryDataSource::value(const QString& field) const
{
    if (eof()) return {};
    const int i = m_fields.indexOf(field, 0);
    if (i < 0) {
        // Field names are case-insensitive, as the database's are.
        for (int k = 0; k < m_fields.size(); ++k)
            if (m_fields[k].compare(field, Qt::CaseInsensitive) == 0) return m_rows[m_pos].value(k);
        return {};
    }
    // A row shorter than the field list gives an invalid QVariant.
    return m_rows[m_pos].value(i);
}

}
