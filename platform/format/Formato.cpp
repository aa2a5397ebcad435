/*
 * Turns numbers, amounts, dates and times into text by mask, and typed text back into a number.
 * Numeric values become a Decimal, a string of digits with a scale, so rounding works on decimal
 * digits and ties go to even. A numeric mask is tried first as one of the usual plain shapes;
 * otherwise it is split into sections, parsed into elements and filled from the digits. Amounts
 * under a plain mask of up to four places skip Decimal and use integer arithmetic, which must
 * round the same way. Dates follow the same pattern: a quick path for the common masks, then a
 * letter-by-letter scan.
 */
#include "platform/format/Formato.h"

#include "platform/format/NumeroDigitado.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace formato {

namespace {

// A decimal value as text digits: value = digitos × 10^-escala.
struct Decimal {
    // The sign is kept apart from the digits and survives rounding to zero, so whoever prints must
    // also test zero().
    bool negativo = false;
    QString digitos = u"0"_qs;   // no leading zeros except a lone "0"
    int escala = 0;

    // Relies on normalised digits: "000" would not count as zero.
    bool zero() const { return digitos == u"0"; }

    // Strips leading zeros but leaves the scale alone: "0005" with scale 3 becomes "5", still
    // 0.005.
    void normalizar()
    {
        int i = 0;
        while (i < digitos.size() - 1 && digitos[i] == u'0') ++i;
        digitos = digitos.mid(i);
        if (digitos.isEmpty()) digitos = u"0"_qs;
    }

    // Rounds to `casas` decimal places, halves to even.
    void arredondar(int casas)
    {
        // No digit is lost here; zeros fill the new places, so 1.5 at two places goes from "15" to
        // "150".
        if (escala <= casas) {
            digitos += QString(casas - escala, u'0');
            escala = casas;
            normalizar();
            return;
        }
        int corte = escala - casas;
        // Small values need leading zeros before the cut: 0.004 at zero places becomes "004",
        // which leaves nothing kept and "004" dropped.
        if (digitos.size() < corte) digitos = QString(corte - digitos.size(), u'0') + digitos;
        QString mantidos = digitos.left(digitos.size() - corte);
        QString resto = digitos.mid(digitos.size() - corte);
        if (mantidos.isEmpty()) mantidos = u"0"_qs;
        // The first dropped digit settles everything except a 5, which is a tie only when nothing
        // but zeros follow it.
        bool acima = resto[0] > u'5';
        bool metade = resto[0] == u'5';
        if (metade) {
            for (int i = 1; i < resto.size(); ++i)
                if (resto[i] != u'0') { acima = true; metade = false; break; }
        }
        // On a tie only an odd last digit moves up: 2.345 gives 2.34, and 2.355 gives 2.36.
        bool sobe = acima || (metade && (mantidos.back().digitValue() % 2 != 0));
        if (sobe) {
            int i = mantidos.size() - 1;
            // The carry runs left through the nines: 9.99 at one place keeps "99", turns it into
            // "00" and gains a leading 1, giving 10.0.
            while (i >= 0 && mantidos[i] == u'9') { mantidos[i] = u'0'; --i; }
            if (i < 0) mantidos.prepend(u'1');
            else mantidos[i] = QChar(u'0' + mantidos[i].digitValue() + 1);
        }
        digitos = mantidos;
        escala = casas;
        normalizar();
    }

    // Whole and fraction digits (fraction exactly `escala` long).
    QString inteiro() const
    {
        // When all digits belong to the fraction, the whole part is a lone zero.
        if (digitos.size() <= escala) return u"0"_qs;
        return digitos.left(digitos.size() - escala);
    }
    QString fracao() const
    {
        if (escala == 0) return {};
        // Restores the zeros that normalising removed: 0.05 is "5" with scale 2, so its fraction
        // is "05".
        QString d = digitos.size() < escala ? QString(escala - digitos.size(), u'0') + digitos : digitos;
        return d.right(escala);
    }
};

// The 15 significant digits of a double, as the platform sees it.
Decimal deDouble(double v)
{
    Decimal d;
    // NaN, the infinities and both zeros leave as a plain unsigned zero.
    if (!std::isfinite(v) || v == 0) return d;
    // A whole number of up to 15 digits is its own 15-digit form.
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
        d.negativo = v < 0;
        d.digitos = QString::number(qint64(std::fabs(v)));
        return d;
    }
    char buf[64];
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 3.00000000000000e-01 and
    // ends up as 0.3.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    // "d.ddddddddddddddde[+-]xx"
    QString s = QString::fromLatin1(buf);
    int e = s.indexOf(u'e');
    int exp = s.mid(e + 1).toInt();
    QString mant = s.left(e);
    mant.remove(u'.');
    d.negativo = v < 0;
    d.digitos = mant;
    // The mantissa has 14 digits after its point, and the exponent moves that point: 1234.5 has
    // exponent 3, so scale 11, which the trimming below brings to 1.
    d.escala = 14 - exp;
    // A scale cannot stay negative: 1e20 gives -6, so six zeros are appended and the scale becomes
    // 0.
    if (d.escala < 0) { d.digitos += QString(-d.escala, u'0'); d.escala = 0; }
    // Drop trailing zeros of the fraction.
    while (d.escala > 0 && d.digitos.endsWith(u'0')) { d.digitos.chop(1); --d.escala; }
    d.normalizar();
    return d;
}

Decimal deCurrency(Currency c)
{
    Decimal d;
    int64_t raw = c.raw();
    d.negativo = raw < 0;
    // Adding 1 before negating keeps the smallest int64 from overflowing; the 1 is given back in
    // unsigned arithmetic.
    uint64_t a = raw < 0 ? uint64_t(-(raw + 1)) + 1 : uint64_t(raw);
    d.digitos = QString::number(a);
    d.escala = 4;
    // The raw value counts ten-thousandths, so 5000 shrinks to "5" with scale 1, or 0.5. The size
    // test keeps the single digit of a zero amount.
    while (d.escala > 0 && d.digitos.endsWith(u'0') && d.digitos.size() > 1) { d.digitos.chop(1); --d.escala; }
    d.normalizar();
    return d;
}

QString agrupar(const QString& inteiro)
{
    QString r;
    int n = inteiro.size();
    for (int i = 0; i < n; ++i) {
        r += inteiro[i];
        int daDireita = n - 1 - i;
        // A separator follows a digit when the digits still to come are a multiple of three, so
        // none ever ends the text.
        if (daDireita > 0 && daDireita % 3 == 0) r += SeparadorMilhar;
    }
    return r;
}

// The form used without a mask: no grouping, no padding, and an exponent only for very large or
// very small values.
QString geral(const Decimal& d)
{
    if (d.zero()) return u"0"_qs;
    // Position of the decimal point relative to the first significant digit.
    int pontos = d.digitos.size() - d.escala;   // digits before the point (may be <= 0)
    QString sinal = d.negativo ? u"-"_qs : QString();
    QString sig = d.digitos;
    while (sig.endsWith(u'0') && sig.size() > 1) sig.chop(1);
    // Fixed notation for up to 15 whole digits and values from 0.00001 up.
    if (pontos <= 15 && pontos >= -4) {
        // The separator goes away together with an all-zero fraction.
        QString i = d.inteiro(), f = d.fracao();
        while (f.endsWith(u'0')) f.chop(1);
        return sinal + i + (f.isEmpty() ? QString() : SeparadorDecimal + f);
    }
    // Scientific form puts one digit before the point: 1 followed by 20 zeros gives 1E20, and
    // 0.000001 gives 1E-6.
    int exp = pontos - 1;
    QString m = sig.left(1);
    if (sig.size() > 1) m += SeparadorDecimal + sig.mid(1);
    return sinal + m + u'E' + QString::number(exp);
}

// Splits a mask into its sections at ";" outside quotes.
QStringList secoes(const QString& m)
{
    QStringList r;
    QString atual;
    // Holds the quote that opened the literal, so the other kind of quote inside it is plain text.
    // Quotes stay in the section because analisar needs them.
    QChar aspa;
    for (QChar c : m) {
        if (!aspa.isNull()) {
            if (c == aspa) aspa = QChar();
            atual += c;
        } else if (c == u'"' || c == u'\'') {
            aspa = c;
            atual += c;
        } else if (c == u';') {
            r << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    // Always adds the last piece, so the list has at least one section and s[0] is valid for the
    // callers.
    r << atual;
    return r;
}

// Only a Literal carries text; the other kinds are placeholders or the decimal point.
struct Elemento {
    enum Tipo { Literal, Zero, Cerquilha, Ponto } tipo;
    QString texto;
};

// Commas produce no element; one before the point just switches grouping on for the whole number.
// A second point becomes literal text.
QList<Elemento> analisar(const QString& s, bool& milhares)
{
    QList<Elemento> r;
    milhares = false;
    bool depoisDoPonto = false;
    for (int i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == u'"' || c == u'\'') {
            int fim = s.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the section as literal.
            if (fim < 0) fim = s.size();
            r.append(Elemento{Elemento::Literal, s.mid(i + 1, fim - i - 1)});
            i = fim;
        } else if (c == u'0') {
            r.append(Elemento{Elemento::Zero, {}});
        } else if (c == u'#') {
            r.append(Elemento{Elemento::Cerquilha, {}});
        } else if (c == u'.' && !depoisDoPonto) {
            depoisDoPonto = true;
            r.append(Elemento{Elemento::Ponto, {}});
        } else if (c == u',') {
            if (!depoisDoPonto) milhares = true;
        } else {
            r.append(Elemento{Elemento::Literal, QString(c)});
        }
    }
    return r;
}

// Rounds its own copy of the value to the places the section has, then walks the elements from
// left to right. With mostrarSinal false the section itself must show that the value is negative.
QString aplicarMascara(const QString& secao, Decimal d, bool mostrarSinal)
{
    bool milhares = false;
    QList<Elemento> els = analisar(secao, milhares);
    int ponto = -1;
    for (int i = 0; i < els.size(); ++i)
        if (els[i].tipo == Elemento::Ponto) { ponto = i; break; }
    int fimInteiro = ponto < 0 ? els.size() : ponto;

    // Integer placeholders and the minimum of whole digits.
    QList<int> lugaresInt;
    int primeiroZero = -1;
    for (int i = 0; i < fimInteiro; ++i) {
        if (els[i].tipo == Elemento::Zero || els[i].tipo == Elemento::Cerquilha) {
            // Every placeholder from the first 0 onwards is compulsory, even a later #: "#00#" has
            // a minimum of three digits, so 7 prints as 007.
            if (els[i].tipo == Elemento::Zero && primeiroZero < 0) primeiroZero = lugaresInt.size();
            lugaresInt << i;
        }
    }
    int minInt = primeiroZero < 0 ? 0 : lugaresInt.size() - primeiroZero;
    int casas = 0, minCasas = 0;
    if (ponto >= 0) {
        for (int i = ponto + 1; i < els.size(); ++i) {
            // The last 0 sets the minimum of places and any # after it is optional: "0.0#" shows
            // 1.50 with one place and 1.25 with two.
            if (els[i].tipo == Elemento::Zero) { ++casas; minCasas = casas; }
            else if (els[i].tipo == Elemento::Cerquilha) ++casas;
        }
    }
    // Must come before the digits are read, since rounding can carry into the whole part.
    d.arredondar(casas);
    QString frac = d.fracao();
    while (frac.size() > minCasas && frac.endsWith(u'0')) frac.chop(1);
    QString inteiro = d.inteiro();
    // A zero whole part shows only if the mask asks for it: 0.5 under "#.00" starts at the
    // separator, while "0.00" gets its zero back from the minimum.
    if (inteiro == u"0") inteiro.clear();
    if (inteiro.size() < minInt) inteiro = QString(minInt - inteiro.size(), u'0') + inteiro;

    QString out;
    // Written ahead of everything, including literals at the start of the mask.
    if (mostrarSinal && d.negativo && !d.zero()) out += u'-';
    const int n = inteiro.size();
    const int p = lugaresInt.size();
    // Callers must keep the position below n. The separator comes after the digit at positions 3,
    // 6 and so on, so it is never left without a digit before it.
    auto digitosAte = [&](int posDaDireita) {
        // writes digit at position posDaDireita (0 = units) plus its thousands point
        QString r(inteiro[n - 1 - posDaDireita]);
        if (milhares && posDaDireita > 0 && posDaDireita % 3 == 0) r += SeparadorMilhar;
        return r;
    };
    int lugar = 0;
    int fracIdx = 0;
    for (int i = 0; i < els.size(); ++i) {
        const Elemento& e = els[i];
        if (i < fimInteiro) {
            if (e.tipo == Elemento::Literal) { out += e.texto; continue; }
            int pos = p - 1 - lugar;   // position from the right of this placeholder
            if (lugar == 0) {
                // Digits beyond the placeholders come out at the first one: 1234 under "00-0" has
                // three places, so the 1 precedes the 2 and the result is 123-4.
                for (int r = n - 1; r > pos; --r) out += digitosAte(r);   // extra leading digits
            }
            // A placeholder with no digit left for it, such as a leading #, prints nothing.
            if (pos < n) out += digitosAte(pos);
            ++lugar;
        } else if (i == ponto) {
            // A mask that starts at the point has no whole placeholder, so the whole digits go out
            // here.
            if (p == 0) for (int r = n - 1; r >= 0; --r) out += digitosAte(r);
            // If every optional place was trimmed, the separator is left out too: 3 under "0.##"
            // is just 3.
            if (!frac.isEmpty()) out += SeparadorDecimal;
        } else {
            if (e.tipo == Elemento::Literal) { out += e.texto; continue; }
            if (fracIdx < frac.size()) out += frac[fracIdx];
            ++fracIdx;
        }
    }
    if (ponto < 0 && p == 0) {
        // A mask with no placeholder at all shows the whole number at its end.
        for (int r = n - 1; r >= 0; --r) out += digitosAte(r);
    }
    return out;
}

// "#,##0.00", "0.000", "#,##0": a run of "#" and "," (thousands), one "0",
// and a point with only zeros after it. Nearly every amount a report
// prints takes one of them; they need none of the mask's grammar.
bool mascaraSimples(const QString& mascara, bool& milhares, int& casas)
{
    const qsizetype n = mascara.size();
    qsizetype i = 0;
    milhares = false;
    casas = 0;
    while (i < n && (mascara[i] == u'#' || mascara[i] == u',')) milhares |= mascara[i++] == u',';
    // Exactly one 0 is accepted, so "00.00" goes to the full grammar.
    if (i >= n || mascara[i] != u'0') return false;
    ++i;
    if (i < n) {
        if (mascara[i] != u'.') return false;
        ++i;
        while (i < n && mascara[i] == u'0') ++casas, ++i;
        // A point without zeros, or anything after the zeros such as a section or a literal, is
        // refused.
        if (casas == 0 || i != n) return false;
    }
    return true;
}

// A value already rounded to the mask's places, as a usual mask shows it.
QString mostrarSimples(bool negativo, const QString& inteiro, const QString& fracao, bool milhares)
{
    QString out;
    if (negativo) out += u'-';
    out += milhares ? agrupar(inteiro) : inteiro;
    if (!fracao.isEmpty()) out += SeparadorDecimal + fracao;
    return out;
}

std::optional<QString> formatarSimples(const QString& mascara, const Decimal& valor)
{
    bool milhares;
    int casas;
    if (!mascaraSimples(mascara, milhares, casas)) return std::nullopt;
    Decimal v = valor;
    v.arredondar(casas);
    // The sign is tested on the rounded value: -0.004 under "0.00" prints without a minus.
    return mostrarSimples(v.negativo && !v.zero(), v.inteiro(), v.fracao(), milhares);
}

// An empty mask takes the general form, then the plain shapes are tried, and only the rest pays
// for sections and parsing.
QString formatar(const QString& mascara, const Decimal& valor)
{
    if (mascara.isEmpty()) return geral(valor);
    if (std::optional<QString> r = formatarSimples(mascara, valor)) return *r;
    QStringList s = secoes(mascara);
    // The section is chosen by the value as it will be shown.
    bool ehZero = false;
    {
        // Rounded to the first section's places: 0.004 under "0.00;-0.00;zero" counts as zero and
        // prints the third section. An empty or absent section falls back to the first.
        Decimal teste = valor;
        bool milhares;
        QList<Elemento> els = analisar(s[0], milhares);
        int casas = 0;
        bool depois = false;
        for (const auto& e : els) {
            if (e.tipo == Elemento::Ponto) depois = true;
            else if (depois && e.tipo != Elemento::Literal) ++casas;
        }
        teste.arredondar(casas);
        ehZero = teste.zero();
    }
    if (ehZero && s.size() >= 3 && !s[2].isEmpty()) {
        Decimal z = valor; z.negativo = false;
        return aplicarMascara(s[2], z, false);
    }
    // This section supplies its own mark, so the value goes in unsigned: -5 under "0;(0)" gives
    // (5).
    if (valor.negativo && !ehZero && s.size() >= 2 && !s[1].isEmpty()) {
        Decimal pos = valor; pos.negativo = false;
        return aplicarMascara(s[1], pos, false);
    }
    Decimal v = valor;
    if (ehZero) v.negativo = false;
    return aplicarMascara(s[0], v, true);
}

// A Format argument as a decimal, when it is a number.
std::optional<Decimal> numero(const QVariant& v)
{
    // Tested apart from the switch since it is no built-in type; the amount keeps its exact
    // decimal digits instead of passing through a double.
    if (v.metaType() == QMetaType::fromType<Currency>()) return deCurrency(v.value<Currency>());
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::Short: case QMetaType::ULong: case QMetaType::UShort: {
        Decimal d;
        qlonglong n = v.toLongLong();
        d.negativo = n < 0;
        // Negating in unsigned arithmetic is well defined for the smallest 64-bit value as well.
        d.digitos = QString::number(n < 0 ? -(unsigned long long)n : (unsigned long long)n);
        return d;
    }
    case QMetaType::Double: case QMetaType::Float:
        return deDouble(v.toDouble());
    default:
        return std::nullopt;
    }
}

// Expects the already rounded decimal, so that a small negative shown as zero gets no minus.
QString comSinal(const Decimal& d, const QString& corpo)
{
    return (d.negativo && !d.zero()) ? u'-' + corpo : corpo;
}

}   // namespace

QString FloatToStr(double v) { return geral(deDouble(v)); }

QString FormatFloat(const QString& mascara, double v) { return formatar(mascara, deDouble(v)); }

QString TextoValor(Currency v) { return FormatFloat(QStringLiteral("#,##0.00"), v); }

QString FormatFloat(const QString& mascara, Currency v)
{
    // An amount under a usual mask, in whole numbers: the ten-thousandths
    // rounded to the mask's places (halves to even), then the digits.
    bool milhares;
    int casas;
    // The integer path can only drop places from the four an amount has; masks with more need the
    // zeros that Decimal adds.
    if (!mascaraSimples(mascara, milhares, casas) || casas > 4) return formatar(mascara, deCurrency(v));
    const int64_t bruto = v.raw();
    uint64_t a = bruto < 0 ? uint64_t(-(bruto + 1)) + 1 : uint64_t(bruto);
    uint64_t divisor = 1;
    // Two places give a divisor of 100: raw 123450 leaves q 1234 and remainder 50, a tie on an
    // even digit, so it stays 12.34. Raw 123550 goes from 1235 to 12.36.
    for (int k = casas; k < 4; ++k) divisor *= 10;
    uint64_t q = a / divisor;
    const uint64_t resto = a % divisor;
    if (resto * 2 > divisor || (resto * 2 == divisor && q % 2 != 0)) ++q;
    // At least one whole digit: the digits of q with `casas` of them after the point.
    const QString digitos = QString::number(q).rightJustified(casas + 1, u'0');
    return mostrarSimples(bruto < 0 && q != 0, digitos.left(digitos.size() - casas), digitos.right(casas), milhares);
}

// Reads each specifier as %, an optional minus for left alignment, width, point and precision,
// then a type letter in either case. Arguments are taken in order, and %% takes none.
QString Format(const QString& padrao, const QVariantList& args)
{
    QString out;
    int arg = 0;
    for (int i = 0; i < padrao.size(); ++i) {
        QChar c = padrao[i];
        if (c != u'%') { out += c; continue; }
        if (i + 1 < padrao.size() && padrao[i + 1] == u'%') { out += u'%'; ++i; continue; }
        int j = i + 1;
        bool esquerda = false;
        if (j < padrao.size() && padrao[j] == u'-') { esquerda = true; ++j; }
        int largura = 0;
        while (j < padrao.size() && padrao[j].isDigit()) largura = largura * 10 + padrao[j++].digitValue();
        int precisao = -1;
        if (j < padrao.size() && padrao[j] == u'.') {
            ++j;
            precisao = 0;
            while (j < padrao.size() && padrao[j].isDigit()) precisao = precisao * 10 + padrao[j++].digitValue();
        }
        // A specifier cut short by the end of the pattern is copied as it stands.
        if (j >= padrao.size()) { out += padrao.mid(i); break; }
        QChar tipo = padrao[j].toLower();
        i = j;
        // A missing argument becomes an invalid variant: its text is empty, but the width still
        // applies.
        QVariant a = arg < args.size() ? args[arg] : QVariant();
        ++arg;
        QString corpo;
        std::optional<Decimal> d = numero(a);
        switch (tipo.unicode()) {
        case u's':
            corpo = a.toString();
            // For text the precision is a maximum length.
            if (precisao >= 0) corpo = corpo.left(precisao);
            break;
        case u'd': case u'u':
            if (d) {
                // A fractional argument is rounded, ties to even, so 2.5 prints as 2. Precision is
                // a minimum of digits here: %.5d turns 42 into 00042.
                Decimal x = *d; x.arredondar(0);
                QString s = x.digitos;
                if (precisao > s.size()) s = QString(precisao - s.size(), u'0') + s;
                corpo = comSinal(x, s);
            }
            break;
        case u'x':
            if (d) corpo = QString::number(a.toLongLong(), 16).toUpper();
            break;
        case u'f': case u'n': case u'm': {
            if (!d) break;
            Decimal x = *d;
            // Without a precision, two places are shown. Only 'f' leaves the whole part ungrouped.
            x.arredondar(precisao < 0 ? 2 : precisao);
            QString inteiro = tipo == u'f' ? x.inteiro() : agrupar(x.inteiro());
            QString f = x.fracao();
            QString s = inteiro + (f.isEmpty() ? QString() : SeparadorDecimal + f);
            if (tipo == u'm') s = SimboloMoeda + u' ' + s;
            // Added last, so the minus stands before the currency symbol.
            corpo = comSinal(x, s);
            break;
        }
        case u'e': {
            if (!d) break;
            double v = a.toDouble();
            if (a.metaType() == QMetaType::fromType<Currency>()) v = a.value<Currency>().toDouble();
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*E", precisao < 0 ? 14 : std::max(0, precisao - 1), v);
            // Precision counts significant digits, one of them before the point: %.3e shows 1234
            // as 1.23E+03, with the separator then replaced.
            corpo = QString::fromLatin1(buf).replace(u'.', SeparadorDecimal);
            break;
        }
        default:
            corpo = QString(u'%') + tipo;
            // An unknown letter consumes nothing; the argument is given back for the next
            // specifier.
            --arg;
            break;
        }
        // Width only pads; longer text is never cut.
        if (corpo.size() < largura)
            corpo = esquerda ? corpo.leftJustified(largura) : corpo.rightJustified(largura);
        out += corpo;
    }
    return out;
}

namespace {

const char* const kMeses[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho",
                              "agosto", "setembro", "outubro", "novembro", "dezembro"};
const char* const kMesesCurtos[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
// Starts on Sunday to match the index computed in formatarDataHora.
const char* const kDias[] = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                             "quinta-feira", "sexta-feira", "sábado"};
const char* const kDiasCurtos[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};

QString dois(int n) { return QString::number(n).rightJustified(2, u'0'); }

// Length of the run of one letter from i, in either case; c must be given in lower case.
int contar(const QString& m, int i, QChar c)
{
    int n = 0;
    while (i + n < m.size() && m[i + n].toLower() == c) ++n;
    return n;
}

// "dd/mm/yyyy" and "dd/mm/yyyy hh:nn:ss", the forms nearly every printed
// date takes, written digit by digit.
bool dataHoraSimples(const QString& m, const QDate& d, const QTime& t, QString& out)
{
    // The comparison is exact, so the same mask in capitals takes the longer path to the same kind
    // of result.
    const bool comHora = m == u"dd/mm/yyyy hh:nn:ss" || m == u"c";
    if (!comHora && m != u"dd/mm/yyyy") return false;
    // Only four year digits fit the fixed layout. The time matters just when it will be written.
    if (d.year() < 0 || d.year() > 9999 || (comHora && !t.isValid())) return false;
    out.resize(comHora ? 19 : 10);
    QChar* p = out.data();
    const auto escrever = [&p](int v, int largura) {
        // Fills from the right, so missing digits become zeros: 7 in two places is 07.
        for (int k = largura - 1; k >= 0; --k, v /= 10) p[k] = QLatin1Char(char('0' + v % 10));
        p += largura;
    };
    escrever(d.day(), 2);
    *p++ = SeparadorData;
    escrever(d.month(), 2);
    *p++ = SeparadorData;
    escrever(d.year(), 4);
    if (comHora) {
        *p++ = u' ';
        escrever(t.hour(), 2);
        *p++ = SeparadorHora;
        escrever(t.minute(), 2);
        *p++ = SeparadorHora;
        escrever(t.second(), 2);
    }
    return true;
}

// Scans runs of one letter, where the run length picks the form. Some letters stand for a whole
// mask and call back into this function.
QString formatarDataHora(const QString& m, const QDate& d, const QTime& t)
{
    QString out;
    if (dataHoraSimples(m, d, t, out)) return out;
    // Tells minutes from months: in "hh:mm" the m follows an hour and means minutes. Separators
    // leave the flag alone.
    bool ultimoFoiHora = false;
    // With an am/pm marker the hours run on the 12-hour clock.
    const bool doze = m.contains(u"am/pm"_qs, Qt::CaseInsensitive);
    // On the 12-hour clock both 0 and 12 show as 12, and 15 shows as 3.
    const int hora = doze ? (t.hour() % 12 == 0 ? 12 : t.hour() % 12) : t.hour();
    // Qt counts Monday as 1 and Sunday as 7; the remainder moves Sunday to 0.
    int dow = d.isValid() ? d.dayOfWeek() % 7 : 0;   // 0 = Sunday
    for (int i = 0; i < m.size();) {
        QChar c = m[i];
        QChar l = c.toLower();
        if (c == u'"' || c == u'\'') {
            int fim = m.indexOf(c, i + 1);
            if (fim < 0) fim = m.size();
            out += m.mid(i + 1, fim - i - 1);
            i = fim + 1;
            continue;
        }
        // Taken whole before the letters are examined, or its m's would be read as month or
        // minute.
        if (m.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? u"am"_qs : u"pm"_qs;
            i += 5;
            continue;
        }
        if (l == u'd') {
            // One or two letters give the day number, three or four its name, and five or more the
            // full short date.
            int n = contar(m, i, u'd');
            i += n;
            if (n == 1) out += QString::number(d.day());
            else if (n == 2) out += dois(d.day());
            else if (n == 3) out += QString::fromUtf8(kDiasCurtos[dow]);
            else if (n == 4) out += QString::fromUtf8(kDias[dow]);
            else out += formatarDataHora(u"dd/mm/yyyy"_qs, d, t);
            ultimoFoiHora = false;
            continue;
        }
        if (l == u'm') {
            int n = contar(m, i, u'm');
            i += n;
            // Three or more m's still name the month, even after an hour. The +11 and remainder
            // turn month 1 into index 0 and keep the index inside the table even for month 0.
            if (ultimoFoiHora && n <= 2) {
                out += n == 1 ? QString::number(t.minute()) : dois(t.minute());
            } else if (n == 1) out += QString::number(d.month());
            else if (n == 2) out += dois(d.month());
            else if (n == 3) out += QString::fromUtf8(kMesesCurtos[(d.month() + 11) % 12]);
            else out += QString::fromUtf8(kMeses[(d.month() + 11) % 12]);
            ultimoFoiHora = false;
            continue;
        }
        if (l == u'y') {
            int n = contar(m, i, u'y');
            i += n;
            // 2026 becomes 26 with one or two letters, and four digits with more.
            out += n <= 2 ? dois(d.year() % 100) : QString::number(d.year()).rightJustified(4, u'0');
            continue;
        }
        if (l == u'h') {
            int n = contar(m, i, u'h');
            i += n;
            out += n == 1 ? QString::number(hora) : dois(hora);
            ultimoFoiHora = true;
            continue;
        }
        if (l == u'n') {
            int n = contar(m, i, u'n');
            i += n;
            out += n == 1 ? QString::number(t.minute()) : dois(t.minute());
            ultimoFoiHora = false;
            continue;
        }
        if (l == u's') {
            int n = contar(m, i, u's');
            i += n;
            out += n == 1 ? QString::number(t.second()) : dois(t.second());
            ultimoFoiHora = false;
            continue;
        }
        if (l == u'z') {
            int n = contar(m, i, u'z');
            i += n;
            // Seven milliseconds print as 007 with three letters and as 7 with fewer.
            out += n >= 3 ? QString::number(t.msec()).rightJustified(3, u'0') : QString::number(t.msec());
            continue;
        }
        if (l == u't') {
            int n = contar(m, i, u't');
            i += n;
            // The inner mask has no am/pm marker, so these hours run from 0 to 23 even when the
            // outer mask uses the 12-hour clock.
            out += n >= 2 ? formatarDataHora(u"hh:nn:ss"_qs, d, t) : formatarDataHora(u"hh:nn"_qs, d, t);
            continue;
        }
        if (l == u'c' ) {
            out += formatarDataHora(u"dd/mm/yyyy hh:nn:ss"_qs, d, t);
            ++i;
            continue;
        }
        // The slash and colon stand for the configured separators; quoting them in the mask keeps
        // them as typed.
        if (c == u'/') out += SeparadorData;
        else if (c == u':') out += SeparadorHora;
        else out += c;
        ++i;
    }
    return out;
}

}

QString FormatDateTime(const QString& mascara, const QDateTime& dt)
{
    return formatarDataHora(mascara, dt.date(), dt.time());
}

QString FormatDateTime(const QString& mascara, const QTime& t)
{
    // Date letters in a mask given only a time print 30/12/1899.
    return formatarDataHora(mascara, QDate(1899, 12, 30), t);
}

QString FormatDateTime(const QString& mascara, const QDate& d)
{
    // Time letters in a mask given only a date print midnight.
    return formatarDataHora(mascara, d, QTime(0, 0));
}

QString DataBR(const QDate& d)
{
    // Without this test an invalid date would print as zeros instead of empty text.
    return d.isValid() ? FormatDateTime(u"dd/mm/yyyy"_qs, d) : QString();
}

std::optional<double> StrToFloat(const QString& texto)
{
    const NumeroDigitado n = LerNumeroDigitado(texto, Real(-1, Sinal::Com));
    // Any reading other than a number gives no value, so a caller can tell unreadable text from a
    // typed zero.
    if (n.leitura != NumeroDigitado::Leitura::Numero) return std::nullopt;
    return n.valor.toDouble();
}

}
