#pragma once
// Receivable instalments of a document: the split of an amount over the
// terms of a payment method, and the rows written into `CAReceber`. The
// freight document builds them with creator "V" and origin "0"; pending
// orders sent to sales and counter sales reuse the same routine with their
// own origin, creator and responsible text.
#include "core/Titulos.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace sales {

inline const QString MensagemTitulosBaixados =
    QStringLiteral("Existem títulos baixados, os títulos não serão recalculados");

// One instalment of a split: its number, the count, the term in days and the amount.
struct Parcela {
    int numero = 0;
    int quantidade = 0;
    double dias = 0;
    Currency valor;
};

// Number of instalments of twelve terms (`Prazo01` ... `Prazo12`): the
// highest position from 2 to 12 holding a term, else 1. Empty positions
// below it are instalments due on the issue date.
int QuantidadeDeParcelas(const QList<double>& prazos);

// The split: each of the first n - 1 instalments gets total / n rounded to
// the cent (halves to even), the last the rest; instalments of 0.00 are left
// out, so the list may be shorter than the count.
// `quantidade` > 0 gives the count instead (terms counted by the caller).
QList<Parcela> DividirParcelas(Currency total, const QList<double>& prazos, int quantidade = 0);

// The split by a typed count: instalments 1 to n - 1 get total / n rounded
// to the cent (halves to even), the last the rest; every instalment is kept,
// also one of 0.00, each `intervalo` days after the previous one (`dias`
// counts from the first due date). n below 1 gives none.
QList<Parcela> DividirEmParcelas(Currency total, int n, int intervalo = 30);

// The amount a freight document's instalments divide: `Base`; profile 244
// adds the stored ICMS value; profile 385 grosses `Base` up by the ICMS rate
// (Base / (1 - rate/100)), split by the same rule when there are several
// instalments. A rate of 100 % or more cannot gross anything up: `Base`.
Currency ValorParcelavel(Currency base, Currency icmSubstValor, double icms);

// The suffix of instalment i of n ("P2/3") and its full document number.
QString SufixoParcela(int numero, int quantidade);
// A title's number after its document was renamed: the new number with the
// suffix rebuilt from the old one's "P<i>/<n>"; a title without that suffix
// takes the new number.
QString RenomearTitulo(const QString& tituloAntigo, const QString& novoDocumento);

// What one call of CalcularCAR writes.
struct ParametrosCAR {
    QString chave;              // owning document (`CAReceber.Chave`)
    QString documento;          // number the suffix follows
    QString formaRecebimento;   // `Cad_Faturadores.Faturador`
    QDate emissao;
    Currency valor;             // the amount to divide
    QString cliente;            // who pays
    double comissVendedor = 0;
    QString origem = QStringLiteral("0");
    QString criador = QStringLiteral("V");
    QString responsavel;        // login name (some callers add a stamp)
    // A term counts when it holds a value, 0 included (the pending orders);
    // by default only non-zero terms count.
    bool prazoPreenchidoConta = false;
};

struct ResultadoCAR {
    int quantidade = 0;         // instalment count of the terms (0 when none were made)
    QString aviso;              // for the user, when not empty
};

// Appends the instalments (callers delete the old ones first). An amount of
// 0 makes none; a payment method that is not registered makes none and says
// so. Runs in the caller's transaction, or in its own. Throws db::Error.
ResultadoCAR CalcularCAR(db::Database& banco, const ParametrosCAR& p);

// The document's instalments (creator `p.criador`) brought to what
// CalcularCAR makes of `p`, in the caller's transaction (else its own):
// rows as a rebuild leaves them, one for each instalment `p` makes, take
// the new amounts in place (none written when they already have them);
// otherwise they are deleted and built again. For the postings that follow
// a document's rows, where only the amount moves. The caller has checked
// that none is blocked. Throws db::Error.
ResultadoCAR AcertarParcelas(db::Database& banco, const ParametrosCAR& p);

// The instalments of a receipt type taken at the counter: n titles due every
// 30 days from the first due date, "P i/n", the gross share in `Valor2`, the
// share less the payment method's fee in `Valor`, the whole receipt value in
// `VLOriginal`.
struct ParametrosParcelasBalcao {
    QString chave;              // the sale's key
    QString formaRecebimento;   // code as typed (`Tipo`)
    QString historico;          // the payment method's description
    QDate emissao;              // the sale day
    QDate primeiroVencimento;
    int quantidade = 1;
    Currency valor;             // the receipt value
    double taxa = 0;            // `Taxa01`, percent
    QString cliente;            // empty: not written
    QString responsavel;
    QString origem = QStringLiteral("1");
    QDate hoje;                 // `Dias` counts from it (empty: today)
    // The net value of a gross share (empty: ValorLiquidoParcela).
    std::function<Currency(Currency bruto, double taxa)> liquido;
    // `Valor` as the split of the net total (100 - taxa) x valor / 100 to the
    // cent instead of each share less its fee (`liquido` is then unused).
    bool liquidoPeloTotal = false;
    // `VLOriginal` is the instalment's `Valor` instead of the receipt value.
    bool vlOriginalLiquido = false;
};
// The net total of a receipt value: (100 - taxa) x valor / 100 to the cent.
Currency LiquidoTotalRecebimento(Currency valor, double taxa);
// The net share of a gross instalment: (gross - fee% of gross) to the cent.
Currency ValorLiquidoParcela(Currency bruto, double taxa);
// Appends the titles in order (the caller's transaction, or its own) and
// returns their `Chave2`. Throws db::Error.
QList<qint64> GravarParcelasBalcao(db::Database& banco, const ParametrosParcelasBalcao& p);

// Why an instalment of a document may not be deleted or cancelled, and the
// first one that is: the titles' owner keeps that rule.
using car::ParcelaBloqueada;
using car::PrimeiraParcelaBloqueada;

// What the clerk reads when a document's amounts would move its
// instalments and `b` may not be rebuilt: the título and why (settled in
// the cash book, settled, sold, at the bank).
QString MensagemParcelaPresa(const ParcelaBloqueada& b);
// What the clerk reads when the instalments are kept as they stand because
// `b` may not be rebuilt; MensagemTitulosBaixados only for a settled one.
QString MensagemParcelasMantidas(const ParcelaBloqueada& b);

// Deletes the document's instalments (creator "V") and builds them again, in
// one transaction; when any is blocked nothing is deleted and the result
// carries MensagemParcelasMantidas (quantidade -1). `refazer` false only
// deletes (payment method rules that leave the document without
// instalments until the next posting).
ResultadoCAR RefazerParcelas(db::Database& banco, const ParametrosCAR& p, bool refazer = true);

}
