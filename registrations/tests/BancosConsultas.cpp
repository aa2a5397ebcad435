// The core's test databases (a SQLite file per test, one Firebird database
// per program), shared rather than copied.
#include "core/tests/BancosTeste.cpp"
