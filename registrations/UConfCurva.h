#pragma once
// Choice of the curve letter for the report "Produtos por curva": "A", "B",
// "C" or "Todas". "OK" writes the text into OperacaoSelecionada and sets
// DialogoConfirmado (the main window's dialog results); "Cancelar" closes.
#include "registrations/URelatoriosEtiquetas.h"

class QComboBox;
class QPushButton;

class TFConfCurva : public ui::JanelaParametros {
    Q_OBJECT
public:
    explicit TFConfCurva(QWidget* parent = nullptr);

    QComboBox* CBCurva;
    QPushButton* BOK;
    QPushButton* BCancelar;

    void BOKClick();
    void BCancelarClick();
};
