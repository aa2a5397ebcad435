#pragma once
// The receivables' table: one row per title that a client owes.
namespace receivables {

// Declares `CAReceber`, its follow-up notes `AcompanhamentoCobranca` and
// the contract titles `Contratos` in the schema registry (every column any window reads
// or writes). Safe to call more than once; start-up calls it before the
// tables are created.
void DeclararTabelas();

}
