// An amount is right or refused: a product, a quotient, a percentage, a sum
// of many lines or a rounding whose result is past what a money column holds
// (99.999.999.999,9999 either way) is refused with the clerk's message,
// never wrapped into another number. One generated table of cases runs every
// operation of Currency and Exact on amounts and factors at, near and past
// that range, each against an exact reference computed here in 128 bits.
// ARITMETICA_TABELA=<file> writes the outcome of every case, one a line, so
// two versions of the arithmetic can be compared case by case.
#include "platform/base/Currency.h"
#include "platform/base/Erro.h"
#include "platform/base/Exact.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace limite {

using i128 = __int128;

constexpr int64_t kLimite = 1000000000000000LL;   // ten-thousandths, exclusive

// A factor as a decimal: num / 10^casas.
struct Decimal {
    int64_t num;
    int casas;
    QString texto;
};

Decimal decimal(const char* texto)
{
    // "1.234,5678": points group, comma decimal.
    QString t = QString::fromLatin1(texto);
    t.remove(u'.');
    const qsizetype v = t.indexOf(u',');
    const int casas = v < 0 ? 0 : int(t.size() - v - 1);
    t.remove(u',');
    return {t.toLongLong(), casas, QString::fromLatin1(texto)};
}

i128 absoluto(i128 v) { return v < 0 ? -v : v; }

i128 pot10(int n)
{
    i128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// num / den rounded to a whole number by `regra` (den > 0), on its own.
i128 arredondar(i128 num, i128 den, Rounding regra)
{
    const bool neg = num < 0;
    const i128 a = neg ? -num : num;
    i128 q = a / den;
    const i128 r = a % den;
    if (r != 0) {
        if (regra == Rounding::HalfUp && 2 * r >= den) ++q;
        if (regra == Rounding::HalfEven && (2 * r > den || (2 * r == den && q % 2 != 0))) ++q;
    }
    return neg ? -q : q;
}

// What the reference expects: the ten-thousandths, or nothing (refused).
std::optional<int64_t> noLimite(i128 raw)
{
    if (raw >= kLimite || raw <= -kLimite) return std::nullopt;
    return int64_t(raw);
}

// The amount of num / den ten-thousandths at `casas` places by `regra`.
std::optional<int64_t> esperado(i128 num, i128 den, int casas, Rounding regra)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // num / den ten-thousandths, in units of the last place kept.
    return noLimite(arredondar(num, den * pot10(4 - casas), regra) * pot10(4 - casas));
}

QString nomeRegra(Rounding r)
{
    switch (r) {
    case Rounding::HalfEven: return QStringLiteral("par");
    case Rounding::HalfUp: return QStringLiteral("cima");
    case Rounding::Down: return QStringLiteral("corte");
    }
    return {};
}

struct CasoDoLimite {
    QString rotulo;
    std::optional<int64_t> esperado;   // nothing: refused
    std::function<Currency()> calculo;
};

// What the program gives: "= 12.3456" or "recusado" (a clerk's error) or the
// exception of another kind.
QString obtido(const CasoDoLimite& c, QString* mensagem)
{
    try {
        return QStringLiteral("= ") + c.calculo().toPlainString(4);
    } catch (const ErroComMensagem& e) {
        if (mensagem) *mensagem = e.mensagem();
        return QStringLiteral("recusado");
    } catch (const std::exception& e) {
        return QStringLiteral("exceção ") + QString::fromUtf8(e.what());
    }
}

QString textoEsperado(const std::optional<int64_t>& e)
{
    return e ? QStringLiteral("= ") + Currency::fromRaw(*e).toPlainString(4) : QStringLiteral("recusado");
}

QList<CasoDoLimite> gerarCasos()
{
    // Amounts at, near and far from the range, either sign.
    const QList<int64_t> positivos = {0,
                                      1,
                                      5,
                                      12345,
                                      10000,
                                      200000,                 // 20,00
                                      12000000,               // 1.200,00
                                      10000000000000LL,       // 1.000.000.000,00
                                      500000000000000LL,      // 50.000.000.000,00
                                      999999999950000LL,      // 99.999.999.999,5000
                                      999999999999900LL,      // 99.999.999.999,99
                                      999999999999950LL,      // 99.999.999.999,995
                                      999999999999999LL};     // 99.999.999.999,9999, the largest
    QList<int64_t> valores;
    for (int64_t v : positivos) {
        valores << v;
        if (v != 0) valores << -v;
    }
    // Factors: rates, quantities, divisors; the two of the warehouse entry
    // and of the counter sale among them.
    QList<Decimal> fatores;
    for (const char* t : {"0", "1", "-1", "2", "3", "0,5", "0,0001", "1,0001", "0,999999", "1,5", "12,345", "10", "100",
                          "1.000", "-100", "7.891.234.567.890", "50.000.000.000.000"})
        fatores << decimal(t);
    const QList<Rounding> regras = {Rounding::HalfEven, Rounding::HalfUp, Rounding::Down};
    const QList<int> casasTodas = {4, 2, 0};

    QList<CasoDoLimite> casos;
    const auto nome = [](const char* op, int64_t a, const QString& f, int casas, Rounding r) {
        return QStringLiteral("%1 %2 %3 %4 %5").arg(QLatin1String(op), Currency::fromRaw(a).toPlainString(4), f).arg(casas).arg(nomeRegra(r));
    };
    for (int64_t a : valores)
        for (const Decimal& f : fatores) {
            const i128 fn = f.num, fd = pot10(f.casas);
            const Exact fe = Exact::ratio(f.num, int64_t(fd));
            for (int casas : casasTodas)
                for (Rounding r : regras) {
                    const Currency c = Currency::fromRaw(a);
                    // amount × factor
                    casos << CasoDoLimite{nome("produto", a, f.texto, casas, r), esperado(i128(a) * fn, fd, casas, r),
                                  [=] { return c.times(fe, casas, r); }};
                    // amount × pct / 100
                    casos << CasoDoLimite{nome("percentual", a, f.texto, casas, r), esperado(i128(a) * fn, fd * 100, casas, r),
                                  [=] { return c.percent(fe, casas, r); }};
                    // amount + amount × pct / 100
                    casos << CasoDoLimite{nome("acrescimo", a, f.texto, casas, r),
                                  esperado(i128(a) * (fn + 100 * fd), fd * 100, casas, r),
                                  [=] { return c.percentAdded(fe, casas, r); }};
                    // amount / factor
                    if (f.num != 0)
                        casos << CasoDoLimite{nome("quociente", a, f.texto, casas, r), esperado(i128(a) * fd, fn, casas, r),
                                      [=] { return c.dividedBy(fe, casas, r); }};
                    // a quantity times a price, exact, then money once (a
                    // warehouse line, a counter-sale line)
                    casos << CasoDoLimite{nome("linha", a, f.texto, casas, r), esperado(i128(a) * fn, fd, casas, r),
                                  [=] { return (fe * Exact(c)).toCurrency(casas, r); }};
                }
        }
    for (int64_t a : valores) {
        const Currency c = Currency::fromRaw(a);
        for (int casas : casasTodas) {
            for (Rounding r : regras)
                casos << CasoDoLimite{nome("arredondado", a, QString(), casas, r), esperado(a, 1, casas, r),
                              [=] { return c.rounded(casas, r); }};
            casos << CasoDoLimite{nome("arredondado2", a, QString(), casas, Rounding::HalfEven), esperado(a, 1, casas, Rounding::HalfEven),
                          [=] { return c.rounded(casas); }};
        }
        // Sums of lines: every partial sum is an amount too.
        for (int n : {2, 3, 10, 1000}) {
            const std::optional<int64_t> soma = absoluto(i128(a) * (n - 1)) < kLimite ? noLimite(i128(a) * n) : std::nullopt;
            casos << CasoDoLimite{QStringLiteral("soma+= %1 x%2").arg(c.toPlainString(4)).arg(n), soma, [=] {
                              Currency s;
                              for (int i = 0; i < n; ++i) s += c;
                              return s;
                          }};
            casos << CasoDoLimite{QStringLiteral("soma+ %1 x%2").arg(c.toPlainString(4)).arg(n), soma, [=] {
                              Currency s;
                              for (int i = 0; i < n; ++i) s = s + c;
                              return s;
                          }};
            casos << CasoDoLimite{QStringLiteral("subtracao-= %1 x%2").arg(c.toPlainString(4)).arg(n), soma, [=] {
                              Currency s;
                              for (int i = 0; i < n; ++i) s -= -c;
                              return s;
                          }};
            casos << CasoDoLimite{QStringLiteral("vezes %1 x%2").arg(c.toPlainString(4)).arg(n), noLimite(i128(a) * n),
                          [=] { return c * n; }};
            casos << CasoDoLimite{QStringLiteral("vezes %1 x-%2").arg(c.toPlainString(4)).arg(n), noLimite(-i128(a) * n),
                          [=] { return c * -n; }};
        }
        // Lines that go past the range and come back: the partial sum is
        // refused.
        casos << CasoDoLimite{QStringLiteral("vaivem %1").arg(c.toPlainString(4)),
                      absoluto(i128(a) * 2) < kLimite ? std::optional<int64_t>(0) : std::nullopt, [=] {
                          Currency s = c;
                          s += c;
                          s -= c;
                          s -= c;
                          return s;
                      }};
        casos << CasoDoLimite{QStringLiteral("oposto %1").arg(c.toPlainString(4)), noLimite(-i128(a)), [=] { return -c; }};
    }
    // Whole units and cents made money.
    for (int64_t u : {int64_t(0), int64_t(99999999999LL), int64_t(100000000000LL), int64_t(922337203685477LL),
                      int64_t(-100000000000LL), int64_t(1000000000000000000LL)}) {
        casos << CasoDoLimite{QStringLiteral("inteiro %1").arg(u), noLimite(i128(u) * 10000), [=] { return Currency::fromInt(u); }};
        casos << CasoDoLimite{QStringLiteral("centavos %1").arg(u), noLimite(i128(u) * 100), [=] { return Currency::fromCents(u); }};
    }
    // A real column's number made money.
    const std::pair<double, std::optional<int64_t>> reais[] = {
        {99999999999.9999, 999999999999999LL}, {-99999999999.9999, -999999999999999LL}, {12.5, 125000},
        {100000000000.0, std::nullopt}, {-100000000000.0, std::nullopt}, {9.3e14, std::nullopt},
        {1e15, std::nullopt}, {1e19, std::nullopt}, {-1e19, std::nullopt}};
    for (const auto& [d, e] : reais)
        casos << CasoDoLimite{QStringLiteral("real %1").arg(d, 0, 'g', 17), e, [d] { return Currency::fromDouble(d); }};
    return casos;
}

}

using namespace limite;

TEST(LimiteDosValores, EveryOperationGivesTheExactAmountOrRefusesIt)
{
    const QList<CasoDoLimite> casos = gerarCasos();
    QStringList tabela;
    int diferentes = 0;
    QStringList primeiros;
    for (const CasoDoLimite& c : casos) {
        QString mensagem;
        const QString o = obtido(c, &mensagem);
        tabela << c.rotulo + QStringLiteral(" => ") + o;
        const QString e = textoEsperado(c.esperado);
        if (o != e) {
            ++diferentes;
            if (primeiros.size() < 25) primeiros << c.rotulo + QStringLiteral(": obtido ") + o + QStringLiteral(", esperado ") + e;
        } else if (!c.esperado) {
            // The refusal is the clerk's message, with the figure.
            EXPECT_TRUE(mensagem.startsWith(QStringLiteral("O valor ")) && mensagem.contains(QStringLiteral("passa do limite")))
                << c.rotulo.toStdString() << ": " << mensagem.toStdString();
        }
    }
    if (const char* arquivo = std::getenv("ARITMETICA_TABELA")) {
        QFile f(QString::fromLocal8Bit(arquivo));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write((tabela.join(u'\n') + u'\n').toUtf8());
    }
    EXPECT_EQ(diferentes, 0) << casos.size() << " casos\n" << primeiros.join(u'\n').toStdString();
    EXPECT_GT(casos.size(), 10000);
}
