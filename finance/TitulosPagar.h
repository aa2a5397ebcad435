#pragma once
// The rows of the eight lists of "Títulos a pagar / pagos": the older
// payable titles (`CAPagar`) open, paid or by issue day, and the payment
// instalments of purchase orders, each with the descriptions and computed
// columns its layout prints. Restrictions are bound values of fixed
// conditions.
#include "finance/TitulosRelatorio.h"

namespace finance::titulospagar {

// "Ordenado por", in the list's (sorted) order.
inline const QString Emissao = QStringLiteral("Emissão");
inline const QString Fornecedor = QStringLiteral("Fornecedor");
inline const QString Pagamento = QStringLiteral("Pagamento");
inline const QString PagamentoFornecedor = QStringLiteral("Pagamento(fornecedor)");
inline const QString Pedidos = QStringLiteral("Pedidos (previsão)");
inline const QString Total = QStringLiteral("Total (vencimento)");
inline const QString Vencimento = QStringLiteral("Vencimento");
inline const QString Continuo = QStringLiteral("Vencimento(contínuo)");
QStringList Ordens();
// Whether the payment-method, UF and acronym choices restrict this list
// (the others print every title of the period and show no restriction).
bool Restringe(const QString& ordem);

struct Filtros {
    QDate inicio, fim;
    QString tipo;    // payment-method code (`Cad_Faturadores.Faturador`); empty: all
    QString uf;      // supplier's state; empty: all
    QString sigla;   // payment method's acronym; empty: all
    qint64 execucao = 0;   // the run's days in `Datas` (issue-date list)
};

// The rows of list `ordem`. Fields: Chave2, Fornecedor, RazaoSocial, UF,
// Emissao, Vencimento, Pagamento, Documento, Documento2, Valor (Currency),
// Tipo, Cheque, ER, TpRecebimento, Sigla, DescricaoPlanoContas, then
// ValorER ("Sim"/"Não") and Atraso (days; paid lists only, else 0).
// "Pedidos (previsão)": Chave, Vencimento, Valor, Documento, Emissao,
// RazaoSocial, UF, DescricaoRecebimento, Sigla. Throws db::Error.
report::MemoryDataSource Ler(db::Database& banco, const QString& ordem, const Filtros& f);

// Delay of a paid title: in "Pagamento" the days after the due date (0 when
// paid on or before it); in "Pagamento(fornecedor)" the signed days from the
// due date to the payment (negative when paid early). 0 while unpaid.
int AtrasoPagamento(const QDate& vencimento, const QDate& pagamento, bool comSinal);

// Follow-up notes of the titles (`AcompanhamentoCAP`), by title key, in
// date order: Data, Historico.
QHash<qint64, QList<QPair<QDateTime, QString>>> Acompanhamentos(db::Database& banco, const QList<qint64>& titulos);

}
