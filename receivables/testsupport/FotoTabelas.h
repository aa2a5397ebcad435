#pragma once
// The rows of declared tables as text, every declared column named, in a
// fixed order: a test compares two of them to see that an action refused at
// one workstation left what another wrote exactly as it was. Header only:
// the tests of receivables and of bank collection include it.
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"

#include <QStringList>

namespace receivablesteste {

inline QStringList FotoTabelas(db::Database& banco, const QStringList& tabelas)
{
    QStringList r;
    for (const QString& t : tabelas) {
        const db::TableDef* def = db::Schema::find(t);
        if (!def) {
            r << QStringLiteral("%1: não declarada").arg(t);
            continue;
        }
        QStringList colunas;
        for (const db::ColumnDef& c : def->columns()) colunas << c.name;
        QStringList linhas;
        db::sql::Statement q =
            db::sql::exec(banco, QStringLiteral("SELECT %1 FROM %2").arg(colunas.join(QStringLiteral(", ")), def->name()));
        while (q->next()) {
            QStringList v;
            for (int i = 0; i < colunas.size(); ++i) v << q->value(i).toString();
            linhas << t + u':' + v.join(u'|');
        }
        linhas.sort();
        r << linhas;
    }
    return r;
}

}
