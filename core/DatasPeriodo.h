#pragma once
// The day list `Datas` of the reports that group titles by day: each run
// fills its own days under a run number of its own, so two workstations
// printing at once never see each other's days, and reads them back joined
// with the titles ("the days that have titles", the master of the layout;
// the titles of each day are its detail through the parameter `Data`).
#include "platform/db/Database.h"

#include <QDate>
#include <QString>

namespace db { class Query; }

namespace core {

// Declares `Datas` (run, day) and `DatasExecucao` (one row per run).
void DeclararTabelasDatas();

// Takes a new run number and writes one row per day from `inicial` to
// `final`, both included (none when `final` is before `inicial`), in one
// transaction (the caller's when there is one). Runs left behind by a
// workstation that stopped more than a day ago are removed on the way.
// Returns the run number. Throws db::Error.
qint64 PreencherDatas(db::Database& banco, const QDate& inicial, const QDate& final);
// Removes the days of a run once its report is done.
void LiberarDatas(db::Database& banco, qint64 execucao);

// The titles that a day-grouped layout lists.
enum class TitulosPorDia {
    PagarPorEmissao,               // `CAPagar.Emissao`, titles not cancelled
    ReceberAbertosPorVencimento,   // `CAReceber.Vencimento`, titles open and not cancelled
};

// The master: the days of the run (parameter `Execucao`) that have at least
// one title in the required state, column `Data`, in date order.
QString SqlDiasComTitulos(TitulosPorDia t);
// What a detail statement of the same titles puts after WHERE: the titles
// of the day in the parameter `Data`, in the same state as the master counts.
QString CondicaoTitulosDoDia(TitulosPorDia t);

// Sets up and opens the pair: `dias` gets the master statement for run
// `execucao`; `titulos` (whose statement selects on `:Data`, normally with
// CondicaoTitulosDoDia) follows it as its detail.
void AbrirDiasComTitulos(db::Query& dias, db::Query& titulos, TitulosPorDia t, qint64 execucao);

}
