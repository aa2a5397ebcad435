#pragma once
// Lots of production: the lot register `Lotes` (one row per product and
// lot, written by each post of a finished row with a lot), the lots a raw
// material is drawn from, the lots the lot dialog lists and the lot number
// proposed for a new order.
#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace producao {

// Settings of [Quorel] (LoteAutomaticoProducao, InventarioLote) read at each
// raw-material release.
// True when raw materials are drawn from lots (any value other than "Não").
bool LoteAutomaticoLigado();
// True when the lot number is proposed ("Sim").
bool InventarioLoteLigado();

struct LoteEstoque {
    QString lote;
    double estoque = 0;
    QDate data;             // expiry (automatic) or first movement (dialog)
    QString armazenamento;  // dialog only
};

// Replaces the register row of `produto` and `lote`; an empty validity is
// stored as NULL.
void RegistrarLote(db::Database& banco, const QString& produto, const QString& lote, const QDate& fabricacao,
                   const QDate& validade);
// The lots a raw material is drawn from: registered lots with a stock above
// 0.0001, earliest expiry first (lots without expiry last), ties by lot code.
QList<LoteEstoque> LotesParaConsumo(db::Database& banco, const QString& produto);
// The lots the lot dialog lists: every lot of the product's stock rows per
// storage place with a stock above 0.00099, oldest first movement first.
QList<LoteEstoque> LotesEmEstoque(db::Database& banco, const QString& produto);
// The lot proposed for an order dated `data`: "YYMM" and the next
// three-digit sequence among the orders' lots of that month ("001" first).
QString ProporLote(db::Database& banco, const QDate& data);

// The lot or storage place last picked in the lot and storage-place dialogs
// since the program started (empty when none was, or when the production
// window's last lot dialog was left without a pick). The accounting export
// offers its digits as the number of its lot file.
QString UltimoLoteEscolhido();
void LembrarLoteEscolhido(const QString& lote);

}
