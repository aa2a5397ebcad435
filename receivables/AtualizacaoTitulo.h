#pragma once
// The interest title: a new open title of origin "JU" charging a percentage
// of a title's value plus an amount. The interest command of the receivables
// list and the bank return reader both make it through here.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "receivables/TitulosReceber.h"

#include <QDate>
#include <QString>

namespace receivables {

struct ParametrosJuros {
    Exact percentual;           // fine, percent of the title's `Valor`
    Currency valor;             // interest amount (four decimals)
    QDate vencimento;           // due date of the interest title (the dialog's date)
    QString planoContas;        // chosen account; empty: the client's
    QDate emissao = QDate::currentDate();
    // How many interest titles the title had when the clerk opened the
    // dialog (ContarTitulosJuros); -1: not checked. One made meanwhile at
    // another workstation would charge the same interest twice.
    int jurosVistos = -1;
};

// The interest titles ("JU") already made for `titulo`: those of its
// document key, document and client.
int ContarTitulosJuros(db::Database& banco, const Titulo& titulo);

// The interest title's value: `Valor` × percentage ÷ 100 + amount, computed
// exactly and rounded once to the cent, a half cent going to the even cent.
Currency ValorJuros(Currency valorTitulo, const Exact& percentual, Currency valor);

// Appends the interest title of `titulo` (read by LerTitulo, so its client's
// account is at hand) and returns its `Chave2`. Copies `Chave`, `Cliente`,
// `Documento`, `Cheque`, `Responsavel`, `Tipo`, `Agencia`, `Banco`,
// `Portador` and `PP` from the title. Runs in the caller's transaction, or
// in its own. The title must still be open, not cancelled and of the value
// read; otherwise (another workstation changed it) db::Stale and nothing
// is written. A negative fine or interest is refused (db::Error). Reopening
// the list and telling the user stay with the caller. Throws db::Error.
qint64 AtualizacaoTitulo(db::Database& banco, const Titulo& titulo, const ParametrosJuros& p);

}
