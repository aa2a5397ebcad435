#include "platform/base/Currency.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Ten-thousandths as the clerk reads an amount: thousands points, a decimal
// comma, two places or as many more as it has ("-1.234.567,5678").
QString textoDoBruto(__int128 raw)
{
    const bool neg = raw < 0;
    unsigned __int128 a = neg ? (unsigned __int128)(-(raw + 1)) + 1 : (unsigned __int128)raw;
    const int frac = int(a % Currency::Scale);
    unsigned __int128 inteiro = a / Currency::Scale;
    QString s;
    int n = 0;
    do {
        if (n > 0 && n % 3 == 0) s.prepend(u'.');
        s.prepend(QChar(u'0' + int(inteiro % 10)));
        inteiro /= 10;
        ++n;
    } while (inteiro > 0);
    QString f = QString::number(frac).rightJustified(4, u'0');
    while (f.size() > 2 && f.endsWith(u'0')) f.chop(1);
    return (neg ? QStringLiteral("-") : QString()) + s + u',' + f;
}

QString mensagemForaDoLimite(const QString& valor, const QString& campo)
{
    if (!campo.isEmpty())
        return valor.isEmpty() ? QStringLiteral("Um valor calculado passa do limite do campo %1.").arg(campo)
                               : QStringLiteral("O valor %1 passa do limite do campo %2.").arg(valor, campo);
    const QString limite = QStringLiteral("99.999.999.999,9999");
    return valor.isEmpty() ? QStringLiteral("Um valor calculado passa do limite dos valores do sistema (%1).").arg(limite)
                           : QStringLiteral("O valor %1 passa do limite dos valores do sistema (%2).").arg(valor, limite);
}

}

ValorForaDoLimite::ValorForaDoLimite(const QString& valor, const QString& campo)
    : ErroComMensagem(mensagemForaDoLimite(valor, campo)), m_valor(valor), m_campo(campo)
{
}

void Currency::foraDoLimite(__int128 raw) { throw ValorForaDoLimite(textoDoBruto(raw)); }

int64_t divRoundHalfEven(__int128 a, __int128 b)
{
    if (b < 0) { a = -a; b = -b; }
    __int128 q = a / b;
    __int128 r = a % b;
    if (r < 0) { r += b; q -= 1; }     // floor division
    __int128 twice = r * 2;
    if (twice > b || (twice == b && (q % 2 != 0)))
        q += 1;
    return int64_t(q);
}

Currency Currency::fromDouble(double v)
{
    if (!std::isfinite(v)) return Currency();
    // Past the range by far: the figure for the message, where it can be told.
    if (std::fabs(v) >= 1e12) {
        if (std::fabs(v) < 1e30) foraDoLimite(__int128(std::nearbyint((long double)v * Scale)));
        throw ValorForaDoLimite(QString());
    }
    // Away from a half, the noise below the 15th digit cannot change which
    // ten-thousandth is nearest: that case, nearly every one, needs no text
    // round trip. (Below 1e9 the noise moves the scaled value by less than
    // 0.005, so a distance of 0.01 from the half is safe.)
    if (std::fabs(v) < 1e9) {
        const long double escalado = (long double)v * Scale;
        const long double piso = std::floor(escalado);
        const long double resto = escalado - piso;
        if (std::fabs(resto - 0.5L) > 0.01L) return checked(int64_t(piso) + (resto > 0.5L ? 1 : 0));
    }
    // Strip the binary noise first: 15 significant digits are what the
    // value meant (the platform writes reals with 15 digits), then round
    // the decimal value to ten-thousandths with halves to even.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    double clean = std::strtod(buf, nullptr);
    long double scaled = (long double)clean * Scale;
    long double fl = std::floor(scaled);
    long double diff = scaled - fl;
    int64_t base = int64_t(fl);
    const long double eps = 1e-6L;
    if (diff > 0.5L + eps) base += 1;
    else if (std::fabs(diff - 0.5L) <= eps) { if (base % 2 != 0) base += 1; }
    return checked(base);
}

std::optional<Currency> Currency::parse(const QString& text)
{
    QString t;
    for (QChar ch : text) {
        if (ch.isDigit() || ch == u',' || ch == u'.' || ch == u'-') t += ch;
    }
    if (t.isEmpty() || t == u"-") return std::nullopt;
    bool neg = t.startsWith(u'-');
    t.remove(u'-');
    // The last separator is the decimal one when the other kind appears
    // before it ("1.234,56") or when it is a comma; a lone point followed by
    // three digits is a thousands point ("1.234").
    int lastComma = t.lastIndexOf(u',');
    int lastPoint = t.lastIndexOf(u'.');
    int dec = -1;
    if (lastComma >= 0) dec = lastComma;
    else if (lastPoint >= 0) {
        int after = t.size() - lastPoint - 1;
        if (t.count(u'.') > 1 || after == 3) dec = -1; else dec = lastPoint;
    }
    QString whole = dec >= 0 ? t.left(dec) : t;
    QString frac = dec >= 0 ? t.mid(dec + 1) : QString();
    whole.remove(u'.'); whole.remove(u',');
    if (frac.contains(u'.') || frac.contains(u',')) return std::nullopt;
    if (whole.isEmpty()) whole = u"0"_qs;
    bool ok = false;
    qlonglong w = whole.toLongLong(&ok);
    if (!ok || w > 922337203685477LL) return std::nullopt;
    __int128 raw = __int128(w) * Scale;
    if (!frac.isEmpty()) {
        // Round extra places half to even.
        QString f = frac.left(4).leftJustified(4, u'0');
        raw += f.toLongLong();
        if (frac.size() > 4) {
            QString rest = frac.mid(4);
            bool over = rest[0] > u'5' || (rest[0] == u'5' && rest.mid(1).contains(QRegularExpression(u"[1-9]"_qs)));
            bool half = rest[0] == u'5' && !over;
            if (over || (half && (raw % 2 != 0))) raw += 1;
        }
    }
    return fromRaw(int64_t(neg ? -raw : raw));
}

Currency Currency::rounded(int decimals) const
{
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    int64_t unit = 1;
    for (int i = decimals; i < 4; ++i) unit *= 10;
    return checked(__int128(divRoundHalfEven(m_raw, unit)) * unit);
}

QString Currency::toPlainString(int decimals) const
{
    if (decimals > 4) decimals = 4;
    if (decimals < 0) decimals = 0;
    // Rounded here, not through rounded(): a text is given for any value.
    int64_t unit = 1;
    for (int i = decimals; i < 4; ++i) unit *= 10;
    const __int128 v = __int128(divRoundHalfEven(m_raw, unit)) * unit;
    bool neg = v < 0;
    const unsigned __int128 a = neg ? (unsigned __int128)(-v) : (unsigned __int128)v;
    uint64_t whole = uint64_t(a / Scale);
    uint64_t frac = uint64_t(a % Scale);
    QString s = QString::number(whole);
    if (decimals > 0) {
        uint64_t div = 1;
        for (int i = decimals; i < 4; ++i) div *= 10;
        s += u'.' + QString::number(frac / div).rightJustified(decimals, u'0');
    }
    return neg ? u'-' + s : s;
}
