/*
 * Converts between Windows-1252 bytes and QString text, and tests bytes for UTF-8 form. Both
 * directions share one table for 0x80 to 0x9F, read by index when decoding and searched when
 * encoding, so decoded bytes encode back to the same bytes. No state is kept between calls.
 */
#include "platform/base/Cp1252.h"


namespace {
// 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined (kept as C1 controls).
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
}

namespace cp1252 {

QString decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        // Byte 0x80 takes entry 0, U+20AC; 0x81 has a zero entry and stays U+0081.
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80]) out += QChar(kHigh[b - 0x80]);
        else out += QChar(char16_t(b));
    }
    return out;
}

void encodeAppend(QByteArray& out, QStringView text, char replacement)
{
    // Written through a pointer into room made once: the files this feeds
    // run to tens of megabytes, and a size check per character showed.
    const qsizetype inicio = out.size();
    // One byte per UTF-16 unit, so the size is exact; a surrogate pair becomes two replacements.
    out.resize(inicio + text.size());
    char* p = out.data() + inicio;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) { *p++ = char(u); continue; }
        char c = replacement;
        // Keeps U+0081 and its like reversible. Units reaching the search are above 0xFF, so the
        // zero entries cannot match.
        if (u >= 0x80 && u <= 0x9F) c = char(u);
        else
            for (int i = 0; i < 32; ++i)
                if (kHigh[i] == u) { c = char(0x80 + i); break; }
        *p++ = c;
    }
}

QByteArray encode(const QString& text, char replacement)
{
    QByteArray out;
    encodeAppend(out, text, replacement);
    return out;
}

bool isValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        unsigned char c = p[i];
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // Leads 0xC0 and 0xC1 would spell ASCII in two bytes. A sequence cut short by the end
        // fails here, before its missing bytes are read: a lone 0xC3 gives 0 + 1 >= 1.
        if (extra < 0 || (extra == 1 && c < 0xC2) || i + extra >= n + (extra == 0 ? 1 : 0)) return false;
        if (i + extra > n - 1 && extra > 0) return false;
        for (int k = 1; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

}
