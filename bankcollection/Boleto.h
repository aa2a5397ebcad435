#pragma once
// Nosso número, bar code, digitable line and printed bank identity of one
// bank slip, for the twelve banks the slip printers know.
#include "bankcollection/ContaCobranca.h"
#include "platform/base/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// What the slip needs of its title.
struct TituloBoleto {
    QString Portador;      // the account that bears the title
    QString NossoNumero;   // stored nosso número; empty when it has none
    QDate Emissao;
    QDate Vencimento;      // the title's own due date (Unibanco's free field)
};

// The values of one slip. When Erro is not empty nothing else holds and
// nothing may be stored or printed.
struct DadosBoleto {
    QString Erro;
    Banco banco = Banco::Nenhum;
    bool NumeroNovo = false;        // a new nosso número was taken from NN
    qint64 ContadorTomado = -1;     // the NN this slip advanced the counter from; -1: counter untouched
    QString NossoNumero;            // the text stored in the title
    QString NossoNumeroImpresso;    // the text of the slip's nosso-número box
    QString CodigoBarras;           // 44 digits
    QString LinhaDigitavel;
    QString NomeBanco;              // empty for Caixa, which prints its logo
    QString CodigoBanco;            // "237-2", "748-X" ...
};

// True when the slip keeps the title's stored nosso número: the title is
// borne by this account and already has one.
bool MantemNossoNumero(const ContaCobranca& conta, const TituloBoleto& titulo);

// Builds the slip for `valor` due on `vencimento` (the slip's amount and date,
// which may be the updated ones of an overdue title). A new nosso número is
// built from conta.NN; nothing is read or written.
DadosBoleto MontarBoleto(const ContaCobranca& conta, const TituloBoleto& titulo, Currency valor,
                         const QDate& vencimento);

// The freight document window's copy of the slip values: eight banks
// (Bradesco, Itaú, Banco Real, Unibanco, Banco do Nordeste, Banco do Brasil,
// HSBC, Caixa), the title's nosso número kept in its Cheque (titulo.NossoNumero
// carries it), HSBC's number built from the freight document's `documento`.
// Any other bank is refused with the same message as above.
DadosBoleto MontarBoletoFrete(const ContaCobranca& conta, const TituloBoleto& titulo, const QString& documento,
                              Currency valor, const QDate& vencimento);
bool BancoDoBoletoFrete(Banco banco);

// The contract window's copy: nine banks (the freight copy's eight and
// Santander), a stored nosso número kept whatever account prints, Itaú's
// carteira 112 digit, Santander's carteira as stored, Caixa's long-agreement
// digit over "9" + the number; an HSBC title without a stored number is
// refused (no new HSBC number is built).
DadosBoleto MontarBoletoContrato(const ContaCobranca& conta, const TituloBoleto& titulo, Currency valor,
                                 const QDate& vencimento);
bool BancoDoBoletoContrato(Banco banco);

// The same, handing out the account's counter: inside the caller's
// transaction it reads NN, builds the slip and advances NN by one, only when
// a new number is needed and the slip was built. An unknown bank or a field
// the bank cannot use is refused before the counter is touched.
DadosBoleto GerarBoleto(const QSqlDatabase& db, const ContaCobranca& conta, const TituloBoleto& titulo,
                        Currency valor, const QDate& vencimento);
