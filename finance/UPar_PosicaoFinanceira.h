#pragma once
// "Ficha financeira" (TFPar_PosicaoFinanceira): the period, the operation,
// the cost centre and, for the cash drawer or all operations, the counted
// cash typed in the grid; "Executar" previews the standard layout or,
// under profile switch 244, the layout of that profile.
#include "core/RelatorioParametros.h"
#include "finance/FichaFinanceira.h"
#include "platform/report/Report.h"

#include <optional>

class QTableWidget;

namespace finance {

// What a layout prints besides the rows: the period, the chosen cost
// centre's description and, when the grid was shown, the amounts counted
// (taken from the grid when "Executar" was pressed).
struct ImpressaoFicha {
    fichafin::Parametros parametros;
    QString descricaoGrupo;
    std::optional<QList<Currency>> contado;
};

// The operations with their lists, common to both layouts.
class RelFichaFinanceira : public report::Report {
public:
    const fichafin::OperacaoFicha& operacaoAtual() const;

protected:
    RelFichaFinanceira(fichafin::Ficha& ficha, const report::DadosEmpresa& empresa, const ImpressaoFicha& imp);
    fichafin::Ficha& m_ficha;
    ImpressaoFicha m_imp;

private:
    report::MemoryDataSource m_operacoes{{QStringLiteral("Indice")}};
    report::MemoryDataSource m_creditos, m_debitos, m_contas;
};

class TFRel_PosicaoFinanceira : public RelFichaFinanceira {
public:
    TFRel_PosicaoFinanceira(fichafin::Ficha& ficha, const report::DadosEmpresa& empresa, const ImpressaoFicha& imp);
};

class TFRel_PosicaoFinanceira244 : public RelFichaFinanceira {
public:
    TFRel_PosicaoFinanceira244(fichafin::Ficha& ficha, const report::DadosEmpresa& empresa, const ImpressaoFicha& imp);
    // Top of the four lines under the operations' memo and height of the
    // summary band, in pixels at 96 dpi, for `n` operation lines.
    static double TopoLinhaResumo(int n, int linha) { return n * 17 + 40 + 19 * linha; }
    static double AlturaResumo(int n) { return n * 17 + 126; }
};

void RegistrarFichaFinanceira();

}

class TFPar_PosicaoFinanceira : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_PosicaoFinanceira(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBOperacao;       // "Todas", then "01 - Caixa geral"... in description order
    QComboBox* CBCentroCustos;   // "Todos" and the cost centres
    QTableWidget* SGSaldo;       // the counted cash, shown for the cash drawer and "Todas"

    // Leaving the operation list: shows the grid for the cash drawer or
    // "Todas" and moves on to the cost centre.
    void CBOperacaoExit();
    // The chosen operation code; empty on "Todas".
    QString Operacao() const;

protected:
    void Rodar() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Database& m_banco;
    bool m_nf244;
};
