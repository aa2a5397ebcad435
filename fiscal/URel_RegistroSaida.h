#pragma once
// Printouts of the register of exits on the registers' frame: the analytic
// one reads the rows of a run with its CFOP summary; the synthetic one reads
// the period's goods sales directly, one line per document, with running
// balances of value and weight.
#include "fiscal/URel_RegistroEntrada.h"

#include <QDate>

namespace fiscal {

class TFRel_RegistroSaida : public RegistroAnalitico {
public:
    // Reads the rows of the run `execucao` (by number) with their client and
    // CFOP text, and the run's CFOP summary. The totals count every line (a
    // cancelled line carries zeros): the value rounded to the cent line by
    // line, the others as stored.
    TFRel_RegistroSaida(db::Database& banco, const report::DadosEmpresa& empresa, const QString& execucao);
};

class TFRel_RegistroSaida193 : public MolduraRegistro {
public:
    // The goods sales of the fiscal books issued from `inicial` to `fim`
    // (inclusive, at midnight), by issue date and number.
    TFRel_RegistroSaida193(db::Database& banco, const report::DadosEmpresa& empresa, const QDate& inicial,
                           const QDate& fim);

    // Totals of the documents that are not cancelled.
    double TotalVolumes = 0, TotalComissao = 0, TotalNF = 0, TotalLiquido = 0;

    // The statement of the documents (parameters: the two dates).
    static QString SQLVendas();
};

}
