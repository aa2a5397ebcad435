/*
 * Pins down the Brazilian texts of numbers, amounts, dates and patterns, and the reading of typed
 * numbers back into values. Tables pair an input with its exact expected text and a loop runs
 * them, so a new case is usually one more row. The typed-number table runs each text through six
 * kinds of field at once. The last test compares the short road of the usual masks with the
 * general one instead of naming texts, so it relies on the mask tests above for what is correct.
 */
#include "platform/format/Formato.h"
#include "platform/format/NumeroDigitado.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace formato;

// The cases mark where the exponent form begins: 0.00001 is still written out, 0.000001 becomes
// "1E-6", and fifteen whole digits stay plain while 1e20 does not. The exponent has neither a plus
// sign nor zeros in front. The sum 0.1 + 0.2 shows that fifteen digits drop the noise.
TEST(Formato, FloatToStrIsTheGeneralFormatWithComma)
{
    struct Caso { double v; const char* t; } casos[] = {
        {0, "0"}, {5, "5"}, {-5, "-5"}, {12.5, "12,5"}, {10.005, "10,005"}, {0.1 + 0.2, "0,3"},
        {1234567.89, "1234567,89"}, {0.00001, "0,00001"}, {0.000001, "1E-6"}, {1e20, "1E20"},
        {123456789012345.0, "123456789012345"}, {1.5e20, "1,5E20"}, {-0.25, "-0,25"},
    };
    for (auto c : casos) EXPECT_EQ(FloatToStr(c.v), QString::fromUtf8(c.t)) << c.v;
}

TEST(Formato, FormatFloatMasks)
{
    // Some rows hold rules easy to break. 999.995 is a tie that goes to the even 1000,00 and so
    // gains a thousands point. The minus stands before the whole text, "R$" included, but a
    // negative section replaces it with its own marks. "00000-000" spreads the digits around a
    // copied character, and "#" shows nothing at all for zero.
    struct Caso { const char* m; double v; const char* t; } casos[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", -1234567.891, "-1.234.567,89"},
        {"#,##0.00", 999.995, "1.000,00"},
        {"#,##0.00", 0.125, "0,12"},          // halves to even
        {"#,##0.00", 0.135, "0,14"},
        {"#,##0.00", 10.005, "10,00"},        // 10,005 is exactly half after noise removal
        {"#,##0.00", -0.001, "0,00"},         // no "-0,00"
        {"R$ #,##0.00", 1234.5, "R$ 1.234,50"},
        {"R$ #,##0.00", -5, "-R$ 5,00"},
        {"0.00", 1234.5, "1234,50"},
        {"0.00", 0.5, "0,50"},
        {"#,##0.###", 1234.5, "1.234,5"},
        {"#,##0.###", 2, "2"},
        {"#,##0.###", 0.1234, "0,123"},
        {"0", 2.5, "2"},
        {"0", 3.5, "4"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"00000-000", 1310100, "01310-100"},
        {"#,##0.00;(#,##0.00)", -12.3, "(12,30)"},
        {"#,##0.00;(#,##0.00);\"zero\"", 0, "zero"},
        {"0.00 'kg'", 3.456, "3,46 kg"},
        {"", 12.5, "12,5"},
        {"#,##0", 1234567890123.0, "1.234.567.890.123"},
    };
    // Mask and expected text are read as UTF-8, and a failure prints the mask and the value, which
    // together name the row.
    for (auto c : casos)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.m), c.v), QString::fromUtf8(c.t)) << c.m << " " << c.v;
}

TEST(Formato, CurrencyIsFormattedExactly)
{
    // Raw values count ten-thousandths, so this is the largest whole amount 64 bits can hold; one
    // more would pass 2^63 - 1. Rounding must not overflow on the way.
    EXPECT_EQ(FormatFloat(u"#,##0.00"_qs, Currency::fromRaw(922337203685477LL * 10000)), u"922.337.203.685.477,00"_qs);
    // Raw 1250 is 0,125, an exact half, and goes down to the even cent. The next one is
    // -12345,6789, past the half, and goes away from zero.
    EXPECT_EQ(FormatFloat(u"#,##0.00"_qs, Currency::fromRaw(1250)), u"0,12"_qs);
    EXPECT_EQ(FormatFloat(u"#,##0.00"_qs, Currency::fromRaw(-123456789)), u"-12.345,68"_qs);
    EXPECT_EQ(FormatCurr(u"R$ #,##0.00"_qs, Currency::fromCents(100)), u"R$ 1,00"_qs);
}

// Covers the conversions with their optional parts: precision decides the digits first, then width
// fills up with spaces, on the left unless "-" is given.
TEST(Formato, FormatPatterns)
{
    EXPECT_EQ(Format(u"%n"_qs, {1234.5}), u"1.234,50"_qs);
    EXPECT_EQ(Format(u"%m"_qs, {1234.5}), u"R$ 1.234,50"_qs);
    EXPECT_EQ(Format(u"%m"_qs, {-0.5}), u"-R$ 0,50"_qs);
    EXPECT_EQ(Format(u"%8.2n"_qs, {1234.5}), u"1.234,50"_qs);
    // 12.345 is a tie and goes to the even 12,34; those five characters are then filled up to ten.
    EXPECT_EQ(Format(u"[%10.2n]"_qs, {12.345}), u"[     12,34]"_qs);
    EXPECT_EQ(Format(u"[%-6s|%3d]"_qs, {u"ab"_qs, 7}), u"[ab    |  7]"_qs);
    EXPECT_EQ(Format(u"%.3f"_qs, {2.0}), u"2,000"_qs);
    // With no places the tie 1234567.5 goes to the even 8, and the decimal comma goes away with
    // the decimals.
    EXPECT_EQ(Format(u"%.0n"_qs, {1234567.5}), u"1.234.568"_qs);
    EXPECT_EQ(Format(u"%n"_qs, {QVariant::fromValue(Currency::fromCents(123456789))}), u"1.234.567,89"_qs);
    // For a whole number, precision means the fewest digits: 4 becomes "004", and the width of
    // five adds two spaces. "%%" gives one percent sign and takes no argument.
    EXPECT_EQ(Format(u"%5.3d%%"_qs, {4}), u"  004%"_qs);
    EXPECT_EQ(Format(u"%n"_qs, {}), u""_qs);
}

TEST(Formato, DatesAndTimes)
{
    // Single digits in day, month, minute and second make the padded and unpadded masks differ,
    // and 7 milliseconds must fill three places.
    QDateTime dt(QDate(2023, 6, 6), QTime(14, 5, 9, 7));
    struct Caso { const char* m; const char* t; } casos[] = {
        {"dd/mm/yyyy", "06/06/2023"}, {"d/m/yy", "6/6/23"}, {"hh:nn:ss", "14:05:09"}, {"hh:mm", "14:05"},
        {"dddd, d 'de' mmmm 'de' yyyy", "terça-feira, 6 de junho de 2023"}, {"ddd mmm", "ter jun"},
        {"yyyymmdd", "20230606"}, {"c", "06/06/2023 14:05:09"}, {"zzz", "007"}, {"h:nn am/pm", "2:05 pm"},
    };
    // The same letters change meaning by place: "mm" is minutes in "hh:mm" and the month in
    // "yyyymmdd". The word "de" is quoted because its "d" would otherwise be read as the day.
    for (auto c : casos) EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.m), dt), QString::fromUtf8(c.t)) << c.m;
    // Half past midnight is 12 on the 12-hour clock and 00 on the other. The "am/pm" comes after
    // the hour it changes, so the hour cannot be written without regard to the rest of the mask.
    EXPECT_EQ(FormatDateTime(u"hh:nn am/pm"_qs, QTime(0, 30)), u"12:30 am"_qs);
    EXPECT_EQ(FormatDateTime(u"hh:nn"_qs, QTime(0, 30)), u"00:30"_qs);
    EXPECT_EQ(DataBR(QDate(2000, 1, 31)), u"31/01/2000"_qs);
    EXPECT_EQ(DataBR(QDate()), QString());
}

TEST(Formato, MachineLocaleDoesNotMatter)
{
    // Keeps the default locale so that the last line can put it back for the tests that follow.
    // The checks between are EXPECT, which go on after a failure, so that line is still reached.
    QLocale anterior;
    // American English swaps the comma and the point and names months in English, so a text that
    // followed the machine's locale would differ in each check below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(FormatFloat(u"#,##0.00"_qs, 1234.5), u"1.234,50"_qs);
    EXPECT_EQ(FloatToStr(0.5), u"0,5"_qs);
    EXPECT_EQ(FormatDateTime(u"mmmm"_qs, QDate(2023, 3, 1)), u"março"_qs);
    QLocale::setDefault(anterior);
}

TEST(Formato, StrToFloatReadsBrazilianText)
{
    EXPECT_DOUBLE_EQ(*StrToFloat(u"1.234,56"_qs), 1234.56);
    EXPECT_DOUBLE_EQ(*StrToFloat(u"-0,5"_qs), -0.5);
    EXPECT_DOUBLE_EQ(*StrToFloat(u"12,345"_qs), 12.345);
    // None of these is a number here: "1e5", "nan" and "inf" are refused although C's own reading
    // would take them, and "10.5" because a point must be followed by groups of three digits. The
    // empty text gives nullopt as well.
    for (const char* nada : {"abc", "", "nan", "inf", "-inf", "1e5", "10.5"})
        EXPECT_FALSE(StrToFloat(QString::fromLatin1(nada)).has_value()) << nada;
}

// One text read by every kind of field: an amount of two places without a
// sign (a payment) and with one (a cash row), a unit price of four places,
// a quantity of three, a rate of any places with a sign, a whole number.
// Each kind refuses what its column would not give back as typed: more
// places than it keeps, a sign it takes none of, a number past its range.
TEST(Formato, TypedNumbersReadOneWayAndRefusedPerField)
{
    // The order here is the order of the six columns in each row below. A seventh field needs the
    // array in Caso, the loop's bound and every row changed with it.
    const CampoNumero campos[] = {Dinheiro(2), Dinheiro(2, Sinal::Com), Dinheiro(4), Real(3), Real(-1, Sinal::Com), Inteiro()};
    // Per field: the number read, or R (refused).
    const char* R = nullptr;
    // One typed text and what each field makes of it. A null entry means refused, so a row with
    // fewer than six entries expects refusal in the columns left out.
    struct Caso {
        const char* texto;
        const char* valor[6];
    };
    // Expected values are plain numbers with a decimal point and are compared by value. Reading
    // across a row shows which rule decides: "12,3456" has a place too many for two or three
    // places, and "1.234" is 1234 in all six because its point groups three digits.
    const Caso casos[] = {
        {"1,500", {R, R, "1.5", "1.5", "1.5", R}},
        {"1,50", {"1.5", "1.5", "1.5", "1.5", "1.5", R}},
        {"1.234,56", {"1234.56", "1234.56", "1234.56", "1234.56", "1234.56", R}},
        {"R$ 1.234,56", {"1234.56", "1234.56", "1234.56", "1234.56", "1234.56", R}},
        {"R$1.234.567,8", {"1234567.8", "1234567.8", "1234567.8", "1234567.8", "1234567.8", R}},
        {"0,005", {R, R, "0.005", "0.005", "0.005", R}},
        {"12,345", {R, R, "12.345", "12.345", "12.345", R}},
        {"12,3456", {R, R, "12.3456", R, "12.3456", R}},
        {"160,0000", {R, R, "160", R, "160", R}},
        {"12,34567", {R, R, R, R, "12.34567", R}},
        {"1.234", {"1234", "1234", "1234", "1234", "1234", "1234"}},
        {"1234", {"1234", "1234", "1234", "1234", "1234", "1234"}},
        {" 12,50 ", {"12.5", "12.5", "12.5", "12.5", "12.5", R}},
        {"12,", {"12", "12", "12", "12", "12", "12"}},
        {",5", {"0.5", "0.5", "0.5", "0.5", "0.5", R}},
        {"-3", {R, "-3", R, R, "-3", R}},
        {"-3,00", {R, "-3", R, R, "-3", R}},
        {"-R$ 50,00", {R, "-50", R, R, "-50", R}},
        {"R$ -50,00", {R, "-50", R, R, "-50", R}},
        {"+3", {R, "3", R, R, "3", R}},
        // A point that groups nothing is no thousands point, nor a decimal one.
        {"10.50", {R, R, R, R, R, R}},
        {"1.5", {R, R, R, R, R, R}},
        {"1.5.6", {R, R, R, R, R, R}},
        {"1,234.56", {R, R, R, R, R, R}},
        {"12.34,5", {R, R, R, R, R, R}},
        {"1,2,3", {R, R, R, R, R, R}},
        // Letters, signs and what a double would take.
        {"5,5a", {R, R, R, R, R, R}},
        {"1a2b,5", {R, R, R, R, R, R}},
        {"1x0,00", {R, R, R, R, R, R}},
        {"nan", {R, R, R, R, R, R}},
        {"NaN", {R, R, R, R, R, R}},
        {"inf", {R, R, R, R, R, R}},
        {"-inf", {R, R, R, R, R, R}},
        {"1e3", {R, R, R, R, R, R}},
        {"0x10", {R, R, R, R, R, R}},
        {"10%", {R, R, R, R, R, R}},
        {"US$ 10,00", {R, R, R, R, R, R}},
        {"R$ ", {R, R, R, R, R, R}},
        {",", {R, R, R, R, R, R}},
        {"-", {R, R, R, R, R, R}},
        {"--3", {R, R, R, R, R, R}},
        {"\u0661\u0662", {R, R, R, R, R, R}},   // digits of another script
        // The range of each kind: an amount up to eleven whole digits, a
        // real fifteen significant digits, a whole number 32 bits.
        {"99.999.999.999,99", {"99999999999.99", "99999999999.99", "99999999999.99", "99999999999.99", "99999999999.99", R}},
        {"99999999999,9999", {R, R, "99999999999.9999", R, "99999999999.9999", R}},
        {"-99.999.999.999,99", {R, "-99999999999.99", R, R, "-99999999999.99", R}},
        {"100.000.000.000", {R, R, R, "100000000000", "100000000000", R}},
        {"-100000000000", {R, R, R, R, "-100000000000", R}},
        // Zeros in front count for nothing.
        {"000000000000012,5", {"12.5", "12.5", "12.5", "12.5", "12.5", R}},
        {"999999999999999", {R, R, R, "999999999999999", "999999999999999", R}},
        {"-999999999999999", {R, R, R, R, "-999999999999999", R}},
        {"9999999999999999", {R, R, R, R, R, R}},
        {"999999999999999,99", {R, R, R, R, R, R}},
        {"922337203685477,58", {R, R, R, R, R, R}},
        {"922337203685477,5807", {R, R, R, R, R, R}},
        {"922337203685478", {R, R, R, "922337203685478", "922337203685478", R}},
        {"9007199254740993", {R, R, R, R, R, R}},   // 2^53 + 1
        {"1.234.567.890,123", {R, R, "1234567890.123", "1234567890.123", "1234567890.123", R}},
        {"0,000000000000001", {R, R, R, R, "0.000000000000001", R}},
        {"0,1000000000000001", {R, R, R, R, R, R}},
        {"2147483647", {"2147483647", "2147483647", "2147483647", "2147483647", "2147483647", "2147483647"}},
        {"2147483648", {"2147483648", "2147483648", "2147483648", "2147483648", "2147483648", R}},
    };
    for (const Caso& c : casos) {
        for (int i = 0; i < 6; ++i) {
            const NumeroDigitado n = LerNumeroDigitado(QString::fromUtf8(c.texto), campos[i]);
            // Adds the typed text and the field's index to a failure, since the checks below would
            // not say which row they were on.
            SCOPED_TRACE(std::string(c.texto) + " no campo " + std::to_string(i));
            if (!c.valor[i]) {
                EXPECT_TRUE(n.recusado());
            } else {
                // ASSERT leaves the whole test at the first number wrongly refused, as its value
                // would mean nothing; the rows after it are then not run.
                ASSERT_EQ(n.leitura, NumeroDigitado::Leitura::Numero);
                EXPECT_EQ(n.valor, *Exact::parse(QString::fromLatin1(c.valor[i])));
            }
        }
    }
    // Empty or blank text is Vazio in every field, not Recusado, so a caller can tell a box left
    // empty from one filled in wrongly.
    for (const char* vazio : {"", "   "})
        for (const CampoNumero& campo : campos) EXPECT_TRUE(LerNumeroDigitado(QString::fromLatin1(vazio), campo).vazio());
    // A percentage: three whole digits, what it is applied to staying an amount.
    EXPECT_EQ(LerNumeroDigitado(u"999,99999"_qs, Percentual()).valor, *Exact::parse(u"999,99999"_qs));
    // Zeros in front do not count towards the three whole digits, so "0001,5" passes.
    EXPECT_EQ(LerNumeroDigitado(u"0001,5"_qs, Percentual()).valor, *Exact::parse(u"1,5"_qs));
    // "1.000" is a thousand, with four whole digits, and not one with three places. "-3" falls
    // because this percentage takes no sign.
    for (const char* recusado : {"1000", "1.000", "-3", "999999999999999"})
        EXPECT_TRUE(LerNumeroDigitado(QString::fromLatin1(recusado), Percentual()).recusado()) << recusado;
    // The message quotes the text without the spaces around it, but otherwise as typed.
    EXPECT_EQ(MensagemValorInvalido(u" 1,500 "_qs, u"Valor"_qs), u"'1,500' não é um valor válido para Valor."_qs);
}

// The usual masks take a shorter road; an empty quoted literal adds nothing
// to a mask but sends it down the general one, so both must agree.
TEST(Formato, UsualMasksAgreeWithTheGeneralRoad)
{
    const QStringList mascaras{u"#,##0.00"_qs, u"0.00"_qs, u"#,##0"_qs, u"0"_qs, u"#,##0.000"_qs, u"###,##0.0000"_qs};
    // Raw ten-thousandths around the ties: with two places 49, 50 and 51 give 0,00, 0,00 and 0,01,
    // while 150 and 250 both go to 0,02. The value -1 rounds to zero and must lose its minus on
    // both roads, and the long ones try the grouping.
    const qint64 brutos[] = {0, 1, -1, 49, 50, 51, 150, 250, -250, 5000, -5000, 12345678, -12345678,
                             999999999995, 100000000000000, -99995, 123456789012345678LL};
    // Doubles whose binary form lies beside a tie, such as 2.675, which is stored slightly below
    // it. Both roads must drop the noise before rounding, or one would give 2,67 and the other
    // 2,68.
    const double reais[] = {0.0, 0.005, 0.015, 0.025, -0.005, 1234.5, -1234.5, 0.125, 2.675, 1e15, 123456789.987654,
                            -0.0001, 99999.995, 1.0 / 3.0};
    for (const QString& m : mascaras) {
        const QString geral = m + u"\"\""_qs;
        for (qint64 b : brutos)
            EXPECT_EQ(FormatFloat(m, Currency::fromRaw(b)), FormatFloat(geral, Currency::fromRaw(b))) << qPrintable(m) << " " << b;
        for (double v : reais) EXPECT_EQ(FormatFloat(m, v), FormatFloat(geral, v)) << qPrintable(m) << " " << v;
    }
    // Years 1 and 9999 are the ends of what four digits can show; the others add a leap day,
    // midnight and the last second of a day.
    const QDateTime instantes[] = {QDateTime(QDate(2023, 6, 6), QTime(14, 5, 9)), QDateTime(QDate(1, 1, 1), QTime(0, 0)),
                                   QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(2000, 2, 29), QTime(7, 0))};
    for (const QDateTime& dt : instantes)
        for (const QString& m : {u"dd/mm/yyyy"_qs, u"dd/mm/yyyy hh:nn:ss"_qs, u"c"_qs})
            EXPECT_EQ(FormatDateTime(m, dt), FormatDateTime(m + u"''"_qs, dt)) << qPrintable(m);
    // Asks that both roads treat an invalid date alike, without saying here what the text is.
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy"_qs, QDate()), FormatDateTime(u"dd/mm/yyyy''"_qs, QDate()));
}
