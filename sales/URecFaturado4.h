#pragma once
#include "sales/URecFaturado.h"

// "Recebimento Faturado" of the counter window of type 7.
class TFRecFaturado4 : public TFRecFaturado {
    Q_OBJECT
public:
    TFRecFaturado4(db::Database& banco, const QList<qint64>& ids, double taxa, QWidget* pai = nullptr);
};
