#pragma once
// Password confirmation: a changed password is typed a second time here
// before the users editor keeps it.
#include <QDialog>

class QLineEdit;

// Set when the retyped password differs from the one typed in the editor.
extern bool SenhaDivergente;

class TFConf_Senha : public QDialog {
    Q_OBJECT
public:
    explicit TFConf_Senha(QWidget* parent = nullptr);
    QLineEdit* ESenha() const { return m_senha; }

    // Clears SenhaDivergente and the edit, then shows the window modally;
    // its OK compares the retyped text with `senhaDigitada` exactly.
    void Confirmar(const QString& senhaDigitada);
    void BBOKClick();

private:
    QLineEdit* m_senha;
    QString m_esperada;
};
