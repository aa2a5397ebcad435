#pragma once
// The tables of payables and cash that other subsystems read: the cash book
// `Caixa` and the older payable titles `CAPagar`.
namespace finance {

// Declares `Caixa` and `CAPagar` in the schema registry. Safe to call more
// than once; start-up calls it before the tables are created.
void DeclararTabelas();

}
