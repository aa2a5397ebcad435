#pragma once
// The codes a receivable title carries in `Criador` (who made it) and
// `Origem` (how it came about). Stored files and other subsystems' readers
// compare these exact texts, so they never change.
#include <QString>

namespace receivables {

namespace criador {
// Title of a freight document or of a closed pending order; titles derived
// from it copy it. The settlement list joins the document (`Vendas`) for it.
inline const QString Documento = QStringLiteral("V");
// Title of a counter sale: settled into cash rows of origin "PDV", joined to
// the counter takings (`Faturamento`).
inline const QString VendaBalcao = QStringLiteral("P");
// New title of a returned cheque of a single title; joined like "V".
inline const QString ChequeDevolvido = QStringLiteral("C");
// Counter-sale titles and titles of the receivables operations that copy no
// creator hold NULL (joined like "V").
}

namespace origem {
// Freight document title; also what the undo of a split or unification
// restores on its sources.
inline const QString Documento = QStringLiteral("0");
// Counter-sale title.
inline const QString VendaBalcao = QStringLiteral("1");
// Title of a pending order sent to sales.
inline const QString PedidoPendente = QStringLiteral("PE");
// Title of a pending-order closing: its `Chave` is the closing's key, and
// the undo of the pending order deletes it.
inline const QString PendenciaEstoque = QStringLiteral("E");
// New title of a partial settlement or an instalment plan (`Unificado` holds
// the source's `Chave2`).
inline const QString Parcial = QStringLiteral("PN");
// Source of a partial settlement or an instalment plan, settled by it.
inline const QString ParcialOrigem = QStringLiteral("PA");
// Source of a unification, settled by it.
inline const QString UnificadoOrigem = QStringLiteral("UA");
// Title made by a unification.
inline const QString Unificado = QStringLiteral("UN");
// Interest title.
inline const QString Juros = QStringLiteral("JU");
// Title whose cheque came back.
inline const QString ChequeDevolvido = QStringLiteral("CA");
// New open title for a returned cheque.
inline const QString ChequeDevolvidoNovo = QStringLiteral("CD");
// Title held by a guarantee cheque.
inline const QString ChequeGarantia = QStringLiteral("GA");
}

}
