#pragma once
// Brazilian texts of numbers, amounts and dates, the same on every machine:
// decimal comma, thousands point, "R$" and "dd/mm/yyyy", whatever the
// locale of the workstation says.
//
// The masks are the FormatFloat / Format / FormatDateTime masks that the
// stored layouts and files are written in, so they keep their texts:
//   FormatFloat("#,##0.00", 1234.5)      -> "1.234,50"
//   FormatFloat("R$ #,##0.00", v)        -> "R$ 1.234,50"
//   Format("%8.2n", {1234.5})            -> "1.234,50" right-aligned in 8
//   FormatDateTime("dd/mm/yyyy", d)      -> "31/12/2023"
// Rounding to the places a mask shows goes halves to even, as money is
// rounded everywhere in the system; a double is first reduced to its 15
// significant digits, so binary noise never decides a digit (10.005 shows
// as "10,00" with two places, 10.015 as "10,02").
#include "platform/base/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace formato {

inline constexpr QChar SeparadorDecimal = u',';
inline constexpr QChar SeparadorMilhar = u'.';
inline constexpr QChar SeparadorData = u'/';
inline constexpr QChar SeparadorHora = u':';
inline const QString SimboloMoeda = QStringLiteral("R$");

// The general format of a real number: up to 15 significant digits, no
// thousands separator, decimal comma, no decimal part for whole numbers;
// exponent form ("1,5E20", "1E-7") only where the platform uses it.
QString FloatToStr(double v);

// Number masks: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal comma's place, "," anywhere before it turns
// the thousands points on, text in quotes and any other character is
// copied; up to three sections "positive;negative;zero". An empty mask
// gives the general format.
QString FormatFloat(const QString& mascara, double v);
QString FormatFloat(const QString& mascara, Currency v);
inline QString FormatCurr(const QString& mascara, Currency v) { return FormatFloat(mascara, v); }

// An amount as every window shows it: thousands points, decimal comma and
// two places, rounded once with a half to the even cent, as the printed
// mask "#,##0.00" shows it ("1.500,00", "-156,88", "15,62").
QString TextoValor(Currency v);

// Format patterns: %s, %d, %u, %x, %f, %n (thousands points, 2 places),
// %m ("R$ 1.234,56"; negative "-R$ 1.234,56"), %e, with the optional
// "-" (left-align), width and ".precision" parts, and "%%". An argument
// may be a double, an integer, a Currency (QVariant::fromValue) or text.
// A missing or unsuitable argument gives its conversion as an empty text.
QString Format(const QString& padrao, const QVariantList& args);

// Date and time masks: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn
// (minutes; "m"/"mm" right after an hour means minutes too), s ss, z zzz,
// am/pm (12-hour clock), "/" and ":" separators, "c" (dd/mm/yyyy hh:nn:ss), "ddddd"
// (dd/mm/yyyy), "tt" (hh:nn:ss), quoted text copied. Names in Portuguese.
QString FormatDateTime(const QString& mascara, const QDateTime& dt);
QString FormatDateTime(const QString& mascara, const QDate& d);
QString FormatDateTime(const QString& mascara, const QTime& t);

// "dd/mm/yyyy"; an invalid date gives an empty text.
QString DataBR(const QDate& d);

// A number typed the Brazilian way (NumeroDigitado.h), in a field that takes
// a sign and any places, as a double; nullopt when the text is empty or no
// number.
std::optional<double> StrToFloat(const QString& texto);

}
