#pragma once
// Hangs this subsystem's register rules on the shared data module's
// datasets, so they hold whichever window shows the rows: the price fields
// of products and services, the clients' receivable figures and the
// punctuated company CNPJ.
class TDataModule1;

namespace registrations {

// Call after the data module is created (start-up wiring); a second call
// for the same module does nothing. Datasets already open are reopened
// with their new calculated fields.
void InstalarRegras(TDataModule1& dm);

}
