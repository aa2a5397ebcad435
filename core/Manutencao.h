#pragma once
// Maintenance routines of the menu "Rotinas" that do their work themselves:
// emptying the movement and register tables, spreading last month's
// expenses over the cost of the finished products sold, and the cost update
// of finished products.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/db/Database.h"

#include <QVariantList>

namespace manutencao {

// The tables "Limpar tabelas" empties, in order (the reserved rows are
// written back after Cad_Clientes, Despesas, Numeracao and NumeracaoPedido).
const QStringList& TabelasLimpas();

// Empties those tables in one transaction and writes back the client
// "AUTO", the account "AU" and the counters' rows with every counter empty
// (numbering starts again at 1); tables this database does not have are
// skipped. `aposTabela` runs after each table is emptied (tests make it
// fail). Throws db::Error: then nothing was changed.
void LimparTabelas(db::Database& banco, const std::function<void(const QString& tabela)>& aposTabela = {});

struct Rateio {
    QDate inicio, fim;          // the previous calendar month
    double despesas = 0;        // expenses of the period
    double custoVendas = 0;     // cost of the finished products sold (T)
    double fator = 0;           // despesas / custoVendas
    bool semVendas = false;     // T = 0: nothing changed
};
// "Rateiar custos": CustoRateiado = Custo + factor × Custo for every
// finished product sold last month, in one transaction.
Rateio RateiarCustos(db::Database& banco, const QDate& hoje);

// The statement that writes CustoRateiado for the products sold in the
// period, and its values (factor, period bounds, sale types) in its order.
QString InstrucaoRateio(db::Backend b);
QVariantList ValoresRateio(db::Backend b, double fator, const QVariantList& periodo);

// The cost update of finished products: nothing to update in this system.
void AtualizarCustoProdutos();

// The menu commands with their questions and messages.
void TMILimparTabelasClick();
void TMIRateiarCustosClick();
void TMIAtualizarCustoClick();

// Registers the three commands.
void RegistrarRotinas();

inline const QString PerguntaLimpar = QStringLiteral(
    "Esta rotina apagará os registros de todas as tabelas de movimento e dos cadastros "
    "(clientes, fornecedores, produtos, contas a pagar e a receber, caixa, estoque ...). Deseja continuar?");
inline const QString MensagemLimpo = QStringLiteral("Processo realizado com sucesso");
inline const QString MensagemSucesso = QStringLiteral("Processo realizado com sucesso.");
inline const QString MensagemSemVendas = QStringLiteral("Não há vendas de produto acabado no período.");
inline const QString PerguntaAtualizarCusto =
    QStringLiteral("Esta rotina atualizará os preços de custo e venda, deseja continuar?");

}
