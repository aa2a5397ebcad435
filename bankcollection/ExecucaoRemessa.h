#pragma once
// The remittance runs of the receivables and contract windows: select the
// account's titles not yet sent (or sent today), write the file, stamp the
// titles, advance the counters. All or nothing: an error leaves no file, no
// stamp and the counters as they were.
#include "bankcollection/Remessa.h"

#include <QSet>
#include <functional>
#include <optional>

namespace remessa {

struct OpcoesRemessa {
    QDate hoje;          // the run's date
    QTime agora;         // the run's time; invalid: the clock's
    QString pasta;       // CaminhoRemessa
    // Called at each step ("arquivo", "carimbo", "confirmar"); a test throws
    // from it to see that a failed run leaves nothing behind.
    std::function<void(const QString& etapa)> etapa;
    // The titles already stamped today when the clerk started the run
    // (EnviadosHoje): sending them again is a re-run of the day's file. A
    // title selected with today's stamp that is not among them was sent
    // meanwhile by another workstation: the run stops with db::staleMessage()
    // and nothing is written. Unset: not compared.
    std::optional<QSet<qint64>> enviadosVistos;
};

// The titles of the window's table (`CAReceber` or `Contratos`) stamped
// with `hoje`.
QSet<qint64> EnviadosHoje(db::Database& banco, receivables::JanelaCobranca janela, const QDate& hoje);

struct ResultadoRemessa {
    bool ok = false;
    QString mensagem;     // success text, or what stopped the run
    QString arquivo;      // the written file
    QString anterior;     // where an earlier file of the same name went
    QList<qint64> carimbados;   // Chave2 of the titles written and stamped
};

// The selection's order by the window's search field (fixed list; anything
// else orders by due date).
QString OrdemRemessaReceber(const QString& campoLocalizar);

ResultadoRemessa ExecutarRemessaReceber(db::Database& banco, const ParametrosRemessa& p,
                                        const receivables::VisaoCobranca& visao, const OpcoesRemessa& o);

// The contract titles' order by the contracts window's search field
// ("Vencimento", "Documento", "NFSe", "Valor"; anything else: due date).
QString OrdemRemessaContratos(const QString& campoLocalizar);

// True in the installation that selects its contract titles by emission
// date ("Emissão limite": titles issued on the chosen day) instead of the
// due-date limit: the company's tax number `cgcEmpresa` is the one named by
// [Quorel] CNPJRemessaContratosPorEmissao (empty by default: none).
bool RemessaContratosPorEmissao(const QString& cgcEmpresa);

// The contract window's run: the open contract titles of the window's
// client, service and period filters (`visao.condicoes` on columns of
// `Contratos`) that belong to the account, not sent or sent today, due up
// to `p.DataLimite` (or issued on it, see RemessaContratosPorEmissao), in
// the window's order. Stamps `Contratos.Cobranca` of exactly the titles
// written; the account's `SequencialCNAB` is left alone.
ResultadoRemessa ExecutarRemessaContratos(db::Database& banco, const ParametrosRemessa& p,
                                          const receivables::VisaoCobranca& visao, const OpcoesRemessa& o);

}
