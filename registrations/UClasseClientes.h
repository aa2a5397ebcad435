#pragma once
// "Criar classe dos clientes" (main menu "Rotinas"): every client gets in
// `Cad_Clientes.Banco1` the letter of how late it pays, from its receivable
// titles that are not cancelled: settled titles count the days from due
// date to payment, open titles the days from due date to today (negative
// before the due date). With n titles and d days in all, m = d / n + 1
// (0 without titles): m = 0 "N", up to 5 "A", up to 15 "B", up to 35 "C",
// beyond "D". The "+ 1" keeps "N" for clients without titles and makes a
// client who pays on the due date "A".
#include "platform/db/Database.h"

#include <QChar>
#include <QDate>

namespace classe {

// The letter of a client with `titulos` titles and `dias` days of delay in all.
QChar ClasseCliente(double dias, int titulos);

// Days from one moment to another, by the calendar (a daylight-saving
// change never makes a day shorter).
double Dias(const QDateTime& de, const QDateTime& ate);

// Writes every client's letter in one transaction; `hoje` is the day open
// titles are measured to. Returns the number of clients. Throws db::Error.
int CriarClasseClientes(db::Database& banco, const QDate& hoje);

}

// The menu command: hourglass, the run, "Processo realizado com sucesso.".
// A database error goes to the error dialog and nothing is changed.
void TMIClasseClick();
