#pragma once
// An editable grid over chosen fields of a dataset. Two ways of editing:
// - through the window (small registers: tax rates, plates): the row being
//   edited or inserted shows the dataset's edit buffer (an inserted row
//   appears at the end); typing writes into the buffer and the window
//   posts. With `editaSozinho` typing in a row starts its edit; without it
//   the grid edits only after the window's Edit or Insert.
// - cell by cell (the freight document's carried NF-e, the CFOP register):
//   each edited cell is written into its row and posted at once, and a
//   blank line after the last row takes a new row (nothing is stored until
//   a cell of it is typed).
// A grid edited through the window may have a blank line as well (the
// pending lines of a client): a cell typed there starts a new row, and the
// row being edited or inserted is posted when the cursor leaves it for
// another row or the blank line (a new row nothing was typed into is
// dropped). Insert takes the cursor to the blank line in either way.
// A new line that holds nothing of its own (never typed into, or typed into
// and emptied again) is dropped when left; Esc on a new line (once its
// cell's typing is given up) gives the line up.
// A key typed on a column that takes no typing goes to the next column of
// the row that does, never lost.
// Enter (and Tab) commit the cell being typed and move to the next column;
// past the last column the window decides (FimDaLinha), by default the
// cursor goes to the first column of the next row. A cell typed with what
// its column cannot take (a date that does not exist, letters in an amount)
// is refused with the message and its editor stays open with the typing.
// A grid whose rows are typed into by themselves starts a row when the
// clerk types into it while it has none (its first column takes the key).
#include "platform/db/Dataset.h"
#include "platform/ui/ControlesDados.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <vector>

namespace ui {

struct ColunaEdicao {
    QString campo;
    QString titulo;
    int largura = 0;              // pixels; 0: the view's default width
    bool somenteLeitura = false;  // shown, never typed into
    bool comHora = false;         // date-time shown and typed "dd/MM/yyyy hh:mm" (else the date alone)
};

// How a grid edits (see above).
struct ComportamentoEdicao {
    bool gravaPorCelula = false;   // each typed cell is posted at once
    bool linhaEmBranco = false;    // a blank line after the last row takes a new row
    bool editaSozinho = false;     // typing in a row starts its edit (through the window only)
    int decimais = -1;             // decimals of float values shown (-1: as many as they have)
};

class ModeloEdicao : public QAbstractTableModel {
    Q_OBJECT
public:
    // Edits through the window; `editaSozinho` as above.
    ModeloEdicao(db::Dataset& ds, QList<ColunaEdicao> colunas, bool editaSozinho, QObject* pai = nullptr);
    ModeloEdicao(db::Dataset& ds, QList<ColunaEdicao> colunas, ComportamentoEdicao comportamento,
                 QObject* pai = nullptr);
    ~ModeloEdicao() override;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& i, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    bool setData(const QModelIndex& i, const QVariant& valor, int papel = Qt::EditRole) override;

    // Reads the rows again; the view keeps its cell when rows were only
    // changed, added or taken at the end.
    void recarregar();
    // Grid row of the dataset's current row (the inserted row while inserting).
    int linhaAtual() const;
    // Moves the dataset to grid row `linha` (posts a pending edit of another
    // row first); false for the blank line or a row out of range.
    bool irPara(int linha);
    int linhasGravadas() const { return int(m_linhas.size()); }
    // The dataset is inserting or editing a row.
    bool editando() const;
    // The column takes typing once its row is in edit.
    bool colunaDigitavel(int coluna) const;
    // The last value typed was refused (the message shown).
    bool recusou() const { return m_recusou; }
    // A cell's editor refused what was typed itself (a name in no list):
    // the grid keeps it open, as for a value the model refused.
    void marcarRecusa() { m_recusou = true; }
    // Starts a new row (typed into a grid that has none); false when the
    // dataset or the window's rule refused.
    bool iniciarLinha();
    const QList<ColunaEdicao>& colunas() const { return m_colunas; }
    int coluna(const QString& campo) const;   // -1 when not shown
    const ComportamentoEdicao& comportamento() const { return m_comportamento; }
    db::Dataset& dataset() const { return m_ds; }

    // Turns a typed value before it is written (upper-case states ...).
    std::function<QString(const QString& campo, const QString& texto)> AoDigitar;
    // False when the grid must not take values now (the window's rule says no).
    std::function<bool()> PodeEditar;

private:
    bool linhaEditada(int linha) const;
    // The blank line's row in the grid; -1 without one.
    int linhaEmBranco() const;
    // Leaves the row being edited or inserted: posted, or dropped when it is
    // a new row nothing was typed into (a grid with a blank line). False
    // when the post was refused.
    bool deixarLinha();
    db::Dataset& m_ds;
    bool m_recusou = false;
    QList<ColunaEdicao> m_colunas;
    ComportamentoEdicao m_comportamento;
    std::vector<db::Row> m_linhas;
    db::Listening m_ouvinte;
    int m_contagem = 0;
};

// The cell editors of the grid: Enter is left to the grid, which commits
// the cell at once and moves on (the standard editors would commit later,
// after the grid has moved, and lose what is typed next).
class DelegadoEdicao : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject* editor, QEvent* e) override;
};

// A column that offers a fixed list of values (states, users ...) and still
// takes typing: the cell opened by a key starts anew with it, and what is
// typed is written as the item it names or the first that starts with it
// (without regard to accents or case); typed as no item, the cell is left
// empty and the clerk told ("… não é um valor da lista."), the cell's editor
// still open for the clerk to type the name again (Enter on it empty goes
// on).
class DelegadoLista : public DelegadoEdicao {
public:
    DelegadoLista(QStringList itens, QObject* pai) : DelegadoEdicao(pai), m_itens(std::move(itens)) {}
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao, const QModelIndex& i) const override;
    void setEditorData(QWidget* editor, const QModelIndex& i) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const override;

private:
    QStringList m_itens;
};

class GradeEdicao : public GradeDigitavel {
    Q_OBJECT
public:
    // Over a model the window keeps (editing through the window).
    GradeEdicao(ModeloEdicao& modelo, QWidget* pai);
    // Over a model of its own that posts cell by cell, with a blank line
    // for a new row.
    GradeEdicao(db::Dataset& ds, const QList<ColunaEdicao>& colunas, QWidget* pai = nullptr);
    ModeloEdicao* Modelo() const { return m_modelo; }

    // Enter on the current cell: the next column, or past the last one
    // (`UltimaEnter`, or the last column) FimDaLinha.
    void Enter();
    // Column after which Enter runs FimDaLinha; -1: the last column.
    int UltimaEnter = -1;
    // Enter passes over the columns that take no typing (a cost or a unit
    // shown beside the quantity): the cursor goes to the next column typed.
    bool EnterPulaLeitura = false;
    // Enter past the last column of row `linha`: true (or none set) moves to
    // the first column of the next row; false leaves the cursor to the window.
    std::function<bool(int linha)> FimDaLinha;
    // Runs before the cell changes from `de` to `para`; false keeps the cell.
    std::function<bool(const QModelIndex& de, const QModelIndex& para)> AntesDeSair;
    // (ConfirmarEdicao, GradeDigitavel: writes the cell being typed.)
    // Closes the cell being typed without writing it.
    void DescartarEdicao();
    // Writes `texto` into a cell as if typed (tests and keyboard entry).
    bool Digitar(int linha, int coluna, const QString& texto);
    // A key typed into a saved row while the grid edits only through the
    // window: starts that row's edit (the navigator sets it when it offers
    // its edit button), so the key is typed into the cell, not lost. False
    // when the edit did not start.
    std::function<bool(int linha)> IniciarEdicao;

signals:
    // The focus left the grid and its cell editors for another control of
    // the window (a dialog opened over it is no exit).
    void saiu();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& atual, const QModelIndex& anterior) override;
    bool valorRecusado() const override { return m_modelo->recusou(); }

private:
    void montar();
    // A key that types text (no command key held).
    static bool teclaDeTexto(const QKeyEvent* e);
    ModeloEdicao* m_modelo;
    bool m_voltando = false;
};

// The navigator of an editable grid: the buttons asked for, each named by
// its action ("Primeiro" ... "Cancelar"), with no confirmation of its own.
enum class AcaoNavegador { Primeiro, Anterior, Proximo, Ultimo, Incluir, Excluir, Editar, Gravar, Cancelar };
class Navegador : public QWidget {
    Q_OBJECT
public:
    Navegador(db::Dataset& ds, GradeEdicao& grade, const QList<AcaoNavegador>& acoes, QWidget* pai);
    // Runs an action as its button does; errors reach the default error dialog.
    void Executar(AcaoNavegador a);
    // Runs after an insert (the grid takes the focus by default).
    std::function<void()> AposIncluir;
    // Posts the row in place of the dataset's Post (a window's own post
    // rule); false when nothing was posted.
    std::function<bool()> AoGravar;
    GradeEdicao& Grade() const { return m_grade; }

private:
    db::Dataset& m_ds;
    GradeEdicao& m_grade;
};

}
