#pragma once
// The cheque that will pay a title: bank, branch, cheque number and payee.
// The edits start with the title's bank, branch and number when it has
// them; the payee always starts empty.
#include "platform/ui/JanelaParametros.h"
#include "receivables/ManutencaoTitulos.h"

#include <QLineEdit>
#include <QPushButton>
#include <optional>

class TFDeterminarCheque : public ui::JanelaParametros {
    Q_OBJECT
public:
    explicit TFDeterminarCheque(const receivables::DadosCheque& atual, QWidget* parent = nullptr);

    // Set by "OK": the four texts as typed.
    const std::optional<receivables::DadosCheque>& Confirmado() const { return m_resultado; }

    QLineEdit *EBanco, *EAgencia, *ECheque, *ENominal;
    QPushButton *BBOK, *BitBtn2;
    void BBOKClick();

private:
    std::optional<receivables::DadosCheque> m_resultado;
};
