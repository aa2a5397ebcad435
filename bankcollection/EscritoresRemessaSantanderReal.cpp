// The 400-column remittance writers of Santander and Banco Real, in the
// receivables and the contract windows. Both are chosen by the account's
// bank name alone, whatever layout the dialog shows.
#include "bankcollection/Arredondamentos.h"
#include "bankcollection/Remessa.h"
#include "core/Rotinas.h"


namespace remessa {

namespace {

const QString kDdMMyySantReal = QStringLiteral("ddMMyy");

QString nomeTituloSantReal(const TituloReceber& t)
{
    return QStringLiteral("detalhe do título %1 (documento %2)").arg(t.Chave2).arg(t.Documento);
}

// Names and addresses in upper case without accents; the contract window
// has always folded them without "â".
QString dobradoSantReal(const ContextoRemessa& c, const QString& texto)
{
    return Maiusculas(c.janela == JanelaCobranca::Contratos ? Acentuacao(texto, TabelaAcentos::Pares16) : SemAcento(texto));
}


// Where the title's reference goes (38-62): the document, or the contract's
// own key in the contract window.
QString referenciaSantReal(const ContextoRemessa& c, const TituloReceber& t)
{
    return c.janela == JanelaCobranca::Contratos ? QString::number(t.Chave2) : Maiusculas(t.Documento);
}

void pagadorSantReal(const ContextoRemessa& c, const TituloReceber& t, RegistroRemessa& r)
{
    r.Texto(235, 40, dobradoSantReal(c, t.Nome))
        .Texto(275, 40, dobradoSantReal(c, t.Endereco))
        .Texto(315, 12, dobradoSantReal(c, t.Bairro))
        .Texto(327, 8, SomenteNumeros(t.CEP))
        .Texto(335, 15, dobradoSantReal(c, t.Cidade))
        .Texto(350, 2, Maiusculas(t.UF));
}

QString tipoPessoaSantReal(const TituloReceber& t) { return t.Pessoa.trimmed() == u"F" ? QStringLiteral("01") : QStringLiteral("02"); }

// Santander: a detail and a message record per title.
class EscritorSantander : public EscritorRemessa {
public:
    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        RegistroRemessa r = Header400();
        r.Texto(27, 20, conta(c))
            .Texto(47, 30, dobradoSantReal(c, c.empresa.RazaoSocial))
            .Fixo(77, QStringLiteral("033SANTANDER      "))
            .Data(95, c.hoje, kDdMMyySantReal)
            .Zeros(101, 16)
            .Brancos(117, 275)
            .Fixo(392, QStringLiteral("000000001"));
        linhas << r.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const bool contrato = c.janela == JanelaCobranca::Contratos;
        const bool cartorioF = k.Cartorio.trimmed() == u"F";
        RegistroRemessa r(400, nomeTituloSantReal(t));
        r.Fixo(1, QStringLiteral("102"))
            .NumeroDeTexto(4, 14, SomenteNumeros(c.empresa.CGC).left(14), QStringLiteral("CNPJ da empresa"))
            .Texto(18, 20, conta(c))
            .Texto(38, 25, referenciaSantReal(c, t))
            // The stored form is twelve digits, "-" and the check digit; all
            // the digits are read as one number. Until the bank says which
            // digits the field wants, a number that does not fit is refused.
            .NumeroDeTexto(63, 8, SomenteNumeros(t.NossoNumero), QStringLiteral("Nosso número"), true)
            .Fixo(71, QStringLiteral("000000"))
            .Brancos(77, 1);
        if (c.empresa.PercentualMulta > 0)
            r.Fixo(78, QStringLiteral("4")).Numero(79, 4, PercentualCentesimos(c.empresa.PercentualMulta, true));
        else
            r.Zeros(78, 5);
        r.Zeros(83, 15)
            .Brancos(98, 4)
            .DataObrigatoria(102, t.Vencimento.addDays(1), kDdMMyySantReal, QStringLiteral("Vencimento"))
            .Fixo(108, k.Carteira2.size() == 1 ? k.Carteira2 : QStringLiteral("1"))
            .Fixo(109, QStringLiteral("01"))
            .Texto(111, 10, Maiusculas(t.Documento))
            .DataObrigatoria(121, t.Vencimento, kDdMMyySantReal, QStringLiteral("Vencimento"))
            .Valor(127, 13, t.Valor)
            .Fixo(140, QStringLiteral("0330000001N"))
            .Data(151, t.Emissao, kDdMMyySantReal)
            .Fixo(157, QStringLiteral("04"))
            .Fixo(159, cartorioF ? QStringLiteral("07") : QStringLiteral("06"))
            .Centavos(161, 13, JurosDiaCentavos(t.Valor, t.Taxa,
                                                 contrato ? bankcollection::arredondamento::JurosDiaRemessaTruncado
                                                          : bankcollection::arredondamento::JurosDiaRemessa))
            .Fixo(174, QStringLiteral("000000"))
            .Zeros(180, 39)
            .Fixo(219, tipoPessoaSantReal(t))
            .NumeroDeTexto(221, 14, SomenteNumeros(t.CGC).left(14), QStringLiteral("CNPJ/CPF do cliente"), true);
        pagadorSantReal(c, t, r);
        r.Brancos(352, 30).Fixo(382, QStringLiteral(" I")).Texto(384, 2, cauda(k)).Brancos(386, 6);
        if (cartorioF)
            r.Fixo(392, QStringLiteral("00 "));
        else
            r.NumeroDeTexto(392, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true).Brancos(394, 1);
        r.Numero(395, 6, c.NumeroDetalhe + 1);
        linhas << r.Texto();

        RegistroRemessa m(400, QStringLiteral("mensagem do título %1").arg(t.Chave2));
        m.Fixo(1, QStringLiteral("2"))
            .Brancos(2, 16)
            .Texto(18, 20, conta(c))
            .Brancos(38, 10)
            .Fixo(48, QStringLiteral("01"))
            .Texto(50, 50, c.empresa.MensDuplicata1)
            .Brancos(100, 283)
            .Fixo(383, QStringLiteral("I"))
            .Texto(384, 2, cauda(k))
            .Brancos(386, 9)
            .Numero(395, 6, c.NumeroDetalhe + 2);
        linhas << m.Texto();
    }

    void Trailer(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        RegistroRemessa r(400, QStringLiteral("trailer"));
        r.Fixo(1, QStringLiteral("9"))
            .Numero(2, 6, c.TotalRegistros)
            .Valor(8, 13, c.TotalCentavos)
            .Zeros(21, 374)
            .Numero(395, 6, c.TotalRegistros);
        linhas << r.Texto();
    }

    // The message record is counted in both windows.
    int RegistrosExtras(const ContextoRemessa&, const TituloReceber&) const override { return 1; }

    RegraArquivo Regra(const ContextoRemessa&) const override
    {
        // "101": a beneficiary with a CPF, as other systems write it.
        return Regra400({QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("2")});
    }

private:
    // Agency, "0", agreement, account and its digit, as stored, in 20.
    static QString conta(const ContextoRemessa& c)
    {
        const ContaCobranca& k = c.conta;
        return (k.Agencia + QStringLiteral("0") + k.Convenio + k.CC + k.DGCC).left(20);
    }
    // The account's last character and its digit.
    static QString cauda(const ContaCobranca& k) { return k.CC.right(1) + k.DGCC; }
};

// Banco Real: one detail per title.
class EscritorBancoReal : public EscritorRemessa {
public:
    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        RegistroRemessa r = Header400();
        r.Fixo(27, QStringLiteral("0"));
        AgenciaConta(r, 28, c.conta, formaReal());
        r.Brancos(40, 7)
            .Texto(47, 30, dobradoSantReal(c, c.empresa.RazaoSocial))
            .Fixo(77, QStringLiteral("356Banco Real     "))
            .Data(95, c.hoje, kDdMMyySantReal)
            .Fixo(101, QStringLiteral("01600BPI"))
            .Brancos(109, 286)
            .Fixo(395, QStringLiteral("000001"));
        linhas << r.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const bool contrato = c.janela == JanelaCobranca::Contratos;
        RegistroRemessa r(400, nomeTituloSantReal(t));
        r.Fixo(1, QStringLiteral("102"))
            .NumeroDeTexto(4, 14, SomenteNumeros(c.empresa.CGC).left(14), QStringLiteral("CNPJ da empresa"))
            .Fixo(18, QStringLiteral("0"));
        AgenciaConta(r, 19, k, formaReal());
        r.Brancos(31, 7).Texto(38, 25, referenciaSantReal(c, t));
        if (contrato) {
            r.Zeros(63, 26).Brancos(89, 7).Zeros(96, 9).Fixo(105, QStringLiteral(" 00501"));
        } else {
            // Real's nosso número is a plain integer; anything else is
            // reported for its title before the file is written.
            r.Fixo(63, QStringLiteral("00")).NumeroDeTexto(65, 7, t.NossoNumero, QStringLiteral("Nosso número"), true);
            if (t.TaxaBoleto > 0)
                r.Fixo(72, QStringLiteral("0001")).Centavos(76, 13, PercentualCentesimos(t.TaxaBoleto, true));
            else
                r.Zeros(72, 17);
            r.Brancos(89, 7)
                .NumeroDeTexto(96, 9, SomenteNumeros(k.Convenio).left(9), QStringLiteral("Convênio da conta"), true)
                .Brancos(105, 1)
                .NumeroDeTexto(106, 2, c.parametros.Carteira.left(2), QStringLiteral("Carteira de cobrança"), true)
                .Fixo(108, QStringLiteral("501"));
        }
        r.Texto(111, 10, Maiusculas(t.Documento))
            .DataObrigatoria(121, t.Vencimento, kDdMMyySantReal, QStringLiteral("Vencimento"))
            .Valor(127, 13, t.Valor)
            .Fixo(140, QStringLiteral("3560000001N"))
            .Data(151, contrato ? c.hoje : t.Emissao, kDdMMyySantReal);
        if (contrato)
            r.Fixo(157, QStringLiteral("05  0"));
        else
            r.Fixo(157, k.Cartorio.trimmed() == u"F" ? QStringLiteral("99") : QStringLiteral("05")).Fixo(159, QStringLiteral("  0"));
        const QString tipo = tipoPessoaSantReal(t);
        QString inscricao = SomenteNumeros(t.CGC);
        // A person's CPF: its nine digits, "000", then its two check digits.
        if (tipo == u"01") inscricao = inscricao.left(9) + QStringLiteral("000") + inscricao.mid(9, 2);
        r.Centavos(162, 12, JurosDiaCentavos(t.Valor, t.Taxa))
            .Fixo(174, QStringLiteral("888888"))
            .Zeros(180, 39)
            .Fixo(219, tipo)
            .NumeroDeTexto(221, 14, inscricao.left(14), QStringLiteral("CNPJ/CPF do cliente"), true);
        pagadorSantReal(c, t, r);
        r.Brancos(352, 40).Fixo(392, QStringLiteral("007")).Numero(395, 6, c.NumeroDetalhe + 1);
        linhas << r.Texto();
    }

    void Trailer(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        RegistroRemessa r(400, QStringLiteral("trailer"));
        r.Fixo(1, QStringLiteral("9"))
            .Numero(2, 6, c.TotalRegistros)
            .Valor(8, 13, c.janela == JanelaCobranca::Contratos ? c.TotalValores : c.TotalCentavos)
            .Brancos(21, 374)
            .Numero(395, 6, c.TotalRegistros);
        linhas << r.Texto();
    }

    // One record a title, whatever the account's own layout: the numbers
    // must not skip.
    int RegistrosExtras(const ContextoRemessa&, const TituloReceber&) const override { return 0; }

    RegraArquivo Regra(const ContextoRemessa&) const override { return Regra400({QStringLiteral("102")}); }

private:
    // Agency (4), "0", account and digit (first 7): the positions hold only
    // for an agency of 4 characters and an account of at least 7 with its
    // digit, so anything else is refused.
    static FormaAgenciaConta formaReal()
    {
        using F = FormaAgenciaConta;
        F f;
        f.agencia = {4, F::Digito::Nenhum, F::Leitura::ComoGuardado, false, true};
        f.conta = {7, F::Digito::Junto, F::Leitura::ComoGuardado, true};
        f.entre = QStringLiteral("0");
        return f;
    }
};

}

std::unique_ptr<EscritorRemessa> NovoEscritorSantander() { return std::make_unique<EscritorSantander>(); }

std::unique_ptr<EscritorRemessa> NovoEscritorBancoReal() { return std::make_unique<EscritorBancoReal>(); }

}
