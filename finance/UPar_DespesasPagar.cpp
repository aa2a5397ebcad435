/*
 * Asks for a kind of forecast, a period and filters, reads the matching rows and prints them
 * through one of four layouts. The registered factory declares the tables before it makes the
 * window, because the constructor already queries them to fill its lists. Rodar turns the choices
 * into codes for the reader and, side by side, into captions for the title, so that the printed
 * heading tells which filter was applied. The kind's text then decides which layout gets the rows.
 * Each layout is put together wholly in its constructor, from the title band to the closing total,
 * and is then handed to Mostrar.
 */
#include "finance/UPar_DespesasPagar.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "finance/PrevisoesRelatorio.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

namespace pr = finance::previsoesrel;

namespace finance {

namespace {

constexpr double kAlturaPrevisao = 70;
const char* const kDataPrev = "dd/mm/yyyy";
const char* const kValorPrev = "#,##0.00";

void tituloPrev(RelTitulos& r, const PeriodoTitulos& p)
{
    titulos::TituloComRestricoes(r, p.inicio, p.fim, p.restricoes, kAlturaPrevisao);
}

// Closes a layout with the total over all its rows. The sum is made without a group, unlike the
// ones given to the group footers, so it does not start again at each day or cost centre.
void totalPrev(RelTitulos& r, const QString& legenda)
{
    // Held by reference because the lambda below reads it only when the summary prints; a copy
    // taken here would keep the value from before the first row.
    report::Sum& s = r.Soma(QStringLiteral("Valor"));
    r.summary().line(0, 0.2, r.contentWidth());
    r.LinhaTotal(legenda, [&s] { return titulos::Numero(s.total); });
}

}

TFRel_DespesaPagar::TFRel_DespesaPagar(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Previsão de despesas"))
{
    tituloPrev(*this, p);
    // A column gives its left edge, width, caption and source field, then a mask and right
    // alignment if wanted. Valor runs from 152 to 172 and so leaves a gap of 2 before Emissão at
    // 174.
    const QList<ColunaTitulos> cols{Col(0, 50, "Histórico", "Historico"), Col(51, 40, "Observações", "Observacoes"),
                                    Col(92, 40, "Plano de contas", "DescricaoDespesa"), Col(133, 18, "Doc.", "Documento"),
                                    Col(152, 20, "Valor", "Valor", kValorPrev, true), Col(174, 16, "Emissão", "Emissao", kDataPrev)};
    // Only days with rows print: the rows are the open forecasts of the period.
    report::Group& g = Grupo(QStringLiteral("Dia"), QStringLiteral("Vencimento:"), cols);
    Linha(cols);
    // cols[4] is Valor here. The total takes its place from that column, so the index must move
    // along if a column is put in before it.
    Total(g.footer, 0.5, cols[4], Soma(QStringLiteral("Valor"), &g));
    totalPrev(*this, QStringLiteral("Total do período:"));
    // Both ER sums start with the title band, printed once per report, so
    // they cover the whole period and add up to its total.
    ResumoER(QStringLiteral("ER"));
}

TFRel_DespesaPagarContinuo::TFRel_DespesaPagarContinuo(report::MemoryDataSource& f, const report::DadosEmpresa& e,
                                                       const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Previsões de despesas"))
{
    tituloPrev(*this, p);
    // With no open forecast in the period this layout is not to print; the other three leave the
    // inherited setting alone.
    printIfEmpty = false;
    const QList<ColunaTitulos> cols{Col(0, 50, "Histórico", "Historico"), Col(51, 45, "Observações", "Observacoes"),
                                    Col(97, 25, "Documento", "Documento"), Col(123, 25, "Valor", "Valor", kValorPrev, true),
                                    Col(152, 18, "Emissão", "Emissao", kDataPrev), Col(172, 18, "Vencimento", "Dia", kDataPrev)};
    // There is no group header to carry the captions in this list, so they go into the column
    // header.
    Legendas(columnHeader(), 0, cols);
    Linha(cols);
    totalPrev(*this, QStringLiteral("Total:"));
}

TFRel_OrcamentoGrupo::TFRel_OrcamentoGrupo(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Previsões por centro de custos (analítico)"))
{
    tituloPrev(*this, p);
    const QList<ColunaTitulos> cols{Col(0, 55, "Histórico", "Historico"), Col(56, 25, "Documento", "Documento"),
                                    Col(82, 28, "Valor", "Valor", "R$ #,##0.00 ", true), Col(112, 40, "Observações", "Observacoes"),
                                    Col(153, 18, "Emissão", "Emissao", kDataPrev), Col(172, 18, "Vencimento", "Dia", kDataPrev)};
    // The cost centre is named in the group heading, which is why the columns below have none.
    report::Group& g = Grupo(QStringLiteral("DescricaoGrupo"), QStringLiteral("Centro de custos:"), cols);
    Linha(cols);
    Total(g.footer, 0.5, cols[2], Soma(QStringLiteral("Valor"), &g));
    totalPrev(*this, QStringLiteral("Totais:"));
}

TFRel_OrcamentoGrupoSintetico::TFRel_OrcamentoGrupoSintetico(report::MemoryDataSource& f, const report::DadosEmpresa& e,
                                                             const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Previsões por centro de custos (sintético)"))
{
    tituloPrev(*this, p);
    // One line prints per row and nothing is added up per centre here, so the source has to bring
    // a single row for each cost centre with its Valor already summed.
    const QList<ColunaTitulos> cols{Col(0, 20, "Código", "Grupo"), Col(22, 100, "Centro de custos", "DescricaoGrupo"),
                                    Col(125, 30, "Total", "Valor", kValorPrev, true)};
    Legendas(columnHeader(), 0, cols);
    Linha(cols);
    totalPrev(*this, QStringLiteral("Total:"));
}

void RegistrarPrevisoesRelatorio()
{
    // The factory runs when the window is asked for. DeclararTabelas has to come first, since the
    // constructor runs its three queries at once.
    comandos::RegistrarJanela(QStringLiteral("TFPar_DespesasPagar"), []() -> QWidget* {
        DeclararTabelas();
        return new TFPar_DespesasPagar(bd::Bancos().Database1);
    });
}

}

TFPar_DespesasPagar::TFPar_DespesasPagar(db::Database& banco, QWidget* parent) : core::JanelaRelatorio(parent), m_banco(banco)
{
    setMinimumWidth(420);
    QStringList grupos, despesas, centros;
    ui::ExecutarAcao([&] {
        grupos = pr::Descricoes(m_banco, QStringLiteral("SELECT Descricao FROM Cad_GruposDespesas ORDER BY Descricao"));
        despesas = pr::Descricoes(m_banco, QStringLiteral("SELECT Descricao FROM Despesas ORDER BY Descricao"));
        // The same descriptions as in grupos, but ordered by code. Rodar looks the code up by the
        // text, so the different order has no effect on the filter.
        centros = pr::Descricoes(m_banco, QStringLiteral("SELECT Descricao FROM Cad_GruposDespesas ORDER BY Grupo"));
    });
    CBTipo = Lista(QStringLiteral("Tipo de relatório"), pr::Tipos(), {});
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    // Chosen before the signal is connected: CBTipoChange touches the three lists below, whose
    // pointers are not set yet at this point.
    CBTipo->setCurrentText(pr::PorVencimento);
    CBgrupo = Lista(QStringLiteral("Grupo"), grupos);
    CBgrupo->setObjectName(QStringLiteral("CBgrupo"));
    CBDespesa = Lista(QStringLiteral("Despesa"), despesas);
    CBDespesa->setObjectName(QStringLiteral("CBDespesa"));
    CBCentroCustos = Lista(QStringLiteral("Centro de custo"), centros);
    CBCentroCustos->setObjectName(QStringLiteral("CBCentroCustos"));
    for (QComboBox* c : {CBgrupo, CBDespesa, CBCentroCustos}) c->setMinimumWidth(260);
    setTabOrder(CBCentroCustos, BitBtn1);
    connect(CBTipo, &QComboBox::currentIndexChanged, this, &TFPar_DespesasPagar::CBTipoChange);
    // Called once by hand, because the choice made above sent no signal to it and the rows would
    // otherwise all stay visible.
    CBTipoChange();
}

void TFPar_DespesasPagar::CBTipoChange()
{
    // Hidden lists keep their selection. Rodar therefore reads only the lists that belong to the
    // current kind, or a choice left from another kind would filter unseen.
    const bool individual = CBTipo->currentText() == pr::Individual;
    Campos->setRowVisible(CBgrupo, !individual);
    Campos->setRowVisible(CBDespesa, individual);
    Campos->setRowVisible(CBCentroCustos, individual);
    adjustSize();
}

void TFPar_DespesasPagar::Rodar()
{
    const QString tipo = CBTipo->currentText();
    pr::Filtros f{Inicio(), Fim(), {}, {}, {}};
    finance::PeriodoTitulos p{f.inicio, f.fim, {}};
    if (tipo == pr::Individual) {
        if (CBDespesa->currentIndex() > 0) {
            f.despesa = pr::CodigoDespesa(m_banco, CBDespesa->currentText());
            p.restricoes.append({QStringLiteral("Despesa:"), CBDespesa->currentText()});
        }
        if (CBCentroCustos->currentIndex() > 0) {
            // Looked up by a bound description: a quote in it is just text.
            f.centroCustos = pr::CodigoGrupo(m_banco, CBCentroCustos->currentText());
            p.restricoes.append({QStringLiteral("C. Custos:"), CBCentroCustos->currentText()});
        }
    } else if (CBgrupo->currentIndex() > 0 && tipo != pr::Sintetico) {
        // Reached for the kinds by due date and in detail and for the remaining list, but not for
        // the summary, which covers every cost centre whatever the list shows.
        f.grupo = pr::CodigoGrupo(m_banco, CBgrupo->currentText());
        p.restricoes.append({QStringLiteral("Grupo:"), CBgrupo->currentText()});
    }
    report::MemoryDataSource rows = pr::Ler(m_banco, tipo, f);
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    if (tipo == pr::PorVencimento) {
        finance::TFRel_DespesaPagar r(rows, empresa, p);
        Mostrar(r);
    } else if (tipo == pr::Analitico) {
        finance::TFRel_OrcamentoGrupo r(rows, empresa, p);
        Mostrar(r);
    } else if (tipo == pr::Sintetico) {
        finance::TFRel_OrcamentoGrupoSintetico r(rows, empresa, p);
        Mostrar(r);
    } else {
        // What is left is "Individual", the only kind without a test of its own, so a new kind
        // would also end up in this continuous layout.
        finance::TFRel_DespesaPagarContinuo r(rows, empresa, p);
        Mostrar(r);
    }
}
