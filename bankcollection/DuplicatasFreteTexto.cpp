/*
 * Lays out a title as plain text at fixed columns, with a separate routine for nearly every form.
 * The caller picks the form from the active profiles, lets AbrirDuplicataFrete prepare the
 * printer, and then calls DuplicataFrete for each title. The context brings the sale with its
 * customer, the company and the total, while the title brings its own amount, due date and
 * address. DuplicataFrete works out the amount in words once and passes it to the chosen routine.
 * Blank lines and column widths are the geometry of the paper, so changing one shifts everything
 * printed after it.
 */
#include "bankcollection/DuplicatasFreteTexto.h"

#include "bankcollection/FormularioTexto.h"
#include "platform/db/Sql.h"

using namespace formtexto;

namespace {

// Callers convert first and apply Esq or Dir afterwards, so that the column width is counted on
// the converted text.
QString acDupFrete(const QString& x) { return Acentuacao(x, TabelaAcentos::Pares16); }

// Two lines of the amount in words from column `col`, `w` characters each.
void extensoDupFrete(ImpressaoTexto& s, const QString& ext, int col, int w)
{
    // With w = 50 the lines take characters 1 to 50 and 51 to 100. The cut falls at a fixed
    // position, even inside a word, and anything past the second line is not printed.
    s.Linha(Brancos(col) + Trecho(ext, 1, w));
    s.Linha(Brancos(col) + Trecho(ext, w + 1, 2 * w));
}

// Prints the same title twice on one sheet. The name and tax numbers come from the sale's
// customer, the address from the title itself.
void nf07(ImpressaoTexto& s, const ContextoDuplicataFrete& c, const TituloReceber& r, const QString& ext)
{
    s.LinhaEmBranco();
    // Both passes must advance by the same number of lines or the second copy drifts off its half.
    // One pass is 34 lines: 15 down to the customer's name, 9 from there to the end of the amount
    // in words, and 10 blank.
    for (int copia = 0; copia < 2; ++copia) {
        Brancas(s, 11);
        s.Parte(Brancos(7) + Esq(r.Documento, 15));
        s.Parte(Esq(Moeda(r.Valor), 12));
        s.Parte(Esq(r.Documento, 12));
        s.Linha(QStringLiteral(" ") + DataCurta(r.Vencimento));
        Brancas(s, 3);
        s.Linha(Brancos(21) + acDupFrete(c.V.Nome));
        s.Linha(Brancos(21) + Esq(acDupFrete(r.Endereco), 47));
        s.Parte(Brancos(21) + r.Bairro);
        s.Linha(Dir(acDupFrete(r.CEP), 40) + Brancos(3) + r.UF);
        s.Linha(Brancos(21) + acDupFrete(r.Cidade));
        s.LinhaEmBranco();
        s.Linha(Brancos(21) + Esq(acDupFrete(c.V.CGC), 36) + c.V.Inscricao);
        s.LinhaEmBranco();
        extensoDupFrete(s, ext, 21, 50);
        Brancas(s, 10);
    }
    // This is the one form here that ejects the page. The others end in blank lines, and that
    // count decides where the next title begins.
    s.SaltoPagina();
    s.FimLinha();
}

// Prints the sale's total beside the title's own amount, so c.Total must be filled in for this
// form.
void nf23(ImpressaoTexto& s, const ContextoDuplicataFrete& c, const TituloReceber& r, const QString& ext)
{
    Brancas(s, 5);
    s.Parte(Dir(DataCurta(r.Emissao), 65));
    s.LinhaEmBranco();
    Brancas(s, 4);
    // Condensed print stays on through the customer block and goes off before the amount in words.
    // Columns counted while it is on are narrower, so the 63 used here and the 37 used below
    // cannot be compared directly.
    s.CondensadoLiga();
    s.Parte(Esq(Brancos(23) + Trecho(c.V.Documento, 1, 6), 31));
    s.Parte(Dir(Moeda(c.Total), 24));
    s.Parte(Brancos(2) + Esq(r.Documento, 17));
    s.Parte(Dir(Moeda(r.Valor), 15));
    s.Linha(Brancos(7) + DataCurta(r.Vencimento));
    Brancas(s, 5);
    s.Linha(Brancos(63) + acDupFrete(c.V.Nome));
    s.Linha(Brancos(63) + Esq(acDupFrete(Trecho(r.Endereco, 1, 50)), 50) + QStringLiteral("-") +
            acDupFrete(Trecho(r.Bairro, 1, 30)));
    s.Parte(Brancos(63) + Esq(acDupFrete(r.Cidade), 40) + Brancos(9) + r.UF);
    s.LinhaEmBranco();
    s.Linha(Brancos(63) + Esq(acDupFrete(r.Cidade), 30) + QStringLiteral(" - ") + r.UF + QStringLiteral(" - CEP: ") +
            r.CEP);
    s.Linha(Brancos(63) + Esq(acDupFrete(c.V.CGC), 40) + c.V.Inscricao);
    s.CondensadoDesliga();
    s.FimLinha();
    extensoDupFrete(s, ext, 37, 40);
    Brancas(s, 12);
}

// Unlike the forms that print the title's address, this one takes the whole customer block from
// the sale. The title's amount and number fill both pairs of columns; c.Total is not used.
void nf11(ImpressaoTexto& s, const ContextoDuplicataFrete& c, const TituloReceber& r, const QString& ext)
{
    Brancas(s, 7);
    s.Parte(Dir(r.Emissao.toString(QStringLiteral("dd  MM   yy")), 73));
    s.LinhaEmBranco();
    Brancas(s, 4);
    s.CondensadoLiga();
    s.Parte(Dir(Moeda(r.Valor), 20));
    s.Parte(Esq(Brancos(5) + r.Documento, 18));
    s.Parte(Dir(Moeda(r.Valor), 28));
    s.Parte(Esq(Brancos(4) + r.Documento, 25));
    s.Linha(Brancos(2) + DataCurta(r.Vencimento));
    s.CondensadoDesliga();
    s.LinhaEmBranco();
    Brancas(s, 3);
    s.Linha(Brancos(21) + Esq(acDupFrete(c.V.Nome), 45) + Brancos(5) + c.V.Pedido);
    // Street and district are cut to 31 and 15 characters and share one line, 31 + 1 + 15 = 47
    // columns wide.
    s.Linha(Brancos(21) + Esq(acDupFrete(Trecho(c.V.Endereco, 1, 31)), 31) + Brancos(1) +
            Esq(acDupFrete(Trecho(c.V.Bairro, 1, 15)), 15));
    s.Parte(Brancos(21) + Esq(acDupFrete(c.V.Cidade), 22));
    s.Parte(Esq(QStringLiteral("CEP: ") + acDupFrete(c.V.CEP), 10));
    s.Linha(Brancos(7) + c.V.Estado + Brancos(5) + c.V.Vendedor);
    PassoCurto(s);
    s.Linha(Brancos(21) + Esq(c.LocalEmissao, 22));
    PassoCurto(s);
    s.Linha(Brancos(21) + Esq(acDupFrete(c.V.CGC), 29) + Esq(c.V.Inscricao, 20) + Brancos(1) + c.V.Cliente);
    PassoCurto(s);
    extensoDupFrete(s, ext, 21, 50);
    Brancas(s, 11);
}

// The one form here that prints the company's own heading and the customer's separate record, so
// it needs c.E and c.C filled in besides the sale. It prints two addresses: first the one from the
// customer's record, then the one held by the title.
void nf51(ImpressaoTexto& s, const ContextoDuplicataFrete& c, const TituloReceber& r, const QString& ext)
{
    const EmpresaCobranca& e = c.E;
    s.CondensadoLiga();
    s.Parte(Brancos(13) + Esq(acDupFrete(e.RazaoSocial), 60));
    s.Linha(QStringLiteral("CNPJ: ") + e.CGC);
    s.Parte(Brancos(13) + Esq(e.Endereco + QStringLiteral(" - ") + e.Bairro, 60));
    s.Linha(QStringLiteral("Inscricao: ") + e.Inscricao);
    s.Linha(Brancos(13) + e.Cidade + QStringLiteral(" - ") + e.CEP + QStringLiteral(" - ") + e.UF);
    s.Linha(QStringLiteral("             Fone: ") + e.Fone);
    s.Parte(Brancos(13) + Esq(QStringLiteral("Fax: ") + e.Fax, 60));
    s.Linha(QStringLiteral("Emissao: ") + DataCurta(c.V.Emissao));
    Brancas(s, 3);
    PassoCurto(s);
    // Formatted once because the same amount goes into two columns.
    const QString n = formato::Format(QStringLiteral("%n"), {QVariant::fromValue(r.Valor)});
    s.Parte(Dir(n, 23));
    s.Parte(Esq(Brancos(3) + r.Documento, 18));
    s.Parte(Dir(n, 20));
    s.Parte(Esq(Brancos(4) + r.Documento, 25));
    s.Linha(QStringLiteral(" ") + DataCurta(r.Vencimento));
    Brancas(s, 5);
    s.Linha(Brancos(37) + acDupFrete(c.V.Nome));
    s.Linha(Brancos(37) + Esq(acDupFrete(Trecho(c.C.Endereco, 1, 42)), 42) + QStringLiteral(" - ") + c.C.Bairro);
    s.Parte(Brancos(37) + Esq(acDupFrete(c.C.Cidade), 27));
    s.Parte(Esq(acDupFrete(c.C.CEP), 10));
    s.Linha(Brancos(42) + c.C.UF);
    s.Linha(Brancos(45) + Esq(acDupFrete(c.V.CGC), 57) + c.V.Inscricao);
    s.LinhaEmBranco();
    s.Linha(Brancos(37) + Esq(acDupFrete(Trecho(r.Endereco, 1, 42)), 42) + QStringLiteral(" - ") + r.Bairro);
    s.Parte(Brancos(37) + Esq(acDupFrete(r.Cidade), 27));
    s.Parte(Esq(acDupFrete(r.CEP), 10));
    s.Linha(Brancos(42) + r.UF);
    s.LinhaEmBranco();
    extensoDupFrete(s, ext, 33, 50);
    Brancas(s, 4);
    s.Linha(Brancos(23) + acDupFrete(e.RazaoSocial));
    Brancas(s, 2);
    // The form runs in condensed print from its first line; switching it off here keeps the mode
    // from reaching the next title.
    s.CondensadoDesliga();
    s.LinhaEmBranco();
    Brancas(s, 3);
}

// Serves profiles 4 and 5 alike. The title's amount and number are printed twice across the first
// row, and the sale's total is not used.
void nf04(ImpressaoTexto& s, const ContextoDuplicataFrete& c, const TituloReceber& r, const QString& ext)
{
    Brancas(s, 8);
    s.Parte(Brancos(7) + Dir(Moeda(r.Valor), 12));
    s.Parte(Esq(r.Documento, 15));
    s.Parte(Esq(Moeda(r.Valor), 12));
    s.Parte(Esq(r.Documento, 11));
    s.Linha(DataCurta(r.Vencimento));
    Brancas(s, 5);
    s.Linha(Brancos(21) + acDupFrete(c.V.Nome));
    s.Linha(Brancos(21) + Esq(acDupFrete(Trecho(r.Endereco, 1, 42)), 42) + QStringLiteral(" - ") + r.Bairro);
    s.Parte(Brancos(21) + Esq(acDupFrete(r.Cidade), 20));
    s.Linha(Dir(acDupFrete(r.CEP), 22) + Brancos(5) + r.UF);
    s.Linha(Brancos(21) + acDupFrete(r.Cidade));
    s.Linha(Brancos(21) + Esq(acDupFrete(c.V.CGC), 36) + c.V.Inscricao);
    Brancas(s, 2);
    extensoDupFrete(s, ext, 21, 50);
    Brancas(s, 9);
}

// Forms 64 and 67 differ in their first columns and feeds only.
void nf6467(ImpressaoTexto& s, const ContextoDuplicataFrete& c, const TituloReceber& r, const QString& ext, bool f64)
{
    Brancas(s, f64 ? 5 : 7);
    s.Linha(Brancos(f64 ? 36 : 31) + DataCurta(c.V.Emissao));
    Brancas(s, 4);
    // Keep the widths of each variant together: the due date follows 6 + 14 + 13 + 3 + 13 = 49
    // columns on form 64 and 6 + 11 + 14 + 5 + 12 = 48 on form 67.
    s.Parte(Brancos(6) + Esq(c.V.Documento, f64 ? 14 : 11));
    s.Parte(Dir(Moeda(r.Valor), f64 ? 13 : 14));
    s.Parte(Brancos(f64 ? 3 : 5) + Esq(r.Documento, f64 ? 13 : 12));
    s.Linha(DataCurta(r.Vencimento));
    Brancas(s, f64 ? 4 : 5);
    // Form 64 has fewer full blank lines in the places where the two differ, 5 + 4 + 10 = 19
    // against 7 + 5 + 9 = 21, and has three short feeds that form 67 lacks.
    if (f64) PassoCurto(s);
    s.Linha(Brancos(21) + acDupFrete(c.V.Nome));
    s.Linha(Brancos(21) + Esq(acDupFrete(Trecho(r.Endereco, 1, 38)), 38) + QStringLiteral(" - ") + r.Bairro);
    s.Parte(Brancos(21) + Esq(acDupFrete(r.Cidade), 21));
    s.Linha(Dir(r.UF + QStringLiteral("  CEP: ") + acDupFrete(r.CEP), f64 ? 16 : 22));
    s.Linha(Brancos(21) + Esq(acDupFrete(r.Cidade), 21));
    s.Linha(Brancos(21) + Esq(acDupFrete(c.V.CGC), 36) + c.V.Inscricao);
    Brancas(s, 2);
    if (f64) PassoCurto(s);
    extensoDupFrete(s, ext, 21, 50);
    Brancas(s, f64 ? 10 : 9);
    if (f64) PassoCurto(s);
}

// Expects the printer as AbrirDuplicataFrete leaves it, because condensed print is switched on
// only for one field in the middle. c.Total must be filled in, as it is printed beside the title's
// amount.
void nf78(ImpressaoTexto& s, const ContextoDuplicataFrete& c, const TituloReceber& r, const QString& ext)
{
    Brancas(s, 8);
    PassoCurto(s);
    s.Linha(Brancos(58) + DataCurta(c.V.Emissao));
    PassoCurto(s);
    Brancas(s, 4);
    s.Parte(Dir(Moeda(c.Total), 14));
    s.Parte(Brancos(2) + Esq(c.V.Documento, 11));
    s.Parte(Dir(Moeda(r.Valor), 12));
    s.Parte(Brancos(1) + Esq(r.Documento, 9));
    // A title due on the day of issue shows this wording instead of a date.
    if (r.Vencimento == c.V.Emissao)
        s.Linha(QStringLiteral(" C/apres."));
    else
        s.Linha(Brancos(1) + DataCurta(r.Vencimento));
    Brancas(s, 3);
    PassoCurto(s);
    s.LinhaEmBranco();
    s.Linha(Brancos(28) + QStringLiteral("(") + c.V.Cliente + QStringLiteral(") ") + acDupFrete(c.V.Nome));
    s.Linha(Brancos(24) + Esq(acDupFrete(Trecho(c.V.Endereco, 1, 38)), 38) + QStringLiteral(" - ") + c.V.Bairro);
    s.Parte(Brancos(24) + Esq(acDupFrete(c.V.Cidade), 21));
    s.Linha(Brancos(12) + Dir(c.V.Estado + Brancos(13) + acDupFrete(c.V.CEP), 22));
    s.Parte(Brancos(30));
    s.CondensadoLiga();
    // The title's address is joined into one field of 75 in condensed print, while the lines above
    // carry the address from the sale's customer.
    s.Parte(Esq(acDupFrete(r.Endereco + QStringLiteral(" - ") + r.Cidade + QStringLiteral(" - ") + r.UF +
                           QStringLiteral(" - ") + r.CEP),
                75));
    s.CondensadoDesliga();
    s.Linha(Brancos(26) + Esq(acDupFrete(c.V.CGC), 33) + c.V.Inscricao);
    s.LinhaEmBranco();
    PassoCurto(s);
    // Splits the words itself instead of using extensoDupFrete because this form wants capitals:
    // characters 1 to 47, then 48 to 94.
    s.Linha(Brancos(31) + Trecho(ext, 1, 47).toUpper());
    s.Linha(Brancos(31) + Trecho(ext, 48, 94).toUpper());
    s.PassoFino('9');
    // Normal line spacing is set again before the closing blank lines, so that they and the next
    // title are not measured in another spacing.
    s.Codigo(textprint::codigo::EspacamentoNormal);
    Brancas(s, 7);
}

}

// Returns nullopt only when the sale does not exist. The LEFT JOIN keeps a sale whose customer has
// no record, and its name and address fields then come back empty.
std::optional<DocumentoDuplicataFrete> LerDocumentoDuplicataFrete(db::Database& banco, const QString& chave)
{
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT v.Chave, v.Documento, v.Cliente, v.Pedido, v.Vendedor, v.Observacoes, v.Emissao, "
                       "k.Nome, k.Endereco, k.Bairro, k.Cidade, k.CEP, k.UF, k.Fone, k.CGC, k.Inscricao "
                       "FROM Vendas v LEFT JOIN Cad_Clientes k ON k.Cliente = v.Cliente WHERE v.Chave = ?"),
        {chave});
    if (!q->next()) return std::nullopt;
    // Reads by position, so the numbers below must follow the order of the SELECT list; a column
    // inserted there shifts all that come after it.
    auto t = [&](int i) { return q->value(i).toString().trimmed(); };
    DocumentoDuplicataFrete d;
    d.Chave = t(0);
    d.Documento = t(1);
    d.Cliente = t(2);
    d.Pedido = t(3);
    d.Vendedor = t(4);
    // Left untrimmed, unlike the other texts, so blanks and line ends at its edges survive.
    d.Observacoes = q->value(5).toString();
    d.Emissao = q->value(6).toDate();
    d.Nome = t(7);
    d.Endereco = t(8);
    d.Bairro = t(9);
    d.Cidade = t(10);
    d.CEP = t(11);
    d.Estado = t(12);
    d.Fone = t(13);
    d.CGC = t(14);
    d.Inscricao = t(15);
    return d;
}

// A customer that is not found gives an empty record rather than an error, and form 51 then prints
// blanks in that address.
ClienteDuplicataFrete LerClienteDuplicataFrete(db::Database& banco, const QString& cliente)
{
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT Endereco, Bairro, Cidade, CEP, UF FROM Cad_Clientes WHERE Cliente = ?"),
        {cliente});
    ClienteDuplicataFrete c;
    if (!q->next()) return c;
    c.Endereco = q->value(0).toString().trimmed();
    c.Bairro = q->value(1).toString().trimmed();
    c.Cidade = q->value(2).toString().trimmed();
    c.CEP = q->value(3).toString().trimmed();
    c.UF = q->value(4).toString().trimmed();
    return c;
}

// The order of the tests is the priority: with 7 and 78 both active the result is NF07. The caller
// supplies the test for an active profile, and nullopt means that none of these forms applies.
std::optional<FormaDuplicataFrete> EscolherFormaDuplicataFrete(const std::function<bool(int)>& ativo)
{
    using F = FormaDuplicataFrete;
    if (ativo(7)) return F::NF07;
    if (ativo(23)) return F::NF23;
    if (ativo(11)) return F::NF11;
    if (ativo(51)) return F::NF51;
    if (ativo(4) || ativo(5)) return F::NF04;
    if (ativo(64)) return F::NF64;
    if (ativo(67)) return F::NF67;
    if (ativo(78)) return F::NF78;
    return std::nullopt;
}

// True for the same two forms that print c.Total.
bool FormaDesdeOPrimeiro(FormaDuplicataFrete f) { return f == FormaDuplicataFrete::NF23 || f == FormaDuplicataFrete::NF78; }

// Accents are converted here, before the routines cut the text into lines, so the cutting
// positions count converted characters. The words come out in lower case, and nf78 raises them
// itself.
QString ExtensoDuplicataFrete(Currency valor)
{
    return acDupFrete(ValorExtenso(formato::FloatToStr(valor.toDouble()), TabelaExtenso::MinusculasCincoenta));
}

// Call it before the first DuplicataFrete on the same output. For every form but NF78 it does
// nothing.
void AbrirDuplicataFrete(ImpressaoTexto& s, FormaDuplicataFrete f)
{
    if (f != FormaDuplicataFrete::NF78) return;
    s.Rascunho();
    s.CondensadoDesliga();
}

// The words spell the amount of this title, never the sale's total. A new form needs a case here
// as well as a test in EscolherFormaDuplicataFrete; without the case nothing would be printed for
// it.
void DuplicataFrete(ImpressaoTexto& s, FormaDuplicataFrete f, const ContextoDuplicataFrete& c, const TituloReceber& r)
{
    const QString ext = ExtensoDuplicataFrete(r.Valor);
    switch (f) {
    case FormaDuplicataFrete::NF07: nf07(s, c, r, ext); break;
    case FormaDuplicataFrete::NF23: nf23(s, c, r, ext); break;
    case FormaDuplicataFrete::NF11: nf11(s, c, r, ext); break;
    case FormaDuplicataFrete::NF51: nf51(s, c, r, ext); break;
    case FormaDuplicataFrete::NF04: nf04(s, c, r, ext); break;
    case FormaDuplicataFrete::NF64: nf6467(s, c, r, ext, true); break;
    case FormaDuplicataFrete::NF67: nf6467(s, c, r, ext, false); break;
    case FormaDuplicataFrete::NF78: nf78(s, c, r, ext); break;
    }
}

// Adds up the titles of one sale, limited to PP "T" and the five listed origins. The brackets
// around the OR tests matter: AND binds tighter, so without them titles of other sales would enter
// the sum.
Currency SomaTitulosNF78(db::Database& banco, const QString& chave)
{
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Chave = ? AND PP = ? "
                       "AND (Origem = ? OR Origem = ? OR Origem = ? OR Origem = ? OR Origem = ?)"),
        {chave, QStringLiteral("T"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("PA"),
         QStringLiteral("I"), QStringLiteral("UA")});
    // SUM over no rows still returns one row, holding NULL, so the null test is what turns a sale
    // without matching titles into zero.
    if (!q->next() || q->value(0).isNull()) return Currency();
    return Currency::fromDouble(q->value(0).toDouble());
}
