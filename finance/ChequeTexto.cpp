/*
 * Builds the byte stream that fills one paper cheque on a dot-matrix printer. ChequeTexto rounds
 * the amount, turns it into words without accents, refuses it if the words are too long, and then
 * writes a fixed sequence of lines for the chosen form. SaidaCheque collects those lines, mixing
 * raw printer codes with Windows-1252 text. Position on the paper comes only from counts of blanks
 * and line feeds, so a line added, dropped or resized moves what is printed after it.
 */
#include "finance/ChequeTexto.h"

#include "core/Rotinas.h"
#include "finance/Arredondamentos.h"
#include "platform/base/Cp1252.h"
#include "platform/format/Formato.h"
#include "platform/textprint/PortaImpressora.h"

namespace finance {

namespace {

namespace cod = textprint::codigo;

// Tests for the two forecast forms, so a form added to FormaCheque counts as a cash book form
// until it is named here.
bool formaDoCaixa(FormaCheque f) { return f != FormaCheque::Previsoes1 && f != FormaCheque::Previsoes2; }

// The cash book removes the accents of its own table, the forecasts theirs.
QString semAcentosCheque(const QString& t, FormaCheque f)
{
    return Acentuacao(t, formaDoCaixa(f) ? TabelaAcentos::Pares23 : TabelaAcentos::Pares18CircunflexoE);
}

// Builds the printout line by line in Windows-1252.
class SaidaCheque {
public:
    // Takes printer codes as they are; text goes through `texto`, which encodes it first.
    void bytes(const QByteArray& b) { m_b += b; }
    void texto(const QString& t) { m_b += cp1252::encode(t); }
    void linha(const QString& t = {}) { texto(t); m_b += cod::FimLinha; }
    // An empty line: a carriage return and a line end.
    void vazia(int n = 1)
    {
        for (int i = 0; i < n; ++i) m_b += cod::RetornoCarro + cod::FimLinha;
    }
    // 13/216 inch, then back to the default spacing.
    void ajusteFino() { m_b += cod::Espacamento216(13) + cod::FimLinha + cod::EspacamentoNormal; }
    QByteArray resultado() const { return m_b; }

private:
    QByteArray m_b;
};

// A negative count gives an empty string. The X filler relies on this: 55 characters of words on
// Previsoes1 ask for 54 - 55 = -1 X.
QString brancos(int n) { return QString(qMax(0, n), u' '); }
QString xis(int n) { return QString(qMax(0, n), u'X'); }
QString aDireita(const QString& t, int largura) { return t.rightJustified(largura, u' '); }
QString aEsquerda(const QString& t, int largura) { return t.leftJustified(largura, u' '); }

QString figura(Currency v) { return formato::Format(QStringLiteral("%n"), {QVariant::fromValue(v)}); }

// City and day right-aligned, month name left-aligned in 14, the year.
QString linhaCidade(const QString& cidade, const QDate& data, int largura)
{
    // The justify calls pad but do not cut, so a city too long for `largura` pushes the month and
    // year to the right. Three blanks and a nine-letter month take 12 of the 14 columns, which
    // leaves two before the year.
    return aDireita(cidade + brancos(4) + formato::FormatDateTime(QStringLiteral("dd"), data), largura)
           + aEsquerda(brancos(3) + formato::FormatDateTime(QStringLiteral("mmmm"), data), 14)
           + formato::FormatDateTime(QStringLiteral("yyyy"), data);
}

// Profile 75 feeds the form before the amount line, one line more on Bradesco forms.
void avancoInicialCheque(SaidaCheque& s, const DadosCheque& d)
{
    if (!d.avancoInicial) return;
    // ESC 3 takes the next byte as the line spacing. That byte is the carriage return opening the
    // first `linha` below, value 13, so nothing may be written between the two. The literal is
    // split because `\x1b3` would be read as a single hex escape.
    s.bytes(QByteArray("\x1b" "3", 2));
    if (d.descricaoOperacao.toUpper() == u"BRADESCO") s.linha(QStringLiteral("\r"));
    s.linha(QStringLiteral("\r"));
    s.bytes(cod::EspacamentoNormal);
}

}

int LimiteExtenso(FormaCheque forma)
{
    // Each limit is the sum of the two slices that ChequeTexto cuts: 55 + 55 for Caixa1, 55 + 54
    // for Perfil67, 54 + 54 for the others. Limit and slices must change together, or words would
    // be lost without a refusal.
    switch (forma) {
    case FormaCheque::Caixa1: return 110;
    case FormaCheque::Perfil67: return 109;
    default: return 108;
    }
}

Currency ValorCheque(Currency valor) { return valor.rounded(arredondamento::ValorDoCheque); }

QString ExtensoValor(Currency valor)
{
    // The plain text has a point, which is swapped for the decimal separator of the format module
    // before the conversion to words. Rounding an amount that is already rounded leaves it
    // unchanged, so callers may pass either.
    return ValorExtenso(ValorCheque(valor).toPlainString(2).replace(u'.', formato::SeparadorDecimal), TabelaExtenso::Maiusculas);
}

QString ExtensoCheque(Currency valor, FormaCheque forma)
{
    return semAcentosCheque(ExtensoValor(valor), forma);
}

QByteArray AberturaCheque(bool ajusteFino)
{
    SaidaCheque s;
    s.bytes(cod::Rascunho + cod::CondensadoDesliga);
    if (ajusteFino) s.ajusteFino();
    return s.resultado();
}

std::optional<QByteArray> ChequeTexto(const DadosCheque& d)
{
    const Currency valor = ValorCheque(d.valor);
    const QString w = ExtensoCheque(valor, d.forma);
    const int l = int(w.size());
    // The length is taken after the accents are removed, so the limit applies to the characters
    // really printed. The refusal comes before a single byte is built.
    if (l > LimiteExtenso(d.forma)) return std::nullopt;
    const QString fig = figura(valor);
    const QString valorEntre = QStringLiteral("##") + fig + QStringLiteral("##");
    const QString nominal = semAcentosCheque(d.nominal, d.forma);
    const bool temNominal = !nominal.isEmpty();
    const QString cidade = semAcentosCheque(d.cidade, d.forma);
    // Up to 55 characters stay on one line. From 56 on, the words open with a parenthesis, break
    // at a fixed character, even inside a word, and close on the second line.
    const bool curto = l < 56;

    SaidaCheque s;
    s.bytes(AberturaCheque(d.ajusteFino));

    // There is no default case: a form without its own case would yield only the opening codes.
    switch (d.forma) {
    case FormaCheque::Previsoes1:
        avancoInicialCheque(s, d);
        s.linha(brancos(52) + valorEntre);
        s.vazia();
        if (curto) {
            s.linha(brancos(13) + w.left(55) + xis(54 - l));
            s.vazia();
            s.linha(brancos(5) + xis(58));
        } else {
            s.linha(brancos(13) + u'(' + w.mid(0, 54));
            s.vazia();
            // The X filler shrinks as the words grow, so the text after the blanks keeps its
            // width: 60 characters leave 6 + 1 + 54 = 61, and 108 leave 54 + 1 + 6 = 61.
            s.linha(brancos(5) + w.mid(54, 54) + u')' + xis(114 - l));
        }
        s.ajusteFino();
        // Without a payee a line is still fed, which keeps the city and date at their height.
        if (temNominal) s.linha(u' ' + nominal);
        else s.vazia();
        s.vazia();
        s.linha(linhaCidade(cidade, d.data, 49));
        s.ajusteFino();
        s.vazia(8);
        break;

    case FormaCheque::Caixa1:
        avancoInicialCheque(s, d);
        s.linha(aDireita(valorEntre, 64));
        s.vazia();
        if (curto) {
            s.linha(brancos(13) + w.left(55) + xis(55 - l));
            s.linha(brancos(5) + xis(58));
        } else {
            s.linha(brancos(13) + u'(' + w.mid(0, 55));
            s.linha(brancos(5) + w.mid(55, 55) + u')' + xis(114 - l));
        }
        s.vazia();
        if (temNominal) s.linha(u' ' + nominal);
        else s.vazia();
        s.ajusteFino();
        s.linha(linhaCidade(cidade, d.data, 44));
        s.ajusteFino();
        s.vazia(9);
        break;

    case FormaCheque::Perfil67:
        s.vazia();
        s.linha(aDireita(valorEntre, 60));
        s.vazia();
        if (curto) {
            s.linha(brancos(4) + w.left(55) + xis(55 - l));
            s.linha(xis(58));
        } else {
            s.linha(brancos(4) + u'(' + w.mid(0, 55));
            s.linha(w.mid(55, 54) + u')' + xis(114 - l));
        }
        s.vazia();
        if (temNominal) s.linha(u' ' + nominal);
        else s.vazia();
        s.ajusteFino();
        s.vazia();
        s.linha(linhaCidade(cidade, d.data, 40));
        s.ajusteFino();
        s.vazia(9);
        break;

    case FormaCheque::Previsoes2:
    case FormaCheque::Caixa2: {
        const bool caixa = d.forma == FormaCheque::Caixa2;
        if (caixa) s.bytes(cod::Rascunho + cod::CondensadoDesliga);
        s.bytes(cod::NegritoLiga);
        s.linha(brancos(15) + aDireita(valorEntre, caixa ? 64 : 60));
        s.vazia();
        // The payee is also written in two short fields beside the words.
        const int campo = caixa ? 15 : 13;
        // No line end here: the amount in words continues on this same line. The first slice of
        // the payee goes here and the next one into `campo2`, both padded to 15 columns so the
        // words start at one column. A name longer than both slices appears whole only in the line
        // with the date.
        s.texto(temNominal ? aEsquerda(nominal.left(campo), 15) : brancos(15));
        const QString campo2 = nominal.size() > campo ? aEsquerda(nominal.mid(campo, campo), 15) : brancos(15);
        if (curto) {
            s.linha(brancos(9) + w.left(55) + xis(54 - l));
            if (!caixa) s.ajusteFino();
            s.texto(campo2);
            s.linha(caixa ? brancos(5) + xis(58) : xis(63));
        } else {
            s.linha(brancos(9) + u'(' + w.mid(0, 54));
            if (!caixa) s.ajusteFino();
            s.texto(campo2);
            s.linha(brancos(5) + w.mid(54, 54) + u')' + xis(114 - l));
        }
        if (caixa) s.vazia();
        else s.ajusteFino();
        if (temNominal)
            s.linha(formato::DataBR(d.data) + brancos(5) + (caixa ? brancos(16) : QString()) + nominal);
        else
            s.vazia();
        s.ajusteFino();
        s.linha(brancos(15) + linhaCidade(cidade, d.data, 44));
        s.vazia(6);
        s.linha(brancos(4) + fig);
        s.vazia();
        s.ajusteFino();
        // The cents of the amount as a number ("%n" of 100 times the amount).
        s.linha(formato::Format(QStringLiteral("%n"), {QVariant::fromValue(valor * int64_t(100))}));
        s.bytes(cod::NegritoDesliga);
        s.vazia();
        break;
    }
    }
    return s.resultado();
}

}
