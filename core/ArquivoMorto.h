#pragma once
// The archive of old records ("arquivo morto"): every movement up to a limit
// date is deleted after its balances are carried forward into opening rows
// dated on that day, one cash row per internal current account and per bank
// operation and one stock row per product, lot, storage place and fiscal mark
// (with its volumes). Registers stay.
//
// The whole run is one transaction that holds the movement tables against
// other writers: either the balances are read, the movements deleted and
// the opening rows written, or nothing changes. Opening rows of an earlier
// run on the same limit date count in the new balances and are replaced.
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <functional>

namespace arquivomorto {

inline const QString HistoricoConta = QStringLiteral("Saldo Inicial - Arquivo morto");
inline const QString HistoricoOperacao = QStringLiteral("Saldo inicial - arquivo morto");
inline const QString HistoricoEstoque = QStringLiteral("Quantidade final - Arquivo morto");
inline const QString OperacaoConta = QStringLiteral("AM");
inline const QString Chave1Estoque = QStringLiteral("AMort");
inline const QString MensagemSucesso = QStringLiteral("Processo realizado com sucesso");

// "Este processo levará alguns minutos, a data limite é dd/mm/aaaa, deseja continuar ?"
QString Pergunta(const QDate& limite);

// What a run wrote.
struct Resultado {
    int contas = 0;       // account opening rows
    int operacoes = 0;    // operation opening rows
    int estoques = 0;     // stock opening rows
};

// Called between the steps of a run with the step done and the number of
// steps; an exception thrown from it undoes the run.
using Progresso = std::function<void(int passo, int total)>;

// Runs the archive up to `limite` (inclusive) on `banco`. Throws db::Error
// (tables held by another workstation, a failed statement); nothing is
// changed then.
Resultado Arquivar(db::Database& banco, const QDate& limite, const Progresso& progresso = {});

}
