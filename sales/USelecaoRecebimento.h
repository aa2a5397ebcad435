#pragma once
// The payment method of a pending order sent to sales: a list of the
// registered payment methods' descriptions and "Executar".
#include "platform/db/Database.h"

#include <QDialog>

class QComboBox;
class QPushButton;

class TFSelecaoRecebimento : public QDialog {
    Q_OBJECT
public:
    explicit TFSelecaoRecebimento(db::Database& banco, QWidget* pai = nullptr);

    QComboBox* CBRecebimento = nullptr;
    QPushButton* BBExecutar = nullptr;

    // `Cad_Faturadores.Faturador` of the description chosen; empty until
    // "Executar" finds it.
    QString Resultado;
    // "Executar" was pressed (closing the dialog otherwise cancels).
    bool Executado = false;

    void BBExecutarClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Database& m_banco;
};
