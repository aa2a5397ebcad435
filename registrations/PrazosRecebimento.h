#pragma once
// The twelve instalment terms of a payment method (Cad_Faturadores:
// `Prazo01` ... `Prazo12`, days after issue) and their surcharges (`Taxa01`
// ... `Taxa12`, percent), read from the method's row in one place.
#include "platform/db/Dataset.h"

#include <array>
#include <optional>

namespace registrations {

inline constexpr int QuantidadePrazos = 12;

// "Prazo01" ... "Prazo12" and "Taxa01" ... "Taxa12" for n = 1 ... 12.
QString CampoPrazo(int n);
QString CampoTaxa(int n);

struct PrazoRecebimento {
    std::optional<double> dias;   // empty: the term was left blank
    double taxa = 0;              // percent; blank reads 0
};

// The terms of the current row of a dataset over Cad_Faturadores.
std::array<PrazoRecebimento, QuantidadePrazos> PrazosRecebimento(db::Dataset& faturadores);

}
