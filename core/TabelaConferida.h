#pragma once
// A table a window edits while other workstations may edit the same rows.
// The columns named in ColunasConferidas (prices, a cost) are the state the
// clerk acts on: an edit is written only while each of them still holds
// the value the window showed when the edit began. When another
// workstation has changed one of them since, Post throws db::Stale and
// nothing of the row is written; the window tells the clerk and reads the
// row again.
#include "platform/db/Table.h"

#include <QStringList>

namespace core {

// The columns of a product that make its prices: the product register and
// the price table grid re-check them when a product's edit is posted.
inline const QStringList ColunasPrecoProduto = {QStringLiteral("Preco_Tabela"), QStringLiteral("Grosso"),
                                                QStringLiteral("Margem"), QStringLiteral("Custo")};

class TabelaConferida : public db::Table {
public:
    TabelaConferida(db::Database& banco, const QString& tabela);

    QStringList ColunasConferidas;

protected:
    std::optional<db::Row> reread(const db::Row& r) override;
    void updateRow(const db::Row& old, db::Row& r) override;

private:
    db::Row m_mostrada;   // the row as shown when its edit began
};

}
