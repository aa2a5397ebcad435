/*
 * Two parameter windows turn the chosen period and list entries into a filter, read the data and
 * preview a report by CFOP. The constructors fill the lists from the database through
 * lerListaFiscal, and Rodar takes the key of each chosen entry for the filter. The sales window
 * picks between an analytic and a synthetic report; the purchases window has one report and
 * rewrites its keys first.
 */
#include "fiscal/UPar_CFOPVendas.h"

#include "fiscal/URel_CFOPVendas.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QPushButton>

namespace fiscal {

namespace {
// The lists of a window; a register that cannot be read leaves its list
// with "Todos" only and says why.
template <class F>
sales::listas::Itens lerListaFiscal(F ler)
{
    return ui::ExecutarAcao([&] {
        return ler();
    }, {});
}
}

TFPar_CFOPVendas::TFPar_CFOPVendas(db::Database& banco, QWidget* parent)
    : relatorios::JanelaFiscal(banco, QStringLiteral("TFPar_CFOPVendas"), parent)
{
    CBTipo = Lista(QStringLiteral("Tipo do relatório"), {QStringLiteral("Analítico"), QStringLiteral("Sintético")},
                   QString());
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    // Opens on "Sintético". Analitico() tests for index 0, so the order of the two entries must
    // not change.
    CBTipo->setCurrentIndex(1);
    CBCFOP = ListaChaves(QStringLiteral("CFOP"), lerListaFiscal([&] { return relatorios::CFOPs(banco, true); }));
    CBCFOP->setObjectName(QStringLiteral("CBCFOP"));
    CBClientes = ListaChaves(QStringLiteral("Cliente"),
                             lerListaFiscal([&] { return sales::listas::Clientes(banco, true); }));
    CBClientes->setObjectName(QStringLiteral("CBClientes"));
    CBStatus = ListaChaves(QStringLiteral("Status"), lerListaFiscal([&] { return relatorios::StatusOS(banco); }));
    CBStatus->setObjectName(QStringLiteral("CBStatus"));
    CBGrupos = ListaChaves(QStringLiteral("Grupo de produtos"), lerListaFiscal([&] { return relatorios::Grupos(banco); }));
    CBGrupos->setObjectName(QStringLiteral("CBGrupos"));
    CBVendedores = ListaChaves(QStringLiteral("Vendedor"),
                               lerListaFiscal([&] { return sales::listas::Vendedores(banco); }));
    CBVendedores->setObjectName(QStringLiteral("CBVendedores"));
    // Puts the button after the last list in the tab order.
    setTabOrder(CBVendedores, BitBtn1);
}

bool TFPar_CFOPVendas::Analitico() const { return CBTipo->currentIndex() == 0; }

// An empty key means that the list does not restrict the report. The filter works with keys while
// the printed restrictions use the visible text: with only a status chosen, `restricoes` holds the
// single pair "Status:" and the text of that entry.
void TFPar_CFOPVendas::Rodar()
{
    cfop::FiltroVendas f;
    f.cfop = Chave(CBCFOP);
    f.cliente = Chave(CBClientes);
    f.status = Chave(CBStatus);
    f.grupo = Chave(CBGrupos);
    // The synthetic form has no seller line: the seller restricts only the analytic one.
    if (Analitico()) f.vendedor = Chave(CBVendedores);
    QList<core::Restricao> restricoes;
    if (!f.cliente.isEmpty()) restricoes.append({QStringLiteral("Cliente:"), CBClientes->currentText()});
    if (!f.status.isEmpty()) restricoes.append({QStringLiteral("Status:"), CBStatus->currentText()});
    if (!f.grupo.isEmpty()) restricoes.append({QStringLiteral("Grupo:"), CBGrupos->currentText()});
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    // The analytic report gets rows already read into memory, while the synthetic one is given the
    // database and the filter. The seller travels in a list of its own, since only the analytic
    // report takes it.
    if (Analitico()) {
        QList<core::Restricao> vendedor;
        if (!f.vendedor.isEmpty()) vendedor.append({QStringLiteral("Vendedor:"), CBVendedores->currentText()});
        // Declared before `rel`, so the rows outlive the report that was built on them.
        report::MemoryDataSource fonte = cfop::LerVendasAnalitico(m_banco, Inicio(), Fim(), f);
        TFRel_CFOPVendasAnalitico rel(fonte, empresa, Inicio(), Fim(), restricoes, vendedor);
        Mostrar(rel);
    } else {
        TFRel_CFOPVendas rel(m_banco, empresa, Inicio(), Fim(), f, restricoes);
        Mostrar(rel);
    }
}

TFPar_CFOPCompras::TFPar_CFOPCompras(db::Database& banco, QWidget* parent)
    : relatorios::JanelaFiscal(banco, QStringLiteral("TFPar_CFOPCompras"), parent)
{
    // The name is cut at the first " - ": "1102 - Compra" gets the key "1102", and a name without
    // that separator becomes the key whole. If the list could not be read it is empty and the loop
    // does nothing.
    sales::listas::Itens cfops = lerListaFiscal([&] { return relatorios::CFOPs(banco, false); });
    // The purchases match the CFOP by its code, which the entry's key carries.
    for (sales::listas::Item& i : cfops) i.codigo = i.nome.section(QStringLiteral(" - "), 0, 0).trimmed();
    CBCFOP = ListaChaves(QStringLiteral("CFOP"), cfops);
    CBCFOP->setObjectName(QStringLiteral("CBCFOP"));
    setTabOrder(CBCFOP, BitBtn1);
}

void TFPar_CFOPCompras::Rodar()
{
    // The variable shares its name with the namespace. Name lookup before `::` ignores variables,
    // so cfop::LerCompras still resolves.
    const QString cfop = Chave(CBCFOP);
    report::MemoryDataSource fonte = cfop::LerCompras(m_banco, Inicio(), Fim(), cfop);
    TFRel_CFOPCompras rel(fonte, core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim(), Restricoes());
    Mostrar(rel);
}

}
