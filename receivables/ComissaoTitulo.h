#pragma once
// The seller's commission carried by receivable titles: a new percent on a
// title (copied to the stock lines of a counter sale) and the undo of the
// commission's payment. Neither writes cash or audit rows.
#include "core/Titulos.h"
#include "platform/db/Database.h"

#include <QList>

namespace receivables {

inline const QString PerguntaDesfazerPagamentoComissao = QStringLiteral("Deseja cancelar o pagamento da comissão?");

// Posts the title row being edited in `titulo` (written by the titles'
// owner, only while still as read) and, for a counter-sale title
// (`Criador` "P"), writes its new `ComissVendedor` into every "Saída" stock
// line of the sale, in one transaction. Throws db::Error (db::Stale when
// another workstation changed the title); nothing is written then.
void GravarComissaoTitulo(db::Database& banco, car::TabelaTitulos& titulo);

// Clears `PagamentoComissao` of `chaves`, all of them or none. Throws db::Error.
void DesfazerPagamentoComissao(db::Database& banco, const QList<qint64>& chaves);

}
