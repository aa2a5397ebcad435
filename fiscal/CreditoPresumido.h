#pragma once
// Presumed ICMS credit of a period: on entries, the goods value of the
// purchase lines grouped by the line's rate and the product's rate times the
// percentage of that pair (and the supplier's manufacturer flag); on exits,
// each product's billed exits times the percentage of the state and flag of
// the supplier of its most recent entry.
//
// The facts per product are gathered in the work table
// `CreditoPresumidoExecutar`, shared by every workstation: each run writes
// its rows under an id of its own, reads only them and deletes them before
// it returns, so two runs at once never see each other's rows.
#include "fiscal/RelatoriosFiscais.h"

namespace fiscal::credito {

// `CreditoPresumidoExecutar` and the two rate tables.
void DeclararTabelas();

// The statement of the credit on entries: ICMSSaida, ICMSEntrada, Fatura,
// Credito, TotalICMSEntrada, by the product's and the line's rate.
core::ComandoSQL SQLEntrada(db::Backend b, const QDate& inicio, const QDate& fim);

// Fills the work rows of run `execucao` with one set-based statement: each
// goods product's most recent "Entrada" row from a supplier (over the whole
// history), that supplier's state and flag, and the product's exit value of
// the period (NULL without exits). Returns the rows written.
int PreencherTrabalho(db::Database& banco, const QString& execucao, const QDate& inicio, const QDate& fim);

// The two parts of the report.
struct Resultado {
    report::MemoryDataSource entrada{{QStringLiteral("ICMSSaida"), QStringLiteral("ICMSEntrada"),
                                      QStringLiteral("Fatura"), QStringLiteral("Credito"),
                                      QStringLiteral("TotalICMSEntrada")}};
    report::MemoryDataSource saida{{QStringLiteral("Credito"), QStringLiteral("Faturamento"),
                                    QStringLiteral("TotalCredito")}};
};

// The whole run in one transaction: work rows under a new id, both parts
// read, the run's rows deleted. Throws db::Error.
Resultado Calcular(db::Database& banco, const QDate& inicio, const QDate& fim);

// A new run id (unique across workstations).
QString NovaExecucao();

// The rules of the rate rows, checked before a row is stored: `UF` one of
// the states (registrations::UFs()), `Fabricante` "T" or "F", `Credito` not negative, and one row
// per key (`AliquotaEntrada`, `AliquotaSaida`, `Fabricante`) or (`UF`,
// `Fabricante`): a repeated row would count its entries twice. Empty text
// when the row may be stored, else the message. `chave`: the row's own key
// (null for a new row), left out of the repetition check.
QString ConferirEntrada(db::Database& banco, const QVariant& chave, const QVariant& aliquotaEntrada,
                        const QVariant& aliquotaSaida, const QString& fabricante, const QVariant& credito);
QString ConferirSaida(db::Database& banco, const QVariant& chave, const QString& uf, const QString& fabricante,
                      const QVariant& credito);

}
