#pragma once
// "Filiais": the stock of one product in every branch, one column per
// branch (its description over its stock). Each branch is read through its
// configured connection, one at a time; a branch that cannot be reached
// shows "indisponível" and the others still fill. Enter closes.
#include "platform/db/MemoryDataset.h"
#include "platform/db/NamedConnections.h"
#include "stock/ConexoesFiliais.h"

#include <QDialog>
#include <memory>

namespace ui {
class DBGrid;
class FonteDados;
}

class TFEstoqueFiliais : public QDialog {
    Q_OBJECT
public:
    TFEstoqueFiliais(db::Database& banco, const db::NamedConnections& conexoes, QWidget* pai = nullptr);
    ~TFEstoqueFiliais() override;

    QString Produto;                      // set by the caller before showing
    db::MemoryDataset QEstoque;
    ui::DBGrid* DBGrid1 = nullptr;
    QList<filiais::Resultado> Resultados;
    QStringList Valores;                  // per branch: the stock text or "indisponível"

    inline static const QString Indisponivel = QStringLiteral("indisponível");
    // Reads every branch and builds the columns (run on show).
    void Preencher();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Database& m_banco;
    const db::NamedConnections& m_conexoes;
    std::unique_ptr<ui::FonteDados> m_fonte;
    bool m_preenchido = false;
};
