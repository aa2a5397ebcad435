#pragma once
// The cheque that will pay a title: bank, branch, cheque number and payee.
// The edits start with the title's bank, branch and number when it has
// them; the payee always starts empty.
#include "platform/ui/Escolha.h"
#include "platform/ui/JanelaParametros.h"
#include "receivables/ManutencaoTitulos.h"

#include <QLineEdit>
#include <QPushButton>
#include <optional>

class TFDeterminarCheque : public ui::JanelaParametros, public ui::ComResultado<receivables::DadosCheque> {
    Q_OBJECT
public:
    explicit TFDeterminarCheque(const receivables::DadosCheque& atual, QWidget* parent = nullptr);

    // Set by "OK": the four texts as typed.

    QLineEdit *EBanco, *EAgencia, *ECheque, *ENominal;
    QPushButton *BBOK, *BitBtn2;
    void BBOKClick();

private:
};
