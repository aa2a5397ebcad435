/*
 * Reads a number typed the Brazilian way into an Exact, judges a value against a field's sign,
 * range and places, and writes values and refusals back as text. Typed text goes through
 * LerNumeroDigitado, which peels off sign and "R$", matches a pattern and has the digits counted
 * before it parses. Values from the program go through CabeNoCampo, whose Currency and double
 * forms settle the plain cases and hand the rest to the Exact form. The typed road spells out its
 * digit limits itself, the other takes them from casasDoCampo and inteirosDoCampo, so a changed
 * limit must be changed on both.
 */
#include "platform/format/NumeroDigitado.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace formato {

namespace {

// Whether the digits typed fit the field's kind; `inteiro` without its
// points, `decimais` as typed.
bool cabe(const QString& inteiro, const QString& decimais, const CampoNumero& campo, bool negativo)
{
    // Zeros in front of the whole part or after the last place say nothing.
    qsizetype i = 0;
    while (i < inteiro.size() && inteiro[i] == u'0') ++i;
    // Empty when the whole part is zero or left out, so "0,5" counts no whole digit and "0001"
    // counts one.
    const QString inteiros = inteiro.mid(i);
    qsizetype d = decimais.size();
    while (d > 0 && decimais[d - 1] == u'0') --d;
    // The field's own limit comes before the kind's: a percentage takes three digits, so "1000"
    // stops here and "0001,5" goes on.
    if (campo.inteiros >= 0 && inteiros.size() > campo.inteiros) return false;
    switch (campo.tipo) {
    case CampoNumero::Tipo::Dinheiro:
        // Below 10^15 ten-thousandths: eleven whole digits.
        return inteiros.size() <= 11;
    // Ten digits are compared as text, which orders them as numbers because both sides have the
    // same length and no zeros in front. The negative side reaches one further.
    case CampoNumero::Tipo::Inteiro:
        // From -2147483648 to 2147483647, a 32-bit column's range.
        return inteiros.size() < 10
               || (inteiros.size() == 10 && inteiros <= (negativo ? QStringLiteral("2147483648") : QStringLiteral("2147483647")));
    case CampoNumero::Tipo::Real: {
        // Significant digits: from the first one that is not zero to the
        // last one that is not.
        qsizetype significativos = inteiros.size() + d;
        // Below one, zeros right after the comma are not significant: "0,00120" has d = 4 and z =
        // 2, which leaves two digits. With a whole part they do count, as in "1,001".
        if (inteiros.isEmpty()) {
            qsizetype z = 0;
            while (z < d && decimais[z] == u'0') ++z;
            significativos = d - z;
        }
        return significativos <= DigitosReal;
    }
    }
    return false;
}

}

NumeroDigitado LerNumeroDigitado(const QString& texto, CampoNumero campo)
{
    NumeroDigitado r;
    QString t = texto.trimmed();
    if (t.isEmpty()) return r;
    // From here on every early return is a refusal; the reading becomes Numero once all checks
    // have passed.
    r.leitura = NumeroDigitado::Leitura::Recusado;
    // The sign may stand before or after the currency sign ("-R$ 5,00" is
    // how a negative amount is shown).
    bool negativo = false, sinal = false, moeda = false;
    // Each pass takes off one sign or one "R$", and the flags let each go once, so "-R$ 5" and "R$
    // -5" both read. A second sign stays in the text and fails the pattern: "--3" leaves "-3".
    for (;;) {
        if (!sinal && (t.startsWith(u'-') || t.startsWith(u'+'))) {
            negativo = t.startsWith(u'-');
            sinal = true;
            t = t.mid(1).trimmed();
        } else if (!moeda && t.startsWith(u"R$")) {
            moeda = true;
            t = t.mid(2).trimmed();
        } else {
            break;
        }
    }
    // The sign itself is refused, whatever the value: "+3" and "-0" fail too in a field without a
    // sign.
    if (sinal && !campo.comSinal) return r;
    // Whole part plain or grouped in thousands, then the decimal comma.
    static const QRegularExpression forma(
        QStringLiteral("^([0-9]+|[0-9]{1,3}(?:\\.[0-9]{3})+)?(?:,([0-9]*))?$"));
    const QRegularExpressionMatch m = forma.match(t);
    if (!m.hasMatch()) return r;
    QString inteiro = m.captured(1);
    // Empty both without a comma and with nothing after it, so "12," reads as 12.
    const QString decimais = m.captured(2);
    inteiro.remove(u'.');
    if (inteiro.isEmpty() && decimais.isEmpty()) return r;   // "," or "R$" alone
    // An amount keeps four places at most, a whole number none.
    const int casas = campo.tipo == CampoNumero::Tipo::Inteiro ? 0
                      : campo.tipo == CampoNumero::Tipo::Dinheiro && (campo.casas < 0 || campo.casas > 4) ? 4
                                                                                                          : campo.casas;
    // Places are counted as typed, zeros at the end included: "160,0000" is refused by a field of
    // three places although its value is whole. CabeNoCampo judges the value instead and would
    // take 160.
    if (casas >= 0 && decimais.size() > casas) return r;
    // Past what the exact reading itself takes: no field's number.
    if (inteiro.size() > 30 || decimais.size() > 18) return r;
    if (!cabe(inteiro, decimais, campo, negativo)) return r;
    // The text is rebuilt without thousands points and with a whole part: ",5" is parsed as "0,5"
    // and "1.234,5" as "1234,5".
    const std::optional<Exact> v = Exact::parse((inteiro.isEmpty() ? QStringLiteral("0") : inteiro)
                                                + (decimais.isEmpty() ? QString() : u',' + decimais));
    if (!v) return r;
    r.valor = negativo ? -*v : *v;
    r.leitura = NumeroDigitado::Leitura::Numero;
    return r;
}

// Both texts go into one arg call, which replaces the markers in a single pass, so a "%2" typed by
// the clerk stays as typed. Chained calls would replace it.
QString MensagemValorInvalido(const QString& texto, const QString& campo)
{
    return QStringLiteral("'%1' não é um valor válido para %2.").arg(texto.trimmed(), campo);
}

namespace {

// Ten to the power n, by whole multiplication. n may go up to 18, as 10^19 overflows 64 bits; zero
// or less gives 1.
int64_t pot10(int n)
{
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// The places a field keeps (-1: as many as typed) and its whole digits.
int casasDoCampo(const CampoNumero& c)
{
    switch (c.tipo) {
    case CampoNumero::Tipo::Inteiro: return 0;
    // A count outside 0 to 4 becomes four, the places an amount's ten-thousandths can hold.
    case CampoNumero::Tipo::Dinheiro: return c.casas < 0 || c.casas > 4 ? 4 : c.casas;
    case CampoNumero::Tipo::Real: return c.casas;
    }
    return -1;
}

// The smaller of the field's own digit count and its kind's. The 10 of a whole number is just a
// count of digits; callers apply the 32-bit limit themselves.
int inteirosDoCampo(const CampoNumero& c)
{
    const int doTipo = c.tipo == CampoNumero::Tipo::Dinheiro ? 11 : c.tipo == CampoNumero::Tipo::Real ? DigitosReal : 10;
    return c.inteiros >= 0 && c.inteiros < doTipo ? c.inteiros : doTipo;
}

}

// Sign, range and places are tested in that order, and the first failure is the answer: -2,555 in
// an unsigned field of two places gives Sinal, not Casas.
Cabimento CabeNoCampo(const Exact& v, const CampoNumero& campo)
{
    if (v.sign() < 0 && !campo.comSinal) return Cabimento::Sinal;
    const Exact a = v.sign() < 0 ? -v : v;
    // With fewer than ten digits of its own, a whole number is judged by a power of ten below.
    // Otherwise the 32-bit range rules, where -2147483648 fits and 2147483648 does not.
    if (campo.tipo == CampoNumero::Tipo::Inteiro && (campo.inteiros < 0 || campo.inteiros >= 10)) {
        if (a > Exact(v.sign() < 0 ? LimiteInteiro + 1 : LimiteInteiro)) return Cabimento::Limite;
    } else if (a >= Exact(pot10(inteirosDoCampo(campo)))) {
        return Cabimento::Limite;
    }
    const int casas = casasDoCampo(campo);
    // Rounding changes a value just when it has more places than the field: 0,005 at two places no
    // longer equals itself, while 160,0000 does.
    if (casas >= 0 && v.rounded(casas, Rounding::Down) != v) return Cabimento::Casas;
    return Cabimento::Cabe;
}

Cabimento CabeNoCampo(Currency valor, const CampoNumero& campo)
{
    // The integer shortcut below knows the full range of an amount alone, so a field with its own
    // whole digits takes the exact road.
    if (campo.tipo != CampoNumero::Tipo::Dinheiro || campo.inteiros >= 0) return CabeNoCampo(Exact(valor), campo);
    // An amount in its own field: whole ten-thousandths.
    const int64_t r = valor.raw();
    if (r < 0 && !campo.comSinal) return Cabimento::Sinal;
    if (r >= LimiteDinheiro || r <= -LimiteDinheiro) return Cabimento::Limite;
    // The divisor is the smallest step the field keeps. With two places it is 100: raw 15000
    // (1,50) leaves nothing, raw 1250 (0,125) leaves 50 and has too many places.
    if (r % pot10(4 - casasDoCampo(campo)) != 0) return Cabimento::Casas;
    return Cabimento::Cabe;
}

// Printing fifteen significant digits and reading them back drops binary noise: 0.1 + 0.2 prints
// as 0.3. Both C calls use the same locale, so they agree on the decimal sign. NaN and infinities
// come out as zero, so a caller that must tell them apart tests first, as CabeNoCampo does.
Exact DecimalDoReal(double v)
{
    if (!std::isfinite(v) || v == 0) return Exact();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return Exact::fromDouble(std::strtod(buf, nullptr));
}

// The shortcut stops at nine tenths of the range, so that a value near the limit is judged by its
// decimal and not by a rounded double: Percentual() answers 500 at once and sends 950 on.
Cabimento CabeNoCampo(double v, const CampoNumero& campo)
{
    if (!std::isfinite(v)) return Cabimento::Limite;
    if (v < 0 && !campo.comSinal) return Cabimento::Sinal;
    // Nearly every real set: well inside its range, places as typed.
    if (campo.tipo == CampoNumero::Tipo::Real && campo.casas < 0
        && std::fabs(v) < 0.9 * double(pot10(inteirosDoCampo(campo))))
        return Cabimento::Cabe;
    return CabeNoCampo(DecimalDoReal(v), campo);
}

QString MensagemForaDoLimite(const QString& valor, const QString& campo)
{
    return QStringLiteral("O valor %1 passa do limite do campo %2.").arg(valor, campo);
}

// Sinal and Casas share one wording. Cabe would get it too, so call this for a refusal.
QString MensagemDoCabimento(Cabimento c, const QString& valor, const QString& campo)
{
    return c == Cabimento::Limite ? MensagemForaDoLimite(valor, campo) : MensagemValorInvalido(valor, campo);
}

QString TextoDoNumero(const Exact& v, int minCasas)
{
    QString t = v.toString(minCasas, 18);
    const bool neg = t.startsWith(u'-');
    // The sign must be off before grouping, or "-123456" would become "-.123.456".
    if (neg) t.remove(0, 1);
    const qsizetype ponto = t.indexOf(u'.');
    QString inteiro = ponto < 0 ? t : t.left(ponto);
    const QString decimais = ponto < 0 ? QString() : t.mid(ponto + 1);
    // Points go in from the right, so the places still to come do not shift: "1234567" becomes
    // "1234.567", then "1.234.567". Stopping at zero keeps "123" free of a leading point.
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3) inteiro.insert(i, u'.');
    return (neg ? QStringLiteral("-") : QString()) + inteiro + (decimais.isEmpty() ? QString() : u',' + decimais);
}

Exact MaiorValor(const CampoNumero& campo)
{
    const int w = inteirosDoCampo(campo);
    if (campo.tipo == CampoNumero::Tipo::Inteiro)
        return campo.inteiros >= 0 && campo.inteiros < 10 ? Exact(pot10(w) - 1) : Exact(LimiteInteiro);
    int c = casasDoCampo(campo);
    // A real keeps fifteen significant digits, whole and decimal together.
    if (campo.tipo == CampoNumero::Tipo::Real && (c < 0 || c > DigitosReal - w)) c = DigitosReal - w;
    // One unit of the last place below the first value out of range: Percentual(2) gives 1000 -
    // 1/100 = 999,99. Without fixed places a percentage gets 15 - 3 = 12 of them.
    return Exact(pot10(w)) - Exact::ratio(1, pot10(c));
}

QString DescricaoDoCampo(const CampoNumero& campo)
{
    QString tipo, casas;
    int minCasas = 0;
    switch (campo.tipo) {
    case CampoNumero::Tipo::Dinheiro:
        tipo = QStringLiteral("dinheiro");
        minCasas = casasDoCampo(campo);
        casas = QString::number(minCasas);
        break;
    case CampoNumero::Tipo::Real:
        // Three whole digits are what marks a percentage here, so a Real given that limit by other
        // means is named so too.
        tipo = campo.inteiros == 3 ? QStringLiteral("percentual") : QStringLiteral("real");
        casas = campo.casas < 0 ? QStringLiteral("como digitado") : QString::number(campo.casas);
        minCasas = campo.casas < 0 ? 0 : campo.casas;
        break;
    case CampoNumero::Tipo::Inteiro:
        tipo = QStringLiteral("inteiro");
        casas = QStringLiteral("0");
        break;
    }
    if (campo.tipo != CampoNumero::Tipo::Real && campo.inteiros >= 0) tipo += QStringLiteral(" de %1 algarismos").arg(campo.inteiros);
    else if (campo.tipo == CampoNumero::Tipo::Real && campo.inteiros >= 0 && campo.inteiros != 3)
        tipo += QStringLiteral(" de %1 algarismos").arg(campo.inteiros);
    const Exact maior = MaiorValor(campo);
    Exact menor;
    if (campo.comSinal)
        menor = campo.tipo == CampoNumero::Tipo::Inteiro && (campo.inteiros < 0 || campo.inteiros >= 10) ? Exact(-LimiteInteiro - 1)
                                                                                                           : -maior;
    // A smallest value of zero is written as a bare "0", without the field's places.
    return QStringLiteral("%1\t%2\t%3\t%4 a %5")
        .arg(tipo, casas, campo.comSinal ? QStringLiteral("com sinal") : QStringLiteral("sem sinal"),
             TextoDoNumero(menor, menor.isZero() ? 0 : minCasas), TextoDoNumero(maior, minCasas));
}

}
