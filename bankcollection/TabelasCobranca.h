#pragma once
// The tables bank collection owns.
namespace bankcollection {
// `OcorrenciasCobranca`: the text the return list prints for an account's
// occurrence code (installation data; no window writes it).
// `RetornosProcessados`: each return file read for an account (name,
// SHA-256, when, by whom), so that a file given twice is noticed.
// `RemessasPendentes`: a remittance file whose titles were stamped (the
// row is written in the run's transaction) and that was not yet renamed
// from its temporary name into place; the row goes once the file is in
// place, and the next run places a file a stopped run left behind.
void DeclararTabelas();
}
