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
// - A list of fixed choices is left (Enter, Tab, a click elsewhere) with one
//   of its items or empty: what was typed and no item starts with empties
//   the list at once (never the item a shorter typing had found), and
//   leaving it says so ("… não é um valor da lista.") and keeps the clerk in
//   the list: the key or the click does nothing, so what is typed next goes
//   to the list, never to the next field. Left again, empty, the focus goes
//   on.
// - A box whose typing becomes its value when the clerk is done with it
//   (DigitacaoPendente: the data-aware date, amount and fixed-list boxes)
//   has it taken by Enter, Tab, a click elsewhere in the window or a
//   navigator's button, before any of them acts; refused, the message is
//   shown, the key or click does nothing and the typing stays.
// - A window closed (its close box, Ctrl+F4, "Sair", Alt+F4, or closed by
//   the program) takes first what its boxes and cells hold typed, as
//   "Gravar" does: a text that is no value is refused with its message and
//   the window stays open with it, the focus in the box (Esc there gives
//   the typing up; the window then closes). So no window ever saves, as it
//   closes, what a box refused.
// - A click outside an open list or suggestion pop-up closes it and still
//   reaches the control clicked, the focus with it: what is typed next goes
//   to the field clicked, never into the list.
#include <QDate>
#include <QString>
#include <optional>

class QAbstractItemModel;
class QComboBox;
class QWidget;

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
// The item a list of fixed choices takes for what was typed when the clerk
// is done with it: the item equal to it, else the first that starts with
// it (both without regard to accents or case); -1 when none does.
int ItemDigitado(const QAbstractItemModel& modelo, int coluna, const QString& digitado);

// Gives an editable list the pop-up suggestions described above (done for
// every editable list the clerk enters; a window may call it at once). A
// list with the property kSemSugestoes set keeps none.
void SugerirSemSubstituir(QComboBox* lista);
inline constexpr char kSemSugestoes[] = "semSugestoes";

// A two-digit year typed in a date field: the year of that ending nearest to
// `hoje` (27 in 2026 is 2027; 80 is 1980).
int AnoMaisProximo(int aa, int anoAtual);

// ---- values typed into the boxes of a record and the cells of a grid

// A date as the clerk types it into a box: "31122026", "311226",
// "31/12/2026", "31/12/26" or "1/3/2027" ("." or "-" between the parts
// alike); a two-digit year is the nearest (AnoMaisProximo). nullopt when the
// text is no date (a day the month does not have, a part missing).
std::optional<QDate> DataDigitada(const QString& texto, const QDate& hoje = QDate::currentDate());
// The refusals of what is typed.
QString MensagemDataInvalida(const QString& texto);   // "\"…\" não é uma data válida."
QString MensagemForaDaLista(const QString& texto);    // a list of fixed values
// (a number refused: formato::MensagemValorInvalido, naming the field)

// A box whose typing becomes its field's value only when the clerk is done
// with it (Enter, Tab, a click elsewhere, a navigator's button): a date, an
// amount, a list of fixed values. Until then the typing stays in the box; a
// text that is no value is refused with a message and stays, the focus with
// it; Esc gives the box its field back.
class DigitacaoPendente {
public:
    virtual ~DigitacaoPendente() = default;
    // Something typed is not taken yet.
    virtual bool DigitacaoEmCurso() const = 0;
    // Takes it into the field; false, with the message in `recusa`, when it
    // is no value. True with a message in `recusa`: it was no value and the
    // box was emptied instead (a list of fixed choices); the clerk is told
    // and stays in the box.
    virtual bool TomarDigitacao(QString& recusa) = 0;
    // Forgets it: the box shows its field again.
    virtual void DesfazerDigitacao() = 0;
};

// A button that gives up the edit (a navigator's cancel) carries this
// property set to true: clicked, it drops what is being typed instead of
// taking it, so a date that does not exist never keeps a record from being
// abandoned.
inline constexpr char kAbandonaDigitacao[] = "abandonaDigitacao";

// Takes what is being typed in the control of `janela` that has the focus
// (a box, a date field, a grid's cell) before an action that leaves the
// focus where it is (a navigator's button, a shortcut). False, after the
// message, when it is no value: the action must not run then.
bool ConcluirDigitacao(QWidget* janela);
// Drops it instead (the action cancels the edit).
void DescartarDigitacao(QWidget* janela);
// Takes what is being typed anywhere inside `janela` (the control with the
// focus first, then any box, date field or grid cell left with typing)
// before an action on the whole window: its row saved, the window closed.
// False, after the message, when any of it is no value.
bool ConcluirDigitacaoEm(QWidget* janela);

}
