#pragma once
// Production planning on the work table `NecessidadeProducao`: the
// requirement (typed finished products exploded one level into their raw
// materials) and the scheduling (products sold in a period whose minimum,
// reservations, stock and open orders call for production). Each run owns
// its rows (`Execucao`: workstation, login and window) and touches no other.
#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace producao {

inline const QString JanelaNecessidade = QStringLiteral("TFNecessidadeProducao");
inline const QString JanelaProgramacao = QStringLiteral("TFProgramacaoProducao");
inline const QString MensagemProcessoRealizado = QStringLiteral("Processo realizado com sucesso");

// The run of `janela` on this workstation for the logged-in user.
QString ExecucaoAtual(const QString& janela);

// ---- requirement
// Deletes the run's exploded rows ("F") and writes, for each typed row
// ("T"), one "F" row per raw-material line of its product's formula:
// quantity x line quantity. One transaction.
void ExplodirNecessidade(db::Database& banco, const QString& execucao);
// "Limpar dados": the run's typed rows.
void LimparNecessidade(db::Database& banco, const QString& execucao);

// ---- scheduling
struct LinhaProgramacao {
    QString produto, descricao;
    double reservas = 0, estoque = 0, estoqueProducao = 0, minimo = 0, necessidade = 0, produzir = 0;
};
// Candidates of the period (inclusive) replace the run's rows; `superGrupo`
// empty is "Todos". One transaction.
void ExecutarProgramacao(db::Database& banco, db::Database& cadastros, const QString& execucao, const QDate& inicio,
                         const QDate& fim, const QString& superGrupo);
// The run's rows whose need is above zero, in product order.
QList<LinhaProgramacao> ResultadoProgramacao(db::Database& banco, db::Database& cadastros, const QString& execucao);
// "Alterar quantidade a produzir": the row's correction so that Produzir
// becomes `valor`.
void AlterarQuantidadeProduzir(db::Database& banco, const QString& execucao, const LinhaProgramacao& linha,
                               double valor);
// The quantity of the order created for a row: whole, halves to the even neighbour.
double QuantidadeOrdem(double produzir);
// Creates one order per row (today, the product, the quantity of
// `QuantidadeOrdem`, the key as document) and clears the products'
// `DataProduzir`, in one transaction. Returns the keys written.
QStringList CriarOrdensProgramadas(db::Database& banco, db::Database& cadastros,
                                   const QList<LinhaProgramacao>& linhas);

}
