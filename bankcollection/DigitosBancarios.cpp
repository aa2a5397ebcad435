/*
 * Computes the check characters of several banks from a weighted sum and its remainder by 11. Most
 * variants differ in where the weights restart and in the characters for remainders 0, 1 and 10.
 * Input characters are not validated, so callers test them first where it matters.
 */
#include "bankcollection/DigitosBancarios.h"

#include "core/Rotinas.h"

int SomaPonderadaModulo11(QStringView digitos, int pesoMaximo)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        // For "1234" the sum is 4×2 + 3×3 + 2×4 + 1×5 = 30.
        soma += (digitos[i].unicode() - 48) * peso;
        peso = (pesoMaximo > 0 && peso == pesoMaximo) ? 2 : peso + 1;
    }
    return soma;
}

namespace {

// One result per remainder class: r = 0, r = 1, r = 10, otherwise 11 - r.
QChar CaractereDoResto(int resto, QChar r0, QChar r1, QChar r10)
{
    switch (resto) {
    case 0: return r0;
    case 1: return r1;
    case 10: return r10;
    // Reached with remainders 2 to 9, giving 9 down to 2. Remainders 0 and 1 would give 11 and 10,
    // which are not single digits.
    default: return QChar(u'0' + (11 - resto));
    }
}
QString DigitoPorResto(int resto, QChar r0, QChar r1, QChar r10) { return QString(CaractereDoResto(resto, r0, r1, r10)); }

}

QChar DigitoModulo11CodigoBarras(QStringView digitos)
{
    return CaractereDoResto(SomaPonderadaModulo11(digitos, 9) % 11, u'1', u'1', u'1');
}

QString Modulo11CodigoBarras(const QString& digitos) { return QString(DigitoModulo11CodigoBarras(digitos)); }

QString Modulo11Santander(const QString& digitos) { return Modulo11(digitos); }
QString Modulo11UnibancoNossoNumero(const QString& digitos) { return Modulo11(digitos); }

QString Modulo11HSBC(const QString& digitos)
{
    return DigitoPorResto(SomaPonderadaModulo11(digitos, 7) % 11, u'0', u'0', u'1');
}

QString Modulo11Nordeste(const QString& digitos)
{
    return DigitoPorResto(SomaPonderadaModulo11(digitos, 8) % 11, u'0', u'0', u'1');
}

QString Modulo11Bradesco(const QString& digitos)
{
    return DigitoPorResto(SomaPonderadaModulo11(digitos, 7) % 11, u'0', u'P', u'1');
}

QString Modulo11Safra(const QString& digitos)
{
    // "00000123" sums to 16, remainder 5, so the result is "000001236".
    return digitos + DigitoPorResto(SomaPonderadaModulo11(digitos, 0) % 11, u'1', u'0', u'1');
}

QString Modulo11Sicoob(const QString& digitos)
{
    static constexpr int pesos[4] = {3, 1, 9, 7};
    int soma = 0;
    for (qsizetype i = 0; i < digitos.size(); ++i)
        soma += (digitos[i].unicode() - 48) * pesos[i % 4];
    int resto = soma % 11;
    return resto <= 1 ? u"0"_qs : QString(QChar(u'0' + (11 - resto)));
}

bool SoDigitos(QStringView texto)
{
    if (texto.isEmpty()) return false;
    for (QChar c : texto) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}
