#pragma once
// The text form of the fiscal XML documents this system writes by hand:
// one element, or one opening or closing tag, per line; every line ends
// with CR LF; no indentation; UTF-8 bytes, as the declaration says. Values
// and attribute values are escaped, so a "<" or "&" typed in a register can
// never change the document's structure.
//
//   EscritorXml x;
//   x.Declaracao();
//   x.Abre("CTe", {{"xmlns", "http://www.portalfiscal.inf.br/cte"}});
//   x.Elemento("cUF", "35");
//   x.Fecha("CTe");
//   QByteArray bytes = x.Bytes();
#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

class EscritorXml {
public:
    using Atributos = QList<std::pair<QString, QString>>;

    // <?xml version="1.0" encoding="UTF-8"?>
    void Declaracao();
    // "<nome a="v" ...>", attributes in the given order.
    void Abre(const QString& nome, const Atributos& atributos = {});
    void Fecha(const QString& nome);
    // "<nome>valor</nome>", the value escaped.
    void Elemento(const QString& nome, const QString& valor);
    // A line copied as it comes: a block of markup another party produced
    // (already a document fragment, so it is not escaped).
    void Literal(const QString& linha);

    const QByteArray& Bytes() const { return m_bytes; }

    // &, <, > (and " in attributes) as entities.
    static QString Escapar(const QString& texto);
    static QString EscaparAtributo(const QString& texto);

private:
    void linha(const QString& texto);
    QByteArray m_bytes;
};
