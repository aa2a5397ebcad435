/*
 * Prints the variable texts of a bank slip as a fixed sequence of lines, so where a text lands on
 * the form depends on the lines and feeds written before it. One writer picks its spacing from the
 * form of the bank recognised in the account's description, the other from the bank it is given,
 * and both take the late-payment line from the same daily interest routine. The last two functions
 * turn the account's counter into a form number and decide whether such a number also counts as
 * the bank's own.
 */
#include "bankcollection/BoletoPreImpresso.h"

#include "bankcollection/Arredondamentos.h"
#include "bankcollection/DigitosBancarios.h"
#include "bankcollection/FormularioTexto.h"
#include "platform/base/Exact.h"

using namespace formtexto;

namespace {

QString dataCurtaAno2(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yy")) : QString(); }

}

Currency JurosDiariosPreImpresso(double taxaMensal, Currency valor)
{
    // The daily rate in hundredths of a percent, from the rate's exact
    // decimal; the amount rounded once, as the line prints it.
    const int64_t r = (Exact::fromDouble(taxaMensal) * 100 / 30).scaled(bankcollection::arredondamento::TaxaDiariaCentesimos);
    // The rate is already a whole number here. With 2 percent a month, 200 / 30 = 6.67 becomes 7,
    // and 1000.00 × 7 / 10000 gives 0.70, where the unrounded rate would give 0.67.
    return valor.times(Exact::ratio(r, 10000), bankcollection::arredondamento::JurosPreImpresso);
}

void BoletoPreImpresso(ImpressaoTexto& s, const QString& referencia, Currency valor,
                       const ExecucaoBoletoPreImpresso& e)
{
    const TituloReceber& t = e.titulo;
    const FormularioBanco g = DadosDoBanco(ReconhecerBanco(e.conta.Descricao)).formulario;
    const QString localPagamento = QStringLiteral("Pagavel em qualquer banco ate o vencimento");

    if (g == FormularioBanco::Caixa) Brancas(s, 2);
    // The widths add up to 64 columns (50 + 14), or 79 on Mercantil's form (50 + 29), the same
    // totals the amount line uses below.
    switch (g) {
    case FormularioBanco::Itau:
    case FormularioBanco::Caixa:
    case FormularioBanco::Bradesco:
        s.Linha(Esq(localPagamento, 50) + Dir(DataCurta(t.Vencimento), 14));
        break;
    case FormularioBanco::Mercantil:
        s.Linha(Esq(localPagamento, 50) + Dir(DataCurta(t.Vencimento), 29));
        break;
    case FormularioBanco::Outro:
        s.Linha(Dir(dataCurtaAno2(t.Vencimento), 64));
        break;
    }
    s.LinhaEmBranco();
    PassoCurto(s);
    s.Linha(dataCurtaAno2(t.Emissao) + Brancos(3) + t.Documento);
    PassoCurto(s);
    s.LinhaEmBranco();
    s.Linha(Dir(Moeda(valor), g == FormularioBanco::Mercantil ? 79 : 64));
    if (g != FormularioBanco::Itau && g != FormularioBanco::Bradesco) s.LinhaEmBranco();
    s.LinhaEmBranco();
    // Both branches write exactly one line, so the messages and payer below keep their place when
    // no interest is charged.
    if (t.Taxa > 0)
        s.Linha(QStringLiteral("Apos o vencimento cobrar ") + Moeda(JurosDiariosPreImpresso(t.Taxa, valor)) +
                QStringLiteral(" ao dia"));
    else
        s.LinhaEmBranco();
    s.LinhaEmBranco();

    s.Codigo(textprint::codigo::NegritoLiga);
    s.Linha(Esq(e.empresa.MensDuplicata1, 50));
    // The discount text takes the place of the second company message instead of adding a line.
    if (e.descontoDuplicata)
        s.Linha(Esq(QStringLiteral("Desconto de ") + formato::FloatToStr(e.percentualDesconto) +
                        QStringLiteral(" % ate o vencimento"),
                    50));
    else
        s.Linha(Esq(e.empresa.MensDuplicata2, 50));
    // A reference equal to the title's own document would repeat it, so the third message is
    // printed instead. A marked list differs even with one title, because of its ";".
    if (!referencia.isEmpty() && referencia != t.Documento)
        s.Linha(Esq(QStringLiteral("Ref Documento(s): ") + referencia, 50));
    else
        s.Linha(Esq(e.empresa.MensDuplicata3, 50));
    s.Codigo(textprint::codigo::NegritoDesliga);
    s.LinhaEmBranco();

    const auto plano = [](const QString& x) { return Acentuacao(x, TabelaAcentos::Pares18CircunflexoA); };
    s.Linha(Esq(plano(t.Nome), 47) + t.CGC);
    s.Linha(Esq(plano(t.Endereco), 47) + t.Bairro);
    s.Linha(Esq(plano(t.CEP), 20) + Esq(plano(t.Cidade), 20) + t.UF);
    // No page eject follows, so the paper position after the slip depends on the number of lines
    // written above. A line added there must be taken out elsewhere.
    Brancas(s, 7);
}

BoletoTextoTitulo BoletoTextoDoTitulo(const TituloReceber& t)
{
    BoletoTextoTitulo b;
    b.Vencimento = t.Vencimento;
    b.Emissao = t.Emissao;
    b.Documento = t.Documento;
    // The amount is copied as the title holds it. A caller that charges a fee has to add it to
    // this field before printing.
    b.Valor = t.Valor;
    b.TaxaJuros = t.Taxa;
    b.Cliente = t.Cliente;
    b.Nome = t.Nome;
    b.CGC = t.CGC;
    b.Inscricao = t.Inscricao;
    b.Endereco = t.Endereco;
    b.Bairro = t.Bairro;
    b.CEP = t.CEP;
    b.Cidade = t.Cidade;
    b.UF = t.UF;
    return b;
}

void BoletoTextoTitulos(ImpressaoTexto& s, Banco banco, const EmpresaCobranca& empresa, const BoletoTextoTitulo& t,
                        const QDate& hoje)
{
    const bool itau = banco == Banco::Itau, bradesco = banco == Banco::Bradesco, unibanco = banco == Banco::Unibanco,
               mercantil = banco == Banco::Mercantil, bb = banco == Banco::BancoDoBrasil, real = banco == Banco::Real,
               bbv = banco == Banco::BBV;
    const auto ac = [](const QString& x) { return Acentuacao(x, TabelaAcentos::Pares16); };
    const QString curta = QStringLiteral("dd/MM/yy");
    const QString venc = DataCurta(t.Vencimento);
    const QString pagavel = QStringLiteral("Pagavel em qualquer banco ate o vencimento");
    if (itau || bradesco || unibanco) {
        s.Parte(Esq(pagavel, 50));
        s.Linha(Dir(venc, 14));
        s.LinhaEmBranco();
    } else if (mercantil) {
        s.Parte(Esq(pagavel, 50));
        s.Linha(Dir(venc, 11));
    } else {
        s.Linha(Dir(venc, 64));
    }
    if (bb) s.LinhaEmBranco();
    s.LinhaEmBranco();
    PassoCurto(s);
    if (real) PassoCurto(s);
    s.Linha(t.Emissao.toString(curta) + QStringLiteral("    ") + t.Documento + QStringLiteral("       DP       ") +
            hoje.toString(curta));
    // Bradesco skips this short step and makes it at the end of the slip instead, so its total
    // feed equals Itaú's: two short steps and the same number of lines.
    if (!bradesco) PassoCurto(s);
    if (!bbv && !unibanco && !bb && !real) s.LinhaEmBranco();
    s.Linha(Dir(Moeda(t.Valor), mercantil ? 79 : 64));
    s.LinhaEmBranco();
    if (!itau && !bradesco) s.LinhaEmBranco();
    if (t.TaxaJuros > 0)
        s.Linha(QStringLiteral("Apos o vencimento cobrar ") + Moeda(JurosDiariosPreImpresso(t.TaxaJuros, t.Valor)) +
                QStringLiteral(" ao dia"));
    else
        s.LinhaEmBranco();
    s.LinhaEmBranco();
    s.Codigo(textprint::codigo::NegritoLiga);
    s.Linha(Esq(ac(empresa.MensDuplicata1), 50));
    s.Linha(Esq(ac(empresa.MensDuplicata2), 50));
    s.Linha(Esq(ac(empresa.MensDuplicata3), 50));
    s.Codigo(textprint::codigo::NegritoDesliga);
    if (bbv) s.LinhaEmBranco();
    s.LinhaEmBranco();
    // The name is cut to 40 before joining, so a client text of four characters fills the column
    // exactly: 4 + 3 + 40 = 47.
    s.Parte(Esq(ac(t.Cliente + QStringLiteral(" - ") + t.Nome.left(40)), 47));
    s.Linha(t.CGC);
    s.Parte(Esq(ac(t.Endereco), 47));
    s.Linha(ac(t.Bairro));
    s.Parte(Esq(ac(t.CEP), 20));
    s.Parte(Esq(ac(t.Cidade), 20));
    s.Linha(t.UF + QStringLiteral("     ") + t.Inscricao);
    if (bradesco) PassoCurto(s);
    Brancas(s, 7);
}

QString NumeroFormularioPreImpresso(const ContaCobranca& conta, qint64 nn, bool perfil71)
{
    if (perfil71) {
        const QString base = QStringLiteral("009") + conta.Agencia + QString::number(nn);
        // The window fits eleven digits and the check character. Agency "1234" and counter 5678901
        // give "00912345678901", whose weighted sum 275 leaves remainder 0, so the result is
        // "123456789010". A longer agency or counter would push the check character out.
        return (base + Modulo11Bradesco(base)).mid(3, 12);
    }
    if (ReconhecerBanco(conta.Descricao) == Banco::Safra)
        return Modulo11Safra(ZerosEsquerdaTexto(8, QString::number(nn)));
    return QString::number(nn);
}

QString NossoNumeroDoFormulario(const ContaCobranca& conta, const QString& numeroFormulario)
{
    const QString n = numeroFormulario.trimmed();
    switch (ReconhecerBanco(conta.Descricao)) {
    case Banco::Safra:
        if (n.size() == 9 && SoDigitos(n) && Modulo11Safra(n.left(8)) == n) return n;
        break;
    case Banco::Bradesco:
        // Only the first eleven characters must be digits, as the check character can be "P". A
        // number made under profile 71 passes when the account's portfolio yields the same
        // character as "009".
        if (n.size() == 12 && SoDigitos(n.left(11)) && Modulo11Bradesco(conta.Carteira + n.left(11)) == n.right(1)) return n;
        break;
    default:
        break;
    }
    return {};
}
