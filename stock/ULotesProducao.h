#pragma once
// "Lotes": the lots in stock of one product (`ProdutoLotes`), per storage
// place, oldest first movement first. Enter on a row chooses its lot
// (`LoteSelecionado`); "Dividir em lotes" asks the caller to spread the
// current row over the listed lots.
#include "platform/db/MemoryDataset.h"
#include "stock/LotesProducao.h"

#include <QDialog>
#include <functional>
#include <memory>

class QPushButton;

namespace ui {
class DBGrid;
class FonteDados;
}

class TFLotesProducao : public QDialog {
    Q_OBJECT
public:
    TFLotesProducao(db::Database& banco, QWidget* pai = nullptr);
    ~TFLotesProducao() override;

    db::MemoryDataset TLotes;
    ui::DBGrid* DBGrid1 = nullptr;
    QPushButton* BDividir = nullptr;
    QList<producao::LoteEstoque> Lotes;
    // Set by the window that opened the dialog; the dialog closes after it.
    std::function<void()> Dividir;

    // Enter on a row: its lot becomes `LoteSelecionado`, the dialog closes.
    void Escolher();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::unique_ptr<ui::FonteDados> m_fonte;
};
