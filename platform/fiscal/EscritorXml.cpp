/*
 * Builds an XML document as UTF-8 bytes: the tag methods compose a line, escape the values in it
 * and hand it to linha, which appends to the one buffer. Nothing tracks the open elements, so the
 * caller must write the declaration first and pair Abre with Fecha.
 */
#include "platform/fiscal/EscritorXml.h"

void EscritorXml::linha(const QString& texto)
{
    m_bytes += texto.toUtf8();
    m_bytes += "\r\n";
}

void EscritorXml::Declaracao()
{
    linha(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

void EscritorXml::Abre(const QString& nome, const Atributos& atributos)
{
    QString t = u'<' + nome;
    for (const auto& [a, v] : atributos) t += u' ' + a + QStringLiteral("=\"") + EscaparAtributo(v) + u'"';
    linha(t + u'>');
}

void EscritorXml::Fecha(const QString& nome)
{
    linha(QStringLiteral("</") + nome + u'>');
}

void EscritorXml::Elemento(const QString& nome, const QString& valor)
{
    linha(u'<' + nome + u'>' + Escapar(valor) + QStringLiteral("</") + nome + u'>');
}

void EscritorXml::Literal(const QString& texto)
{
    linha(texto);
}

QString EscritorXml::Escapar(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        if (c == u'&') r += QStringLiteral("&amp;");
        else if (c == u'<') r += QStringLiteral("&lt;");
        else if (c == u'>') r += QStringLiteral("&gt;");
        else r += c;
    }
    return r;
}

QString EscritorXml::EscaparAtributo(const QString& texto)
{
    // Quotes are replaced after Escapar; before it, the & of &quot; would be escaped again.
    return Escapar(texto).replace(u'"', QStringLiteral("&quot;"));
}
