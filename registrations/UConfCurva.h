#pragma once
// Choice of the curve letter for the report "Produtos por curva": "A", "B",
// "C" or "Todas". "OK" keeps the chosen text as the dialog's answer;
// "Cancelar" closes without one.
#include "platform/ui/Escolha.h"
#include "registrations/URelatoriosEtiquetas.h"

#include <optional>

class QComboBox;
class QPushButton;

// Resultado(): the letter (or "Todas") chosen with OK; empty when the
// dialog was cancelled or closed.
class TFConfCurva : public ui::JanelaParametros, public ui::ComResultado<QString> {
    Q_OBJECT
public:
    explicit TFConfCurva(QWidget* parent = nullptr);

    QComboBox* CBCurva;
    QPushButton* BOK;
    QPushButton* BCancelar;

    void BOKClick();
    void BCancelarClick();
};
