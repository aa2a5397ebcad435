#pragma once
// The length of a text as a person and the database count it: characters
// (code points), a character outside the basic plane ("𝐀", an emoji) being
// one, though a QString holds it in two halves.
#include <QString>

// The characters of `s`.
inline qsizetype Caracteres(QStringView s)
{
    qsizetype n = s.size();
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (s[i].isHighSurrogate() && s[i + 1].isLowSurrogate()) {
            --n;
            ++i;
        }
    return n;
}

// The first `n` characters of `s`, never half of one.
inline QString PrimeirosCaracteres(const QString& s, qsizetype n)
{
    qsizetype i = 0;
    for (qsizetype c = 0; i < s.size() && c < n; ++c)
        i += (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
    return s.left(i);
}
