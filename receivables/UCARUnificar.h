#pragma once
// "Parâmetros": the due date of a unified title. The unification of the
// receivables, the contracts and the forecasts open it; "Executar" keeps the
// date as the answer and closes.
#include <QDate>
#include <QDialog>

class QDateEdit;
class QPushButton;

class TFCARUnificar : public QDialog {
    Q_OBJECT
public:
    explicit TFCARUnificar(QWidget* parent = nullptr, const QDate& hoje = QDate::currentDate());

    QDateEdit* DTPData() const { return m_data; }
    QPushButton* BitBtn1() const { return m_executar; }
    void BitBtn1Click();
    // The date confirmed; invalid when the dialog was closed without "Executar".
    QDate Data() const { return m_confirmada; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QDateEdit* m_data = nullptr;
    QPushButton* m_executar = nullptr;
    QDate m_confirmada;
};

// Shows the dialog modally; the confirmed date, or an invalid one.
QDate EscolherVencimentoUnificado(QWidget* parent, const QDate& hoje = QDate::currentDate());
