#pragma once
// Rows as a database holds them: a value stored before its field kept fewer
// places (a row written by an older version) can no longer be set by any
// rule, since the field refuses it; a test that needs one reads it as stored.
#include "platform/db/MemoryDataset.h"

#include <QHash>
#include <QString>
#include <QVariant>

class ValoresGuardados : public db::MemoryDataset {
public:
    // The stored value of column `campo` in every row read from now on.
    QHash<QString, QVariant> guardado;

protected:
    std::vector<db::Row> fetch(Dir d, const db::Row* anchor, int n) override
    {
        std::vector<db::Row> rows = MemoryDataset::fetch(d, anchor, n);
        for (auto it = guardado.cbegin(); it != guardado.cend(); ++it) {
            const int i = FieldByName(it.key()).Index();
            for (db::Row& r : rows) r.v[size_t(i)] = it.value();
        }
        return rows;
    }
};
