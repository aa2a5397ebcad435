#pragma once
// "Armazens": the storage places holding stock of `ProdutoLotes`. Enter or a
// double click picks the row's place into `LoteSelecionado` and closes;
// "Venda fracionada" (Ctrl+Alt+F) sets a quantity of the picked place apart
// through the fraction dialog and lists the places again.
#include "core/SaldoEstoque.h"
#include "platform/db/MemoryDataset.h"

#include <QDialog>
#include <memory>

namespace ui {
class DBGrid;
class FonteDados;
}

class TFArmazenamento : public QDialog {
    Q_OBJECT
public:
    TFArmazenamento(db::Database& banco, QWidget* pai = nullptr);
    ~TFArmazenamento() override;

    db::MemoryDataset QArmazenamento;
    ui::DBGrid* DBGrid1 = nullptr;
    QList<estoque::SaldoArmazenamento> Armazens;

    void Abrir();                 // (re)reads the places of ProdutoLotes
    void Escolher();              // Enter / double click
    void VendaFracionadaClick();  // popup "Venda fracionada"
    QString ArmazemAtual() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Database& m_banco;
    std::unique_ptr<ui::FonteDados> m_fonte;
};
