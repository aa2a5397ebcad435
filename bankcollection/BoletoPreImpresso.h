#pragma once
// A bank slip written as text onto the bank's pre-printed form in a
// dot-matrix printer: only the variable texts, in the columns of the forms
// of the banks it knows.
#include "bankcollection/ContaCobranca.h"
#include "bankcollection/TituloCobranca.h"
#include "core/ImpressaoTexto.h"

// What one slip run holds: the title under the cursor, the located account,
// the company row and the discount question's answer.
struct ExecucaoBoletoPreImpresso {
    const TituloReceber& titulo;
    const ContaCobranca& conta;
    const EmpresaCobranca& empresa;
    bool descontoDuplicata = false;   // [Vendas] DescontoDuplicata is "Sim"
    double percentualDesconto = 0;    // typed at the start of the run
};

// Writes one slip on the open printout, which the caller opened in
// Windows-1252 and started with one blank line; `referencia` is the
// title's Documento or the marked titles' documents each followed by ";",
// `valor` the slip's amount (fee included). Changes no table. A failed
// write ends the printout (ImprimirTexto shows the error).
void BoletoPreImpresso(ImpressaoTexto& saida, const QString& referencia, Currency valor,
                       const ExecucaoBoletoPreImpresso& execucao);

// The daily interest of a slip: R = Taxa / 30 × 100 rounded half to even
// (the daily rate in hundredths of a percent), then R × amount / 10000
// rounded once to the cent (halves to even).
Currency JurosDiariosPreImpresso(double taxaMensal, Currency valor);

// The text slip of the freight document and contract windows, one title on
// the bank's pre-printed form (after the DC2 and blank line that open the
// printout): the due-date, document, amount, interest, message and payer
// lines, with the spacing of the bank's form. `valor` is the amount printed (fee included). Changes no table.
struct BoletoTextoTitulo {
    QDate Vencimento, Emissao;
    QString Documento;
    Currency Valor;
    double TaxaJuros = 0;     // monthly interest in percent
    QString Cliente, Nome, CGC, Inscricao;
    QString Endereco, Bairro, CEP, Cidade, UF;
};
// The lines of a title with its paying client and billing address.
BoletoTextoTitulo BoletoTextoDoTitulo(const TituloReceber& titulo);
void BoletoTextoTitulos(ImpressaoTexto& saida, Banco banco, const EmpresaCobranca& empresa,
                        const BoletoTextoTitulo& titulo, const QDate& hoje);

// The number of the pre-printed form that a text slip uses up, from the
// account's counter `nn`: Safra's eight digits with their check digit, under
// profile 71 characters 4 to 15 of "009" + agency + counter followed by its
// Bradesco digit, otherwise the counter's decimal text.
QString NumeroFormularioPreImpresso(const ContaCobranca& conta, qint64 nn, bool perfil71);

// The bank's nosso número a form's number is, as the bank's remittance and
// return carry it: Safra's eight digits and their check digit, or, on a
// Bradesco account, eleven digits and the check character Bradesco gives
// them with the account's portfolio. Any other form number (the counter's
// decimal text) is only the form's: empty, and the título gets its bank
// number from the bank's entry confirmation.
QString NossoNumeroDoFormulario(const ContaCobranca& conta, const QString& numeroFormulario);
