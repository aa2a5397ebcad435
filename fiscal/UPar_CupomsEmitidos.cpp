/*
 * Previews the coupons of a period in one of three forms, where the position chosen in CBTipo
 * decides both the reader and the report class.
 */
#include "fiscal/UPar_CupomsEmitidos.h"

#include "fiscal/URel_CupomsEmitidos.h"

#include <QComboBox>
#include <QPushButton>

namespace fiscal {

TFPar_CupomsEmitidos::TFPar_CupomsEmitidos(db::Database& banco, QWidget* parent)
    : relatorios::JanelaFiscal(banco, QStringLiteral("TFPar_CupomsEmitidos"), parent)
{
    CBTipo = Lista(QStringLiteral("Tipo do relatório"),
                   {QStringLiteral("Cliente"), QStringLiteral("Produto (analítico)"),
                    QStringLiteral("Produto (sintético)")},
                   QString());
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    // Index 1, "Produto (analítico)", has no case of its own in Rodar and is served by the default
    // branch.
    CBTipo->setCurrentIndex(1);
    setTabOrder(CBTipo, BitBtn1);
}

void TFPar_CupomsEmitidos::Rodar()
{
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    // Index 0 is by client and 2 is synthetic; everything else, including -1 for no selection,
    // gives the analytic report. Each branch has its own braces because `linhas` and `rel` are
    // initialised locals that a jump to a later label may not cross.
    switch (CBTipo->currentIndex()) {
    case 0: {
        report::MemoryDataSource linhas = cupons::LerPorCliente(m_banco, Inicio(), Fim());
        TFRel_CupomEmitidosCliente rel(linhas, empresa, Inicio(), Fim());
        Mostrar(rel);
        break;
    }
    case 2: {
        report::MemoryDataSource linhas = cupons::LerSintetico(m_banco, Inicio(), Fim());
        TFRel_CuponsEmitidosProdutoSintetico rel(linhas, empresa, Inicio(), Fim());
        Mostrar(rel);
        break;
    }
    default: {
        report::MemoryDataSource linhas = cupons::LerAnalitico(m_banco, Inicio(), Fim());
        TFRel_CupomEmitidos rel(linhas, empresa, Inicio(), Fim());
        Mostrar(rel);
        break;
    }
    }
}

}
