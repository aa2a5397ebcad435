#include "core/DigitosCPFCNPJ.h"

#include <QStringView>

namespace {

// Weights of each digit in the first and the second check digit: 2, 3, ...
// from the right, a CNPJ's going back to 2 after 9.
constexpr int kPesosCPF1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kPesosCPF2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3};
constexpr int kPesosCNPJ1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kPesosCNPJ2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};

int digitoDe(int soma)
{
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// The two check digits of the first n - 2 of `d` (values 0-9), n 11 or 14,
// into d[n - 2] and d[n - 1].
void calcularDigitos(int* d, int n)
{
    const bool cnpj = n == 14;
    const int* p1 = cnpj ? kPesosCNPJ1 : kPesosCPF1;
    const int* p2 = cnpj ? kPesosCNPJ2 : kPesosCPF2;
    int s1 = 0, s2 = 0;
    for (int i = 0; i < n - 2; ++i) {
        s1 += d[i] * p1[i];
        s2 += d[i] * p2[i];
    }
    d[n - 2] = digitoDe(s1);
    d[n - 1] = digitoDe(s2 + 2 * d[n - 2]);
}

}

std::optional<QString> DigitosCPFCNPJ(const QString& digitos)
{
    const int n = int(digitos.size());
    if (n != 11 && n != 14) return std::nullopt;
    int d[14];
    for (int i = 0; i < n - 2; ++i) d[i] = digitos.at(i).digitValue();
    calcularDigitos(d, n);
    QString r = digitos.left(n - 2);
    r += QChar(u'0' + d[n - 2]);
    r += QChar(u'0' + d[n - 1]);
    return r;
}

SituacaoCPFCNPJ VerificarCPFCNPJ(const QString& texto)
{
    // Checked as typed, without building any string: a register's import or
    // a grid's validation runs it for every row.
    int d[14];
    int n = 0, soma = 0;
    for (const QChar c : texto) {
        if (c < u'0' || c > u'9') continue;
        if (n == 14) return SituacaoCPFCNPJ::TamanhoErrado;
        soma += d[n++] = c.unicode() - u'0';
    }
    // Our masked edit gives only its literals ("../-") when nothing was typed.
    if (n == 0) return SituacaoCPFCNPJ::Vazio;
    if (n != 11 && n != 14) return SituacaoCPFCNPJ::TamanhoErrado;
    // An empty masked value keeps its punctuation and zeros.
    if (soma == 0) {
        const QStringView t = QStringView(texto).trimmed();
        if (t == u"000.000.000-00" || t == u"00.000.000/0000-00") return SituacaoCPFCNPJ::Vazio;
    }
    const int dv1 = d[n - 2], dv2 = d[n - 1];
    calcularDigitos(d, n);
    return d[n - 2] == dv1 && d[n - 1] == dv2 ? SituacaoCPFCNPJ::Valido : SituacaoCPFCNPJ::DigitosErrados;
}
