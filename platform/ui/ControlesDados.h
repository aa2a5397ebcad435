#pragma once
// Data-aware controls: edits, check boxes,
// lists and memos bound to one field of a dataset, navigators and grids.
// A FonteDados (the platform's data source) keeps its controls in step
// with the dataset: the window calls Atualizar() after each action it
// runs, and the dataset's own change notices (open, close, post, delete)
// refresh them too.
#include "platform/db/Dataset.h"
#include "platform/format/NumeroDigitado.h"
#include "platform/ui/Digitacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QValidator>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db { class DatasetModel; }

namespace ui {

class ControleDados;

class FonteDados : public QObject {
    Q_OBJECT
public:
    FonteDados(db::Dataset* ds, bool autoEdit, QObject* parent = nullptr);
    ~FonteDados() override;
    // Null once the dataset is gone: a window's controls may outlive the
    // data module that owned it.
    db::Dataset* DataSet() const { return m_ouvinte.dataset(); }
    bool AutoEdit;   // typing in a bound control starts an edit
    void Registrar(ControleDados* c);
    void Remover(ControleDados* c);
    // The caption the clerk sees `f` under among this source's controls:
    // the label of a box over it, else the title of a grid column showing
    // it; empty when none shows it.
    QString RotuloNaTela(const db::Field& f) const;
    // Re-reads every bound control and navigator from the dataset (but
    // `exceto`, the control being typed into).
    void Atualizar(ControleDados* exceto = nullptr);
    bool Editando() const;

signals:
    void atualizado();

private:
    std::vector<ControleDados*> m_controles;
    db::Listening m_ouvinte;
    bool m_atualizando = false;
    friend class ControleDados;
};

// The value a text typed into a box or a cell gives `f` (null for an empty
// box; dates as DataDigitada reads them; a number as its field's domain
// takes it, formato::LerNumeroDigitado); nullopt when it is none.
std::optional<QVariant> ValorDigitado(const db::Field& f, const QString& texto);
// An amount of `f` as a box (or a cell opened for typing) shows it: in the
// places its field keeps; a stored one that holds more places than that
// (put there before the field said so) whole, so the box shows what the
// field holds and taking the box unchanged never writes another number. A
// calculated amount shows as its places round it.
QString TextoDaCaixa(const db::Field& f, Currency valor);
// The name the clerk knows the field of `caixa` by, for a message: the
// label the window gives the box, else the field's own label or name.
QString NomeDoCampo(const QWidget* caixa, const db::Field& f);
// A value refused by a field (set by the clerk's typing or by code: a
// computed, copied or default value) as the clerk reads it: naming the
// caption `fonte`'s controls show that field under (RotuloNaTela), not the
// field's own label or its column; as it came when none of them shows it.
db::ForaDoDominio NaTela(const FonteDados* fonte, const db::ForaDoDominio& e);

// What every bound control shares: its source and field.
class ControleDados {
public:
    ControleDados(FonteDados* fonte, QString campo);
    virtual ~ControleDados();
    db::Field* Campo() const;
    const QString& NomeCampo() const { return m_campo; }
    FonteDados* Fonte() const { return m_fonte; }
    virtual void Ler() = 0;
    // Read-only by choice of the window (the field's own flag counts too).
    bool SomenteLeitura = false;

protected:
    // Puts the dataset in edit when the source edits by itself (the other
    // controls and the navigator then show the edit); false when the
    // dataset is not editable now.
    bool iniciarEdicao();
    // Starts the edit as above and writes the value; false when the dataset
    // is not editable now.
    // With `recusa`, a value the row refuses (its field's domain, a figure
    // worked out from it past its range) is told there, not shown.
    bool gravar(const QVariant& v, QString* recusa = nullptr);
    bool gravarTexto(const QString& s);
    bool podeEditar() const;
    bool lendo() const { return m_fonte && m_fonte->m_atualizando; }

private:
    QPointer<FonteDados> m_fonte;
    QString m_campo;
};

// What a text box of a column of `maximo` characters takes: that many
// characters of any plane (QLineEdit's own limit counts a character
// outside the basic plane twice).
class ValidadorCaracteres : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& texto, int& pos) const override;
    int maximo = 0;
};

// A box on one field. On a date or a number the typing stays in the box
// until the clerk is done with it (DigitacaoPendente): a date is taken as
// "31122026", "311226" or "31/12/2026", an amount as digits with its comma;
// a text that is no date, or no number its field takes, is refused with its
// message ("… não é uma data válida.", "'1,500' não é um valor válido para
// Valor.") and stays, the focus with it; Esc
// shows the field again. A number is also written while it is typed, as
// soon as the text is one, so what depends on it follows the typing; while
// the text is none ("10." on the way to "10.50", "12,345"), the field holds
// what it held before the typing, never a part of the text.
class DBEdit : public QLineEdit, public ControleDados, public DigitacaoPendente {
    Q_OBJECT
public:
    DBEdit(FonteDados* fonte, const QString& campo, QWidget* parent = nullptr);
    void Ler() override;
    // Characters typed are turned to upper case.
    bool Maiusculas = false;
    // An edit mask as the registers keep them, "mask;literals;blank" in the
    // platform's notation ("0" a digit required, "9" a digit allowed, "L"/"l"
    // a letter, "A"/"a" a letter or digit, "C"/"c" any character, a
    // backslash the next one literal, "!" blanks leading, ">"/"<" case):
    // typing follows it. On a date field the groups of digits are day,
    // month and year ("!99/99/00;1;_" shows 15/03/40): a date typed halfway
    // stays in the box, and a two-digit year takes the century that puts the
    // year in the hundred years ending with this one (40 is 1940, this
    // year's two digits this year), so a birthday is never a year ahead.
    // Leaving it with a text that is no date says so and brings the focus
    // back to the typing.
    void DefinirMascara(const QString& mascara);
    // The mask in the box's own notation.
    static QString MascaraDaCaixa(const QString& mascara);
    // A two-digit year to a full one, as above, counted from `hoje`.
    static int AnoDeDoisDigitos(int aa, const QDate& hoje);

    bool DigitacaoEmCurso() const override { return m_digitando; }
    bool TomarDigitacao(QString& recusa) override;
    void DesfazerDigitacao() override;

protected:
    // A date box entered by the keyboard or by the window (a new row puts
    // the focus there), or given a new date while the clerk is in it, has
    // its date selected: the digits typed replace it.
    void focusInEvent(QFocusEvent* e) override;
    // Left with a typing not taken (refused, or the window lost the
    // keyboard for a while: a message box), the box is not finished: what
    // runs on a finished box (a head posted, a date filled) waits for it.
    void focusOutEvent(QFocusEvent* e) override;

private:
    // The field takes a typed value (a date or a number) rather than text.
    bool campoDeValor() const;
    bool dataSemMascara() const;
    bool m_digitando = false;        // typing of a date or number not taken yet
    QVariant m_antes;                // the field's value when the typing began
    // The text typed without the mask's fixed characters.
    QString semLiterais() const;
    static std::optional<QDate> dataDaMascara(const QString& texto, bool anoInteiro);
    // The date mask's form when the field is a date; else empty.
    QString formatoData() const;
    QString m_formatoData;           // the date mask's form ("dd/MM/yy"); empty without one
    QList<bool> m_mascaraSemLiterais;   // the fixed positions, when they are not stored
};

// Ticked stores "T", unticked "F". A new row of its dataset starts with "F"
// in the field (unless the column or the dataset's rules give it another
// value), so a box the clerk leaves unticked stores "F", not nothing, and a
// row only opened is not marked changed by it.
class DBCheckBox : public QCheckBox, public ControleDados {
    Q_OBJECT
public:
    DBCheckBox(FonteDados* fonte, const QString& campo, const QString& legenda, QWidget* parent = nullptr);
    ~DBCheckBox() override;
    void Ler() override;
    // For a field where "nothing stored" means something of its own: a new
    // row leaves it empty while the box stays unticked.
    void VazioNaInclusao();

private:
    void valorInicial(const QVariant& v);
    std::weak_ptr<const void> m_vidaDados;   // the dataset the value was given to
};

// A list of values for a field. How it takes typing:
// - SoLista: the clerk picks an item (typing finds it, Digitacao.h);
// - CompletaNaLista: a list of fixed values that also takes typing: what is
//   typed becomes, when the clerk is done with it, the item it names or the
//   first that starts with it, without regard to accents or case ("Rem" is
//   "Remetente"); typed as no item, the field is left empty and the clerk
//   told ("… não é um valor da lista.");
// - TextoLivre: what is typed is stored as typed; the items are suggestions.
class DBComboBox : public QComboBox, public ControleDados, public DigitacaoPendente {
    Q_OBJECT
public:
    enum class Entrada { SoLista, CompletaNaLista, TextoLivre };
    DBComboBox(FonteDados* fonte, const QString& campo, const QStringList& itens, Entrada entrada,
               QWidget* parent = nullptr);
    void Ler() override;
    Entrada ComoEntra() const { return m_entrada; }

    bool DigitacaoEmCurso() const override { return m_digitando; }
    bool TomarDigitacao(QString& recusa) override;
    void DesfazerDigitacao() override;

private:
    Entrada m_entrada;
    bool m_digitando = false;
};

// A lookup list: shows `exibir` of the rows of `lista`, writes the chosen
// row's `chaveLista` into the bound key field. Its rows are read when the
// list gets the focus or opens, so the name typed into it is found among
// them all (Digitacao.h).
class DBLookupComboBox : public QComboBox, public ControleDados {
    Q_OBJECT
public:
    DBLookupComboBox(FonteDados* fonte, const QString& campoChave, db::Dataset* lista, const QString& chaveLista,
                     const QString& exibir, QWidget* parent = nullptr);
    void Ler() override;
    void Recarregar();

protected:
    void showPopup() override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void recarregarMantendo();
    db::Dataset* m_lista;
    QString m_chaveLista, m_exibir;
};

class DBMemo : public QPlainTextEdit, public ControleDados {
    Q_OBJECT
public:
    DBMemo(FonteDados* fonte, const QString& campo, int maximo, QWidget* parent = nullptr);
    void Ler() override;
    bool Maiusculas = false;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int m_maximo;
};

// The navigator: the buttons asked for, each named by its action.
class DBNavigator : public QWidget, public ControleDados {
    Q_OBJECT
public:
    enum Botao { Primeiro, Anterior, Proximo, Ultimo, Incluir, Excluir, Alterar, Gravar, Cancelar };
    DBNavigator(FonteDados* fonte, const QList<Botao>& botoes, QWidget* parent = nullptr);
    void Ler() override;
    QToolButton* BotaoDe(Botao b) const;
    void Clicar(Botao b);
    // Runs before a button acts; the action runs only when it returns true.
    std::function<bool(Botao)> BeforeAction;
    // Replaces the action itself (the products' post).
    std::function<void(Botao)> Acao;
    // Runs after the action and the refresh of the bound controls.
    std::function<void(Botao)> AfterAction;

private:
    void executar(Botao b);
    QList<QPair<Botao, QToolButton*>> m_botoes;
};

// A grid whose cells are typed into: a value refused (its message said)
// leaves the cell's editor open with the typing, for the clerk to correct it
// or give it up with Esc. The focus going to another window (a message box,
// another program) leaves the cell being typed as it is: only the clerk's
// Enter, Tab, a click elsewhere in the window or a button of the window
// ends it, so a refusal is said once and never closes the editor.
class GradeDigitavel : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    using QTableView::edit;
    // Writes the cell being typed (into the buffer, or posted by cell);
    // false when it was refused (its editor stays open with the typing).
    bool ConfirmarEdicao();

protected:
    bool edit(const QModelIndex& indice, EditTrigger gatilho, QEvent* evento) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // The value the last commit wrote was refused.
    virtual bool valorRecusado() const { return m_recusado; }
    void recusar() { m_recusado = true; }
    bool m_manterEditor = false;   // the editor stays open after the refusal
    // The editor lost the focus to another window and has not had it back:
    // what the cell's delegate does on that focus-out (write the cell,
    // close it) waits for the clerk.
    bool m_foraDaJanela = false;

private:
    bool m_confirmando = false;    // a cell being written
    bool m_recusado = false;
};

// Read-only grid of chosen fields of a dataset, with their titles; the
// current row follows the dataset and a click moves the dataset.
class DBGrid : public GradeDigitavel, public ControleDados {
    Q_OBJECT
public:
    struct Coluna {
        QString campo;
        QString titulo;
        int largura = 0;
    };
    DBGrid(FonteDados* fonte, const QList<Coluna>& colunas, QWidget* parent = nullptr);
    ~DBGrid() override;
    void Ler() override;
    void DefinirColunas(const QList<Coluna>& colunas);
    void OcultarColuna(int i, bool ocultar);
    db::DatasetModel* Modelo() const { return m_modelo; }
    // Cells are typed into and posted at once; a blank last line takes a
    // new row (details of a master row: the link fields come from it).
    void DefinirEditavel(bool editavel);
    bool Editavel() const { return m_editavel; }
    // Writes a cell typed by the user; false when refused (a date or a
    // number that is none is refused with its message). A value the row
    // refuses (its field's domain, an amount past the range of a figure
    // worked out from it) is refused with its own message, nothing
    // written, the typing kept in the cell.
    bool GravarCelula(int linha, int coluna, const QString& texto);
    // The title of the column showing field `campo` (empty: none).
    QString TituloDoCampo(const QString& campo) const;
    // Moves the selection to a cell (the blank line counts).
    void IrPara(int linha, int coluna);

private:
    db::DatasetModel* m_modelo = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    QList<Coluna> m_colunas;
    bool m_movendo = false;
    bool m_editavel = false;
};

}
