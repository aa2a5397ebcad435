#pragma once
// A window that stays open while what it needs to act no longer holds (the
// right that opened it, once another user logged in without it): every
// action in it is refused with a message until it holds again.
#include <QString>
#include <functional>

class QWidget;

namespace ui {

// From now on, while `pode` answers false, a click, a key, a shortcut, a
// context menu or the wheel in `janela` (its popups included), and closing
// it, are refused: `recusa` is shown (the wheel is only ignored) and nothing
// else happens. `pode` is asked at each action, so the window works again as
// soon as it answers true. Guarding the window again replaces the condition.
void GuardarJanela(QWidget* janela, std::function<bool()> pode, const QString& recusa);
bool JanelaGuardada(const QWidget* janela);

// Something in `janela` not written yet: a data source in insert or edit, a
// grid row being edited, a box holding typing not yet taken.
bool EdicaoPendente(const QWidget* janela);

}
