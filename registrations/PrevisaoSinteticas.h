#pragma once
// "Atualizar previsão de contas sintéticas": each synthetic account of the
// chart of accounts (Movimento "F") takes as its forecast (Limite) the sum
// of the forecasts of the analytic accounts (Movimento "T") below it. An
// account is below another when its code is the other's code followed by
// "." and anything: "1.1" sums "1.1.01" and "1.1.02", never "1.10" or
// "1.11". A synthetic account with no analytic account below it gets an
// empty forecast.
#include "platform/db/Database.h"

namespace registrations {

// Computes and writes every synthetic forecast in one transaction.
// Throws db::Error.
void AtualizarPrevisaoSinteticas(db::Database& banco);

// True when `conta` is below `sintetica` in the chart.
bool ContaAbaixo(const QString& conta, const QString& sintetica);

}
