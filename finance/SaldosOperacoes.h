#pragma once
// The rules behind the balances of the financial operations at a date:
// the cash book's live and reconciled rows per operation, read with bound
// values; the layout only prints what they give.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

namespace finance::saldos {

struct Linha {
    QString operacao, descricao;
    Currency total;
    std::optional<Currency> conciliado;   // blank without reconciled rows
};
// Per operation, the live rows dated up to `data` and, beside it, those
// reconciled up to it; operations without rows do not appear.
QList<Linha> Ler(db::Database& banco, const QDate& data);
Currency Total(const QList<Linha>& linhas);

}
