/*
 * Gathers one message for each amount, rate or quantity that a fiscal document may not declare.
 * The ValoresFora functions read the stored values and pass them to small range checks, which
 * append to a shared list and never stop at the first defect, so the clerk sees them all at once.
 * The Mensagem functions turn that list into one text. An empty list, and so an empty text, means
 * that every value checked fits.
 */
#include "fiscal/ValoresDocumentoFiscal.h"

#include "platform/format/NumeroDigitado.h"

#include <cmath>

namespace fiscal {

namespace {

// Ties go to the even digit: -0.125 at two places becomes -0.12.
QString texto(const Exact& v, int casas) { return formato::TextoDoNumero(v.rounded(casas, Rounding::HalfEven), casas); }

// An amount: not negative, and within the range of amounts (a stored value
// may be past it, written before the range was kept).
void valor(QStringList& f, const QString& nome, Currency c)
{
    // The limit is tested first and on both sides, so a hugely negative amount is reported as past
    // the limit, not as negative. Limite itself is already refused; zero passes.
    if (c.raw() >= Currency::Limite || c.raw() <= -Currency::Limite)
        f << QStringLiteral("%1 (%2): passa do limite dos valores").arg(nome, formato::TextoDoNumero(Exact(c), 2));
    else if (c < Currency())
        f << QStringLiteral("%1 (%2): valor negativo").arg(nome, texto(Exact(c), 2));
}

// A rate in percent: from 0 to 100.
void taxa(QStringList& f, const QString& nome, double p)
{
    // NaN answers false to every comparison and an infinity has no decimal form, so both are
    // settled before the conversion.
    if (!std::isfinite(p)) {
        f << QStringLiteral("%1: não é um número").arg(nome);
        return;
    }
    // Compared as a decimal with both ends allowed: 0 and 100 pass, -0.01 and 100.01 do not.
    const Exact e = formato::DecimalDoReal(p);
    if (e.sign() < 0) f << QStringLiteral("%1 (%2 %): alíquota negativa").arg(nome, formato::TextoDoNumero(e));
    else if (e > Exact(100)) f << QStringLiteral("%1 (%2 %): alíquota acima de 100 %").arg(nome, formato::TextoDoNumero(e));
}

// A weight or a quantity: not negative, within a real's fifteen digits.
void quantidade(QStringList& f, const QString& nome, double q)
{
    if (!std::isfinite(q)) {
        f << QStringLiteral("%1: não é um número").arg(nome);
        return;
    }
    // Here the sign comes first, unlike in the amounts: a negative is called negative whatever its
    // size. Of CabeNoCampo's answers only Limite refuses.
    const Exact e = formato::DecimalDoReal(q);
    if (e.sign() < 0) f << QStringLiteral("%1 (%2): negativo").arg(nome, formato::TextoDoNumero(e));
    else if (formato::CabeNoCampo(e, formato::Real()) == formato::Cabimento::Limite)
        f << QStringLiteral("%1 (%2): passa do limite").arg(nome, formato::TextoDoNumero(e));
}

}

QStringList ValoresForaDoCTe(const DocumentoFiscal& doc)
{
    QStringList f;
    const Registro& v = doc.vendas;
    valor(f, QStringLiteral("Total do frete"), v.Moeda(QStringLiteral("Base")));
    taxa(f, QStringLiteral("Alíquota do ICMS"), v.Real(QStringLiteral("ICMS")));
    valor(f, QStringLiteral("Valor do ICMS"), v.Moeda(QStringLiteral("ICMSValor")));
    valor(f, QStringLiteral("Valor NF"), v.Moeda(QStringLiteral("ValorNF")));
    taxa(f, QStringLiteral("Ad. Valorem"), v.Real(QStringLiteral("AdValorem")));
    // The column name is also the label the clerk reads in the message.
    for (const char* c : {"SecCat", "Despacho", "Pedagio", "Ademe", "Awb", "Outros"})
        valor(f, QString::fromLatin1(c), v.Moeda(QString::fromLatin1(c)));
    // Without a service row these three checks are skipped. The messages name the values by what
    // the clerk sees: Semana as "F. Peso", for one.
    if (doc.estoque) {
        quantidade(f, QStringLiteral("F. Peso"), doc.estoque->Real(QStringLiteral("Semana")));
        valor(f, QStringLiteral("V. Peso"), doc.estoque->Moeda(QStringLiteral("PCadastro")));
        valor(f, QStringLiteral("F. Valor"), doc.estoque->Moeda(QStringLiteral("CCadastro")));
    }
    int n = 0;
    for (const Registro& nf : doc.nfe) {
        // Counts every note, fitting or not, so "nota fiscal 2" is the second one in the
        // document's list.
        ++n;
        valor(f, QStringLiteral("Valor da nota fiscal %1").arg(n), nf.Moeda(QStringLiteral("Valor")));
        quantidade(f, QStringLiteral("Peso da nota fiscal %1").arg(n), nf.Real(QStringLiteral("Peso")));
    }
    return f;
}

QString MensagemValoresForaDoCTe(const QStringList& fora)
{
    // EscreverXmlCTe throws on any text that is not empty, so nothing may be returned for an empty
    // list.
    if (fora.isEmpty()) return {};
    return QStringLiteral("O CT-e não pode ser emitido: corrija os valores abaixo e imprima de novo:\n\n- ")
           + fora.join(QStringLiteral("\n- "));
}

// Uses the same range checks as the CT-e, so an ISS rate of 0 or of 100 passes.
QStringList ValoresForaDaNFSe(const DadosNFSe& d)
{
    QStringList f;
    valor(f, QStringLiteral("Valor dos serviços"), d.valor);
    taxa(f, QStringLiteral("ISS do serviço"), d.iss);
    return f;
}

QString MensagemValoresForaDaNFSe(const QStringList& fora)
{
    if (fora.isEmpty()) return {};
    // The lead text ends with the first "- " and the join supplies the others, so a single entry
    // also gets its dash.
    return QStringLiteral("A NFS-e não pode ser emitida: corrija os valores abaixo e emita de novo:\n\n- ")
           + fora.join(QStringLiteral("\n- "));
}

}
