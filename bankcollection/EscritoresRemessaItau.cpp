// Itaú remittances. 400 columns: header, one detail per title followed by
// the fine record when the company charges a fine, trailer; the contract
// window writes this layout without the fine record. 240 columns for a
// receivables account whose own layout is CNAB240.
#include "bankcollection/Remessa.h"
#include "core/Rotinas.h"


namespace remessa {

namespace {

const QString kDataCurtaItau = QStringLiteral("ddMMyy");

// Agency (4), `entre`, account (5), `antesDoDigito` and its digit, each as
// stored.
FormaAgenciaConta formaItau(const QString& entre, const QString& antesDoDigito)
{
    using F = FormaAgenciaConta;
    F f;
    f.agencia = {4, F::Digito::Nenhum, F::Leitura::ComoGuardado};
    f.conta = {6 + int(antesDoDigito.size()), F::Digito::Proprio, F::Leitura::ComoGuardado};
    f.entre = entre;
    f.antesDoDigito = antesDoDigito;
    return f;
}

QString nomeTituloItau(const TituloReceber& t)
{
    return QStringLiteral("detalhe do título %1 (documento %2)").arg(t.Chave2).arg(t.Documento);
}

// The payer block of a detail: the freight document's second client when
// there is one (receivables only), the title's client otherwise.
struct PagadorItau {
    QString Pessoa, CGC, Nome, Endereco, Bairro, CEP, Cidade, UF;
};

PagadorItau pagadorItau(const TituloReceber& t, bool segundoCliente)
{
    if (segundoCliente && (!t.Nome2.trimmed().isEmpty() || !t.CGC2.trimmed().isEmpty()))
        return {t.Pessoa2, t.CGC2, t.Nome2, t.Endereco2, t.Bairro2, t.CEP2, t.Cidade2, t.UF2};
    return {t.Pessoa, t.CGC, t.Nome, t.Endereco, t.Bairro, t.CEP, t.Cidade, t.UF};
}

class EscritorItau400 : public EscritorRemessa {
public:
    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        RegistroRemessa r = Header400();
        AgenciaConta(r, 27, c.conta, formaItau(QStringLiteral("00"), {}));
        r.Brancos(39, 8)
            .Texto(47, 30, maiusculas(c, c.empresa.RazaoSocial))
            .Fixo(77, QStringLiteral("341BANCO ITAU SA  "))
            .Data(95, c.hoje, kDataCurtaItau)
            .Brancos(101, 294)
            .Fixo(395, QStringLiteral("000001"));
        linhas << r.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const bool contrato = c.janela == JanelaCobranca::Contratos;
        const QString documento = Maiusculas(t.Documento);
        const PagadorItau p = pagadorItau(t, !contrato);
        const QString cartorio = k.Cartorio.trimmed() == u"T" ? (contrato ? QStringLiteral("8137") : QStringLiteral("8105"))
                                                            : (contrato ? QStringLiteral("1037") : QStringLiteral("1005"));
        RegistroRemessa r(400, nomeTituloItau(t));
        r.Fixo(1, QStringLiteral("102"))
            .NumeroDeTexto(4, 14, SomenteNumeros(c.empresa.CGC).left(14), QStringLiteral("CNPJ da empresa"));
        AgenciaConta(r, 18, k, formaItau(QStringLiteral("00"), {}));
        r.Fixo(30, QStringLiteral("    0000"))
            .Texto(38, 25, contrato ? QString::number(t.Chave2) : documento)
            .NumeroDeTexto(63, 8, SomenteNumeros(t.NossoNumero.left(8)), QStringLiteral("Nosso número"), true)
            .Zeros(71, 13)
            .ComoGuardado(84, 3, k.Carteira, QStringLiteral("Carteira da conta"))
            .Brancos(87, 21)
            .Fixo(108, QStringLiteral("I01"))
            .Texto(111, 10, contrato || documento.size() <= 10 ? documento : documento.right(10))
            .DataObrigatoria(121, t.Vencimento, kDataCurtaItau, QStringLiteral("Vencimento"))
            .Valor(127, 13, t.Valor)
            .Fixo(140, QStringLiteral("3410000001N"))
            .Data(151, contrato ? c.hoje : t.Emissao, kDataCurtaItau)
            .Fixo(157, cartorio)
            .Centavos(161, 13, JurosDiaCentavos(t.Valor, t.Taxa))
            .Fixo(174, QStringLiteral("000000"))
            .Zeros(180, 39)
            .Fixo(219, p.Pessoa.trimmed() == u"F" ? QStringLiteral("01") : QStringLiteral("02"))
            .NumeroDeTexto(221, 14, SomenteNumeros(p.CGC).left(14), QStringLiteral("CNPJ/CPF do pagador"), true)
            .Texto(235, 30, maiusculas(c, p.Nome))
            .Brancos(265, 10)
            .Texto(275, 40, maiusculas(c, p.Endereco))
            .Texto(315, 12, maiusculas(c, p.Bairro))
            .Texto(327, 8, SomenteNumeros(p.CEP))
            .Texto(335, 15, maiusculas(c, p.Cidade))
            .Texto(350, 2, Maiusculas(p.UF))
            .Brancos(352, 34)
            .DataObrigatoria(386, t.Vencimento, kDataCurtaItau, QStringLiteral("Vencimento"))
            .NumeroDeTexto(392, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true)
            .Brancos(394, 1)
            .Numero(395, 6, c.NumeroDetalhe + 1);
        linhas << r.Texto();
        if (comMulta(c)) {
            RegistroRemessa m(400, QStringLiteral("multa do título %1").arg(t.Chave2));
            m.Fixo(1, QStringLiteral("22"))
                .DataObrigatoria(3, t.Vencimento, QStringLiteral("ddMMyyyy"), QStringLiteral("Vencimento"))
                .Numero(11, 13, PercentualCentesimos(c.empresa.PercentualMulta, true))
                .Brancos(24, 371)
                .Numero(395, 6, c.NumeroDetalhe + 2);
            linhas << m.Texto();
        }
    }

    int RegistrosExtras(const ContextoRemessa& c, const TituloReceber& t) const override
    {
        // The only second record of this layout is the fine.
        (void)t;
        return comMulta(c) ? 1 : 0;
    }

    // "1" detail (its 2nd and 3rd characters are the company's inscription
    // kind), "2" fine.
    RegraArquivo Regra(const ContextoRemessa&) const override { return Regra400({QStringLiteral("1"), QStringLiteral("2")}); }

private:
    // The fine record belongs to the receivables file only.
    static bool comMulta(const ContextoRemessa& c)
    {
        return c.janela == JanelaCobranca::Receber && c.empresa.PercentualMulta > 0;
    }

    // Accents folded with the window's own table, then ASCII letters raised.
    static QString maiusculas(const ContextoRemessa& c, const QString& texto)
    {
        return Maiusculas(c.janela == JanelaCobranca::Contratos ? Acentuacao(texto, TabelaAcentos::Pares16) : SemAcento(texto));
    }

};


// Itaú in 240 columns (receivables of an account whose own layout is
// CNAB240): file and batch headers, segments P and Q per title, batch and
// file trailers. The segments always take the title's own client.
class EscritorItau240 : public EscritorRemessa {
public:
    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        const EmpresaCobranca& e = c.empresa;
        const QString ddMMyyyy = c.hoje.toString(QStringLiteral("ddMMyyyy"));
        RegistroRemessa a(240, QStringLiteral("header de arquivo"));
        a.Fixo(1, QStringLiteral("34100000")).Brancos(9, 9);
        empresaConta(a, 14, c);
        a.Texto(73, 30, e.RazaoSocial)
            .Fixo(103, QStringLiteral("BANCO ITAU SA") + QString(27, u' ') + QStringLiteral("1"))
            .Fixo(144, ddMMyyyy + QStringLiteral("000000"))
            .Fixo(158, QStringLiteral("00000004000000"))
            .Brancos(172, 54)
            .Fixo(226, QStringLiteral("000"))
            .Brancos(229, 12);
        linhas << a.Texto();
        RegistroRemessa l(240, QStringLiteral("header de lote"));
        l.Fixo(1, QStringLiteral("34100011R0100030")).Brancos(17, 1);
        empresaConta(l, 15, c);
        l.Texto(74, 30, e.RazaoSocial)
            .Brancos(104, 88)
            .Fixo(192, ddMMyyyy)
            .Fixo(200, ddMMyyyy)
            .Brancos(208, 33);
        linhas << l.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const QString ddMMyyyy = QStringLiteral("ddMMyyyy");
        RegistroRemessa p(240, QStringLiteral("segmento P do título %1 (documento %2)").arg(t.Chave2).arg(t.Documento));
        p.Fixo(1, QStringLiteral("34100013"))
            .Numero(9, 5, c.NumeroDetalhe)
            .Fixo(14, QStringLiteral("P 010"));
        AgenciaConta(p, 19, k, formaItau(QStringLiteral(" 0000000"), QStringLiteral(" ")));
        p.NumeroDeTexto(38, 3, k.Carteira, QStringLiteral("Carteira da conta"))
            .NumeroDeTexto(41, 9, SomenteNumeros(t.NossoNumero.left(9)), QStringLiteral("Nosso número"), true)
            .Fixo(50, QStringLiteral("        00000"))
            .Texto(63, 10, t.Documento)
            .Brancos(73, 5)
            .DataObrigatoria(78, t.Vencimento, ddMMyyyy, QStringLiteral("Vencimento"))
            .Valor(86, 15, t.Valor)
            .Fixo(101, QStringLiteral("00000001N"))
            .Data(110, t.Emissao, ddMMyyyy)
            .Fixo(118, QStringLiteral("0"))
            .Data(119, t.Vencimento, ddMMyyyy)
            .Centavos(127, 15, JurosDiaCentavos(t.Valor, t.Taxa))
            .Fixo(142, QStringLiteral("0"))
            .Data(143, t.Vencimento, ddMMyyyy)
            .Zeros(151, 45)
            .Texto(196, 25, Maiusculas(t.Documento));
        if (k.Cartorio.trimmed() == u"F") p.Fixo(221, QStringLiteral("000"));
        else p.Fixo(221, QStringLiteral("1")).NumeroDeTexto(222, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true);
        p.Zeros(224, 16).Brancos(240, 1);
        linhas << p.Texto();

        const QString tipo = t.Pessoa.trimmed() == u"F" ? QStringLiteral("1") : QStringLiteral("2");
        const QString nome = Maiusculas(SemAcento(t.Nome));
        RegistroRemessa q(240, QStringLiteral("segmento Q do título %1 (documento %2)").arg(t.Chave2).arg(t.Documento));
        q.Fixo(1, QStringLiteral("34100013"))
            .Numero(9, 5, c.NumeroDetalhe + 1)
            .Fixo(14, QStringLiteral("Q 01"))
            .Fixo(18, tipo)
            .NumeroDeTexto(19, 15, SomenteNumeros(t.CGC).left(15), QStringLiteral("CNPJ/CPF do pagador"), true)
            .Texto(34, 30, nome)
            .Brancos(64, 10)
            .Texto(74, 40, Maiusculas(SemAcento(t.Endereco)))
            .Texto(114, 15, Maiusculas(SemAcento(t.Bairro)))
            .Texto(129, 8, SomenteNumeros(t.CEP))
            .Texto(137, 15, Maiusculas(SemAcento(t.Cidade)))
            .Texto(152, 2, Maiusculas(t.UF))
            .Fixo(154, tipo)
            .NumeroDeTexto(155, 15, SomenteNumeros(t.CGC).left(15), QStringLiteral("CNPJ/CPF do pagador"), true)
            .Texto(170, 30, nome)
            .Brancos(200, 10)
            .Fixo(210, QStringLiteral("000"))
            .Brancos(213, 28);
        linhas << q.Texto();
    }

    // The batch trailer counts the titles; the file trailer's 30-35 counts
    // statement accounts, none here.
    void Trailer(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        Trailers240(c, QStringLiteral("341"), c.titulos, c.TotalValores, linhas);
    }

    RegraArquivo Regra(const ContextoRemessa&) const override { return Regra240(QStringLiteral("341")); }

private:
    // From 18: a company ("2") and its CNPJ in `larguraCnpj`, 20 blanks,
    // "0", the agency and the account.
    static void empresaConta(RegistroRemessa& r, int larguraCnpj, const ContextoRemessa& c)
    {
        r.Fixo(18, QStringLiteral("2"))
            .NumeroDeTexto(19, larguraCnpj, SomenteNumeros(c.empresa.CGC).left(larguraCnpj), QStringLiteral("CNPJ da empresa"))
            .Brancos(19 + larguraCnpj, 20)
            .Fixo(39 + larguraCnpj, QStringLiteral("0"));
        AgenciaConta(r, 40 + larguraCnpj, c.conta, formaItau(QStringLiteral(" 0000000"), QStringLiteral(" ")));
    }
};

// The account's own layout chooses: the dialog's layout plays no part.
// Contracts always take the 400 columns.
class EscritorItau : public EscritorRemessa {
public:
    void Header(ContextoRemessa& c, LinhasRemessa& l) override { de(c).Header(c, l); }
    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& l) override { de(c).Detalhe(c, t, l); }
    void Trailer(ContextoRemessa& c, LinhasRemessa& l) override { de(c).Trailer(c, l); }
    int RegistrosExtras(const ContextoRemessa& c, const TituloReceber& t) const override
    {
        return de(c).RegistrosExtras(c, t);
    }
    RegraArquivo Regra(const ContextoRemessa& c) const override { return de(c).Regra(c); }

private:
    static bool em240(const ContextoRemessa& c)
    {
        return c.janela == JanelaCobranca::Receber && c.conta.LayoutCobranca.trimmed() == u"CNAB240";
    }
    EscritorRemessa& de(const ContextoRemessa& c) { return em240(c) ? static_cast<EscritorRemessa&>(m_240) : m_400; }
    const EscritorRemessa& de(const ContextoRemessa& c) const
    {
        return em240(c) ? static_cast<const EscritorRemessa&>(m_240) : m_400;
    }
    EscritorItau400 m_400;
    EscritorItau240 m_240;
};

}

std::unique_ptr<EscritorRemessa> NovoEscritorItau() { return std::make_unique<EscritorItau>(); }

}
