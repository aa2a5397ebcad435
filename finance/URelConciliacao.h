#pragma once
// The reconciliation statement ("Imprimir conciliação bancária"): its
// parameters and layout; and the list of the cash rows not reconciled
// ("Lançamentos não conciliados").
#include "core/RelatorioParametros.h"
#include "finance/ConciliacaoBancaria.h"
#include "platform/report/Report.h"

class QComboBox;

// "Conciliação bancária": the book balance at the date, the rows the bank
// has not shown undone and the pending items (in red), with the running
// "Saldo" and "Totais:".
class TFRel_ConciliacaoBancaria : public report::Report {
public:
    TFRel_ConciliacaoBancaria(finance::conciliacao::DadosConciliacao& d, const report::DadosEmpresa& empresa,
                              const QDate& data);
};

// "Caixa não conciliado": every cash row without reconciliation date.
struct CaixaNaoConciliado {
    report::MemoryDataSource linhas;   // Data, Documento, Historico, Valor, Origem, Auditoria
    Currency total;
};
CaixaNaoConciliado LerCaixaNaoConciliado(db::Database& banco);

class TFRel_CaixaNaoConciliado : public report::Report {
public:
    TFRel_CaixaNaoConciliado(CaixaNaoConciliado& c, const report::DadosEmpresa& empresa);
};
// Reads and previews the list over `pai`.
void MostrarCaixaNaoConciliado(db::Database& banco, QWidget* pai);

class TFPar_ConciliacaoBancaria : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_ConciliacaoBancaria(db::Database& banco, QWidget* parent = nullptr);

    QComboBox *CBOperacao, *CBAgencia, *CBCC;
    void CBOperacaoChange();
    // The operation of the chosen description, branch and account.
    QString Operacao() const;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};
