#pragma once
// How the clerk's typing reaches the fields of every window, whichever
// window built them: masked boxes, date fields and lists that find what is
// typed. It is installed once on the application at start-up (the tests'
// main installs it too), so no window has to remember it and a window added
// later behaves like the others.
//
// - A masked box (CNPJ, CPF, CEP, phone) clicked or entered takes the caret
//   to its first empty position when the click fell after it, so the digits
//   typed then fill the mask from its start and none falls off its end. A
//   click inside what is already typed keeps its place (a correction).
// - A date field whose text starts with the day ("dd/MM/yyyy", "dd/MM/yy")
//   takes the digits typed as day, month and year, from the part the caret
//   stands in (the day after Home, a click past the end or Tab): "31032027"
//   and "310327" alike; a separator typed closes the part being typed
//   ("1/3/27"). Tab, Enter or a click elsewhere takes the date; a date that
//   does not exist is refused with a message and the typed text stays in the
//   field; Esc gives back the date it had.
// - A list of fixed choices goes to the item whose text starts with what was
//   typed, without regard to accents or case ("sao p" finds "São Paulo");
//   a list that also takes free text suggests its items in a pop-up while
//   the clerk types and never writes one over what was typed.
#include <QString>

class QAbstractItemModel;
class QComboBox;

namespace ui {

// Installs the behaviour above on the running application (once; again does
// nothing).
void InstalarDigitacao();

// A text as the searches compare it: without accents, case folded.
QString TextoDeBusca(const QString& texto);

// The row of `modelo` (column `coluna`, display text) that starts with
// `digitado` without regard to accents or case, looking from `inicio` on and
// wrapping round; -1 when none does.
int LinhaQueComeca(const QAbstractItemModel& modelo, int coluna, const QString& digitado, int inicio = 0);

// Gives an editable list the pop-up suggestions described above (done for
// every editable list the clerk enters; a window may call it at once).
void SugerirSemSubstituir(QComboBox* lista);

// A two-digit year typed in a date field: the year of that ending nearest to
// `hoje` (27 in 2026 is 2027; 80 is 1980).
int AnoMaisProximo(int aa, int anoAtual);

}
