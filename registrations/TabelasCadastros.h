#pragma once
// Tables the registrations keep on their own: the discount commissions of
// the product supergroups and the air-cargo places and weight-band rates.
namespace registrations {

// Declares them once (idempotent).
void DeclararTabelasCadastros();

}
