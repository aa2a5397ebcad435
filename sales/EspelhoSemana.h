#pragma once
// The weekly mirror (sales, profit and expenses per week of a period) and
// the service graph (stock rows per hour of the day).
//
// Weeks are numbered in memory, never stored: `Estoque.Semana` holds the
// weight of the freight documents' stock rows. The walk goes over the rows
// in date order, each table from its own first row: the first row opens
// week 1; a row dated more than 6 days after the row that opened the
// current week opens the next one (more than 13 days: two weeks later, more
// than 20: three, so a gap of three weeks or more counts as three).
#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QVariant>
#include <optional>

namespace sales::semanas {

// The week number of each date (dates in ascending order).
QList<int> Numerar(const QList<QDate>& datas);

// A line of the week legend: week k runs seven days from the period's first
// day + 7 (k - 1). Lines go on while the final date lies after the previous
// week's last day (the first one while it lies after the initial date), up
// to 28 lines.
struct LinhaLegenda {
    int semana = 0;
    QDate inicio, fim;
};
inline constexpr int LinhasLegenda = 28;
QList<LinhaLegenda> Legenda(const QDate& inicio, const QDate& fim);

// The sums of one week number. A series without rows in that week is empty.
struct Semana {
    int numero = 0;
    std::optional<double> venda;      // exits not cancelled: -(Q x P)
    std::optional<double> lucro;      // -(Q x P - Q x Custo) of those exits, plus the week's production
    std::optional<double> despesas;   // cash rows of an expense account other than "AU": -Valor
};
// Stock rows other than "Entrada" (cancelled ones too) and cash rows of the
// period, both days included; the weeks in ascending order.
QList<Semana> Somas(db::Database& banco, const QDate& inicio, const QDate& fim);

// Stock rows not cancelled per hour of posting; rows without an hour count
// in a group of their own (an invalid `hora`), after the hours.
struct Hora {
    QVariant hora;
    int total = 0;
};
QList<Hora> Atendimento(db::Database& banco, const QDate& inicio, const QDate& fim);

}
