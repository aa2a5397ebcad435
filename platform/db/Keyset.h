#pragma once
// SQL pieces shared by the datasets that read in keyset windows (tables,
// and queries given a keyset order): conditions with bound values, the
// "rows after this one" condition and the ORDER BY, nulls first everywhere.
#include "platform/db/Dataset.h"

namespace db::keyset {

struct Column {
    QString name;      // as the statement spells it
    FieldType type;
};

// One filter condition; its values are appended to `vals`.
QString condition(Backend b, const Condition& c, FieldType t, QVariantList& vals);
// Rows after the anchor's values in the order of `order` (or at or after it
// when `orEqual`), or before them when `after` is false.
QString after(Backend b, const QList<Column>& order, const QVariantList& anchor, bool after, bool orEqual,
              QVariantList& vals);
// "A, B DESC ..." with the nulls first (last when descending) on every back-end.
QString orderBy(Backend b, const QList<Column>& order, bool desc);

}
