/*
 * Parameter windows for three sales and receipts reports that share one pattern: Rodar reads the
 * rows of the period into memory, builds the report over them with the company data and previews
 * it. The classification window picks between two readers by its form; the two client windows have
 * no choice but the period.
 */
#include "fiscal/UPar_VendaClassificacao.h"

#include "fiscal/URel_VendaClassificacao.h"

#include <QComboBox>
#include <QPushButton>

namespace fiscal {

TFPar_VendaClassificacao::TFPar_VendaClassificacao(db::Database& banco, QWidget* parent)
    : relatorios::JanelaFiscal(banco, QStringLiteral("TFPar_VendaClassificacao"), parent)
{
    CBTipo = Lista(QStringLiteral("Tipo"), {QStringLiteral("Analítico"), QStringLiteral("Sintético")}, QString());
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    // Starts on "Sintético". Analitico() goes by position, so the two entries must keep their
    // order.
    CBTipo->setCurrentIndex(1);
    setTabOrder(CBTipo, BitBtn1);
}

// With nothing selected the index is -1, which counts as the synthetic form.
bool TFPar_VendaClassificacao::Analitico() const { return CBTipo->currentIndex() == 0; }

void TFPar_VendaClassificacao::Rodar()
{
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    // Each form pairs its own reader with its own report class, so a column added to one reader
    // concerns that branch's report alone.
    if (Analitico()) {
        report::MemoryDataSource linhas = classificacao::LerAnalitico(m_banco, Inicio(), Fim());
        TFRel_VendaClassificacao rel(linhas, empresa, Inicio(), Fim());
        Mostrar(rel);
    } else {
        report::MemoryDataSource linhas = classificacao::LerSintetico(m_banco, Inicio(), Fim());
        TFRel_VendaClassificacaSintetico rel(linhas, empresa, Inicio(), Fim());
        Mostrar(rel);
    }
}

TFPar_FiscalVendaCliente::TFPar_FiscalVendaCliente(db::Database& banco, QWidget* parent)
    : relatorios::JanelaFiscal(banco, QStringLiteral("TFPar_FiscalVendaCliente"), parent)
{
}

void TFPar_FiscalVendaCliente::showEvent(QShowEvent* e)
{
    PeriodoHoje();
    relatorios::JanelaFiscal::showEvent(e);
}

void TFPar_FiscalVendaCliente::Rodar()
{
    report::MemoryDataSource linhas = clientes::LerVendasCliente(m_banco, Inicio(), Fim());
    TFRel_FiscalVendaCliente rel(linhas, core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim());
    Mostrar(rel);
}

TFPar_FiscalTitRecCliente::TFPar_FiscalTitRecCliente(db::Database& banco, QWidget* parent)
    : relatorios::JanelaFiscal(banco, QStringLiteral("TFPar_FiscalTitRecCliente"), parent)
{
}

void TFPar_FiscalTitRecCliente::showEvent(QShowEvent* e)
{
    PeriodoHoje();
    relatorios::JanelaFiscal::showEvent(e);
}

void TFPar_FiscalTitRecCliente::Rodar()
{
    report::MemoryDataSource linhas = clientes::LerTitulosRecebidos(m_banco, Inicio(), Fim());
    TFRel_FiscalTitRecCliente rel(linhas, core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim());
    Mostrar(rel);
}

}
