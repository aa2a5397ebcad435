/*
 * Reuses the base dialog in its `Valor`-editing mode under another object name.
 */
#include "sales/URecFaturado4.h"

TFRecFaturado4::TFRecFaturado4(db::Database& banco, const QList<qint64>& ids, double taxa, QWidget* pai)
    : TFRecFaturado(banco, ids, taxa, pai, SemCarne{})
{
    setObjectName(QStringLiteral("FRecFaturado4"));
}
