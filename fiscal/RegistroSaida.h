#pragma once
// The register of exits: the statements that read the period's documents
// of the fiscal books (one group per document and ICMS and IPI rate), the
// formulas that turn a group into a register row, and the run that gathers
// the rows for a period.
#include "fiscal/LivroFiscal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace fiscal {

// The kind of client the analytic register keeps.
enum class PessoaRegistro { Todos, Fisica, Juridica };

// One document at one ICMS and IPI rate, as the statement groups it.
struct GrupoSaida {
    QString Documento, Cliente, CFOP;
    QDateTime Emissao;
    bool cancelado = false;
    bool consumidorFinal = false;   // the client's `Consumidor` is "T"
    double Aliquota = 0;
    double ValorTotal = 0, ValorICMSEst = 0, ValorIPI = 0, ReducaoBase = 0, ValorICMSReducaoBase = 0;
    double ICMSubstValor = 0;        // the document's substitution amount
    double TotalMercadorias = 0;     // goods total of the document (0 when missing)
};
LinhaLivro LinhaDaSaida(const GrupoSaida& g);

// The statements, built afresh from their base text and the run's option
// (the option narrows only the groups, never the goods totals).
QString SQLRegistroSaida(PessoaRegistro pessoa);
QString SQLTotalSaida();

// Reads the period (inclusive, dates at midnight) and returns the rows in
// the order of issue and number; groups without a number are skipped.
std::vector<LinhaLivro> GerarRegistroSaida(db::Database& banco, const QDate& inicio, const QDate& fim,
                                           PessoaRegistro pessoa);

}
