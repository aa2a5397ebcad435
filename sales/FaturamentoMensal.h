#pragma once
// Monthly billing of a year: the net sales of every product month by month,
// by product group, with the product's total, its monthly average and its
// share of the group and of the whole.
#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace sales::faturamentomensal {

// The first and last day of a month (February ends on the 29th in leap years).
QDate InicioMes(int ano, int mes);
QDate FimMes(int ano, int mes);
// The month's column title: its long Portuguese name ("janeiro").
QString TituloMes(int mes);

// Codes of the chosen restrictions (empty: all).
struct Filtros {
    QString uf, cliente, vendedor, supergrupo;
};

using Meses = std::array<std::optional<double>, 12>;

struct Produto {
    QString grupo, produto, descricao;
    Meses meses;            // empty: nothing sold that month
    QVariant media;         // invalid in January of the current year
    double total = 0;
    double percentualGrupo = 0, percentualTotal = 0, percentualAcumulado = 0;
    bool impresso = false;  // some month not 0
};

struct Totais {
    std::array<double, 12> meses{};
    double media = 0, total = 0, percentualTotal = 0;
};

struct Grupo {
    QString grupo, descricao;
    double totalVenda = 0;   // the group's sales in the year
    Totais totais;
};

struct Resultado {
    QList<Grupo> grupos;       // in code order
    QList<Produto> produtos;   // by group, then code; also those not printed
    Totais geral;
};

// Sales counted: stock exits ("Saída", "Saída2") invoiced or pending
// (`Faturado` "1" or "2"), not cancelled, at their net value. The state,
// client and seller restrict the values; the supergroup the groups. The
// average: in the current year (that of `hoje`) the months before the
// current one, empty in January; any other year the twelve months / 12.
// With no sales the percentages are 0.
Resultado Calcular(db::Database& banco, int ano, const Filtros& filtros, const QDate& hoje = QDate::currentDate());

}
