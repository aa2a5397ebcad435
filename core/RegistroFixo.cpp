/*
 * Builds one fixed-width text record, field by field from left to right, in a single buffer. Each
 * field method checks its value, has colocar verify position and width, and then appends exactly
 * that many characters. Any refusal goes through recusar, which throws with the record name and
 * the positions concerned. The parameterless Texto() hands the record over only once it is full.
 */
#include "core/RegistroFixo.h"

#include <array>
#include <cstdint>

// A record is built for every title of a file of thousands: each field goes
// straight into the record's one buffer, and the texts of a refusal are made
// only when a field is refused.

namespace {

// The decimal digits of a non-negative number, without allocating.
struct DigitosDecimais {
    // Twenty characters hold the largest 64-bit unsigned value.
    std::array<char, 20> buf{};
    int n = 0;
    explicit DigitosDecimais(quint64 v)
    {
        std::array<char, 20> inv{};
        int k = 0;
        // Digits come out last first and are turned round below; testing at the end makes zero
        // yield one digit, "0".
        do {
            inv[k++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        while (k) buf[n++] = inv[--k];
    }
    QString texto() const { return QString::fromLatin1(buf.data(), n); }
    // Zero-padded on the left to `largura` (at least n).
    void colocarZeros(QString& s, int largura) const
    {
        for (int i = n; i < largura; ++i) s += QChar(u'0');
        for (int i = 0; i < n; ++i) s += QChar(char16_t(buf[i]));
    }
};

// Writes the last two digits of v, with a leading zero: 5 gives "05", and 2024 / 100 gives "20".
void doisDigitos(QString& s, int v)
{
    s += QChar(char16_t(u'0' + v / 10 % 10));
    s += QChar(char16_t(u'0' + v % 10));
}

// The date in a format made only of "dd", "MM", "yy" and "yyyy" (what the
// files use), as QDate::toString writes it; false for any other format or
// a year outside 1000-9999, which QDate formats itself.
bool dataSimples(QString& s, const QDate& d, const QString& formato)
{
    if (d.year() < 1000 || d.year() > 9999) return false;
    const qsizetype inicio = s.size();
    const qsizetype n = formato.size();
    // Takes one run of equal letters at a time: "ddMMyyyy" for 5 March 2024 appends "05", "03",
    // "20", "24".
    for (qsizetype i = 0; i < n;) {
        const QChar c = formato[i];
        qsizetype j = i;
        while (j < n && formato[j] == c) ++j;
        const qsizetype repeticoes = j - i;
        if (c == u'd' && repeticoes == 2) doisDigitos(s, d.day());
        else if (c == u'M' && repeticoes == 2) doisDigitos(s, d.month());
        else if (c == u'y' && repeticoes == 2) doisDigitos(s, d.year() % 100);
        else if (c == u'y' && repeticoes == 4) {
            doisDigitos(s, d.year() / 100);
            doisDigitos(s, d.year() % 100);
        } else {
            // Removes what was already appended, so the caller can fall back to QDate with the
            // text as it was.
            s.truncate(inicio);
            return false;
        }
        i = j;
    }
    return true;
}

}

RegistroFixo::RegistroFixo(int comprimento, QString nome) : m_comprimento(comprimento), m_nome(std::move(nome))
{
    m_texto.reserve(comprimento);
}

// Always throws, so the callers' checks need no return after it. Positions count from 1: a field
// at 10 of width 5 is reported as 10 to 14.
void RegistroFixo::recusar(int posicao, int largura, const QString& motivo) const
{
    const QString registro = m_nome.isEmpty() ? QStringLiteral("Registro") : QStringLiteral("Registro %1").arg(m_nome);
    throw Erro(QStringLiteral("%1, posições %2 a %3: %4").arg(registro).arg(posicao).arg(posicao + largura - 1).arg(motivo));
}

// Refuses a field that does not begin where the last one ended, has no
// width or passes the end; otherwise appends `campo` (the callers append
// their field themselves after checking with an empty one).
void RegistroFixo::colocar(int posicao, int largura, const QString& campo)
{
    if (largura <= 0) recusar(posicao, largura, QStringLiteral("campo sem largura."));
    if (posicao != Posicao())
        recusar(posicao, largura, QStringLiteral("o campo deveria começar na posição %1.").arg(Posicao()));
    // In a record of 400 positions, a field at 395 may have width 6 (it ends at 400) but not 7.
    if (posicao + largura - 1 > m_comprimento)
        recusar(posicao, largura, QStringLiteral("o campo passa do fim do registro (%1 posições).").arg(m_comprimento));
    m_texto += campo;
}

// Text longer than the field is cut at the right rather than refused, unlike numbers; shorter text
// is filled on the side opposite to its alignment.
RegistroFixo& RegistroFixo::Texto(int posicao, int largura, const QString& valor, Formato formato)
{
    colocar(posicao, largura, QString());
    const qsizetype n = qMin<qsizetype>(valor.size(), largura);
    if (formato.alinhamento == Alinhamento::Direita) m_texto.append(QString(largura - n, formato.preenchimento));
    const QChar* v = valor.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = v[i].unicode();
        // A control character such as a line break would split the record, so it becomes a space;
        // one character still fills one position.
        m_texto += (c < 32 || c == 127) ? QChar(u' ') : v[i];
    }
    if (formato.alinhamento == Alinhamento::Esquerda)
        for (qsizetype i = n; i < largura; ++i) m_texto += formato.preenchimento;
    return *this;
}

// Pads with zeros on the left and refuses excess digits, since cutting them would change the
// number. It expects d to hold digits only, which its callers ensure.
RegistroFixo& RegistroFixo::digitos(int posicao, int largura, const QString& d, const QString& oque)
{
    if (d.size() > largura)
        recusar(posicao, largura, QStringLiteral("%1 %2 não cabe em %3 dígitos.").arg(oque, d).arg(largura));
    colocar(posicao, largura, QString());
    for (qsizetype i = d.size(); i < largura; ++i) m_texto += QChar(u'0');
    m_texto.append(d);
    return *this;
}

RegistroFixo& RegistroFixo::Numero(int posicao, int largura, qint64 valor)
{
    if (valor < 0) recusar(posicao, largura, QStringLiteral("o número %1 é negativo.").arg(valor));
    const DigitosDecimais d{quint64(valor)};
    if (d.n > largura) return digitos(posicao, largura, d.texto(), QStringLiteral("o número"));
    colocar(posicao, largura, QString());
    d.colocarZeros(m_texto, largura);
    return *this;
}

RegistroFixo& RegistroFixo::Digitos(int posicao, int largura, const QString& d)
{
    // Accepts only ASCII 0 to 9, not the digits of other scripts. An empty text passes and fills
    // the field with zeros.
    for (QChar c : d)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            recusar(posicao, largura, QStringLiteral("\"%1\" deveria ter somente dígitos.").arg(d));
    return digitos(posicao, largura, d, QStringLiteral("o número"));
}

RegistroFixo& RegistroFixo::Centavos(int posicao, int largura, qint64 centavos)
{
    // Formats the amount for the refusal messages only: -12345 becomes "-123,45". The record
    // itself gets bare digits with no separator, so 12345 in width 10 is "0000012345".
    const auto valor = [centavos] {
        const qint64 a = centavos < 0 ? -centavos : centavos;
        return QStringLiteral("%1%2,%3").arg(centavos < 0 ? QStringLiteral("-") : QString()).arg(a / 100)
            .arg(a % 100, 2, 10, QLatin1Char('0'));
    };
    if (centavos < 0) recusar(posicao, largura, QStringLiteral("o valor %1 é negativo.").arg(valor()));
    const DigitosDecimais d{quint64(centavos)};
    if (d.n > largura)
        recusar(posicao, largura, QStringLiteral("o valor %1 não cabe em %2 dígitos.").arg(valor()).arg(largura));
    colocar(posicao, largura, QString());
    d.colocarZeros(m_texto, largura);
    return *this;
}

RegistroFixo& RegistroFixo::Valor(int posicao, int largura, Currency valor) { return Centavos(posicao, largura, valor.cents()); }

RegistroFixo& RegistroFixo::Data(int posicao, const QDate& data, const QString& formato)
{
    const int largura = int(formato.size());
    // An invalid date, which includes a null one, is written as zeros over the format's width.
    if (!data.isValid()) return Zeros(posicao, largura);
    QString t;
    t.reserve(largura);
    if (!dataSimples(t, data, formato)) t = data.toString(formato);
    // The format's length is the field's width, so a format whose output varies, such as one with
    // month names, is refused when the lengths differ.
    if (t.size() != largura) recusar(posicao, largura, QStringLiteral("formato de data \"%1\" sem largura fixa.").arg(formato));
    colocar(posicao, largura, QString());
    m_texto += t;
    return *this;
}

// The text sets its own width, so an empty one is refused as a field without width.
RegistroFixo& RegistroFixo::Fixo(int posicao, const QString& texto)
{
    colocar(posicao, int(texto.size()), texto);
    return *this;
}

RegistroFixo& RegistroFixo::Brancos(int posicao, int largura)
{
    colocar(posicao, largura, QString());
    m_texto.append(QString(largura, QLatin1Char(' ')));
    return *this;
}

RegistroFixo& RegistroFixo::Zeros(int posicao, int largura)
{
    colocar(posicao, largura, QString());
    m_texto.append(QString(largura, QLatin1Char('0')));
    return *this;
}

QString RegistroFixo::Texto() const
{
    // colocar stops the buffer from growing past the end, so a difference here means fields are
    // missing; the refusal names the positions still empty.
    if (m_texto.size() != m_comprimento)
        recusar(Posicao(), m_comprimento - int(m_texto.size()),
                QStringLiteral("faltam campos: o registro tem %1 de %2 posições.").arg(m_texto.size()).arg(m_comprimento));
    return m_texto;
}
