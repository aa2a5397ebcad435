#pragma once
// "Parâmetros" of a remittance run: the collection account, the cut-off
// date and, for the banks that have them, the variation and the layout.
#include "bankcollection/Remessa.h"
#include "platform/ui/Escolha.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// Resultado(): the run's parameters after "OK"; nothing while not confirmed.
class TFConfOperacao3 : public QDialog, public ui::ComResultado<remessa::ParametrosRemessa> {
    Q_OBJECT
public:
    TFConfOperacao3(db::Database& banco, receivables::JanelaCobranca janela, QWidget* pai = nullptr);

    QComboBox* CBOperacao = nullptr;
    QDateEdit* DTPEmissao = nullptr;
    QLabel* LData = nullptr;
    QLabel* LVariacao = nullptr;
    QLineEdit* EVariacao = nullptr;
    QLabel* LTipo = nullptr;
    QComboBox* CBTipo = nullptr;
    QPushButton* BBOK = nullptr;
    QPushButton* BBCancelar = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void CBOperacaoChange();
    void BBOKClick();

    db::Database& m_banco;
};
