// The throw-away test databases of the core's tests (SQLite file, Firebird
// database per program), shared rather than copied.
#include "core/tests/BancosTeste.cpp"
