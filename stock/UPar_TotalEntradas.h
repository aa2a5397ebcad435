#pragma once
// "Total de entradas" of the fiscal reports (TFPar_TotalEntradas, caption
// "Parâmetros"): the period, the ICMS substitution rule and the type of
// report; previews TFRel_TotalEntradas (analytic, closes afterwards unless
// profile switch 62 is checked) or TFRel_TotalEntradasSintetico (synthetic,
// stays open for another run).
#include "core/RelatorioParametros.h"
#include "platform/db/Database.h"

class QComboBox;

class TFPar_TotalEntradas : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_TotalEntradas(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBAliquotaIS = nullptr;   // "Todas" and the rules' numbers
    QComboBox* CBTipo = nullptr;         // "Analítico", "Sintético"

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};
