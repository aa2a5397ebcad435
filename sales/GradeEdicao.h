#pragma once
// An editable grid over chosen fields of a dataset: each edited cell is
// written into its row and posted at once; a blank line after the last row
// takes a new row (nothing is stored until a cell of it is typed). Enter
// moves to the next column and, from the last one, to the first column of
// the next row. The freight document's carried NF-e and the CFOP register
// use it.
#include "platform/db/Dataset.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <vector>

namespace sales {

class ModeloEdicao : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Coluna {
        QString campo;
        QString titulo;
        bool somenteLeitura = false;
    };
    ModeloEdicao(db::Dataset& ds, QList<Coluna> colunas, QObject* parent = nullptr);
    ~ModeloEdicao() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void recarregar();
    // Moves the dataset to the grid's row (false for the blank line).
    bool posicionar(int linha);
    int linhaAtual() const;
    int linhasGravadas() const { return int(m_linhas.size()); }
    // False when the grid must not take values now (a closed dataset, or the
    // window's rule says no).
    std::function<bool()> PodeEditar;
    const QList<Coluna>& colunas() const { return m_colunas; }

private:
    db::Dataset& m_ds;
    QList<Coluna> m_colunas;
    std::vector<db::Row> m_linhas;
    int m_ouvinte = 0;
    bool m_gravando = false;
};

class GradeEdicao : public QTableView {
    Q_OBJECT
public:
    GradeEdicao(db::Dataset& ds, const QList<ModeloEdicao::Coluna>& colunas, QWidget* parent = nullptr);
    ModeloEdicao* Modelo() const { return m_modelo; }
    // Writes `texto` into a cell as if typed (tests and keyboard entry).
    bool Digitar(int linha, int coluna, const QString& texto);
    // Enter on the last column: returns false to stop the move to the next
    // row (the freight document sends the focus back to its header then).
    std::function<bool(int linha)> AoFimDaLinha;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ModeloEdicao* m_modelo;
};

}
