#include "platform/format/NumeroDigitado.h"

#include <QRegularExpression>

namespace formato {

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
    if (campo.casas >= 0 && decimais.size() > campo.casas) return r;
    // A field of fixed places (an amount, a quantity) holds what money
    // holds, about 10^15; a rate what an exact number holds.
    if (inteiro.size() > (campo.casas >= 0 ? 15 : 30) || decimais.size() > 18) return r;
    const std::optional<Exact> v = Exact::parse((inteiro.isEmpty() ? QStringLiteral("0") : inteiro)
                                                + (decimais.isEmpty() ? QString() : u',' + decimais));
    if (!v) return r;
    r.valor = negativo ? -*v : *v;
    r.leitura = NumeroDigitado::Leitura::Numero;
    return r;
}

}
