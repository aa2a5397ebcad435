#pragma once
// Choice of the curve letter for the report "Produtos por curva": "A", "B",
// "C" or "Todas". "OK" keeps the chosen text as the dialog's answer;
// "Cancelar" closes without one.
#include "registrations/URelatoriosEtiquetas.h"

#include <optional>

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

    // The letter (or "Todas") chosen with OK; empty when the dialog was
    // cancelled or closed.
    const std::optional<QString>& Curva() const { return m_curva; }

private:
    std::optional<QString> m_curva;
};
