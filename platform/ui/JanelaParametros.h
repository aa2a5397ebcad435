#pragma once
// The frame of parameter windows: caption "Parâmetros", centred, Enter
// moves to the next control (a button takes it as a click); and the
// hourglass cursor around a long piece of work.
#include <QDialog>

namespace ui {

// The common frame of report parameter windows: caption "Parâmetros",
// centred, Enter moves to the next control (a button takes it as a click).
// Shown the first time, it is made wide enough for its caption.
class JanelaParametros : public QDialog {
    Q_OBJECT
public:
    explicit JanelaParametros(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool m_preparada = false;
};

// Hourglass cursor while it lives; the arrow comes back also when the work
// ends with an error.
class CursorEspera {
public:
    CursorEspera();
    ~CursorEspera();
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

}
