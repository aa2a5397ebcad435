/*
 * Copies the twelve terms of the current row into an array, term n landing in slot n - 1.
 */
#include "registrations/PrazosRecebimento.h"

namespace registrations {

QString CampoPrazo(int n) { return QStringLiteral("Prazo%1").arg(n, 2, 10, QLatin1Char('0')); }
QString CampoTaxa(int n) { return QStringLiteral("Taxa%1").arg(n, 2, 10, QLatin1Char('0')); }

std::array<PrazoRecebimento, QuantidadePrazos> PrazosRecebimento(db::Dataset& faturadores)
{
    std::array<PrazoRecebimento, QuantidadePrazos> r;
    for (int n = 1; n <= QuantidadePrazos; ++n) {
        const db::Field& prazo = faturadores.FieldByName(CampoPrazo(n));
        // A null field leaves `dias` empty, so a stored 0 stays distinct from a blank term.
        if (!prazo.IsNull()) r[size_t(n - 1)].dias = prazo.AsFloat();
        r[size_t(n - 1)].taxa = faturadores.FieldByName(CampoTaxa(n)).AsFloat();
    }
    return r;
}

}
