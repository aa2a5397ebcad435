#pragma once
// The tables the application core owns and every subsystem shares: the
// counter rows, the audit table, the settings row, the company row and the
// registers kept by the shared data module.
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QList>
#include <functional>

namespace core {

// Declares every table of the core in the schema registry (the first call
// does it; later calls do nothing). Start-up and tests call it before
// creating tables.
void DeclararTabelas();

// The declarations made by DeclararTabelas.
QList<const db::TableDef*> TabelasDoNucleo();

// Creates whatever is missing of every declared table (also other
// subsystems' declarations made so far), the counter rows when missing and,
// on a fresh installation (or one whose first start was cut short), the
// settings row. Throws db::Error; a failure the file or the server explains
// (no space, no permission, locked, read-only, damaged) says so, naming
// the database.
void CriarTabelas(db::Database& banco);

// Told how far the creation of tables has come, and able to stop it
// (returning false), while the start-up creates them; empty: nobody is.
void DefinirProgressoCriacao(db::EnsureProgress progresso);

// While the start-up waits (`espera` set), the writes that follow the
// tables' commit (the tax numbers' trigger, the counter and settings rows,
// the municipalities, the index statistics, the cash book's first rows)
// run off its thread, and
// `espera` is called about every 50 ms until they are done: each commit of
// them may keep a server on a slow disk busy for a second or more. Empty:
// they run on the caller's thread.
void DefinirEsperaCriacao(std::function<void()> espera);

// Runs `trabalho`, writes of the start-up on `banco`, as DefinirEsperaCriacao says.
void GravarNaCriacao(db::Database& banco, const std::function<void()>& trabalho);

}
