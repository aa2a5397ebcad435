/*
 * Two parameter windows that hand the database, the company data and the period to their report,
 * which is then previewed. The first also offers rule numbers read at construction and passes the
 * chosen one on as an optional number; the second restarts its period on each showing.
 */
#include "fiscal/UPar_TotalSaidas.h"

#include "fiscal/URel_TotalSaidas.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QPushButton>

namespace fiscal {

TFPar_TotalSaidas::TFPar_TotalSaidas(db::Database& banco, QWidget* parent)
    : relatorios::JanelaFiscal(banco, QStringLiteral("TFPar_TotalSaidas"), parent)
{
    QStringList aliquotas;
    ui::ExecutarAcao([&] {
        aliquotas = saidas::AliquotasIS(banco);
    });
    CBAliquotaIS = Lista(QStringLiteral("Alíquota IS"), aliquotas, QStringLiteral("Todas"));
    CBAliquotaIS->setObjectName(QStringLiteral("CBAliquotaIS"));
    setTabOrder(CBAliquotaIS, BitBtn1);
}

void TFPar_TotalSaidas::Rodar()
{
    std::optional<int> aliquota;
    // An empty choice leaves the optional unset, which differs from passing rule 0; a chosen "3"
    // arrives as the number 3.
    if (const QString escolha = Escolha(CBAliquotaIS); !escolha.isEmpty()) aliquota = escolha.toInt();
    TFRel_TotalSaidas rel(m_banco, core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim(), aliquota);
    Mostrar(rel);
}

TFPar_SaidasAnalitico::TFPar_SaidasAnalitico(db::Database& banco, QWidget* parent)
    : relatorios::JanelaFiscal(banco, QStringLiteral("TFPar_SaidasAnalitico"), parent)
{
}

void TFPar_SaidasAnalitico::showEvent(QShowEvent* e)
{
    PeriodoHoje();
    relatorios::JanelaFiscal::showEvent(e);
}

void TFPar_SaidasAnalitico::Rodar()
{
    TFRel_SaidasAnalitico rel(m_banco, core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim());
    Mostrar(rel);
}

}
