#pragma once
// "Fluxo de operação financeira": the parameter window and its two
// layouts, the general one (bank accounts and the cancelled rows) and the
// cash drawer's, with the counted composition of its closing balance.
#include "core/RelatorioParametros.h"
#include "finance/FluxoCaixa.h"
#include "platform/report/Report.h"

#include <functional>

class QTableWidget;

namespace db { class Database; }

namespace finance::fluxo {
// The operation row the layouts print.
struct DadosOperacao {
    QString descricao, agencia, cc;
};
DadosOperacao LerOperacao(db::Database& banco, const QString& operacao);
}

// Bank accounts and the cancelled rows: reconciliation column and
// "Saldo conciliado:".
class TFRel_Caixa : public report::Report {
public:
    TFRel_Caixa(finance::fluxo::Fluxo& fluxo, const report::DadosEmpresa& empresa,
                const finance::fluxo::Parametros& p, const finance::fluxo::DadosOperacao& operacao);
};

// The cash drawer: the box "Descrição do saldo" and the expenses of the period.
class TFRel_Caixa2 : public report::Report {
public:
    TFRel_Caixa2(finance::fluxo::Fluxo& fluxo, const report::DadosEmpresa& empresa,
                 const finance::fluxo::Parametros& p, const finance::fluxo::DadosOperacao& operacao,
                 const QList<Currency>& contado);
};

class TFPar_Rel_Caixa : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_Rel_Caixa(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBOperacao;   // "Todas - Canceladas", then "01 - Caixa geral"... (codes as item data)
    QComboBox* CBTipo;       // "Competência", "Conciliação", "Data"
    QTableWidget* SGSaldo;   // the counted cash, shown for the cash drawer

    // The chosen operation code; empty on "Todas - Canceladas".
    QString Operacao() const;

protected:
    void Rodar() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Shows the counted-cash grid once the cash drawer is chosen.
    void AjustarSaldo();
    db::Database& m_banco;
};

namespace finance {
void RegistrarFluxoCaixa();

// The hidden two-column grid of counted cash (SGSaldo): the captions, then
// the cells the user types; `largura` is each column's width. Enter (or
// ending a cell's edit) moves down, and from the last row calls `aoFim`.
QTableWidget* CriarGradeSaldo(QWidget* pai, const QStringList& rotulos, int largura, std::function<void()> aoFim);
// For the window's event filter: true when `e` was an Enter in the grid,
// which has moved on.
bool TratarEnterGradeSaldo(QTableWidget* grade, QEvent* e);
// The typed cells, top to bottom.
QStringList CelulasSaldo(const QTableWidget* grade);
}
