/*
 * Asks for a period and an optional client for the sales total report. The constructor fills the
 * client list, and Rodar reads the rows, builds the report and shows it.
 */
#include "sales/UPar_TotalVendas.h"

#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"
#include "sales/ListasRelatorio.h"
#include "sales/URel_TotalVendasAnalitico.h"

#include <QComboBox>
#include <QPushButton>

TFPar_TotalVendas::TFPar_TotalVendas(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setMinimumWidth(sales::listas::LarguraJanela);
    FicaAbertaComNF62 = false;
    sales::listas::Itens clientes;
    ui::ExecutarAcao([&] {
        clientes = sales::listas::Clientes(m_banco, false);
    });
    CBCliente = Lista(QStringLiteral("Cliente"), sales::listas::Nomes(clientes));
    CBCliente->setObjectName(QStringLiteral("CBCliente"));
    sales::listas::Codigos(CBCliente, clientes);
    // Enter walks the period, the list, then "Executar".
    setTabOrder(CBCliente, BitBtn1);
}

void TFPar_TotalVendas::Rodar()
{
    const bool umCliente = CBCliente->currentIndex() > 0;
    report::MemoryDataSource fonte = sales::totalvendas::Ler(m_banco, Inicio(), Fim(),
                                                            umCliente ? CBCliente->currentData().toString() : QString());
    TFRel_TotalVendasAnalitico r(fonte, core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim(),
                                 umCliente ? CBCliente->currentText() : QString());
    Mostrar(r);
}
