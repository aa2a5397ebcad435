#pragma once
// "Recebimento Faturado": the instalments a counter sale just wrote for one
// receipt type, for the cashier to complete (bank, branch and cheque of a
// post-dated cheque) or change (document, due date, gross value) before the
// sale goes on. Each cell is stored as it is typed; storing an instalment
// recomputes its net `Valor` from `Valor2` less the payment method's fee.
// Enter walks the six columns and, past the last one, the next instalment;
// past the last instalment the dialog closes.
#include "core/Titulos.h"
#include "platform/base/Currency.h"

#include <QDialog>
#include <QList>
#include <functional>

class QPushButton;

namespace ui {
class GradeEdicao;
class ModeloEdicao;
}

class TFRecFaturado : public QDialog {
    Q_OBJECT
public:
    // `ids`: `CAReceber.Chave2` of the instalments, in order; `taxa` the
    // payment method's `Taxa01`. `liquido` turns a gross share into the net
    // one (empty: the share less the fee, to the cent).
    TFRecFaturado(db::Database& banco, const QList<qint64>& ids, double taxa, QWidget* pai = nullptr,
                  std::function<Currency(Currency, double)> liquido = {});
    ~TFRecFaturado() override;

    car::TabelaTitulos TCAReceber;
    QPushButton* BitBtn1 = nullptr;        // "Emitir carnê"
    ui::GradeEdicao* DBGrid1 = nullptr;

    // Prints the payment booklet of the instalments shown (`Chave2`, in
    // order); empty until the receipts are built.
    static std::function<void(db::Database&, const QList<qint64>&)> ImprimirCarne;

    void BitBtn1Click();
    void DBGrid1Enter();

protected:
    // The dialogs of the other counter windows: `Valor` edited as it stands
    // (no booklet, no recompute from `Valor2`).
    struct SemCarne {};
    TFRecFaturado(db::Database& banco, const QList<qint64>& ids, double taxa, QWidget* pai, SemCarne);

    // Builds on these from the other counter windows' dialogs.
    QList<qint64> m_ids;
    double m_taxa = 0;
    std::function<Currency(Currency, double)> m_liquido;
    db::Database& m_banco;
    ui::ModeloEdicao* m_modelo = nullptr;

private:
    void montar(bool colunaValor);
};

namespace sales {
inline const QString MensagemTotalDiverge = QStringLiteral("Valor total diverge do valor atribuído na venda");
}
