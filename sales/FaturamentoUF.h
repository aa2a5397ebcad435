#pragma once
// Billing by state: the billed documents and the counter-sale takings of a
// period, state by state (the client's; counter sales without a client
// under the company's own), with their values.
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace sales::faturamentouf {

// The states of the report: those of the clients and the company's own,
// in order; only `uf` when given.
QStringList Estados(db::Database& banco, const QString& uf = {});

// Rows in state, issue and number order, with the fields UF, Documento,
// Pedido, Cliente, NomeCliente, DescricaoFaturador, Emissao, Fatura,
// ICMSubstValor, Descontos: the freight documents billed (`Faturamento`
// "T") with the value of their live "Saída2" stock rows, and the live
// counter-sale rows ("Saída") by day and document. The value includes IPI.
// A seller restricts the list to his documents (counter sales have none);
// a state to that state. Only states of Estados() appear.
report::MemoryDataSource Ler(db::Database& banco, const QDate& inicio, const QDate& fim,
                             const QString& vendedor = {}, const QString& uf = {});

}
