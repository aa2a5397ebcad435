#pragma once
// The state of a receivable title, read from its fields. Each state is one
// SQL condition, defined here once: the settlement views and their totals,
// the fiscal reports and bank collection all take it from here, so a title
// is in the same state for every reader. "Today" is a bound value, never a
// date written into the text.
//
//   const auto c = receivables::Condicao(EstadoTitulo::BaixadoDataFutura, banco.backend(), hoje);
//   db::sql::exec(banco, "SELECT SUM(CAReceber.Valor) FROM CAReceber WHERE " + c.texto, c.valores);
//
// or, on a statement with optional parts:
//
//   receivables::DeclararEstado(comando, EstadoTitulo::Aberto);     // once
//   receivables::UsarEstado(comando, EstadoTitulo::Aberto, banco.backend(), hoje);
#include "core/ComandoSQL.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace receivables {

enum class EstadoTitulo {
    // `Cancelado` = "F".
    NaoCancelado,
    // Rows every list of titles starts from: not cancelled and with a value.
    Listavel,
    // Not cancelled, with a value, neither settled nor sold.
    Aberto,
    // Open, and not a pre-dated cheque (a returned cheque "CD" counts as
    // open): the open view when pre-dated cheques are listed apart.
    AbertoSemChequePre,
    // Open, with a cheque number, and not a returned cheque "CD".
    ChequePreDatado,
    // Credit sold, not yet settled.
    Vendido,
    // Settled and not consumed by a split or unification ("PA", "UA").
    Baixado,
    // Settled up to today (the grid of settled titles).
    BaixadoAteHoje,
    // Settled with a date after today.
    BaixadoDataFutura,
    // Settled as the source of a split or unification ("PA", "UA").
    Consumido,
    // Sent to the bank in a remittance file.
    EnviadoBanco,
    // `Cancelado` = "T" (the row stays).
    Cancelado,
};

// A condition and the values of its "?" marks, in order.
struct CondicaoEstado {
    QString texto;
    QVariantList valores;
};

// The condition of `e` on the columns of `tabela` (the table name or its
// alias in the statement: a plain identifier). `hoje` is bound where the
// state depends on the date.
CondicaoEstado Condicao(EstadoTitulo e, db::Backend b, const QDate& hoje,
                        const QString& tabela = QStringLiteral("CAReceber"));

// The state's name as a condition of a ComandoSQL ("Aberto", "Vendido" ...).
QString NomeEstado(EstadoTitulo e);

// Declares the state's condition on `comando` under NomeEstado(e).
void DeclararEstado(core::ComandoSQL& comando, EstadoTitulo e, const QString& tabela = QStringLiteral("CAReceber"));
// Switches the declared state on, with today's value where it has one.
void UsarEstado(core::ComandoSQL& comando, EstadoTitulo e, db::Backend b, const QDate& hoje);

}
