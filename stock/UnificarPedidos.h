#pragma once
// "Unificar pedidos de compra": every purchase order of one supplier is
// merged into the first of them (by key). The lines and the payment
// instalments of the further orders move to the first order, whose head
// keeps its own fields; the further heads are deleted. All of it in one
// transaction: a failure leaves every order as it was.
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace pedidoscompra {

inline const QString MensagemNadaUnificar = QStringLiteral("Não há pedidos para unificar deste fornecedor");
inline const QString MensagemUnificado = QStringLiteral("Processo realizado com sucesso");
inline const QString PerguntaUnificar = QStringLiteral("Deseja unificar os pedidos de compra deste fornecedor?");

struct Unificacao {
    QString destino;         // the order that keeps everything; empty: nothing to merge
    QStringList removidos;   // the heads deleted, in key order
};

// Merges the orders of `fornecedor`. With fewer than two orders nothing
// changes and `destino` is empty. `aposPedido` runs after each further
// order has moved (inside the transaction; a throw undoes everything).
Unificacao UnificarPedidos(db::Database& banco, const QString& fornecedor,
                           const std::function<void(const QString&)>& aposPedido = {});

// The menu command: the supplier picker, the question naming the supplier,
// the merge and its message. Closing the picker without a choice does
// nothing.
void UnificarPedidosCompra(db::Database& banco);

// Registers the routine "UnificarPedidosCompra".
void RegistrarUnificacao();

}
