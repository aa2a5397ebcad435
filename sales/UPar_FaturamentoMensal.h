#pragma once
// "Faturamento mensal": the year and the optional state, client, seller and
// product supergroup of the monthly billing report.
#include "core/RelatorioParametros.h"
#include "sales/FaturamentoMensal.h"

class QSpinBox;
class QAction;

namespace db { class Database; }

class TFPar_FaturamentoMensal : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_FaturamentoMensal(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBUF;           // "Todas" and the clients' states
    QSpinBox* SEAno;           // the current year at first
    QComboBox* CBClientes;     // "Todos" and the clients' names (codes as item data)
    QComboBox* CBVendedores;   // "Todos" and the sellers
    QComboBox* CBSupergrupo;   // "Todos" and the product supergroups
    QAction* Clientes1;        // "Clientes" (F2)

    // F2: the client lookup; a client picked there becomes the chosen one.
    void Clientes1Click();
    sales::faturamentomensal::Filtros Filtros() const;
    QList<core::Restricao> RestricoesEscolhidas() const;

    // The day the average is reckoned from (tests set it).
    QDate hoje = QDate::currentDate();

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};
