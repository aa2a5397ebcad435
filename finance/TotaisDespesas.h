#pragma once
// The rules behind the expense totals of a period (synthetic, analytic,
// costs and the cost-centre layouts): the cash book read with bound values
// and fixed statement parts; the layouts only print what they give.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

namespace finance::despesas {

// "Tipo do relatório"
inline const QString Sintetico = QStringLiteral("Sintético");
inline const QString Analitico = QStringLiteral("Analítico");
inline const QString Custos = QStringLiteral("Custos");
inline const QString CentroAnalitico = QStringLiteral("Centro de custos - analítico");
inline const QString CentroAnalitico2 = QStringLiteral("Centro de custos - analítico 2");
inline const QString CentroSintetico = QStringLiteral("Centro de custos - sintético");
// The entries in their order; with profile switch 6 the second analytic
// cost-centre layout is the third entry.
QStringList Relatorios(bool nf06);

struct Periodo {
    QDate inicio, fim;
    bool competencia = false;   // the period applies to `Competencia` instead of `Data`
};

// "Sintético": per expense account Descricao, Despesa, Limite, Total (the
// sum of its signed rows) and Saldo (Limite + Total), by description.
report::MemoryDataSource Totais(db::Database& banco, const Periodo& p);

// The movements of each account: the expense accounts (`TipoDespesa` "T")
// or the cost accounts (NULL), optionally the rows of the fiscal books
// only, by account code or description, then by competence (or by date
// when the period is by competence).
struct OpcoesDiscriminadas {
    Periodo periodo;
    bool custos = false;
    bool somenteER = false;
    bool porDescricao = false;
};
// Rows: Data, Competencia, Despesa, Descricao, Limite, Documento,
// Historico, ValorDespesa (the row's value with the sign turned).
report::MemoryDataSource Discriminadas(db::Database& banco, const OpcoesDiscriminadas& o);

// The revenue of the period by `Data`: the sales rows' value rounded to
// cents, plus the substituted ICMS, less the discounts of the documents.
Currency Receita(db::Database& banco, const QDate& inicio, const QDate& fim);

// The cost-centre analytic layouts. `porGrupoDaConta`: the group is the
// account's (only rows whose account has a group and supergroup), else the
// row's own `Caixa.Grupo` (rows without one keep empty descriptions).
// Rows: Data, Competencia, Documento, Historico, Valor, Despesa,
// DescricaoDespesa, Grupo, DescricaoGrupo, SuperGrupo, DescricaoSupergrupo,
// TotalGrupo, TotalSuperGrupo (both totals of −Valor).
report::MemoryDataSource CentroCustos(db::Database& banco, const Periodo& p, bool porGrupoDaConta);

// The synthetic layout: supergroups, their groups and the groups' accounts,
// each with the total of −Valor of the period. Rows: Nivel (0, 1, 2),
// Codigo, Descricao, Total, in print order.
report::MemoryDataSource NiveisCentroSintetico(db::Database& banco, const Periodo& p);

}
