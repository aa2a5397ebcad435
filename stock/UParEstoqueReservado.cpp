/*
 * Asks for a date and a report type, then reads the stock for that date and previews either the
 * comparison or the stock report. The type list drives everything: its index is cast to
 * TipoEstoque, which decides the filter row shown and the branch Rodar takes. Group and supergroup
 * codes travel as item data beside the visible names, so the query gets the code and the report
 * heading gets the name. The end of the file registers factories for this window and for the total
 * of entries.
 */
#include "stock/UParEstoqueReservado.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "fiscal/RelatoriosFiscais.h"
#include "platform/ui/Mensagens.h"
#include "registrations/TabelasICMS.h"
#include "sales/ListasRelatorio.h"
#include "stock/TabelasEstoque.h"
#include "stock/UEstoqueReservado.h"
#include "stock/UPar_TotalEntradas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

using estoquefiscal::TipoEstoque;

TFParEstoqueReservado::TFParEstoqueReservado(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FParEstoqueReservado"));
    setMinimumWidth(sales::listas::LarguraJanela);
    // One date: the stock up to the end of that day.
    Campos->setRowVisible(DTPInicio, false);
    // DTPData is the base window's final date box under another name, not a second control. Only
    // its label changes.
    DTPData = DTPFinal;
    if (auto* rotulo = qobject_cast<QLabel*>(Campos->labelForField(DTPData))) rotulo->setText(QStringLiteral("Data atual"));
    sales::listas::Itens grupos, supergrupos;
    // Both lists are read before any combo box is built. If a read fails, the boxes are still
    // created, with whatever was loaded by then.
    ui::ExecutarAcao([&] {
        grupos = fiscal::relatorios::Grupos(banco);
        supergrupos = sales::listas::Supergrupos(banco);
    });
    CBTipo = Lista(QStringLiteral("Tipo de relatório"), estoquefiscal::TiposEstoque(), {});
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    // The enum value serves as the list index, and Tipo() casts it back, so the order of
    // TiposEstoque() must match the enum's values.
    CBTipo->setCurrentIndex(int(TipoEstoque::Total));
    CBGrupo = Lista(QStringLiteral("Grupo de produtos"), sales::listas::Nomes(grupos));
    CBGrupo->setObjectName(QStringLiteral("CBGrupo"));
    sales::listas::Codigos(CBGrupo, grupos, 1);
    CBSupergrupo = Lista(QStringLiteral("Supergrupo de produtos"), sales::listas::Nomes(supergrupos), {});
    CBSupergrupo->setObjectName(QStringLiteral("CBSupergrupo"));
    sales::listas::Codigos(CBSupergrupo, supergrupos, 0);
    connect(CBTipo, &QComboBox::currentIndexChanged, this, [this] { MostrarFiltro(); });
    // The signal was connected after the initial selection, so the filter rows need this first
    // call to match it.
    MostrarFiltro();
}

TipoEstoque TFParEstoqueReservado::Tipo() const
{
    // An empty selection has index -1, which is raised to 0 so that the cast gives the type with
    // value 0.
    return TipoEstoque(std::max(0, CBTipo->currentIndex()));
}

void TFParEstoqueReservado::MostrarFiltro()
{
    Campos->setRowVisible(CBGrupo, Tipo() == TipoEstoque::PorGrupo);
    Campos->setRowVisible(CBSupergrupo, Tipo() == TipoEstoque::PorSupergrupo);
    adjustSize();
}

void TFParEstoqueReservado::Rodar()
{
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    const QDate data = DTPData->date();
    if (Tipo() == TipoEstoque::Comparativo) {
        // Set in both branches because the member outlives a run, and the user may choose another
        // type before the next one.
        FicaAbertaComNF62 = false;
        TFEstoqueComparativo rel(estoquefiscal::LerComparativo(m_banco, data), empresa, data);
        Mostrar(rel);
        return;
    }
    FicaAbertaComNF62 = true;
    QString grupo, supergrupo, legenda, valor;
    // Index 0 means all groups: code, legend and value stay empty and no group filter is passed.
    // For supergroups index 0 is already a real entry, hence >= 0 in the other branch.
    if (Tipo() == TipoEstoque::PorGrupo && CBGrupo->currentIndex() > 0) {
        grupo = CBGrupo->currentData().toString();
        legenda = QStringLiteral("Grupo:");
        valor = CBGrupo->currentText();
    } else if (Tipo() == TipoEstoque::PorSupergrupo && CBSupergrupo->currentIndex() >= 0) {
        supergrupo = CBSupergrupo->currentData().toString();
        legenda = QStringLiteral("SuperGrupo:");
        valor = CBSupergrupo->currentText();
    }
    TFEstoqueReservado rel(estoquefiscal::LerEstoqueData(m_banco, data, Tipo(), grupo, supergrupo), empresa, data,
                           legenda, valor);
    Mostrar(rel);
}

namespace estoquefiscal {

// Stores one factory per window name. Each factory declares the stock and ICMS tables before
// building its window, and the window deletes itself when closed.
void RegistrarJanelas()
{
    comandos::RegistrarJanela(QStringLiteral("TFParEstoqueReservado"), []() -> QWidget* {
        stock::DeclararTabelas();
        registrations::DeclararTabelasICMS();
        auto* w = new TFParEstoqueReservado(bd::Bancos().Database1);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    comandos::RegistrarJanela(QStringLiteral("TFPar_TotalEntradas"), []() -> QWidget* {
        stock::DeclararTabelas();
        registrations::DeclararTabelasICMS();
        auto* w = new TFPar_TotalEntradas(bd::Bancos().Database1);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
}

}
