#pragma once
// "Total de pagamentos": what the firm has to pay in a period (open
// forecasts and open older payable titles) and what it paid (the cash
// book's debits), read for each layout with its filters as bound values.
#include "finance/TitulosRelatorio.h"

namespace finance::pagamentos {

// "Tipo de relatório", in the list's (sorted) order.
inline const QString Baixados = QStringLiteral("Baixados");
inline const QString BaixadosContinuo = QStringLiteral("Baixados (contínuo)");
inline const QString EmAberto = QStringLiteral("Em aberto");
inline const QString EmAbertoContinuo = QStringLiteral("Em aberto (contínuo)");
inline const QString CentroCustos = QStringLiteral("Por Centro de custos (Analítico)");
inline const QString PorEmissao = QStringLiteral("Por Emissão");
QStringList Tipos();

// ---- open payments
enum class Aberto { PorVencimento, PorEmissao, Continuo };
// One union of the open forecasts (Origem "P", "Previsões" in the
// continuous list) and the open, not cancelled older titles (Origem "C",
// "CAP" and six blanks; the supplier as Historico, the payment method as
// Observacoes, the account as Despesa), due (or, by issue, issued) in the
// period, in that date's order. Fields: Emissao, Vencimento, Documento,
// Valor, Historico, Observacoes, Origem, ER, Despesa, Cheque, then the
// computed Descricao (the account's description), ValorER ("Sim"/"Não")
// and DiaSemana (the due date's weekday name). Throws db::Error.
report::MemoryDataSource LerAbertos(db::Database& banco, Aberto tipo, const QDate& inicio, const QDate& fim);

// ---- payments made
enum class Efetuado { PorDia, Continuo, PorDocumento };
// The cash book's payments of the period: settled payable titles ("CAP",
// negative), settled forecasts ("PRE") and direct expenses ("CAI" with an
// account, negative), discounts ("Desconto(...") left out; PorDia takes
// rows not cancelled ("T"), Continuo only live rows ("F"); `operacao` (a
// code, empty: all) restricts both. PorDocumento takes every live negative
// row with an account, discounts included, ignores the operation and is in
// document order. Fields: Data, Documento, Despesa, TotValor (the amount
// with its sign turned), Historico, Descricao (the operation's), Origem,
// ER, then DescricaoDespesa and ValorER. Throws db::Error.
report::MemoryDataSource LerEfetuados(db::Database& banco, Efetuado tipo, const QDate& inicio, const QDate& fim,
                                      const QString& operacao = {});

// ---- expenses by cost centre
// The payments made as above plus the discounts granted on settlements of
// receivables ("CAR") and counter sales ("PDV"), each with its cost centre
// (`Caixa.Grupo`, `grupo` restricts it), its account and the cost centre's
// super-group, in super-group, cost-centre, account and date order. Fields:
// SuperGrupo, Grupo, DescricaoDespesa, DescricaoGrupo, DescricaoSupergrupo,
// Data, Documento, Despesa, TotValor, Historico, Descricao, Origem, ER,
// then TotalGrupo and TotalSuperGrupo (the cost centre's and super-group's
// sums of TotValor over the same selection; 0 without a code).
// Throws db::Error.
report::MemoryDataSource LerCentroCustos(db::Database& banco, const QDate& inicio, const QDate& fim,
                                         const QString& grupo = {});

// The operation of exactly that description (the first in code order);
// empty when none.
QString CodigoOperacao(db::Database& banco, const QString& descricao);

}
