#pragma once
// Splitting a receivable title into instalments and unifying titles of one
// client, and the undo of both. The plan of a split lives in memory while
// the user types it; committing it writes the instalments and settles the
// source in one transaction, so a crash never leaves instalments beside a
// still open source. Every operation here is one user action, all or nothing.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace receivables {

// One instalment typed in the split dialog.
struct Parcela {
    QDate vencimento;
    QString documento, banco, agencia, cgcCheque, cheque;
    QString tipo;          // payment method (`Cad_Faturadores.Faturador`)
    QString portador;      // financial operation
    QString planoContas;
    Currency valor;
};

// What is still to split: the title's value minus the instalments.
Currency SaldoParcelamento(Currency valorTitulo, const QList<Parcela>& parcelas);
// A further instalment is offered while the balance rounded to the cent
// (halves to even) is above zero.
bool OferecerOutraParcela(Currency saldo);
// The instalments, summed in ten-thousandths, match the title within 0.009.
bool ParcelamentoConfere(Currency valorTitulo, const QList<Parcela>& parcelas);
// The gross values (`Valor2`) of the instalments `valores` of a title of
// `valorTitulo` and `valor2Titulo`: the title's gross over its net times
// each instalment, rounded once to the cent (halves to even). When the
// instalments add up to the title's value exactly, `valor2Titulo` is shared
// over them by largest remainder instead, so they add up to it and each
// stays within a cent of its exact share. A title of value zero: each
// instalment's own value.
QList<Currency> Valor2Parcelas(Currency valorTitulo, Currency valor2Titulo, const QList<Currency>& valores);
// Digits of a CPF / CGC as stored (at most 14, separators dropped).
QString DigitosCGCCheque(const QString& texto);
// A returned cheque ("CD" or "CA") was written for this CPF / CGC.
bool SacadoComChequeDevolvido(db::Database& banco, const QString& cgc);

struct OpcoesParcelamento {
    QDate hoje = QDate::currentDate();
    // The title's value the dialog showed and the plan was typed against;
    // unset: not checked.
    std::optional<Currency> valorVisto;
    // Called inside the transaction after the rows are written (a test
    // throws here to see everything undone).
    std::function<void()> antesDeConfirmar;
};

// Writes the instalments of `chave2` as open "PN" titles and settles the
// source as "PA" with the group number `Unificado` = its `Chave2`. One
// transaction. The source must still be open, not cancelled and of the
// value shown; otherwise (another workstation settled, sold or changed it)
// db::Stale and nothing is written. Returns the new titles' keys. Throws
// db::Error.
QList<qint64> GravarParcelamento(db::Database& banco, qint64 chave2, const QList<Parcela>& parcelas,
                                 const OpcoesParcelamento& opcoes = {});

enum class ResultadoDesfazer { SemGrupo, TitulosBaixados, Desfeito };

// The source row the origin view showed when the clerk asked for an undo:
// it must still be a settled source of the group, of that origin, or
// another workstation undid the group meanwhile (db::Stale).
struct FonteVista {
    qint64 chave2 = 0;
    QString origem;
};

// Undoes the split of group `grupo` (also what a partial settlement made):
// refused while an instalment was settled or sold; else the sources go back
// to open titles of origin "0" and the instalments are deleted, in one
// transaction. A group without a "PA" source (a unification): SemGrupo,
// nothing changed. Throws db::Error.
ResultadoDesfazer DesfazerParcelamento(db::Database& banco, qint64 grupo, const std::optional<FonteVista>& vista = {});

// The titles of `titulos` (grid order) whose client differs from the first one's.
QList<qint64> TitulosDeOutroCliente(db::Database& banco, const QList<qint64>& titulos);

struct OpcoesUnificacao {
    QDate hoje = QDate::currentDate();
    // "MSSQL" back-end: a counter-sale reference title makes the new title
    // a counter-sale one too; with profile 244 a "CD" source keeps "CD".
    bool mssql = false;
    bool perfil244 = false;
    std::function<void()> antesDeConfirmar;
};

struct ResultadoUnificacao {
    qint64 grupo = 0;       // the `Chave2` of the last source
    qint64 titulo = 0;      // the new "UN" title
    Currency valor, valor2;
};

// Settles `titulos` (grid order, at least two, of one client) as sources
// and writes the "UN" title of their total due on `vencimento`. One
// transaction. Every source must still be open and not cancelled; one
// settled, sold or cancelled meanwhile at another workstation throws
// db::Stale and nothing is written. Throws db::Error.
ResultadoUnificacao UnificarTitulos(db::Database& banco, const QList<qint64>& titulos, const QDate& vencimento,
                                    const OpcoesUnificacao& opcoes = {});

// Undoes the unification of group `grupo`: refused while the "UN" title was
// settled or sold; else every settled "UA" source of the group goes back to
// an open title ("0"; a "CD" source kept "CD" and keeps it) and the "UN"
// title is deleted. A group without a "UN" title (a split, a partial
// settlement): SemGrupo, nothing changed.
ResultadoDesfazer DesfazerUnificacao(db::Database& banco, qint64 grupo, const std::optional<FonteVista>& vista = {});

}
