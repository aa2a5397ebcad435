#include "sales/UPar_FaturamentoDiscriminadoUF.h"

#include "core/DatasPeriodo.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"
#include "sales/FaturamentoUF.h"
#include "sales/ListasRelatorio.h"
#include "sales/URel_FaturamentoResumidoUF.h"

#include <QComboBox>
#include <QPushButton>

TFPar_FaturamentoDiscriminadoUF::TFPar_FaturamentoDiscriminadoUF(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setMinimumWidth(sales::listas::LarguraJanela);
    sales::listas::Itens vendedores;
    QStringList estados;
    ui::ExecutarAcao([&] {
        vendedores = sales::listas::Vendedores(m_banco);
        estados = sales::faturamentouf::Estados(m_banco);
    });
    CBVendedor = Lista(QStringLiteral("Vendedor"), sales::listas::Nomes(vendedores));
    CBVendedor->setObjectName(QStringLiteral("CBVendedor"));
    sales::listas::Codigos(CBVendedor, vendedores);
    CBUF = Lista(QStringLiteral("UF"), estados, QStringLiteral("Todas"));
    CBUF->setObjectName(QStringLiteral("CBUF"));
    // Enter walks the period, the lists, then "Executar".
    setTabOrder(CBUF, BitBtn1);
}

void TFPar_FaturamentoDiscriminadoUF::showEvent(QShowEvent* e)
{
    PeriodoHoje();
    core::JanelaRelatorio::showEvent(e);
}

void TFPar_FaturamentoDiscriminadoUF::Rodar()
{
    // The days of the period, for this run alone; nothing here reads them.
    const qint64 execucao = core::PreencherDatas(m_banco, Inicio(), Fim());
    // Freed also when the report fails on the way.
    struct Liberar {
        db::Database& banco;
        qint64 execucao;
        ~Liberar()
        {
            try {
                core::LiberarDatas(banco, execucao);
            } catch (const db::Error&) {
                // Left for the clean-up of runs older than a day.
            }
        }
    } liberar{m_banco, execucao};
    const QString vendedor = CBVendedor->currentIndex() > 0 ? CBVendedor->currentData().toString() : QString();
    report::MemoryDataSource fonte = sales::faturamentouf::Ler(m_banco, Inicio(), Fim(), vendedor, Escolha(CBUF));
    TFRel_FaturamentoResumidoUF r(fonte, core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim(), Restricoes());
    Mostrar(r);
}
