#pragma once
// The 44-digit bar code of a bank slip and its digitable line (FEBRABAN).
#include "platform/base/Currency.h"

#include <QDate>
#include <QString>
#include <optional>

// Due factor: days from 7 October 1997, four digits from 1000 to 9999; after
// 9999 (21/02/2025) it starts again at 1000 (22/02/2025). Due dates before
// 03/07/2000 have no four-digit factor: nullopt with a message in *erro.
std::optional<int> FatorVencimento(const QDate& vencimento, QString* erro = nullptr);

// The due date a factor stands for: of the dates that share the factor, the
// one nearest to `hoje`. Factor 0 means "no due date" and gives a null date,
// as does a factor outside 1000..9999.
QDate DataDoFatorVencimento(int fator, const QDate& hoje);

// The amount field of the bar code: the amount in cents, ten digits.
// nullopt with a message when it is negative or does not fit ten digits.
std::optional<QString> CampoValorBoleto(Currency valor, QString* erro = nullptr);

// The bar code from its parts: bank prefix (bank code and currency "9", 4),
// factor (4), amount field (10) and free field (25). The general check digit
// goes to position 5. Every part must have exactly its width in digits;
// otherwise nullopt with a message in *erro.
std::optional<QString> MontarCodigoBarras(const QString& prefixo, int fator, const QString& campoValor,
                                          const QString& campoLivre, QString* erro = nullptr);

// The digitable line of a 44-digit bar code: three groups with their Modulo10
// digits, the general check digit, factor and amount, two blanks between.
QString LinhaDigitavel(const QString& codigoBarras);

// The bar code a digitable line stands for (its separators are ignored);
// nullopt with a message when it has not 47 digits or a check digit is wrong.
std::optional<QString> CodigoBarrasDaLinha(const QString& linha, QString* erro = nullptr);
