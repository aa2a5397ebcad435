/*
 * Reads the titles of a period and bearer once and uses that same set twice: for the preview and,
 * if the user agrees afterwards, for a workbook copy. The choices of bearer are read from the
 * database while the window is built.
 */
#include "fiscal/UPar_TitulosRecebidosFiscal.h"

#include "fiscal/URel_TitulosRecebidosFiscal.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QPushButton>

namespace fiscal {

TFPar_TitulosRecebidosFiscal::TFPar_TitulosRecebidosFiscal(db::Database& banco, QWidget* parent)
    : relatorios::JanelaFiscal(banco, QStringLiteral("TFPar_TitulosRecebidosFiscal"), parent)
{
    QStringList portadores;
    ui::ExecutarAcao([&] {
        portadores = recebidos::Portadores(banco);
    });
    CBOperacoes = Lista(QStringLiteral("Portador"), portadores, QStringLiteral("Todas"));
    CBOperacoes->setObjectName(QStringLiteral("CBOperacoes"));
    setTabOrder(CBOperacoes, BitBtn1);
}

void TFPar_TitulosRecebidosFiscal::Rodar()
{
    const QString portador = Escolha(CBOperacoes);
    report::MemoryDataSource titulos = recebidos::LerTitulos(m_banco, Inicio(), Fim(), portador);
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    {
        TFRel_TitulosRecebidosFiscal rel(titulos, empresa, Inicio(), Fim(), portador);
        Mostrar(rel);
    }
    if (!ui::Confirmar(QStringLiteral("Exportar para excel?"))) return;
    QString erro;
    UltimaPlanilha = recebidos::ExportarPlanilha(empresa, titulos, &erro);
    // An empty result without an error text passes in silence; the error dialog needs both an
    // empty path and a filled text.
    if (UltimaPlanilha.isEmpty() && !erro.isEmpty()) ui::ErroPadrao(erro);
}

}
