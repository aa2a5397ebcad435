// The Banco do Brasil remittance in 240 columns (layout "CNAB240" chosen in
// the dialog): file header, batch header, segments P, Q and (receivables
// only) R per title, batch trailer and file trailer. The contract window
// writes P and Q and has no nosso número of its own.
#include "bankcollection/DigitosBancarios.h"
#include "bankcollection/Remessa.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"

namespace remessa {

namespace {

// Lays out 240-column lines from the account, the company and each title, with shared helpers for
// the pieces common to 240-column files. Header has to run first: it cuts the parameters, builds
// the agreement code and takes the file number used for both opening lines. Detalhe numbers its
// segments from c.NumeroDetalhe, and RegistrosExtras tells how many numbers a title takes after
// that one, so the two must agree. Trailer relies on the counts and totals held in the context.
const QString kDataBB240 = QStringLiteral("ddMMyyyy");

QString nomeTituloBB240(const TituloReceber& t)
{
    return QStringLiteral("título %1 (documento %2)").arg(t.Chave2).arg(t.Documento);
}

// "2" for a tax number of a company (more than 11 digits), else "1".
QString tipoInscricaoBB240(const QString& cgc) { return SomenteNumeros(cgc).size() > 11 ? QStringLiteral("2") : QStringLiteral("1"); }

class EscritorBancoDoBrasil240 : public EscritorRemessa {
public:
    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const EmpresaCobranca& e = c.empresa;
        // The portfolio and the variation are cut for the rest of the run.
        c.parametros.Carteira = c.parametros.Carteira.left(2);
        c.parametros.Variacao = c.parametros.Variacao.left(3);
        const QString convenio = codigoConvenio(c);
        // From here on the parameter holds the 20-column code and not the plain agreement;
        // nossoNumero reads the plain one from the account.
        c.parametros.Convenio = convenio;
        const QString cgc = SomenteNumeros(e.CGC);

        RegistroRemessa a(240, QStringLiteral("header do arquivo"));
        a.Fixo(1, QStringLiteral("00100000"))
            .Brancos(9, 9)
            .Fixo(18, tipoInscricaoBB240(e.CGC))
            .NumeroDeTexto(19, 14, cgc.left(14), QStringLiteral("CNPJ da empresa"))
            .Fixo(33, convenio);
        AgenciaConta(a, 53, k, FormaAgenciaConta240());
        a.Brancos(72, 1)
            .Texto(73, 30, e.RazaoSocial)
            .Texto(103, 30, QStringLiteral("BANCO DO BRASIL"))
            .Brancos(133, 10)
            .Fixo(143, QStringLiteral("1"))
            .Data(144, c.hoje, kDataBB240)
            .Texto(152, 6, c.agora.toString(QStringLiteral("HHmmss")));
        // Taken inside the run's transaction: a refused run gives it back.
        const QString numero = core::ProximoNumero(*c.banco, QStringLiteral("Numeracao"), QStringLiteral("SequencialCNAB240"));
        c.SequenciaArquivo = numero.toLongLong();
        a.ComoGuardado(158, 6, numero, QStringLiteral("Sequencial do arquivo CNAB240"))
            .Fixo(164, QStringLiteral("03000000"))
            .Brancos(172, 20)
            .Zeros(192, 20)
            .Brancos(212, 11)
            .Fixo(223, QStringLiteral("CSP000"))
            .Brancos(229, 12);
        linhas << a.Texto();

        RegistroRemessa l(240, QStringLiteral("header do lote"));
        // The tax number is 15 columns wide here against 14 in the file header, so the agreement
        // code starts at 34 instead of 33 and the agency at 54 instead of 53.
        l.Fixo(1, QStringLiteral("00100011R01  020 "))
            .Fixo(18, tipoInscricaoBB240(e.CGC))
            .NumeroDeTexto(19, 15, cgc.left(15), QStringLiteral("CNPJ da empresa"))
            .Fixo(34, convenio);
        AgenciaConta(l, 54, k, FormaAgenciaConta240());
        l.Brancos(73, 1);
        FimHeaderLote240(l, c, numero);
        linhas << l.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const bool contrato = c.janela == JanelaCobranca::Contratos;
        const QString nome = nomeTituloBB240(t);
        // Number of the title's first segment; Q takes n + 1 and R takes n + 2. Counting from 1,
        // receivables titles start at 1, 4 and 7, and contract titles, with no R, at 1, 3 and 5.
        const int n = c.NumeroDetalhe;

        RegistroRemessa p(240, QStringLiteral("segmento P do ") + nome);
        p.Fixo(1, QStringLiteral("00100013")).Numero(9, 5, n).Fixo(14, QStringLiteral("P 01"));
        AgenciaConta(p, 18, k, FormaAgenciaConta240());
        p.Brancos(37, 1).Fixo(38, nossoNumero(c, t));
        const QString carteira2 = k.Carteira2.trimmed();
        // The first character of the account's Carteira2 wins. With that blank, portfolio "17"
        // gives "7" and other portfolios give "1", so "3" beside portfolio "17" is still sent as
        // "3".
        p.Fixo(58, !carteira2.isEmpty() ? carteira2.left(1) : (k.Carteira.trimmed() == u"17" ? QStringLiteral("7") : QStringLiteral("1")))
            .Fixo(59, QStringLiteral("1222"))
            .Texto(63, 15, contrato ? QString::number(t.Chave2) : t.Documento)
            .DataObrigatoria(78, t.Vencimento, kDataBB240, QStringLiteral("Vencimento"))
            .Valor(86, 15, t.Valor)
            .Fixo(101, QStringLiteral("00000 02N"))
            .Data(110, t.Emissao, kDataBB240)
            .Fixo(118, QStringLiteral("2"))
            .Data(119, t.Vencimento, kDataBB240)
            .Centavos(127, 15, PercentualCentesimos(t.Taxa, true))
            .Zeros(142, 54)
            .Texto(196, 25, t.Documento);
        // Both branches fill 221 to 229: nine fixed digits for "F", or 1 + 2 + 6 with the
        // account's protest days in the middle, which may be empty.
        if (k.Cartorio.trimmed() == u"F")
            p.Fixo(221, QStringLiteral("300200009"));
        else
            p.Fixo(221, QStringLiteral("1"))
                .NumeroDeTexto(222, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true)
                .Fixo(224, QStringLiteral("000009"));
        p.Fixo(230, QStringLiteral("0000000000 "));
        linhas << p.Texto();

        const QString tipo = t.Pessoa.trimmed();
        // A blank kind passes and is sent as "2", like a company; other unknown values end the
        // run. Segment P is already in linhas by then, so the lines of such a run are incomplete.
        if (!tipo.isEmpty() && tipo != u"F" && tipo != u"J")
            throw RegistroFixo::Erro(QStringLiteral("Tipo do cliente \"%1\" não é F, J nem vazio (segmento Q, posição 18).").arg(tipo));
        RegistroRemessa q(240, QStringLiteral("segmento Q do ") + nome);
        q.Fixo(1, QStringLiteral("00100013"))
            .Numero(9, 5, n + 1)
            .Fixo(14, QStringLiteral("Q 01"))
            .Fixo(18, tipo == u"F" ? QStringLiteral("1") : QStringLiteral("2"))
            .NumeroDeTexto(19, 15, SomenteNumeros(t.CGC), QStringLiteral("CNPJ/CPF do cliente"), true)
            .Texto(34, 40, t.Nome)
            .Texto(74, 40, t.Endereco)
            .Texto(114, 15, t.Bairro)
            .NumeroDeTexto(129, 8, SomenteNumeros(t.CEP), QStringLiteral("CEP do cliente"), true)
            .Texto(137, 15, t.Cidade)
            .Texto(152, 2, t.UF)
            .Zeros(154, 16)
            .Brancos(170, 40)
            .Fixo(210, QStringLiteral("000"))
            .Brancos(213, 28);
        linhas << q.Texto();

        if (!contrato) {
            // One percentage from the company serves each title. Above zero, column 66 gets "2"
            // and the rate goes into 75 to 89; otherwise "1" and zeros. Both places test the same
            // condition and have to stay in step.
            const double multa = c.empresa.PercentualMulta;
            RegistroRemessa r(240, QStringLiteral("segmento R do ") + nome);
            r.Fixo(1, QStringLiteral("00100013"))
                .Numero(9, 5, n + 2)
                .Fixo(14, QStringLiteral("R 011"))
                .Data(19, t.Vencimento, kDataBB240)
                .Zeros(27, 15)
                .Fixo(42, QStringLiteral("1"))
                .Data(43, t.Vencimento, kDataBB240)
                .Zeros(51, 15)
                .Fixo(66, multa > 0 ? QStringLiteral("2") : QStringLiteral("1"))
                .Data(67, t.Vencimento, kDataBB240);
            if (multa > 0) r.Centavos(75, 15, PercentualCentesimos(multa, true));
            else r.Zeros(75, 15);
            r.Brancos(90, 90)
                .Fixo(180, QStringLiteral("001"))
                .NumeroDeTexto(183, 4, k.Agencia.trimmed().left(4), QStringLiteral("Agência da conta"))
                .NumeroDeTexto(187, 13, k.CC.trimmed().left(13) + k.DGCC.trimmed(), QStringLiteral("Conta e dígito"))
                .Fixo(200, QStringLiteral("05020503"))
                .Brancos(208, 33);
            linhas << r.Texto();
        }
    }

    // The four counts of the batch trailer hold the batch's segments.
    void Trailer(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        RegistroRemessa l = TrailerLote240(c, QStringLiteral("001"));
        // Each group is a count of 6 and an amount of 17, 23 columns in all. The loop starts them
        // at 24, 47, 70 and 93, and the last ends at 115, right before the blanks. The four groups
        // repeat the same two totals.
        for (int pos = 24; pos < 116; pos += 23) l.Numero(pos, 6, c.ContadorRegistros).Valor(pos + 6, 17, c.TotalCentavos);
        l.Brancos(116, 125);
        linhas << l.Texto();
        TrailerArquivo240(c, QStringLiteral("001"), true, linhas);
    }

    // Q, and R in the receivables window.
    int RegistrosExtras(const ContextoRemessa& c, const TituloReceber&) const override
    {
        // Has to match the lines Detalhe adds after P. Detalhe leaves R out for Contratos while
        // this counts it for Receber, so a change to the windows touches both tests.
        return c.janela == JanelaCobranca::Receber ? 2 : 1;
    }

    RegraArquivo Regra(const ContextoRemessa&) const override
    {
        return Regra240(QStringLiteral("001"));
    }

    QString PrefixoErro() const override { return MensagemErroCNAB240; }

private:
    // The 20-character agreement code: agreement (9), "0014", portfolio (2),
    // variation (3), two blanks. Each part is a number: letters are refused.
    static QString codigoConvenio(const ContextoRemessa& c)
    {
        // A small record of 20 columns builds the code with the same field calls as a full line.
        // Agreement 123456789, portfolio 17 and variation 019 make "123456789001417019" and two
        // blanks; of the three, only the variation may be empty.
        RegistroRemessa r(20, QStringLiteral("código do convênio"));
        r.NumeroDeTexto(1, 9, c.conta.Convenio.trimmed().left(9), QStringLiteral("Convênio da conta"))
            .Fixo(10, QStringLiteral("0014"))
            .NumeroDeTexto(14, 2, c.parametros.Carteira.trimmed().left(2), QStringLiteral("Carteira"))
            .NumeroDeTexto(16, 3, c.parametros.Variacao.trimmed().left(3), QStringLiteral("Variação"), true)
            .Brancos(19, 2);
        return r.Texto();
    }

    // Positions 38-57 of segment P.
    static QString nossoNumero(const ContextoRemessa& c, const TituloReceber& t)
    {
        const QString convenio = c.conta.Convenio.trimmed();
        const QString nosso = t.NossoNumero.trimmed();
        const bool contrato = c.janela == JanelaCobranca::Contratos;
        RegistroRemessa r(20, QStringLiteral("nosso número (posições 38 a 57)"));
        // A contract title without a number sends 20 zeros, whatever the agreement. One with a
        // number goes on to the general form at the end, even when the agreement has six digits.
        if (contrato && nosso.isEmpty()) return QString(20, u'0');
        if (convenio.size() == 6 && !contrato) {
            if (nosso.isEmpty()) return convenio + QStringLiteral("000000") + QString(8, u' ');
            // Agreement, five digits and the check digit: any other length
            // would move every field after it.
            r.Fixo(1, convenio).ComoGuardado(7, 5, nosso, QStringLiteral("Nosso número (5 dígitos com convênio de 6)"));
            // A number such as "12-45" is refused, since the check digit in position 12 is
            // computed from the agreement and these five digits.
            if (SomenteNumeros(nosso) != nosso)
                throw RegistroFixo::Erro(QStringLiteral("Nosso número \"%1\" não é um número (posições 44 a 48).").arg(nosso));
            r.Fixo(12, Modulo11BB(convenio + nosso)).Brancos(13, 8);
            return r.Texto();
        }
        // Tested first so that resto below cannot go negative. An agreement of exactly 17
        // characters leaves 0 positions, and the title's key is then refused.
        if (convenio.size() > 17)
            throw RegistroFixo::Erro(QStringLiteral("Convênio da conta \"%1\" não cabe nas 17 posições do nosso número.").arg(convenio));
        // Only receivables titles get here with an empty number, and the title's key takes its
        // place: agreement "1234567" and key 4821 leave 17 - 7 = 10 positions and give
        // "12345670000004821" and three blanks.
        if (nosso.isEmpty()) {
            const QString chave = QString::number(t.Chave2);
            const int resto = 17 - int(convenio.size());
            if (chave.size() > resto)
                throw RegistroFixo::Erro(QStringLiteral("O título %1 não cabe nas %2 posições do nosso número depois do convênio.").arg(chave).arg(resto));
            return convenio + chave.rightJustified(resto, u'0') + QString(3, u' ');
        }
        // leftJustified pads but does not cut, so a longer pair has to be refused here. Seven plus
        // eight characters make 15: two blanks fill the 17 and three more complete the 20.
        if (convenio.size() + nosso.size() > 17)
            throw RegistroFixo::Erro(QStringLiteral("Convênio e nosso número \"%1%2\" não cabem nas 17 posições do campo (posições 38 a 54).")
                                         .arg(convenio, nosso));
        return (convenio + nosso).leftJustified(17, u' ') + QString(3, u' ');
    }
};

}

std::unique_ptr<EscritorRemessa> NovoEscritorBancoDoBrasil240() { return std::make_unique<EscritorBancoDoBrasil240>(); }

}
