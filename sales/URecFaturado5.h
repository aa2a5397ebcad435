#pragma once
#include "sales/URecFaturado.h"

class QLabel;
// "Recebimento Faturado" of the client-panel window: the panel `PValor`
// shows the net total expected, and the dialog does not close while the
// instalments' `Valor` add up to anything else.
class TFRecFaturado5 : public TFRecFaturado {
    Q_OBJECT
public:
    // `valor`: the receipt value typed; `taxa` the payment method's fee.
    TFRecFaturado5(db::Database& banco, const QList<qint64>& ids, double taxa, Currency valor, QWidget* pai = nullptr);

    QLabel* PValor = nullptr;
    // Whether the instalments add up to the expected net total.
    bool TotalConfere();
    void done(int r) override;

private:
    Currency m_esperado;
};
