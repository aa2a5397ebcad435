#pragma once
// The new due date of a title, earlier or later. Closing the dialog
// without "Executar" gives the date meaning "none" (01/01/1900), and so
// does picking that date.
#include "platform/ui/JanelaParametros.h"

#include <QDate>
#include <QDateEdit>
#include <QPushButton>

class TFProrrogacao : public ui::JanelaParametros {
    Q_OBJECT
public:
    // `vencimento`: the title's due date (today when it has none).
    TFProrrogacao(const QDate& vencimento, const QDate& hoje, QWidget* parent = nullptr);

    // The date "Executar" took, or receivables::DataNaoInformada.
    QDate DataInformada() const { return m_data; }

    QDateEdit* DTPData;
    QPushButton* BitBtn1;
    void BitBtn1Click();

private:
    QDate m_data;
};
