/*
 * Prints a title as fixed-column text, one function per paper form, using padded widths and
 * counted lines to hit the pre-printed boxes. Each function first turns the title into
 * CamposDuplicata, so value, dates and amount in words are formatted once, then writes from top to
 * bottom, taking the payer block and the words from shared helpers where the layouts agree.
 * Nothing is remembered between calls except the paper's position, so a form's line count matters
 * as much as its columns: one line more or less shifts the rest of the form and whatever is
 * printed after it.
 */
#include "bankcollection/DuplicatasTexto.h"

#include "bankcollection/FormularioTexto.h"

using namespace formtexto;

namespace {

// Accents removed with the receivables window's table.
QString planoDup(const QString& x) { return Acentuacao(x, TabelaAcentos::Pares18CircunflexoA); }

// The values every form takes from its title.
struct CamposDuplicata {
    explicit CamposDuplicata(const TituloReceber& t)
        : Doc(t.Documento), Amount(Moeda(t.Valor)), FirstValue(Moeda(t.VlOriginal)),
          Issue(DataCurta(t.Emissao)), Due(DataCurta(t.Vencimento)), Words(ExtensoDuplicata(t.Valor)),
          PlainWords(planoDup(Words))
    {
    }
    // Members are initialised in this order whatever the constructor's list says, and PlainWords
    // is built from Words, so Words must stay declared before it.
    QString Doc, Amount, FirstValue, Issue, Due, Words, PlainWords;
};

// Sends the text without a line end, then the carriage return code, then the line end, so the code
// goes out on the same line as the text. Linha would close the line before the code could be
// added.
void linhaComRetorno(ImpressaoTexto& s, const QString& texto)
{
    s.Parte(texto);
    s.Codigo(textprint::codigo::RetornoCarro);
    s.FimLinha();
}

// Name, street, city and tax lines of the forms that share them (2, 4/5).
void sacadoBloco42(ImpressaoTexto& s, const TituloReceber& t)
{
    s.Linha(Brancos(21) + planoDup(t.Nome));
    // The street is cut to 42 characters and then padded to 42, so the district starts at the same
    // column after a short street as after a long one: 21 + 42 + 3 puts it at column 67.
    s.Linha(Brancos(21) + Esq(planoDup(Trecho(t.Endereco, 1, 42)), 42) + QStringLiteral(" - ") + t.Bairro);
    s.Linha(Brancos(21) + Esq(planoDup(t.Cidade), 20) + Dir(planoDup(t.CEP), 22) + Brancos(5) + t.UF);
    s.Linha(Brancos(21) + planoDup(t.Cidade));
    s.Linha(Brancos(21) + Esq(planoDup(t.CGC), 36) + t.Inscricao);
}

// Writes both lines even when the words fit on the first, so the lines below do not move with the
// amount. The second line takes up at character 51 without regard to word ends, so a word may be
// split between the two.
void extenso50(ImpressaoTexto& s, const CamposDuplicata& c)
{
    s.Linha(Brancos(21) + Trecho(c.PlainWords, 1, 50));
    s.Linha(Brancos(21) + Trecho(c.PlainWords, 51, 100));
}

// Name to tax lines of the forms of profiles 64 and 67; `cepLargura` is the
// width the state and CEP are right-aligned in.
void sacadoBloco38(ImpressaoTexto& s, const TituloReceber& t, int cepLargura)
{
    s.Linha(Brancos(21) + planoDup(t.Nome));
    s.Linha(Brancos(21) + Esq(planoDup(Trecho(t.Endereco, 1, 38)), 38) + QStringLiteral(" - ") + t.Bairro);
    // State and CEP are joined before they are right-aligned, so they move as one piece.
    s.Linha(Brancos(21) + Esq(planoDup(t.Cidade), 21) +
            Dir(t.UF + QStringLiteral("  CEP: ") + planoDup(t.CEP), cepLargura));
    s.Linha(Brancos(21) + Esq(planoDup(t.Cidade), 21));
    s.Linha(Brancos(21) + Esq(planoDup(t.CGC), 36) + t.Inscricao);
}

}

// Gives the words as ValorExtenso returns them. CamposDuplicata makes the copy without accents;
// form 01 is the one that prints these directly.
QString ExtensoDuplicata(Currency valor)
{
    return ValorExtenso(formato::FloatToStr(valor.toDouble()), TabelaExtenso::Minusculas);
}

// Dates the paper with `hoje`, where the other forms with a date line use the title's issue date,
// and strips accents from the payer's name alone.
void DuplicataNF01(ImpressaoTexto& s, const TituloReceber& t, const QDate& hoje)
{
    const CamposDuplicata c(t);
    Brancas(s, 7);
    s.Linha(Brancos(5) + Dir(DataCurta(hoje), 67));
    Brancas(s, 4);
    s.Linha(Brancos(5) + Esq(c.Doc, 10) + Dir(c.Amount, 17) + Brancos(2) + Esq(c.Doc, 15) + Dir(c.Due, 10));
    Brancas(s, 5);
    s.Linha(Brancos(27) + planoDup(t.Nome));
    s.Linha(Brancos(27) + t.Endereco + QStringLiteral(" - ") + t.Bairro);
    s.Linha(Brancos(27) + Esq(t.Cidade, 22) + t.UF + Brancos(13) + t.CEP);
    Brancas(s, 2);
    s.Linha(Brancos(27) + Esq(t.CGC, 22) + t.Inscricao);
    s.Linha(Brancos(26) + Trecho(c.Words, 1, 70));
    s.Linha(Brancos(26) + Trecho(c.Words, 71, 140));
    Brancas(s, 9);
    s.Linha(Brancos(65) + c.Amount);
    // Closes the form at 51 lines, blank and printed ones together. A line added above has to be
    // taken out of one of the blank runs.
    Brancas(s, 15);
}

void DuplicataNF07(ImpressaoTexto& s, const TituloReceber& t)
{
    const CamposDuplicata c(t);
    Brancas(s, 1);
    // Each pass writes the same 34 lines, so the second copy starts 34 lines below the first. The
    // form feed after the loop ends the sheet however many lines are left on it.
    for (int via = 0; via < 2; ++via) {
        Brancas(s, 5);
        s.Linha(Dir(c.Issue, 66));
        Brancas(s, 5);
        s.Linha(Brancos(7) + Esq(c.Doc, 15) + Esq(c.Amount, 12) + Esq(c.Doc, 12) + QStringLiteral(" ") + c.Due);
        Brancas(s, 3);
        s.Linha(Brancos(21) + planoDup(t.Nome));
        s.Linha(Brancos(21) + Esq(planoDup(t.Endereco), 47));
        s.Linha(Brancos(21) + t.Bairro + Dir(planoDup(t.CEP), 40) + Brancos(3) + t.UF);
        s.Linha(Brancos(21) + planoDup(t.Cidade));
        Brancas(s, 1);
        s.Linha(Brancos(21) + Esq(planoDup(t.CGC), 36) + t.Inscricao);
        Brancas(s, 1);
        extenso50(s, c);
        Brancas(s, 10);
    }
    s.SaltoPagina();
    s.FimLinha();
}

void DuplicataNF11(ImpressaoTexto& s, const QList<TituloReceber>& lista, qsizetype cursor, const QString& localEmissao)
{
    // A negative cursor starts at the first title, and a cursor past the end prints nothing.
    for (qsizetype i = std::max<qsizetype>(cursor, 0); i < lista.size(); ++i) {
        const TituloReceber& t = lista.at(i);
        const CamposDuplicata c(t);
        Brancas(s, 7);
        // The gaps in the pattern spread day, month and year apart: 5 March 2024 gives "05  03
        // 24", eleven characters ending at column 73. An invalid date leaves the field blank but
        // keeps the line.
        linhaComRetorno(s, Dir(t.Emissao.isValid() ? t.Emissao.toString(QStringLiteral("dd  MM   yy")) : QString(), 73));
        Brancas(s, 4);
        // The fields before the due date already take 93 columns, hence the condensed type. It has
        // to be off again before the payer block, whose columns are counted in normal type.
        s.CondensadoLiga();
        s.Linha(Dir(c.Amount, 20) + Esq(Brancos(5) + c.Doc, 18) + Dir(c.Amount, 28) + Esq(Brancos(4) + c.Doc, 25) +
                Brancos(2) + c.Due);
        s.CondensadoDesliga();
        s.Codigo(textprint::codigo::RetornoCarro);
        s.FimLinha();
        Brancas(s, 3);
        s.Linha(Brancos(21) + Esq(planoDup(t.Nome), 45));
        s.Linha(Brancos(21) + Esq(planoDup(Trecho(t.Endereco, 1, 31)), 31) + QStringLiteral(" ") +
                Esq(planoDup(Trecho(t.Bairro, 1, 15)), 15));
        s.Linha(Brancos(21) + Esq(planoDup(t.Cidade), 22) + Esq(QStringLiteral("CEP: ") + planoDup(t.CEP), 10) +
                Brancos(7) + t.UF);
        PassoCurto(s);
        s.Linha(Brancos(21) + Esq(localEmissao, 22));
        PassoCurto(s);
        s.Linha(Brancos(21) + Esq(planoDup(t.CGC), 29) + Esq(t.Inscricao, 20) + QStringLiteral(" ") + t.Cliente);
        PassoCurto(s);
        extenso50(s, c);
        Brancas(s, 11);
    }
}

void DuplicataNF02(ImpressaoTexto& s, const TituloReceber& t, Currency totalDocumento, const QString& vendedor)
{
    const CamposDuplicata c(t);
    Brancas(s, 5);
    linhaComRetorno(s, Dir(c.Issue, 62));
    Brancas(s, 3);
    // The first amount is the document's total and the second the title's own value; form 04
    // prints the title's value in both places.
    s.Linha(Brancos(3) + Dir(Moeda(totalDocumento), 12) + Esq(Brancos(2) + c.Doc, 14) + Dir(c.Amount, 19) +
            Esq(Brancos(3) + c.Doc, 11) + Brancos(7) + c.Due);
    Brancas(s, 3);
    s.Linha(Dir(t.Cliente, 22) + Brancos(24) + planoDup(vendedor));
    Brancas(s, 1);
    sacadoBloco42(s, t);
    Brancas(s, 1);
    extenso50(s, c);
    Brancas(s, 10);
}

void DuplicataNF23(ImpressaoTexto& s, const TituloReceber& t)
{
    const CamposDuplicata c(t);
    Brancas(s, 5);
    linhaComRetorno(s, Dir(c.Issue, 65));
    Brancas(s, 4);
    s.CondensadoLiga();
    // The number's first six characters are right-aligned to end at column 31; the 23 blanks in
    // front only repeat padding that Dir supplies.
    s.Linha(Dir(Brancos(23) + Trecho(c.Doc, 1, 6), 31) + Dir(c.Amount, 24) + Brancos(2) + Esq(c.Doc, 17) +
            Dir(c.Amount, 15) + Brancos(7) + c.Due);
    Brancas(s, 5);
    s.Linha(Brancos(63) + planoDup(t.Nome));
    s.Linha(Brancos(63) + Esq(planoDup(Trecho(t.Endereco, 1, 50)), 50) + QStringLiteral("-") +
            planoDup(Trecho(t.Bairro, 1, 30)));
    linhaComRetorno(s, Brancos(63) + Esq(planoDup(t.Cidade), 40) + Brancos(9) + t.UF);
    s.Linha(Brancos(63) + Esq(planoDup(t.Cidade), 30) + QStringLiteral(" - ") + t.UF + QStringLiteral(" - CEP: ") + t.CEP);
    s.Linha(Brancos(63) + Esq(planoDup(t.CGC), 40) + t.Inscricao);
    s.CondensadoDesliga();
    s.FimLinha();
    // The indent drops from 63 to 37 because condensed type is now off and each column is wider.
    // At the usual 10 and about 17 characters per inch, both come to roughly 3.7 inches.
    s.Linha(Brancos(37) + Trecho(c.PlainWords, 1, 40));
    s.Linha(Brancos(37) + Trecho(c.PlainWords, 41, 80));
    Brancas(s, 12);
}

void DuplicataNF04(ImpressaoTexto& s, const TituloReceber& t)
{
    const CamposDuplicata c(t);
    Brancas(s, 9);
    s.Linha(Brancos(6) + Esq(c.Amount, 13) + Esq(c.Doc, 15) + Dir(c.Amount, 14) + Esq(c.Doc, 11) + c.Due);
    Brancas(s, 5);
    sacadoBloco42(s, t);
    Brancas(s, 2);
    extenso50(s, c);
    Brancas(s, 9);
}

void DuplicataNF64(ImpressaoTexto& s, const TituloReceber& t)
{
    const CamposDuplicata c(t);
    Brancas(s, 6);
    s.Linha(Brancos(36) + c.Issue);
    Brancas(s, 4);
    s.Linha(Brancos(6) + Esq(c.Doc, 14) + Dir(c.Amount, 13) + Brancos(3) + Esq(c.Doc, 13) + c.Due);
    PassoCurto(s);
    Brancas(s, 4);
    PassoCurto(s);
    sacadoBloco38(s, t, 16);
    Brancas(s, 2);
    PassoCurto(s);
    extenso50(s, c);
    Brancas(s, 10);
}

void DuplicataNF67(ImpressaoTexto& s, const TituloReceber& t)
{
    const CamposDuplicata c(t);
    Brancas(s, 7);
    s.Linha(Brancos(12) + c.Issue);
    Brancas(s, 4);
    s.Linha(Brancos(6) + Esq(c.Doc, 11) + Dir(c.Amount, 14) + Brancos(5) + Esq(c.Doc, 12) + c.Due);
    Brancas(s, 5);
    sacadoBloco38(s, t, 22);
    Brancas(s, 2);
    extenso50(s, c);
    // Ends the form at 36 lines, three more than form 04, so the two closing runs cannot be
    // exchanged.
    Brancas(s, 9);
}

void DuplicataNF78(ImpressaoTexto& s, const TituloReceber& t)
{
    const CamposDuplicata c(t);
    Brancas(s, 8);
    PassoCurto(s);
    s.Linha(Brancos(58) + c.Issue);
    PassoCurto(s);
    Brancas(s, 4);
    // Prints VlOriginal first and Valor second, so the two amounts can differ, unlike on the forms
    // that print Amount twice.
    s.Linha(Dir(c.FirstValue, 14) + Brancos(2) + Esq(c.Doc, 11) + Dir(c.Amount, 12) + QStringLiteral(" ") +
            Esq(c.Doc, 9) + QStringLiteral(" ") + c.Due);
    Brancas(s, 3);
    PassoCurto(s);
    Brancas(s, 1);
    s.Linha(Brancos(27) + planoDup(t.Nome));
    s.Linha(Brancos(23) + Esq(planoDup(Trecho(t.Endereco, 1, 38)), 38) + QStringLiteral(" - ") + t.Bairro);
    s.Linha(Brancos(23) + Esq(planoDup(t.Cidade), 21) + Brancos(12) + Dir(t.UF + Brancos(13) + planoDup(t.CEP), 22));
    s.Linha(Brancos(29) + Esq(planoDup(t.Cidade), 21));
    s.Linha(Brancos(25) + Esq(planoDup(t.CGC), 33) + t.Inscricao);
    Brancas(s, 1);
    PassoCurto(s);
    // With an indent of 31, a line of 47 characters ends at column 78; the second line therefore
    // starts at character 48.
    s.Linha(Brancos(31) + Trecho(c.PlainWords, 1, 47));
    s.Linha(Brancos(31) + Trecho(c.PlainWords, 48, 94));
    PassoCurto(s);
    Brancas(s, 8);
    PassoCurto(s);
}
