#pragma once
// The tables bank collection owns.
namespace bankcollection {
// `OcorrenciasCobranca`: the text the return list prints for an account's
// occurrence code (installation data; no window writes it).
// `RetornosProcessados`: each return file read for an account (name,
// SHA-256, when, by whom), so that a file given twice is noticed.
void DeclararTabelas();
}
