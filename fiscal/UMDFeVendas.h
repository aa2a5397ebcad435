#pragma once
// "Vendas disponíveis": the freight documents of one issue date that a
// cargo manifest may carry. A double click or Enter on a row adds it to the
// manifest the window was opened for; the picker stays open for more.
#include "platform/db/Query.h"
#include "platform/ui/ControlesDados.h"

#include <QDateEdit>
#include <QDialog>
#include <functional>
#include <memory>

namespace fiscal {

class TFMDFeVendas : public QDialog {
    Q_OBJECT
public:
    TFMDFeVendas(db::Database& banco, qlonglong mdfe, QWidget* parent = nullptr);
    ~TFMDFeVendas() override;

    db::Query QVendas;
    QDateEdit* DTPData = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;

    // Reopens the query for the chosen date.
    void DataChange();
    // Adds the current row to the manifest (the refusals as messages).
    void AdicionarVenda();
    // Runs after a row was added (the manifest window shows it).
    std::function<void()> AoAdicionar;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    db::Database& m_banco;
    qlonglong m_mdfe;
    std::unique_ptr<ui::FonteDados> m_fonte;
};

}
