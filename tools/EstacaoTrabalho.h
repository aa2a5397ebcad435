#pragma once
// What a workstation does all day against the shared database, driven from
// outside the windows for the load benchmark and the kill trials: a freight
// document posted with its instalments (key from the document counter), a
// few open titles settled with their cash rows and voucher, a bank return
// file of the collection account read and applied, a number taken from a
// counter. Each action is one user action: one transaction, all or nothing.
//
// Afterwards VerificarInvariantes reads the whole database and lists every
// rule a crash or a concurrent workstation could have broken.
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <random>

namespace estacoes {

// The collection account of the return files (Itaú CNAB 400) and the cash
// account of the settlements.
inline const QString ContaRetorno = QStringLiteral("05");
inline const QString ContaCaixa = QStringLiteral("01");
// Instalments of every posted document (the payment method's terms).
inline constexpr int ParcelasPorDocumento = 3;

// Declares the owners' tables (core, receivables, sales, finance, stock,
// bank collection) once per process.
void DeclararTabelas();
// Creates the tables and the rows every action needs (client, payment
// method, accounts). Run once on an empty database, before the stations.
void PrepararBanco(db::Database& banco);

// The date the stations post with.
inline const QDate DiaTrabalho(2026, 6, 15);

// A freight document with ParcelasPorDocumento instalments; its key.
QString LancarDocumento(db::Database& banco, std::mt19937& sorte);
// Settles up to `quantos` open titles of the posted documents in one
// settlement (the oldest first, a few skipped at random), or those of one
// document (`documento`: a station settles what it posted, as clerks do);
// the number settled, 0 when none was open.
int BaixarTitulosAbertos(db::Database& banco, std::mt19937& sorte, int quantos = 3, const QString& documento = {});
// Creates `quantos` titles on the collection account (one transaction),
// writes the bank's return file naming them into `pasta` (written whole
// before it is read) and runs the return on it. Returns the file.
QString ProcessarRetorno(db::Database& banco, const QString& pasta, std::mt19937& sorte, int quantos = 3);
// A number from the counter of settlement protocols, in a transaction of its own.
QString TomarNumero(db::Database& banco);

// Every rule broken (empty when the database is sound): documents whole,
// instalments consistent, no key used twice or skipped and counters ahead of every
// key issued, cash rows only for settled titles and one per settled title,
// a voucher number for every settlement, every return file in `pastaRetornos` applied
// whole (each title it names settled and its processed row) or not at all.
QStringList VerificarInvariantes(db::Database& banco, const QString& pastaRetornos);

}
