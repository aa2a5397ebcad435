#pragma once
// The variant grid of a parent product: its rows (`GradeH`) and columns
// (`GradeV`) by the parent's reference; a variant's code is the reference
// followed by the row code and the column code.
//
// TFGrade: read-only, the stock of each variant; Enter or a double-click
// chooses the variant's code.
// TFGradeF2: a stock column and a quantity column per grid column; Enter
// chooses the variants with the quantities typed (nothing when none was).
#include "platform/db/Database.h"
#include "platform/ui/Escolha.h"

#include <QDialog>
#include <QStringList>

class QTableWidget;

namespace grade {
// The grid's row or column: caption and code.
struct Eixo {
    QString descricao, codigo;
};
struct Definicao {
    QString referencia;
    QList<Eixo> linhas, colunas;   // a reference without rows still has one empty row
};
Definicao Ler(db::Database& banco, const QString& referencia);
}

class TFGradeBase : public QDialog, public ui::ComResultado<ui::Escolha> {
    Q_OBJECT
public:
    QTableWidget* SGGrade = nullptr;
    const grade::Definicao& definicao() const { return m_def; }
    // The variant code of grid row r and grid column k (both from 1).
    QString CodigoVariante(int r, int k) const;

protected:
    TFGradeBase(db::Database& banco, const QString& referencia, bool comQuantidades, QWidget* pai);
    bool eventFilter(QObject* o, QEvent* e) override;
    virtual void EnviarProdutoBase() = 0;
    grade::Definicao m_def;
    bool m_quantidades;
};

class TFGrade : public TFGradeBase {
    Q_OBJECT
public:
    TFGrade(db::Database& banco, const QString& referencia, QWidget* pai = nullptr);
    // Chooses the variant of the current cell and closes.
    void EnviarProduto();

protected:
    void EnviarProdutoBase() override { EnviarProduto(); }
};

class TFGradeF2 : public TFGradeBase {
    Q_OBJECT
public:
    TFGradeF2(db::Database& banco, const QString& referencia, QWidget* pai = nullptr);
    // Chooses the variants with the typed quantities and closes.
    void EnviarProduto();

protected:
    void EnviarProdutoBase() override { EnviarProduto(); }
};
