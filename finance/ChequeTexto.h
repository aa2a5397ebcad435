#pragma once
// The text cheque: the bytes a dot-matrix printer gets to fill a cheque
// form, in the three forms the cash book prints (layouts 1 and 2, and the
// layout of profile 67) and the two the forecasts print (layouts 1 and 2).
// A pure function of its inputs, so every form is checked byte for byte.
#include "platform/base/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace finance {

enum class FormaCheque {
    Previsoes1,   // forecasts, layout 1
    Previsoes2,   // forecasts, layout 2 (bold)
    Caixa1,       // cash book, layout 1
    Caixa2,       // cash book, layout 2 (bold)
    Perfil67,     // cash book under profile 67
};

struct DadosCheque {
    FormaCheque forma = FormaCheque::Previsoes1;
    Currency valor;               // figure ("%n") and words of this amount, rounded to cents
    QString nominal;              // payee as typed; empty: no payee
    QString cidade;               // the company's city
    QDate data;
    bool ajusteFino = false;      // profile 50: a fine feed after the opening codes
    bool avancoInicial = false;   // profile 75: the feed before the amount line
    QString descricaoOperacao;    // the bank account's description ("BRADESCO" feeds one line more)
};

// Characters of the amount in words that fit the two lines of a form.
int LimiteExtenso(FormaCheque forma);

// The amount in words as the cheque prints it: upper case, no accents.
QString ExtensoCheque(Currency valor, FormaCheque forma);
// A cheque's amount: rounded to cents, halves to even.
Currency ValorCheque(Currency valor);
// The amount in upper-case words with their accents (the cheque copy),
// read from its exact text.
QString ExtensoValor(Currency valor);

inline const QString ExtensoNaoCabe = QStringLiteral("Valor por extenso não cabe no cheque.");

// The bytes of one cheque (Windows-1252). nullopt when the amount in words
// is longer than the form's two lines: a cheque with cut words is never
// printed.
std::optional<QByteArray> ChequeTexto(const DadosCheque& d);

// Only the opening codes (draft, condensed off, the fine feed of profile 50).
QByteArray AberturaCheque(bool ajusteFino);

}
