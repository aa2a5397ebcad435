#pragma once
// The document tables of sales and freight: `Vendas` (one row per document,
// with every column any window of the system reads or writes), `NFVenda`
// (the NF-e a freight document carries), `CFOP` (fiscal operations),
// `Faturamento` (counter takings), `PDV` (checkout lines), `SuprimentosPDV`
// (counter supplies) and `StatusOS` (service order statuses).
#include "platform/db/Schema.h"

#include <QList>

namespace sales {

// Declares these tables in the schema registry (the first call does it;
// later calls do nothing). Start-up and tests call it before db::ensure.
void DeclararTabelas();

// The declarations made by DeclararTabelas.
QList<const db::TableDef*> TabelasDeVendas();

}
