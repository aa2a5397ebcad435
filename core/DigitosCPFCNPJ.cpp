#include "core/DigitosCPFCNPJ.h"

#include "core/Rotinas.h"

std::optional<QString> DigitosCPFCNPJ(const QString& digitos)
{
    const int n = int(digitos.size());
    if (n != 11 && n != 14) return std::nullopt;
    const bool cnpj = n == 14;
    QString r = digitos.left(n - 2);
    for (int passo = 0; passo < 2; ++passo) {
        int soma = 0, peso = 2;
        for (int i = int(r.size()) - 1; i >= 0; --i) {
            soma += r.at(i).digitValue() * peso;
            peso = (cnpj && peso == 9) ? 2 : peso + 1;
        }
        const int resto = soma % 11;
        r += QChar(u'0' + (resto < 2 ? 0 : 11 - resto));
    }
    return r;
}

SituacaoCPFCNPJ VerificarCPFCNPJ(const QString& texto)
{
    const QString t = texto.trimmed();
    // An empty masked value keeps its punctuation and zeros.
    if (t.isEmpty() || t == u"000.000.000-00" || t == u"00.000.000/0000-00") return SituacaoCPFCNPJ::Vazio;
    const QString d = SomenteNumeros(t);
    // Our masked edit gives only its literals ("../-") when nothing was typed.
    if (d.isEmpty()) return SituacaoCPFCNPJ::Vazio;
    const std::optional<QString> certo = DigitosCPFCNPJ(d);
    if (!certo) return SituacaoCPFCNPJ::TamanhoErrado;
    return *certo == d ? SituacaoCPFCNPJ::Valido : SituacaoCPFCNPJ::DigitosErrados;
}
