#pragma once
// Warehouse stock: sums over the movement table `EstoqueAlmoxarifado`, kept
// apart from the sales stock of `Estoque` (core/SaldoEstoque.h). There is no
// table of balances: the stock of an item is the sum of `Quantidade` over its
// live rows, `Cancelado` "F". A cancelled row ("T") never counts, and neither
// does a row with any other mark (an empty one included): every writer
// stores "F", so a row without it was not written as stock. The stock at a
// day takes every row dated on that day or before, whatever time of day the
// row carries. Every reader of the warehouse stock sums through here.
#include "platform/db/Database.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace almoxarifado {

// The live rows, after "WHERE" (or "AND"), on the columns of `tabela` (a
// fixed alias of the caller, "" for none): for readers that list the rows
// whose sum is the stock (the tracking report's running balance).
QString CondicaoLinhasVivas(const QString& tabela = {});
// The limit of "on or before `dia`" for `Data < ?`: the next midnight.
QVariant LimiteDoDia(db::Database& banco, const QDate& dia);

// Stock of one item (0 without rows), up to `ate` when valid.
double EstoqueItem(db::Database& banco, const QString& produto, const QDate& ate = {});
// Stock of every item with live rows, up to `ate` when valid, by one grouped
// statement; an item without live rows is absent (readers take it as 0).
QHash<QString, double> EstoquesItens(db::Database& banco, const QDate& ate = {});

// The live rows of every item dated after `depoisDe` (invalid: from the
// first row) up to `ate`: their sum, the sum of the positive quantities, the
// sum of the negative ones and how many rows there are (an item that moved
// by nothing still moved). The stock report's columns are these.
struct MovimentoItem {
    double soma = 0, entradas = 0, saidas = 0;
    qint64 linhas = 0;
};
QHash<QString, MovimentoItem> MovimentosItens(db::Database& banco, const QDate& depoisDe, const QDate& ate);

// The stock of every item as a derived table with the columns Produto and
// Estoque, for a statement that joins it to the register (no parameters).
QString SqlEstoquesItens();

}
