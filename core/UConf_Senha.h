#pragma once
// Password confirmation: a changed password is typed a second time here
// before the users editor keeps it.
#include "platform/ui/Escolha.h"

#include <QDialog>

class QLineEdit;

// Resultado(): set by OK, true when the retyped password differs from the
// one typed in the editor; nothing when the window closed without OK.
class TFConf_Senha : public QDialog, public ui::ComResultado<bool> {
    Q_OBJECT
public:
    explicit TFConf_Senha(QWidget* parent = nullptr);
    QLineEdit* ESenha() const { return m_senha; }

    // Clears the answer and the edit, then shows the window modally; its OK
    // compares the retyped text with `senhaDigitada` exactly.
    void Confirmar(const QString& senhaDigitada);
    void BBOKClick();

private:
    QLineEdit* m_senha;
    QString m_esperada;
};
