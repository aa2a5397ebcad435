// The paper conhecimento layouts of the profiles 356, 359, 385, 402 and 406:
// each fills the boxes of its carrier's pre-printed form, line by line, in
// the frame the 355/362 layout shares (ConhecimentoPapel.h).
#include "fiscal/ConhecimentoPapel.h"

#include "core/ImpressaoTexto.h"
#include "platform/format/Formato.h"
#include "platform/textprint/PortaImpressora.h"

namespace fiscal {

namespace {

using namespace papel;

// The forms use this mask for more than weights: the ICMS rate of 356 and 359 goes through it too.
const QString PerfisMascaraPeso = QStringLiteral("#,##0.###");
const QString PerfisMascaraValor = QStringLiteral("#,##0.00");
// The currency sign counts as width: "R$ 0,00" already has seven characters, so a box of 6 never
// pads and the amount takes the room it needs.
const QString PerfisMascaraReais = QStringLiteral("R$ #,##0.00");

// The small vocabulary every form below is written in.
struct FormularioPapel {
    // Two references and no copies: the struct lives inside one layout call, and the writer and
    // the data belong to the caller. Its methods can be const and still print, because a const
    // object doesn't make what a reference member refers to const.
    ImpressaoTexto& s;
    const DadosConhecimentoPapel& d;

    const Registro& v() const { return d.doc.vendas; }
    QString t(const char* campo) const { return v().Texto(QLatin1String(campo)); }
    QString n(const char* campo, const QString& mascara) const { return Campo(v(), QLatin1String(campo), mascara); }
    // Reads the stock row and not the sales row. Fields such as Semana or Unidade must be asked
    // for here, since n() looks in the sales row.
    QString est(const char* campo, const QString& mascara) const
    {
        return CampoEstoque(d.doc, QLatin1String(campo), mascara);
    }
    // A value of the first carried NF-e: 0 in the mask, or an empty text, when there is none.
    QString primeiraNF(const char* campo, const QString& mascara = {}) const
    {
        // The mask also decides how the field is read: without one as text, with one as a number.
        // The test for an empty list must come first, since first() needs a list with at least one
        // row.
        if (d.doc.nfe.isEmpty()) return mascara.isEmpty() ? QString() : formato::FormatFloat(mascara, 0.0);
        const Registro& nf = d.doc.nfe.first();
        return mascara.isEmpty() ? nf.Texto(QLatin1String(campo)) : Campo(nf, QLatin1String(campo), mascara);
    }
    // Gives the day without the time. A missing date gives an empty text, which L then turns into
    // blanks.
    QString emissao() const { return Data(v().Data(QStringLiteral("Emissao"))); }

    void linha(const QString& texto) const { s.Linha(texto); }
    void branco() const { s.LinhaEmBranco(); }
    // In the layouts below a normal() comes between each passo() and the next line with text. Keep
    // that order when a line is inserted between them.
    void passo() const { s.PassoFino(13); }
    void normal() const { s.Codigo(textprint::codigo::EspacamentoNormal); }
};

// The NF-e lines of the forms 385 and 406: the first four rows, then blank
// lines up to three.
void linhasNFe385(const FormularioPapel& f)
{
    // One row gives one line and two blanks, three rows fill the block, four give four lines, and
    // a fifth is left out. So the block is three or four lines high, and the lower half starts
    // right after it.
    int escritas = 0;
    for (const Registro& nf : f.d.doc.nfe) {
        if (escritas == 4) break;
        f.linha(QStringLiteral("NF: ") + L(nf.Texto(QStringLiteral("NF")), 6) + QStringLiteral(" PESO: ")
                + R(Campo(nf, QStringLiteral("Peso"), PerfisMascaraPeso), 9) + QStringLiteral(" UF: ")
                + L(nf.Texto(QStringLiteral("UFEmitente")), 2) + QStringLiteral(" CNPJ: ")
                + L(nf.Texto(QStringLiteral("CNPJEmitente")), 2) + QStringLiteral(" VALOR: ")
                + R(Campo(nf, QStringLiteral("Valor"), PerfisMascaraReais), 15));
        ++escritas;
    }
    for (; escritas < 3; ++escritas) f.branco();
}

// The lower half the forms 385 and 406 share; they differ only in the ICMS
// amount of line f.
void metadeInferior385(const FormularioPapel& f, const Exact& icmsValor)
{
    // Rounded for print only; the callers compute the ICMS amount from exact values and not from
    // this figure. ImprimirConhecimentoPapel has already refused a document without a tariff, so
    // the fallback of value_or counts just for a direct call of the layout.
    const double tarifa = ValorImpressoPapel(TarifaPapel(f.v()).value_or(Exact()));
    f.passo();                                                                          // a
    f.normal();                                                                         // b
    f.linha(L(f.t("Coleta"), 30) + Brancos(1) + L(f.t("Entrega"), 20) + Brancos(35)
            + R(f.n("ValorNF", PerfisMascaraReais), 6) + Brancos(8) + NumeroSimples(PesoTotal(f.d.doc)) + Brancos(10)
            + L(f.t("Especie"), 10));
    f.branco();                                                                         // c
    // Semana and CCadastro come from the stock row and show a zero amount without one; the other
    // values of the line are the document's own.
    f.linha(L(Primeiros(f.t("DescricaoNaturezaCarga"), 12), 12) + Brancos(7) + L(f.t("Emissor"), 20) + Brancos(8)  // d
            + R(f.est("Semana", PerfisMascaraReais), 9) + Brancos(6) + R(f.est("CCadastro", PerfisMascaraReais), 6)
            + Brancos(56) + R(f.n("Despacho", PerfisMascaraReais), 6));
    f.passo();                                                                          // e
    f.normal();                                                                         // f
    const QString t = formato::FormatFloat(PerfisMascaraReais, tarifa);
    // With Base 880 and a rate of 12 the line shows the base 880, the tariff 1000 twice, the plain
    // rate 12 and the ICMS the caller passed. That amount arrives exact and is rounded only here.
    f.linha(R(f.n("Outros", PerfisMascaraReais), 6) + Brancos(31) + R(f.n("Base", PerfisMascaraReais), 9) + Brancos(14)
            + R(t, 9) + Brancos(8) + R(t, 9) + Brancos(10) + R(NumeroSimples(f.v().Real(QStringLiteral("ICMS"))), 10)
            + Brancos(13) + R(formato::FormatFloat(PerfisMascaraReais, ValorImpressoPapel(icmsValor)), 9));
    f.branco();                                                                         // g
    f.passo();                                                                          // h
    f.normal();                                                                         // i
    // Each side is padded to 10, so the slash keeps its column when the first plate is short or
    // empty. The next text line pairs the cities and the states in the same way.
    f.linha(L(f.t("MarcaCavalo"), 10) + Brancos(30) + L(f.t("PlacaCavaloCadastro"), 10) + QStringLiteral(" / ")
            + L(f.t("PlacaCarretaCadastro"), 10));
    f.passo();                                                                          // j
    f.normal();                                                                         // k
    f.linha(L(f.t("CidadeCavaloCadastro"), 10) + QStringLiteral(" / ") + L(f.t("CidadeCarretaCadastro"), 10)
            + Brancos(33) + L(f.t("UFCavaloCadastro"), 2) + QStringLiteral(" / ") + L(f.t("UFCarretaCadastro"), 2));
    f.branco();                                                                         // l
    // The notes go out as one line, neither cut nor wrapped; 100 is just the least width after the
    // 21 blanks.
    f.linha(Brancos(21) + L(f.t("Observacoes"), 100));                                  // m
    f.branco();                                                                         // n
}

}

// The one form here with a list that can grow without limit: the NF-e block takes ten lines and
// one more for each row beyond ten, and the amounts follow it. What stands above the block has a
// fixed place.
void LayoutPerfil356(ImpressaoTexto& s, const DadosConhecimentoPapel& d)
{
    const FormularioPapel f{s, d};
    s.CondensadoLiga();                                                                 // 1
    f.branco();
    // In this form just Natureza and Observacoes lose their accents; the other texts go out as
    // stored.
    f.linha(Brancos(80) + L(Primeiros(SemAcentos(f.t("Natureza")), 20), 20) + Brancos(13) + f.t("CFOP2"));  // 2
    f.passo();                                                                          // 3
    f.normal();                                                                         // 4
    f.linha(Brancos(80) + Primeiros(SemAcentos(f.t("Observacoes")), 40));
    f.branco();                                                                         // 5
    f.passo();                                                                          // 6
    f.normal();                                                                         // 7
    f.linha(Brancos(1) + L(f.t("NomeRemetente"), 63) + Brancos(11) + f.t("Nome"));
    f.linha(Brancos(1) + L(Primeiros(f.t("EnderecoRemetente"), 39), 40) + Brancos(32)  // 8
            + L(Primeiros(f.t("Endereco"), 39), 35));
    f.linha(Brancos(1) + L(Primeiros(f.t("CidadeRemetente"), 17), 30) + Brancos(28) + f.t("UFRemetente")  // 9
            + Brancos(12) + L(Primeiros(f.t("Cidade"), 16), 34) + Brancos(22) + f.t("Estado"));
    // Inscricao stands left of CGC in this form, the reverse of 355 and 359, so these lines can't
    // be copied from one layout to the other.
    f.linha(Brancos(1) + L(f.t("InscricaoRemetente"), 30) + Brancos(11) + L(f.t("CGCRemetente"), 28)  // 10
            + Brancos(1) + L(f.t("Inscricao"), 30) + Brancos(11) + L(f.t("CGC"), 18));
    f.linha(Brancos(6) + L(f.t("NomeCosignatario"), 63));                               // 11
    f.linha(Brancos(1) + L(Primeiros(f.t("EnderecoCosignatario"), 39), 40) + Brancos(39)  // 12
            + L(Primeiros(f.t("NomeRedespacho"), 20), 21));
    f.linha(Brancos(1) + L(Primeiros(f.t("CidadeCosignatario"), 17), 30) + Brancos(26) + f.t("UFCosignatario")  // 13
            + Brancos(22) + L(Primeiros(f.t("EnderecoRedespacho"), 39), 40));
    f.linha(Brancos(81) + L(Primeiros(f.t("CidadeRedespacho"), 17), 30) + Brancos(21) + f.t("UFRedespacho"));  // 14
    f.linha(Brancos(82) + L(f.t("CGCRedespacho"), 30));                                 // 15
    f.passo();                                                                          // 16
    f.normal();                                                                         // 17
    f.branco();
    f.passo();                                                                          // 18
    f.normal();                                                                         // 19
    // The NF-e block: every row prints (more than ten too); blank lines fill it up to ten.
    for (qsizetype i = 0; i < d.doc.nfe.size(); ++i) {
        const Registro& nf = d.doc.nfe[i];
        const QString peso = R(Campo(nf, QStringLiteral("Peso"), PerfisMascaraPeso), 9);
        const QString numero = L(nf.Texto(QStringLiteral("NF")), 6);
        // The first line also carries values of the document as a whole: nature of the load, unit,
        // Especie, Emissor and the Carreta fields. They print once, and later rows hold just
        // weight, number and value. With no NF-e there is no first line, so these values don't
        // appear.
        if (i == 0)
            f.linha(L(Primeiros(f.t("DescricaoNaturezaCarga"), 12), 12) + Brancos(8) + R(f.est("Unidade", PerfisMascaraPeso), 9)
                    + Brancos(4) + R(f.t("Especie"), 9) + Brancos(2) + peso + Brancos(5) + L(f.t("Emissor"), 6)
                    + Brancos(4) + numero + Brancos(9) + R(Campo(nf, QStringLiteral("Valor"), PerfisMascaraReais), 15)
                    + Brancos(16) + R(f.t("PlacaCarretaCadastro"), 8) + Brancos(2) + L(f.t("CidadeCarretaCadastro"), 7)
                    + Brancos(1) + L(f.t("UFCarretaCadastro"), 2));
        else
            f.linha(Brancos(45) + peso + Brancos(15) + numero + Brancos(13)
                    + R(Campo(nf, QStringLiteral("Valor"), PerfisMascaraReais), 9));
    }
    // Three rows leave seven blanks to print, ten or more leave none. With twelve rows the amounts
    // start two lines lower than with ten.
    for (qsizetype i = d.doc.nfe.size(); i < 10; ++i) f.branco();
    const QString base = R(f.n("Base", PerfisMascaraReais), 6);
    f.linha(R(f.est("Semana", PerfisMascaraPeso), 9) + Brancos(7) + R(f.est("PCadastro", PerfisMascaraReais), 9)
            + Brancos(8) + R(f.n("SecCat", PerfisMascaraReais), 9) + Brancos(23) + base + Brancos(14) + base
            + Brancos(12) + R(f.n("ICMS", PerfisMascaraPeso), 6) + Brancos(8) + R(f.n("ICMSValor", PerfisMascaraReais), 6));
    f.branco();
    f.passo();
    f.normal();
    f.linha(R(f.n("Despacho", PerfisMascaraReais), 6) + Brancos(9) + R(f.n("Pedagio", PerfisMascaraReais), 9)
            + Brancos(8) + R(f.n("Outros", PerfisMascaraReais), 9));
    f.branco();
    f.linha(L(f.t("Coleta"), 30) + Brancos(5) + L(f.t("Entrega"), 20));
    f.branco();
    // The form ends with normal(), so what is printed next starts at normal spacing.
    f.passo();
    f.normal();
}

// Shows one of the carried NF-e, the first, with its own weight and value and no totals. Each line
// goes out whatever the document holds, so the form has a fixed length.
void LayoutPerfil359(ImpressaoTexto& s, const DadosConhecimentoPapel& d)
{
    const FormularioPapel f{s, d};
    f.branco();                                                                         // 1
    s.CondensadoLiga();                                                                 // 2
    f.branco();
    f.passo();                                                                          // 3
    f.normal();                                                                         // 4
    f.passo();
    f.normal();                                                                         // 5
    f.linha(Brancos(90) + L(Primeiros(f.t("Natureza"), 20), 20) + Brancos(11) + f.t("CFOP2"));
    f.branco();                                                                         // 6
    // Number and date share one line, the date behind its own label. A short number is padded to
    // 10, so the label keeps its column.
    f.linha(Brancos(100) + L(f.t("Documento"), 10) + QStringLiteral("  Emissao: ") + f.emissao());  // 7
    // Here the three blank lines go out between passo() and normal(), not after the pair. Moving
    // normal() up would send them after the spacing code.
    f.passo();                                                                          // 8
    f.branco();                                                                         // 9 to 11
    f.branco();
    f.branco();
    f.normal();                                                                         // 12
    f.linha(Brancos(1) + L(f.t("NomeRemetente"), 63) + Brancos(11) + f.t("Nome"));
    f.linha(Brancos(1) + L(Primeiros(f.t("EnderecoRemetente"), 39), 40) + Brancos(32)  // 13
            + L(Primeiros(f.t("Endereco"), 39), 35));
    f.linha(Brancos(1) + L(Primeiros(f.t("CidadeRemetente"), 17), 30) + Brancos(11) + f.t("UFRemetente")  // 14
            + Brancos(29) + L(Primeiros(f.t("Cidade"), 16), 34) + Brancos(6) + f.t("Estado"));
    f.linha(Brancos(1) + L(f.t("CGCRemetente"), 30) + Brancos(11) + L(f.t("InscricaoRemetente"), 28)  // 15
            + Brancos(1) + L(f.t("CGC"), 30) + Brancos(11) + L(f.t("Inscricao"), 30));
    f.linha(Brancos(3) + L(f.t("NomeCosignatario"), 63) + Brancos(10) + L(Primeiros(f.t("NomeRedespacho"), 20), 21));  // 16
    f.linha(Brancos(1) + L(Primeiros(f.t("EnderecoCosignatario"), 39), 40) + Brancos(33)  // 17
            + L(Primeiros(f.t("EnderecoRedespacho"), 20), 21));
    f.linha(Brancos(1) + L(Primeiros(f.t("CidadeCosignatario"), 17), 30) + Brancos(9) + f.t("UFCosignatario")  // 18
            + Brancos(29) + L(Primeiros(f.t("CidadeRedespacho"), 39), 20) + Brancos(15) + f.t("UFRedespacho"));
    f.linha(Brancos(76) + L(Primeiros(f.t("CGCRedespacho"), 17), 30));                  // 19
    f.linha(Brancos(38) + L(f.t("Entrega"), 20));                                       // 20
    f.branco();                                                                         // 21, 22
    f.branco();
    f.passo();                                                                          // 23
    f.normal();                                                                         // 24
    // Without an NF-e the weight and the value show a formatted zero and the number is 15 blanks,
    // so the line keeps its columns.
    f.linha(L(Primeiros(f.t("DescricaoNaturezaCarga"), 10), 10) + Brancos(1) + R(f.est("Unidade", PerfisMascaraPeso), 5)
            + Brancos(6) + R(f.t("Especie"), 9) + Brancos(8) + R(f.primeiraNF("Peso", PerfisMascaraPeso), 9)
            + Brancos(8) + L(f.t("Emissor"), 6) + Brancos(17) + L(f.primeiraNF("NF"), 15) + Brancos(10)
            + R(f.primeiraNF("Valor", PerfisMascaraPeso), 9));
    f.branco();                                                                         // 25, 26
    f.branco();
    f.passo();                                                                          // 27
    f.normal();                                                                         // 28
    const QString base = L(f.n("Base", PerfisMascaraValor), 6);
    // The amounts are left-aligned here, Pedagio excepted, so a short one has its blanks behind
    // it.
    f.linha(L(f.est("Semana", PerfisMascaraPeso), 9) + Brancos(4) + L(f.est("CCadastro", PerfisMascaraPeso), 9)
            + Brancos(4) + L(f.n("SecCat", PerfisMascaraPeso), 9) + Brancos(4) + L(f.n("Despacho", PerfisMascaraValor), 6)
            + Brancos(1) + R(f.n("Pedagio", PerfisMascaraValor), 6) + Brancos(6) + L(f.n("Outros", PerfisMascaraValor), 9)
            + Brancos(4) + base + Brancos(15) + base + Brancos(6) + L(f.n("ICMS", PerfisMascaraPeso), 6) + Brancos(4)
            + L(f.n("ICMSValor", PerfisMascaraPeso), 6));
    f.branco();                                                                         // 29
    f.passo();                                                                          // 30
    f.normal();                                                                         // 31
    // The notes are sliced as in layout 355, and the three lines go out even when the notes are
    // empty. A text of 61 characters puts a single one on the second line.
    const QString obs = f.t("Observacoes");
    f.linha(L(Trecho(obs, 1, 60), 20));
    f.linha(L(Trecho(obs, 61, 110), 20));                                               // 32
    f.linha(L(Trecho(obs, 111, 150), 20));                                              // 33
    f.passo();                                                                          // 34
    f.normal();                                                                         // 35
}

// Writes the upper half itself and leaves the rest to the two helpers that 406 also uses. They
// must run in this order, the NF-e rows first, because each writes where the last one stopped.
void LayoutPerfil385(ImpressaoTexto& s, const DadosConhecimentoPapel& d)
{
    const FormularioPapel f{s, d};
    s.CondensadoLiga();                                                                 // 1
    f.branco();
    f.passo();                                                                          // 2
    f.normal();                                                                         // 3
    // The X stands in column 66 for "Remetente" and in column 81 for any other value, an empty one
    // too. The blanks behind it lead on to the date box.
    const QString pagador = f.t("FretePorConta") == u"Remetente" ? Brancos(65) + QStringLiteral("X") + Brancos(30)
                                                                  : Brancos(80) + QStringLiteral("X") + Brancos(20);
    f.linha(pagador + L(f.emissao(), 18));
    f.passo();                                                                          // 4
    f.normal();                                                                         // 5
    f.linha(Brancos(63) + f.t("CFOP2") + Brancos(13) + L(Primeiros(f.t("Natureza"), 30), 30) + Brancos(16)
            + L(Primeiros(f.t("Documento"), 20), 20));
    f.linha(Brancos(5) + L(f.t("NomeRemetente"), 63) + Brancos(9) + f.t("Nome"));    // 6
    f.linha(Brancos(5) + L(Primeiros(f.t("EnderecoRemetente"), 39), 40) + Brancos(30)  // 7
            + L(Primeiros(f.t("Endereco"), 39), 35));
    f.linha(Brancos(5) + L(Primeiros(f.t("CidadeRemetente"), 17), 30) + Brancos(4) + f.t("UFRemetente")  // 8
            + Brancos(9) + f.t("CEPRemetente") + Brancos(19) + L(Primeiros(f.t("Cidade"), 16), 30) + Brancos(4)
            + f.t("Estado") + Brancos(8) + f.t("CEP"));
    f.linha(Brancos(5) + L(f.t("InscricaoRemetente"), 30) + Brancos(5) + L(f.t("CGCRemetente"), 28)  // 9
            + Brancos(8) + L(f.t("Inscricao"), 30) + Brancos(6) + L(f.t("CGC"), 18));
    f.linha(Brancos(5) + L(f.t("NomeCosignatario"), 63) + Brancos(9) + L(Primeiros(f.t("NomeRedespacho"), 20), 21));  // 10
    f.linha(Brancos(5) + L(Primeiros(f.t("EnderecoCosignatario"), 39), 40) + Brancos(30)  // 11
            + L(Primeiros(f.t("EnderecoRedespacho"), 39), 40));
    f.linha(Brancos(5) + L(Primeiros(f.t("CidadeCosignatario"), 17), 30) + Brancos(5) + f.t("UFCosignatario")  // 12
            + Brancos(9) + f.t("CEPCosignatario") + Brancos(16) + L(Primeiros(f.t("CidadeRedespacho"), 16), 30)
            + Brancos(6) + f.t("UFRedespacho") + Brancos(8) + f.t("CEPRedespacho"));
    f.linha(Brancos(5) + L(f.t("InscricaoCosignatario"), 30) + Brancos(5) + L(f.t("CGCCosignatario"), 28)  // 13
            + Brancos(8) + L(f.t("InscricaoRedespacho"), 30) + Brancos(6) + L(f.t("CGCRedespacho"), 18));
    f.passo();                                                                          // 14
    f.normal();                                                                         // 15
    f.passo();
    f.normal();                                                                         // 16
    // The ICMS passed on after these rows is taken on the grossed-up tariff: Base 880 at 12 gives
    // 1000 × 12 / 100 = 120. It starts from the exact tariff, since one already rounded for print
    // could shift a cent.
    linhasNFe385(f);
    // The ICMS on the exact tariff, rounded once where it is printed.
    metadeInferior385(f, Exact::fromDouble(f.v().Real(QStringLiteral("ICMS"))) * TarifaPapel(f.v()).value_or(Exact()) / 100);
}

// Shares its lower half with 385 but differs above it: it doesn't test who pays, and the document
// number has a line of its own. The ICMS amount is worked out in another way too.
void LayoutPerfil406(ImpressaoTexto& s, const DadosConhecimentoPapel& d)
{
    const FormularioPapel f{s, d};
    s.CondensadoLiga();                                                                 // 1
    f.branco();
    f.passo();                                                                          // 2
    f.normal();                                                                         // 3
    f.linha(Brancos(65) + L(Primeiros(f.t("Documento"), 20), 20));
    f.passo();                                                                          // 4
    f.normal();                                                                         // 5
    f.linha(Brancos(63) + L(Primeiros(f.t("Natureza"), 30), 30) + Brancos(13) + f.t("CFOP2"));
    f.linha(Brancos(68) + L(f.emissao(), 18));                                          // 6
    // The right half starts after 80 characters: 5 + 63 + 12 here, 5 + 40 + 35 for the address, 5
    // + 30 + 45 and 5 + 28 + 47 for the registrations. Change a width and its blanks together.
    f.linha(Brancos(5) + L(f.t("NomeRemetente"), 63) + Brancos(12) + f.t("Nome"));   // 7
    f.linha(Brancos(5) + L(Primeiros(f.t("EnderecoRemetente"), 39), 40) + Brancos(35)  // 8
            + L(Primeiros(f.t("Endereco"), 39), 35));
    // UF and CEP aren't padded. With a two-letter UF and an eight-character CEP the sum is 5 + 30
    // + 4 + 2 + 9 + 8 + 22 = 80 again.
    f.linha(Brancos(5) + L(Primeiros(f.t("CidadeRemetente"), 17), 30) + Brancos(4) + f.t("UFRemetente")  // 9
            + Brancos(9) + f.t("CEPRemetente") + Brancos(22) + L(Primeiros(f.t("Cidade"), 16), 30) + Brancos(4)
            + f.t("Estado") + Brancos(8) + f.t("CEP"));
    f.linha(Brancos(5) + L(f.t("InscricaoRemetente"), 30) + Brancos(45) + L(f.t("Inscricao"), 30));  // 10
    f.linha(Brancos(5) + L(f.t("CGCRemetente"), 28) + Brancos(47) + L(f.t("CGC"), 28));  // 11
    f.branco();                                                                         // 12
    // The form has one payer box: its "X" stands there whoever pays.
    f.linha(Brancos(5) + L(f.t("NomeCosignatario"), 63) + Brancos(20) + QStringLiteral("X"));  // 13
    f.linha(Brancos(5) + L(Primeiros(f.t("EnderecoCosignatario"), 39), 40) + Brancos(35)  // 14
            + L(Primeiros(f.t("NomeRedespacho"), 20), 21));
    f.linha(Brancos(5) + L(Primeiros(f.t("CidadeCosignatario"), 17), 30) + Brancos(5) + f.t("UFCosignatario")  // 15
            + Brancos(9) + f.t("CEPCosignatario") + Brancos(22) + L(Primeiros(f.t("EnderecoRedespacho"), 39), 40));
    f.linha(Brancos(80) + L(Primeiros(f.t("CidadeRedespacho"), 16), 30) + Brancos(6) + f.t("UFRedespacho")  // 16
            + Brancos(8) + f.t("CEPRedespacho"));
    f.branco();                                                                         // 17
    f.passo();                                                                          // 18
    f.normal();                                                                         // 19
    f.passo();
    f.normal();                                                                         // 20
    linhasNFe385(f);
    // Here the rate applies to Base itself: 880 × 12 / 100 = 105.60, where layout 385 gets 120.
    // The product stays exact until the lower half rounds it for print.
    metadeInferior385(f, Exact::fromDouble(f.v().Real(QStringLiteral("Base"))) * Exact::fromDouble(f.v().Real(QStringLiteral("ICMS"))) / 100);
}

// Sender on the left, recipient on the right, with blank lines between the boxes. The tariff is
// the one amount worked out here; no ICMS rate or value is printed, though the tariff rests on the
// rate.
void LayoutPerfil402(ImpressaoTexto& s, const DadosConhecimentoPapel& d)
{
    const FormularioPapel f{s, d};
    s.CondensadoLiga();                                                                 // 1
    f.branco();
    f.passo();                                                                          // 2
    f.normal();                                                                         // 3
    f.branco();
    f.passo();                                                                          // 4
    f.normal();                                                                         // 5
    f.branco();
    // The X stands in column 80 for "Remetente" and in column 94 otherwise. The blanks behind it
    // belong to the same choice and lead on to the document number.
    const QString pagador = f.t("FretePorConta") == u"Remetente" ? Brancos(79) + QStringLiteral("X") + Brancos(21)
                                                                  : Brancos(93) + QStringLiteral("X") + Brancos(31);
    f.linha(pagador + L(Primeiros(f.t("Documento"), 20), 20));                          // 6
    f.passo();                                                                          // 7
    f.normal();                                                                         // 8
    f.branco();
    f.passo();                                                                          // 9
    f.normal();                                                                         // 10
    f.passo();
    f.normal();                                                                         // 11
    // Right-aligned in 20, so on this line and the next the numbers end in columns 29 (9 + 20) and
    // 92 (43 + 20 more), whatever their length up to 20.
    f.linha(Brancos(9) + R(f.t("CGCRemetente"), 20) + Brancos(43) + R(f.t("CGC"), 20));
    f.linha(Brancos(9) + R(f.t("InscricaoRemetente"), 20) + Brancos(43) + R(f.t("Inscricao"), 20));  // 12
    f.branco();                                                                         // 13
    f.passo();                                                                          // 14
    f.normal();                                                                         // 15
    f.linha(Brancos(5) + R(Primeiros(f.t("CidadeRemetente"), 17), 22) + Brancos(8) + f.t("UFRemetente") + Brancos(27)
            + R(Primeiros(f.t("Cidade"), 16), 20) + Brancos(4) + f.t("Estado"));
    f.branco();                                                                         // 16
    // The sender's name prints whole, with 25 as its least width; the recipient's is cut to its
    // box of 30.
    f.linha(Brancos(6) + R(f.t("NomeRemetente"), 25) + Brancos(25) + R(Primeiros(f.t("Nome"), 30), 30));  // 17
    f.branco();                                                                         // 18
    f.linha(Brancos(7) + L(Primeiros(f.t("EnderecoRemetente"), 39), 40) + Brancos(19)  // 19
            + R(Primeiros(f.t("Endereco"), 39), 30));
    f.branco();                                                                         // 20
    f.linha(Brancos(1) + R(Primeiros(f.t("CidadeRemetente"), 17), 40) + Brancos(4) + f.t("UFRemetente") + Brancos(5)  // 21
            + f.t("CEPRemetente") + Brancos(5) + R(Primeiros(f.t("Cidade"), 16), 20) + Brancos(3) + f.t("Estado")
            + Brancos(5) + f.t("CEP"));
    f.branco();                                                                         // 22
    f.linha(Brancos(5) + L(Primeiros(f.t("FoneRemetente"), 20), 40) + Brancos(30) + L(Primeiros(f.t("Fone"), 20), 35));  // 23
    f.branco();                                                                         // 24 to 26
    f.branco();
    f.branco();
    // The weight covers all carried NF-e, but value and number are those of the first one. A
    // document with three rows shows one number beside the weight of three.
    f.linha(Brancos(15) + R(formato::FormatFloat(PerfisMascaraPeso, PesoTotal(d.doc)), 9) + Brancos(12)  // 27
            + R(f.primeiraNF("Valor", PerfisMascaraReais), 13) + Brancos(1) + L(f.primeiraNF("NF"), 10) + Brancos(2)
            + L(Primeiros(f.t("DescricaoNaturezaCarga"), 12), 12));
    // The label is part of the printed text. With Base 880 and a rate of 12 the amount behind it
    // is 1000.
    f.linha(Brancos(82) + QStringLiteral("TARIFA..........: ")                          // 28
            + formato::FormatFloat(PerfisMascaraReais, ValorImpressoPapel(TarifaPapel(f.v()).value_or(Exact()))));
    for (int i = 29; i <= 36; ++i) f.branco();                                          // 29 to 36
    // The last text of the form: the notes whole, neither cut nor padded. The blank lines before
    // and after it are part of the form's fixed length.
    f.linha(Brancos(3) + f.t("Observacoes"));                                           // 37
    f.branco();                                                                         // 38, 39
    f.branco();
}

}
