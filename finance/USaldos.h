#pragma once
// "Saldos das posições financeiras": the balance of every financial
// operation at a date beside its reconciled balance, and their total.
#include "finance/SaldosOperacoes.h"
#include "platform/db/MemoryDataset.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QToolButton;

namespace db { class Database; }
namespace ui { class DBGrid; class FonteDados; }

class TFSaldos : public QWidget {
    Q_OBJECT
public:
    explicit TFSaldos(db::Database& banco, QWidget* parent = nullptr);
    ~TFSaldos() override;

    QDateEdit* DTPData;
    QToolButton* SpeedButton1;   // "Executar consulta"
    QLabel* ETotais;
    ui::DBGrid* DBGSaldos;
    db::MemoryDataset QSaldos;   // Operacao, Descricao, Total, SaldoConciliado

    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::Database& m_banco;
    ui::FonteDados* m_fonte;
    bool m_posicionada = false;
};

