#pragma once
// "Armazens": the storage places holding stock of one product (the product
// given by the caller). Enter or a double click picks the row's place as the
// dialog's answer and closes;
// "Venda fracionada" (Ctrl+Alt+F) sets a quantity of the picked place apart
// through the fraction dialog and lists the places again.
#include "core/SaldoEstoque.h"
#include "platform/db/MemoryDataset.h"
#include "platform/ui/Escolha.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace ui {
class DBGrid;
class FonteDados;
}

// Resultado(): the place picked with Enter or a double click; empty while
// none was.
class TFArmazenamento : public QDialog, public ui::ComResultado<QString> {
    Q_OBJECT
public:
    TFArmazenamento(db::Database& banco, const QString& produtoLotes, QWidget* pai = nullptr);
    ~TFArmazenamento() override;

    db::MemoryDataset QArmazenamento;
    ui::DBGrid* DBGrid1 = nullptr;
    QList<estoque::SaldoArmazenamento> Armazens;

    void Abrir();                 // (re)reads the places of the product
    void Escolher();              // Enter / double click
    void VendaFracionadaClick();  // popup "Venda fracionada"
    QString ArmazemAtual() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Database& m_banco;
    const QString m_produto;
    std::unique_ptr<ui::FonteDados> m_fonte;
};
