#pragma once
// "Parâmetros" of the repetition of a contract title: "Vezes" (how many
// copies) and "Período" (months between two due dates). "Executar" repeats
// the contracts window's current title and closes.
#include "platform/ui/JanelaParametros.h"

#include <QtGlobal>
#include <functional>

class QLineEdit;
class QPushButton;

class TFMultiplicar : public ui::JanelaParametros {
    Q_OBJECT
public:
    // `repetir(n, periodo)` does the work on the current title; the dialog
    // reads and checks what was typed.
    TFMultiplicar(std::function<void(int n, int periodo)> repetir, QWidget* parent = nullptr);

    QLineEdit *EVezes = nullptr, *EPeriodo = nullptr;
    QPushButton* BitBtn1 = nullptr;
    void BitBtn1Click();

private:
    std::function<void(int, int)> m_repetir;
};
