#pragma once
// The remittance run of the receivables window: select the account's titles
// not yet sent (or sent today), write the file, stamp the titles, advance
// the counters. All or nothing: an error leaves no file, no stamp and the
// counters as they were.
#include "bankcollection/Remessa.h"

#include <functional>

namespace remessa {

struct OpcoesRemessa {
    QDate hoje;          // the run's date
    QTime agora;         // the run's time; invalid: the clock's
    QString pasta;       // CaminhoRemessa
    // Called at each step ("arquivo", "carimbo", "confirmar"); a test throws
    // from it to see that a failed run leaves nothing behind.
    std::function<void(const QString& etapa)> etapa;
};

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

}
