#include "platform/format/NumeroDigitado.h"

#include <QRegularExpression>

namespace formato {

namespace {

// Whether the digits typed fit the field's kind; `inteiro` without its
// points, `decimais` as typed.
bool cabe(const QString& inteiro, const QString& decimais, const CampoNumero& campo)
{
    // Zeros in front of the whole part or after the last place say nothing.
    qsizetype i = 0;
    while (i < inteiro.size() && inteiro[i] == u'0') ++i;
    const QString inteiros = inteiro.mid(i);
    qsizetype d = decimais.size();
    while (d > 0 && decimais[d - 1] == u'0') --d;
    if (campo.inteiros >= 0 && inteiros.size() > campo.inteiros) return false;
    switch (campo.tipo) {
    case CampoNumero::Tipo::Dinheiro:
        // Below 10^15 ten-thousandths: eleven whole digits.
        return inteiros.size() <= 11;
    case CampoNumero::Tipo::Inteiro:
        return inteiros.size() < 10 || (inteiros.size() == 10 && inteiros <= QStringLiteral("2147483647"));
    case CampoNumero::Tipo::Real: {
        // Significant digits: from the first one that is not zero to the
        // last one that is not.
        qsizetype significativos = inteiros.size() + d;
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
    r.leitura = NumeroDigitado::Leitura::Recusado;
    // The sign may stand before or after the currency sign ("-R$ 5,00" is
    // how a negative amount is shown).
    bool negativo = false, sinal = false, moeda = false;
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
    if (sinal && !campo.comSinal) return r;
    // Whole part plain or grouped in thousands, then the decimal comma.
    static const QRegularExpression forma(
        QStringLiteral("^([0-9]+|[0-9]{1,3}(?:\\.[0-9]{3})+)?(?:,([0-9]*))?$"));
    const QRegularExpressionMatch m = forma.match(t);
    if (!m.hasMatch()) return r;
    QString inteiro = m.captured(1);
    const QString decimais = m.captured(2);
    inteiro.remove(u'.');
    if (inteiro.isEmpty() && decimais.isEmpty()) return r;   // "," or "R$" alone
    // An amount keeps four places at most, a whole number none.
    const int casas = campo.tipo == CampoNumero::Tipo::Inteiro ? 0
                      : campo.tipo == CampoNumero::Tipo::Dinheiro && (campo.casas < 0 || campo.casas > 4) ? 4
                                                                                                          : campo.casas;
    if (casas >= 0 && decimais.size() > casas) return r;
    // Past what the exact reading itself takes: no field's number.
    if (inteiro.size() > 30 || decimais.size() > 18) return r;
    if (!cabe(inteiro, decimais, campo)) return r;
    const std::optional<Exact> v = Exact::parse((inteiro.isEmpty() ? QStringLiteral("0") : inteiro)
                                                + (decimais.isEmpty() ? QString() : u',' + decimais));
    if (!v) return r;
    r.valor = negativo ? -*v : *v;
    r.leitura = NumeroDigitado::Leitura::Numero;
    return r;
}

QString MensagemValorInvalido(const QString& texto, const QString& campo)
{
    return QStringLiteral("'%1' não é um valor válido para %2.").arg(texto.trimmed(), campo);
}

}
