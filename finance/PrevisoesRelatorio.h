#pragma once
// "Previsões" reports: the open payable forecasts due in a period, read for
// each kind of report with its filters as bound values.
#include "finance/TitulosRelatorio.h"

namespace finance::previsoesrel {

// "Tipo de relatório", in the list's order.
inline const QString Sintetico = QStringLiteral("Centro de custos (sintético)");
inline const QString Analitico = QStringLiteral("Centro de custos (analítico)");
inline const QString PorVencimento = QStringLiteral("Por vencimento");
inline const QString Continuo = QStringLiteral("Por vencimento(contínuo)");
inline const QString Individual = QStringLiteral("Individual");
QStringList Tipos();

struct Filtros {
    QDate inicio, fim;
    QString grupo;          // the cost centre of "Grupo" (empty: all)
    QString despesa;        // "Individual": the account (empty: all)
    QString centroCustos;   // "Individual": the cost centre (empty: all)
};

// The rows of kind `tipo`. Fields: Dia (the due date), Emissao, Documento,
// Valor, Historico, Observacoes, Despesa, DescricaoDespesa, Grupo,
// DescricaoGrupo, ER; the synthetic kind: Grupo, DescricaoGrupo, Valor (the
// cost centre's sum). A period ending before it starts has no row.
// Throws db::Error.
report::MemoryDataSource Ler(db::Database& banco, const QString& tipo, const Filtros& f);

// The code of the cost centre / account of exactly that description (the
// first in code order); empty when none.
QString CodigoGrupo(db::Database& banco, const QString& descricao);
QString CodigoDespesa(db::Database& banco, const QString& descricao);

// The non-empty texts of the first column of `sql` (a fixed statement of
// the caller): the descriptions a report window lists.
QStringList Descricoes(db::Database& banco, const QString& sql);

}
