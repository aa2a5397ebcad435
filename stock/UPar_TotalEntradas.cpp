/*
 * Collects the period, an optional ICMS substitution rule and the level of detail, then previews
 * the total of entries. One query serves both reports: Rodar tells it whether detail is wanted and
 * moves the resulting lines into the matching report. The two paths differ at the end, since only
 * the synthetic one calls Interromper.
 */
#include "stock/UPar_TotalEntradas.h"

#include "fiscal/URel_TotalSaidas.h"
#include "platform/ui/Mensagens.h"
#include "sales/ListasRelatorio.h"
#include "stock/EstoqueFiscal.h"
#include "stock/URel_TotalEntradas.h"

#include <QComboBox>

TFPar_TotalEntradas::TFPar_TotalEntradas(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FPar_TotalEntradas"));
    setMinimumWidth(sales::listas::LarguraJanela);
    QStringList aliquotas;
    ui::ExecutarAcao([&] {
        aliquotas = fiscal::saidas::AliquotasIS(banco);
    });
    CBAliquotaIS = Lista(QStringLiteral("Alíquota IS"), aliquotas, QStringLiteral("Todas"));
    CBAliquotaIS->setObjectName(QStringLiteral("CBAliquotaIS"));
    CBTipo = Lista(QStringLiteral("Tipo do relatório"), {QStringLiteral("Analítico"), QStringLiteral("Sintético")}, {});
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    // Starts on "Sintético", index 1; Rodar treats index 0 as the analytic report.
    CBTipo->setCurrentIndex(1);
}

void TFPar_TotalEntradas::Rodar()
{
    // An empty choice leaves the optional unset, which is distinct from rule number 0; a chosen
    // number is passed to both the query and the report title data.
    std::optional<int> aliquota;
    if (const QString escolha = Escolha(CBAliquotaIS); !escolha.isEmpty()) aliquota = escolha.toInt();
    const bool analitico = CBTipo->currentIndex() == 0;
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    auto linhas = estoquefiscal::LerTotalEntradas(m_banco, Inicio(), Fim(), analitico, aliquota);
    if (analitico) {
        TFRel_TotalEntradas rel(std::move(linhas), empresa, Inicio(), Fim(), aliquota);
        Mostrar(rel);
        // Returning here keeps the analytic report from reaching Interromper below.
        return;
    }
    TFRel_TotalEntradasSintetico rel(std::move(linhas), empresa, Inicio(), Fim(), aliquota);
    Mostrar(rel);
    // The synthetic total stays open for another period or rule.
    Interromper();
}
