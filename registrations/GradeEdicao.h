#pragma once
// An editable grid over a small register table (tax rates, plates): every
// row is held, and the row being edited or inserted shows the dataset's
// edit buffer (an inserted row appears at the end). Typing writes into the
// buffer; the window posts. With `editaSozinho` typing in a row starts its
// edit; without it the grid edits only after the window's Edit or Insert.
// Enter moves to the next column; the window says what happens past the
// last one.
#include "platform/db/Dataset.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <vector>

namespace registrations {

struct ColunaEdicao {
    QString campo;
    QString titulo;
    int largura = 60;
};

class ModeloEdicao : public QAbstractTableModel {
public:
    ModeloEdicao(db::Dataset& ds, QList<ColunaEdicao> colunas, bool editaSozinho, QObject* pai = nullptr);
    ~ModeloEdicao() override;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& i, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    bool setData(const QModelIndex& i, const QVariant& valor, int papel) override;

    void recarregar();
    // Grid row of the dataset's current row (the inserted row while inserting).
    int linhaAtual() const;
    // Moves the dataset to grid row `linha` (posts a pending edit of another row first).
    void irPara(int linha);
    const QList<ColunaEdicao>& colunas() const { return m_colunas; }
    int coluna(const QString& campo) const;   // -1 when not shown

    // Turns a typed value before it is written (upper-case states ...).
    std::function<QString(const QString& campo, const QString& texto)> AoDigitar;

private:
    bool linhaEditada(int linha) const;
    db::Dataset& m_ds;
    QList<ColunaEdicao> m_colunas;
    bool m_editaSozinho;
    std::vector<db::Row> m_linhas;
    int m_ouvinte = 0;
    int m_contagem = 0;
};

// The grid view: Enter moves one column right; at the last column of
// `ultimaEnter` (or the last column) it calls FimDaLinha.
class GradeEdicao : public QTableView {
public:
    GradeEdicao(ModeloEdicao& modelo, QWidget* pai);
    ModeloEdicao& modelo() const { return m_modelo; }
    // Enter on column `coluna` (0-based) of the current row.
    void Enter();
    // Column after which Enter runs FimDaLinha; -1: the last column.
    int UltimaEnter = -1;
    std::function<void()> FimDaLinha;
    // Runs before the cell changes from `de` to `para`; false keeps the cell.
    std::function<bool(const QModelIndex& de, const QModelIndex& para)> AntesDeSair;
    // Writes the cell being typed into the dataset's buffer.
    void ConfirmarEdicao();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& atual, const QModelIndex& anterior) override;

private:
    ModeloEdicao& m_modelo;
    bool m_voltando = false;
};

}

namespace registrations {

// The navigator of an editable grid: the buttons asked for, each named by
// its action ("Primeiro" ... "Cancelar"), with no confirmation of its own.
enum class AcaoNavegador { Primeiro, Anterior, Proximo, Ultimo, Incluir, Excluir, Editar, Gravar, Cancelar };
class Navegador : public QWidget {
public:
    Navegador(db::Dataset& ds, GradeEdicao& grade, const QList<AcaoNavegador>& acoes, QWidget* pai);
    // Runs an action as its button does; errors reach the default error dialog.
    void Executar(AcaoNavegador a);
    // Runs after an insert (the grid takes the focus by default).
    std::function<void()> AposIncluir;

private:
    db::Dataset& m_ds;
    GradeEdicao& m_grade;
};

}
