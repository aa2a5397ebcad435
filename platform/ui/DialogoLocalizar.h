#pragma once
// The family of lookup dialogs: a search box `ELocalizar`, radio buttons
// that choose the search order, a read-only grid `DBGrid1` and three ways
// to pick (a click on a cell, a double-click, Enter in the grid). Each
// dialog says where its rows come from and what a pick writes; this base
// lays the controls out and routes the user's actions to its handlers.
//
// Callers show the dialog modally and read Resultado(): nothing means
// nothing was chosen. The dialogs have only the title bar's close box and
// Esc does nothing; closing keeps whatever a click has already chosen.
#include "platform/db/Dataset.h"
#include "platform/ui/Escolha.h"

#include <QDialog>
#include <QList>
#include <QSortFilterProxyModel>
#include <memory>

class QLineEdit;
class QRadioButton;
class QTableView;
class QVBoxLayout;
class QGroupBox;
namespace db { class DatasetModel; }

namespace ui {

// Which field a grid column shows, its title and width in pixels.
struct ColunaGrade {
    QString campo;
    QString titulo;
    int largura = 80;
};

// Shows chosen fields of a dataset's grid model, in the given order with
// the given titles, without touching the (possibly shared) dataset's own
// field titles and visibility.
class ColunasGrade : public QSortFilterProxyModel {
public:
    ColunasGrade(db::DatasetModel& fonte, QList<ColunaGrade> colunas, QObject* pai);
    QModelIndex mapFromSource(const QModelIndex& i) const override;
    QModelIndex mapToSource(const QModelIndex& i) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    int rowCount(const QModelIndex& pai = {}) const override;
    QModelIndex index(int linha, int coluna, const QModelIndex& pai = {}) const override;
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    const QList<ColunaGrade>& colunas() const { return m_colunas; }
    void colunasAlteradas(QList<ColunaGrade> colunas);

private:
    int colunaFonte(int coluna) const;
    db::DatasetModel& m_fonte;
    QList<ColunaGrade> m_colunas;
};

class DialogoLocalizar : public QDialog, public ComResultado<Escolha> {
    Q_OBJECT
public:
    ~DialogoLocalizar() override;

    QLineEdit* ELocalizar = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QList<QRadioButton*> Opcoes;
    QTableView* DBGrid1 = nullptr;

    db::Dataset& dataset() const { return *m_ds; }
    db::DatasetModel& modelo() const { return *m_modelo; }
    // Index of the radio button checked.
    int ItemIndex() const;

    // ---- the user's actions (the controls call them; tests may too)
    virtual void RadioGroup1Click(int indice) = 0;
    virtual void ELocalizarChange(const QString&) {}
    virtual void ELocalizarEnter() = 0;
    // A click on a cell of grid row `linha` (the dataset is already there).
    virtual void DBGrid1CellClick() = 0;
    virtual void DBGrid1DblClick() = 0;
    virtual void DBGrid1Enter() = 0;

    // Moves the dataset to grid row `linha` and runs the click (or double-click).
    void ClicarLinha(int linha);
    void DuploClicarLinha(int linha);

protected:
    // `opcoes`: captions of the radio buttons, the first checked.
    DialogoLocalizar(const QString& titulo, const QStringList& opcoes, QWidget* pai);
    // Binds the grid to `ds` with these columns (call once, in the constructor).
    void Grade(db::Dataset& ds, const QList<ColunaGrade>& colunas);
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void RecarregarGrade();
    // Selects the grid row the dataset stands on (after a locate).
    void SeguirDataset();
    // The form's layout, for dialogs that add controls below the grid.
    QVBoxLayout* Corpo = nullptr;
    QWidget* LinhaBusca = nullptr;

private:
    db::Dataset* m_ds = nullptr;
    std::unique_ptr<db::DatasetModel> m_modelo;
    ColunasGrade* m_colunas = nullptr;
};

// Opens the dataset when no window has opened it yet.
void AbrirSeFechado(db::Dataset& ds);

}
