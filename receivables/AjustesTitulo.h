#pragma once
// What the receivables list does to one title besides settling it: the
// late interest of the interest dialog, the addition or discount with its
// pair of cash rows, and the returned cheque that reopens the debt. Each
// operation is one transaction: all its rows or none.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "receivables/TitulosReceber.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace receivables {

// ---- late interest

enum class ModoJuros {
    Taxa,        // monthly rate in percent over 30 days
    Mora,        // the daily amount typed
    TotalMora,   // the amount typed is the whole interest
};

// What the interest dialog holds when a calculation runs; texts as typed.
struct EntradaJuros {
    QString taxa, multa, mora;
    QDate data;            // the interest title's due date
    QDate vencimento;      // the late title's due date
    Currency valorTitulo;
};

struct ResultadoJuros {
    QString erro;          // empty when the calculation ran
    Currency diario;       // the interest of one day (the whole of it by total), as shown
    qint64 dias = 0;
    Exact multaPercentual;
    // The interest of the period: the exact daily interest times the days,
    // as the amount of four places the interest title takes.
    Currency periodo;
    // What the interest title will hold (ValorJuros): shown as it is charged.
    Currency total;
    Currency juros() const { return periodo; }
};

inline const QString MensagemDataAnterior = QStringLiteral("A data não pode ser anterior ao vencimento do título.");
// The dialog's boxes, as a refusal names them ("'3x' não é um valor válido
// para Taxa %.").
inline const QString RotuloTaxa = QStringLiteral("Taxa %");
inline const QString RotuloMulta = QStringLiteral("Multa (%)");
inline const QString RotuloMora = QStringLiteral("Mora ($)");

// Reads the dialog's numbers (empty rate and fine read as 0; no sign, the
// rate and fine percentages of three whole digits) and computes.
ResultadoJuros CalcularJuros(ModoJuros modo, const EntradaJuros& e);

// ---- addition or discount

struct AjusteTitulo {
    Currency valor;             // cents, without a sign: `desconto` gives it
    QString motivo;             // as typed
    bool desconto = false;
    QString planoContas;        // account of the counterpart row
    QString centroCustos;       // its cost centre (`Despesas.Grupo`)
    // The title's value as the list showed it; unset: not checked.
    std::optional<Currency> valorVisto{};
};

// The automatic row, the account row and the title's new `Valor`, in one
// transaction; `hoje` is the posting date. The title must still be open,
// not cancelled and of the value shown; otherwise (another workstation
// changed it) db::Stale and nothing is written. An amount of zero, with a
// sign or with more than cents is refused (db::Error): the title, its list
// and the cash book show cents, and agree. Throws db::Error.
void AcrescimoDesconto(db::Database& banco, qint64 chave2, const AjusteTitulo& a, const QDate& hoje);

// ---- returned cheque

struct DevolucaoCheque {
    QDate data;          // the day the cheque came back
    QString operacao;    // financial operation debited
    QString planoContas; // empty: the automatic account
};

inline const QString MensagemJaDevolvido = QStringLiteral("Este título já foi devolvido anteriormente.");

// The first of `chaves` already returned, or 0.
qint64 PrimeiroDevolvido(db::Database& banco, const QList<qint64>& chaves);

// Returns the cheques of `chaves` (the current title alone when
// `selecao` is false): per title the debit row, the mark "CA" and the new
// open "CD" title. All of them or none: a title no longer settled, or
// returned meanwhile at another workstation, stops the run before anything
// is written (db::Stale). The window tells a title it already shows as
// returned beforehand (PrimeiroDevolvido). `aposTitulo` (may be empty)
// hears each title done. Throws db::Error.
void DevolverCheques(db::Database& banco, const QList<qint64>& chaves, bool selecao, const DevolucaoCheque& d,
                     const std::function<void(int feitos, int total)>& aposTitulo = {});

}
