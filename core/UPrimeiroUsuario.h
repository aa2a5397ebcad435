#pragma once
#include <QDialog>

class QLineEdit;

// Asked once, on a database without any user: the first user's name and
// password (typed twice). That user gets every right.
class TFPrimeiroUsuario : public QDialog {
    Q_OBJECT
public:
    explicit TFPrimeiroUsuario(QWidget* parent = nullptr);
    QLineEdit* ENome() const { return m_nome; }
    QLineEdit* ESenha() const { return m_senha; }
    QLineEdit* EConfirmacao() const { return m_confirmacao; }
    // Checks the fields; shows the problem and returns false when one is wrong.
    bool Conferir();

private:
    QLineEdit* m_nome;
    QLineEdit* m_senha;
    QLineEdit* m_confirmacao;
};
