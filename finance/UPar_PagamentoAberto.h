#pragma once
// "Total de pagamentos" (TFPar_PagamentoAberto): the period, the kind of
// report, the financial operation of the payments made and, for the
// cost-centre list, the cost centre; "Executar" reads the rows and
// previews the kind's layout.
#include "core/RelatorioParametros.h"
#include "finance/URelTitulos.h"

class QLabel;

namespace db { class Database; }

namespace finance {

// The running amounts of the payment layouts: exact sums that start again
// where each layout says.
struct SomasPagamento {
    Currency grupoER, grupoNaoER, grupoTotal, er, naoEr;
};

// Open payments by due date (with `porEmissao`: by issue date). Under
// profile switch 65 the "Observações" heading reads "Tipo de pagamento".
class TFRel_PagamentoAberto : public RelTitulos {
public:
    TFRel_PagamentoAberto(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p,
                          bool porEmissao = false);
    SomasPagamento somas;
    report::Text* QRLObservacoes = nullptr;
};
class TFRel_PagamentoEmissao : public TFRel_PagamentoAberto {
public:
    TFRel_PagamentoEmissao(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p)
        : TFRel_PagamentoAberto(f, e, p, true) {}
};
// Open payments as one list.
class TFRel_PagamentoAbertoContinuo : public RelTitulos {
public:
    TFRel_PagamentoAbertoContinuo(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
    SomasPagamento somas;
};
// Payments made, by day.
class TFRel_PagamentoEfetuado : public RelTitulos {
public:
    TFRel_PagamentoEfetuado(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
    SomasPagamento somas;
};
// Payments made as one list.
class TFRel_PagamentoEfetuadoContinuo : public RelTitulos {
public:
    TFRel_PagamentoEfetuadoContinuo(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
    SomasPagamento somas;
};
// Payments made, by document (profile switch 51).
class TFRel_PagEfetuadoAgrupado51 : public RelTitulos {
public:
    TFRel_PagEfetuadoAgrupado51(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p);
    SomasPagamento somas;
};
// Expenses paid by super-group (only with `todos`), cost centre and account.
class TFRel_TotalPagamentosCentroCustosAnalitico : public RelTitulos {
public:
    TFRel_TotalPagamentosCentroCustosAnalitico(report::MemoryDataSource& f, const report::DadosEmpresa& e,
                                               const PeriodoTitulos& p, bool todos);
    // The account's sums: the value and the share of the cost centre (the
    // exact shares, rounded once when printed).
    Currency somaValor;
    Exact somaPercentual;
};

void RegistrarPagamentosTotais();

}

class TFPar_PagamentoAberto : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_PagamentoAberto(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBTipo;           // "Tipo de relatório"
    QComboBox* CBOperacoes;      // "Operação financeira": "Todas" and the operations
    QComboBox* CBCentroCustos;   // "Centro de custos": "Todos" and the cost centres
    QLabel* LCentroCustos = nullptr;

    // Shows the cost centre for "Por Centro de custos (Analítico)" only.
    void CBTipoChange();

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};
