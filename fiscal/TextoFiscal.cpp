/*
 * Cleans free text and picks out digits for fiscal XML elements, and classifies a typed state
 * registration.
 */
#include "fiscal/TextoFiscal.h"

namespace fiscal {

QString TextoAjustado(const QString& texto, int maximo, TabelaAcentos tabela)
{
    QString r = Acentuacao(texto, tabela);
    for (QChar& c : r)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || c.unicode() > 0xff) c = u' ';
    // The second trim matters after the cut: "AB CD" cut at 3 leaves "AB ", returned as "AB".
    return r.trimmed().left(maximo).trimmed();
}

QString DigitosEntre(const QString& texto, int minimo, int maximo)
{
    const QString d = SomenteNumeros(texto);
    return d.size() >= minimo && d.size() <= maximo ? d : QString();
}

QString InscricaoEstadual::indicador() const
{
    switch (tipo) {
    case Numero: return QStringLiteral("1");
    case Isento: return QStringLiteral("2");
    case Nenhuma: break;
    }
    return QStringLiteral("9");
}

InscricaoEstadual LerInscricao(const QString& texto)
{
    InscricaoEstadual r;
    // Tested before the digits, since the word has none and would otherwise count as no
    // registration.
    if (texto.trimmed().compare(QStringLiteral("ISENTO"), Qt::CaseInsensitive) == 0) {
        r.tipo = InscricaoEstadual::Isento;
        return r;
    }
    r.digitos = SomenteNumeros(texto);
    if (!r.digitos.isEmpty()) r.tipo = InscricaoEstadual::Numero;
    return r;
}

}
