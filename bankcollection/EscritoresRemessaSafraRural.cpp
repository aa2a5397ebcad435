// Safra and Banco Rural remittances in 400 columns, receivables window only:
// header, one detail per title (Rural: a detail and a message record with
// the company's three messages) and a trailer. Safra numbers its files from
// Numeracao.SequencialSafra and carries that number in every record.
#include "bankcollection/Remessa.h"
#include "core/Rotinas.h"

namespace remessa {

namespace {

const QString kDataSafraRural = QStringLiteral("ddMMyy");

QString limpoSafraRural(const QString& texto) { return Maiusculas(SemAcento(texto)); }

QString codigoPessoaSafraRural(const TituloReceber& t)
{
    return t.Pessoa.trimmed() == u"F" ? QStringLiteral("01") : QStringLiteral("02");
}

QString nomeDetalheSafraRural(const TituloReceber& t)
{
    return QStringLiteral("detalhe do título %1 (documento %2)").arg(t.Chave2).arg(t.Documento);
}

class EscritorSafra : public EscritorRemessa {
public:
    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        // Taken in the run's transaction: a refused run gives the number back.
        c.SequenciaBanco = ProximoNumeracaoComIni(*c.banco, QStringLiteral("SequencialSafra"));
        if (c.SequenciaBanco > 999)
            throw RegistroFixo::Erro(QStringLiteral("O número do arquivo do Safra (%1) passou de 999 e não cabe nas posições 392 a 394. "
                                                    "Ajuste o sequencial SequencialSafra da tabela Numeracao.")
                                         .arg(c.SequenciaBanco));
        RegistroRemessa r = Header400();
        AgenciaConta(r, 27, c.conta, formaSafra());
        r.Brancos(41, 6)
            .Texto(47, 30, limpoSafraRural(c.empresa.RazaoSocial))
            .Fixo(77, QStringLiteral("422SAFRA")).Brancos(85, 10)
            .Data(95, c.hoje, kDataSafraRural)
            .Brancos(101, 291)
            .Numero(392, 3, c.SequenciaBanco)
            .Fixo(395, QStringLiteral("000001"));
        linhas << r.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const EmpresaCobranca& e = c.empresa;
        const QString documento = Maiusculas(t.Documento);
        if (documento.size() > 10)
            throw RegistroFixo::Erro(QStringLiteral("Documento \"%1\" tem mais de 10 caracteres (posições 111 a 120).").arg(t.Documento));
        const QString nosso = RetiraTraco(t.NossoNumero);
        if (nosso.size() > 9)
            throw RegistroFixo::Erro(QStringLiteral("Nosso número \"%1\" tem mais de 9 caracteres sem o traço (posições 63 a 71).").arg(t.NossoNumero));
        RegistroRemessa r(400, nomeDetalheSafraRural(t));
        r.Fixo(1, QStringLiteral("102"))
            .NumeroDeTexto(4, 14, SomenteNumeros(e.CGC).left(14), QStringLiteral("CNPJ da empresa"));
        AgenciaConta(r, 18, k, formaSafra());
        r.Brancos(32, 31);
        if (t.NossoNumero.isEmpty()) r.Zeros(63, 9);
        else r.Texto(63, 9, nosso);
        // Safra charges 5 % a month when the client has no rate of its own.
        const double taxa = t.Taxa > 0 ? t.Taxa : 5.0;
        r.Brancos(72, 30)
            .Fixo(102, QStringLiteral("000 "))
            .NumeroDeTexto(106, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true)
            .Fixo(108, QStringLiteral("101"))
            .Texto(111, 10, documento)
            .DataObrigatoria(121, t.Vencimento, kDataSafraRural, QStringLiteral("Vencimento"))
            .Valor(127, 13, t.Valor)
            .Fixo(140, QStringLiteral("422"))
            .Texto(143, 5, k.Agencia + k.DGAgencia)
            .Fixo(148, QStringLiteral("01N"))
            .Data(151, t.Emissao, kDataSafraRural)
            .Fixo(157, e.PercentualMulta > 0 ? QStringLiteral("16") : QStringLiteral("01"))
            .Fixo(159, k.Cartorio == u"T" ? QStringLiteral("10") : QStringLiteral("00"))
            .Centavos(161, 13, JurosDiaCentavos(t.Valor, taxa))
            .Fixo(174, QStringLiteral("000000"))
            .Zeros(180, 26);
        if (e.PercentualMulta > 0) {
            const qint64 multa = PercentualCentesimos(e.PercentualMulta, true);
            if (multa > 9999)
                throw RegistroFixo::Erro(QStringLiteral("Percentual de multa da empresa (%1) não cabe nas posições 212 a 215.").arg(e.PercentualMulta));
            r.Data(206, t.Vencimento.addDays(1), kDataSafraRural).Numero(212, 4, multa).Fixo(216, QStringLiteral("000"));
        } else {
            r.Zeros(206, 13);
        }
        r.Fixo(219, codigoPessoaSafraRural(t))
            .NumeroDeTexto(221, 14, SomenteNumeros(t.CGC).left(14), QStringLiteral("CNPJ/CPF do cliente"), true)
            .Texto(235, 40, limpoSafraRural(t.Nome))
            .Texto(275, 40, limpoSafraRural(t.Endereco))
            .Texto(315, 10, limpoSafraRural(t.Bairro))
            .Brancos(325, 2)
            .Texto(327, 8, SomenteNumeros(t.CEP).left(8))
            .Texto(335, 15, limpoSafraRural(t.Cidade))
            .Texto(350, 2, Maiusculas(t.UF))
            .Brancos(352, 37)
            .Fixo(389, QStringLiteral("422"))
            .Numero(392, 3, c.SequenciaBanco)
            .Numero(395, 6, c.NumeroDetalhe + 1);
        linhas << r.Texto();
    }

    void Trailer(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        RegistroRemessa r(400, QStringLiteral("trailer"));
        r.Fixo(1, QStringLiteral("9"))
            .Brancos(2, 367)
            .Numero(369, 8, c.TotalRegistros - 2)
            .Valor(377, 15, c.TotalCentavos)
            .Numero(392, 3, c.SequenciaBanco)
            .Numero(395, 6, c.TotalRegistros);
        linhas << r.Texto();
    }

    int RegistrosExtras(const ContextoRemessa&, const TituloReceber&) const override { return 0; }

    RegraArquivo Regra(const ContextoRemessa&) const override { return Regra400({QStringLiteral("102")}); }

private:
    // Agency and its digit (first 5 characters) and account and its digit
    // (first 9) read as numbers: anything but digits there is refused.
    static FormaAgenciaConta formaSafra()
    {
        using F = FormaAgenciaConta;
        F f;
        f.agencia = {5, F::Digito::Junto, F::Leitura::Numero, true};
        f.conta = {9, F::Digito::Junto, F::Leitura::Numero, true};
        return f;
    }
};

class EscritorRural : public EscritorRemessa {
public:
    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        RegistroRemessa r = Header400(QStringLiteral("09REMESSA01COBRANCA"));
        AgenciaConta(r, 27, c.conta, formaRural());
        r.Brancos(41, 6)
            .Texto(47, 30, limpoSafraRural(c.empresa.RazaoSocial))
            .Fixo(77, QStringLiteral("453Rural")).Brancos(85, 25).Fixo(110, QStringLiteral("CD0V01"))
            .Brancos(116, 279)
            .Fixo(395, QStringLiteral("000001"));
        linhas << r.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const QString documento = Maiusculas(t.Documento);
        const QString codigo = codigoPessoaSafraRural(t);
        const QString cgc = SomenteNumeros(t.CGC);
        // A person's CPF spread over 14 digits: its first nine, "000", its
        // tenth and eleventh.
        const QString inscricao = codigo == u"01" ? cgc.left(9) + QStringLiteral("000") + cgc.mid(9, 2) : cgc.left(14);
        const QString oqueInscricao = QStringLiteral("CNPJ/CPF do cliente");
        RegistroRemessa r(400, nomeDetalheSafraRural(t));
        r.Fixo(1, QStringLiteral("1")).Brancos(2, 16);
        AgenciaConta(r, 18, k, formaRural());
        r.Fixo(32, k.Cartorio == u"F" ? QStringLiteral("00") : QStringLiteral("10"))
            .Fixo(34, QStringLiteral("0014"))
            .Texto(38, 25, documento);
        if (t.NossoNumero.isEmpty()) {
            r.Zeros(63, 8);
        } else {
            // The bank's 8 characters are the 5th to the 12th of the stored
            // number; a shorter number (the slips store 8) has no such
            // characters, and which ones the bank wants is not settled.
            r.ComoGuardado(63, 8, t.NossoNumero.mid(4, 8), QStringLiteral("Nosso número (5º ao 12º caractere de \"%1\")").arg(t.NossoNumero));
        }
        r.NumeroDeTexto(71, 10, SomenteNumeros(k.Convenio).left(10), QStringLiteral("Convênio da conta"), true)
            .Brancos(81, 2)
            .Fixo(83, codigo)
            .NumeroDeTexto(85, 14, inscricao, oqueInscricao, true)
            .Brancos(99, 9)
            .ComoGuardado(108, 1, k.Carteira.left(1), QStringLiteral("Carteira da conta"))
            .Fixo(109, QStringLiteral("01"))
            .Texto(111, 10, documento)
            .DataObrigatoria(121, t.Vencimento, kDataSafraRural, QStringLiteral("Vencimento"))
            .Valor(127, 13, t.Valor)
            .Fixo(140, QStringLiteral("0000000 01B"))
            .Data(151, t.Emissao, kDataSafraRural)
            .Fixo(157, QStringLiteral("0000"))
            .Numero(161, 13, PercentualCentesimos(t.Taxa, true))
            .Fixo(174, QStringLiteral("000000"))
            .Zeros(180, 39)
            .Fixo(219, codigo)
            .NumeroDeTexto(221, 14, inscricao, oqueInscricao, true)
            .Texto(235, 40, limpoSafraRural(t.Nome))
            .Texto(275, 40, limpoSafraRural(t.Endereco))
            .Texto(315, 12, limpoSafraRural(t.Bairro))
            .Texto(327, 8, SomenteNumeros(t.CEP).left(8))
            .Texto(335, 15, limpoSafraRural(t.Cidade))
            .Texto(350, 2, Maiusculas(t.UF))
            .Fixo(352, QStringLiteral("1"))
            .Brancos(353, 42)
            .Numero(395, 6, c.NumeroDetalhe + 1);
        linhas << r.Texto();

        linhas << MensagensEmpresa400(c, t, QStringLiteral("2"), 50).Texto();
    }

    // The message record follows every detail, whatever the account's layout.
    int RegistrosExtras(const ContextoRemessa&, const TituloReceber&) const override { return 1; }

    RegraArquivo Regra(const ContextoRemessa&) const override
    {
        return Regra400({QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("09REMESSA01COBRANCA"));
    }

private:
    // The first 4 characters of the agency and the first 10 of account and
    // digit, as stored: a shorter text would shift the rest of the record.
    static FormaAgenciaConta formaRural()
    {
        using F = FormaAgenciaConta;
        F f;
        f.agencia = {4, F::Digito::Nenhum, F::Leitura::ComoGuardado, true};
        f.conta = {10, F::Digito::Junto, F::Leitura::ComoGuardado, true};
        return f;
    }
};

}

std::unique_ptr<EscritorRemessa> NovoEscritorSafra() { return std::make_unique<EscritorSafra>(); }

std::unique_ptr<EscritorRemessa> NovoEscritorRural() { return std::make_unique<EscritorRural>(); }

}
