#pragma once
// "Títulos a pagar / pagos" (TFPar_CAP) and "Títulos a receber / recebidos"
// (TFPar_CAR): the period, the list that chooses the layout and the lists
// of restrictions; "Executar" fills the run's days, reads the rows of the
// chosen list and previews its layout.
#include "core/RelatorioParametros.h"
#include "finance/TitulosPagar.h"
#include "finance/TitulosReceber.h"

class QAction;

namespace db { class Database; }

class TFPar_CAP : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_CAP(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBOrdem;         // "Ordenado por"
    QComboBox* CBRecebimento;   // "Tipo de recebimento": "Todos" and the payment methods (codes as item data)
    QComboBox* CBUF;            // "UF": "Todas" and the suppliers' states
    QComboBox* CBSiglas;        // "Siglas": "Todas" and the payment methods' acronyms

    finance::titulospagar::Filtros Filtros() const;
    QList<core::Restricao> RestricoesEscolhidas() const;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};

class TFPar_CAR : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_CAR(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBOrdem;      // "Tipo de relatório"
    QComboBox* CBClientes;   // "Cliente" (codes as item data)
    QComboBox* CBPortador;   // "Portador"
    QComboBox* CBGrupo;      // "Grupo de clientes"
    QComboBox* CBUF;         // "UF"
    QComboBox* CBVendedor;   // "Vendedor"
    QAction* Clientes1;      // "Clientes" (F2)

    // F2: the client lookup; the client picked there is selected in the
    // list and restricts the report.
    void Clientes1Click();
    finance::titulosreceber::Filtros Filtros() const;
    QList<core::Restricao> RestricoesEscolhidas() const;

    QDate hoje = QDate::currentDate();   // the day delays count from (tests set it)

    // The report type typed or chosen is one of the list's; otherwise
    // "Escolha a ordem dos dados" is shown and the focus goes back to the list.
    bool OrdemEscolhida();

protected:
    void Rodar() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    db::Database& m_banco;
    QString m_codigoF2;   // the client chosen through F2
    bool m_escolhendoF2 = false;
    bool m_avisandoOrdem = false;
};

namespace finance {
void RegistrarTitulos();
}
