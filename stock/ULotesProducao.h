#pragma once
// "Lotes": the lots in stock of one product (the product given by the
// caller), per storage place, oldest first movement first. Enter on a row
// chooses its lot (the dialog's answer); "Dividir em lotes" asks the caller
// to spread the current row over the listed lots.
#include "platform/db/MemoryDataset.h"
#include "platform/ui/Escolha.h"
#include "stock/LotesProducao.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace ui {
class DBGrid;
class FonteDados;
}

// Resultado(): the lot chosen with Enter; empty when none was (closed, or
// divided).
class TFLotesProducao : public QDialog, public ui::ComResultado<QString> {
    Q_OBJECT
public:
    TFLotesProducao(db::Database& banco, const QString& produtoLotes, QWidget* pai = nullptr);
    ~TFLotesProducao() override;

    db::MemoryDataset TLotes;
    ui::DBGrid* DBGrid1 = nullptr;
    QPushButton* BDividir = nullptr;
    QList<producao::LoteEstoque> Lotes;
    // Set by the window that opened the dialog; the dialog closes after it.
    std::function<void()> Dividir;

    // Enter on a row: its lot becomes the answer, the dialog closes.
    void Escolher();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::unique_ptr<ui::FonteDados> m_fonte;
};
