// The Caixa Econômica Federal remittance in 240 columns, whatever layout
// the dialog gives: "SICOB" writes the SICOB variant, anything else the
// SIGCB one (with sub-variants by the length of the agreement). File header,
// batch header, segments P and Q per title and, in the receivables window
// when the company charges a fine, R; batch trailer and file trailer. The
// contract window keeps its own fixed forms.
#include "bankcollection/DigitosBancarios.h"
#include "bankcollection/Remessa.h"
#include "core/Configuracao.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"

namespace remessa {

namespace {

const QString kDataCaixa = QStringLiteral("ddMMyyyy");

QString tipoInscricaoCaixa(const QString& cgc) { return SomenteNumeros(cgc).size() > 11 ? QStringLiteral("2") : QStringLiteral("1"); }

// "2,5" for 2.5, "2" for 2: the decimal comma and no trailing zeros.
QString percentualTextoCaixa(double v)
{
    QString t = QString::number(v, 'f', 4);
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t.replace(u'.', u',');
}

// The number a Caixa slip's bar code carries, from the título's stored
// number: digits only, without the check digit the slip keeps after it (the
// freight slip's "41-0", a short agreement's eighteen digits, a long
// agreement's eleven). That is the number the bank registers and later
// reads from the paid slip; its check digit it works out itself.
QString numeroDoCodigoCaixa(const QString& guardado)
{
    const QString t = guardado.trimmed();
    const qsizetype traco = t.lastIndexOf(u'-');
    if (traco > 0 && traco == t.size() - 2) return SomenteNumeros(t.left(traco));
    const QString d = SomenteNumeros(t);
    if (d != t) return d;
    if (d.size() == 18 && Modulo11(d.left(17)) == d.right(1)) return d.left(17);
    // "9" and nine digits; the receivables slip takes the digit over the
    // nine, the contract slip over all ten.
    if (d.size() == 11 && d.startsWith(u'9') && (Modulo11(d.mid(1, 9)) == d.right(1) || Modulo11(d.left(10)) == d.right(1)))
        return d.left(10);
    return d;
}

class EscritorCaixa : public EscritorRemessa {
public:
    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const EmpresaCobranca& e = c.empresa;
        const bool contrato = c.janela == JanelaCobranca::Contratos;
        const bool sicob = c.parametros.Layout == u"SICOB";
        const QString convenio = k.Convenio;
        // The contract copy always writes the forms of a 6-character agreement.
        const int tamanho = contrato ? 6 : int(convenio.size());
        const QString cgc = SomenteNumeros(e.CGC);

        RegistroRemessa a(240, QStringLiteral("header do arquivo"));
        a.Fixo(1, QStringLiteral("10400000"))
            .Brancos(9, 9)
            .Fixo(18, tipoInscricaoCaixa(e.CGC))
            .NumeroDeTexto(19, 14, cgc.left(14), QStringLiteral("CNPJ da empresa"));
        if (sicob) {
            a.NumeroDeTexto(33, 16, convenio, QStringLiteral("Convênio da conta"), true).Brancos(49, 4);
            AgenciaConta(a, 53, k, FormaAgenciaConta240());
            a.ComoGuardado(72, 1, k.DGAgencia.trimmed().left(1), QStringLiteral("Dígito da agência"));
        } else {
            if (tamanho == 7) a.NumeroDeTexto(33, 16, convenio, QStringLiteral("Convênio da conta"), true).Brancos(49, 4);
            else a.Zeros(33, 20);
            a.NumeroDeTexto(53, 5, k.Agencia.left(5), QStringLiteral("Agência da conta"), true);
            digitoAgencia(a, c, 58);
            convenioComZeros(a, 59, 14, convenio, tamanho == 6 ? 6 : 7);
        }
        a.Texto(73, 30, e.RazaoSocial)
            .Texto(103, 30, contrato ? QStringLiteral("CAIXA ECONÔMICA FEDERAL") : QStringLiteral("CAIXA ECONOMICA FEDERAL"))
            .Brancos(133, 10)
            .Fixo(143, QStringLiteral("1"))
            .Data(144, c.hoje, kDataCaixa)
            .Texto(152, 6, c.agora.toString(QStringLiteral("HHmmss")));
        // Taken inside the run's transaction: a refused run gives it back.
        const QString numero = core::ProximoNumero(*c.banco, QStringLiteral("Numeracao"), QStringLiteral("SequencialCNAB240CEF"));
        c.SequenciaArquivo = numero.toLongLong();
        a.ComoGuardado(158, 6, numero, QStringLiteral("Sequencial do arquivo CNAB240 da Caixa"))
            .Fixo(164, sicob ? QStringLiteral("030") : (tamanho == 6 ? QStringLiteral("050") : QStringLiteral("107")))
            .Fixo(167, QStringLiteral("00000"));
        if (sicob) a.Zeros(172, 40);
        else a.Brancos(172, 20).Fixo(192, QStringLiteral("REMESSA-PRODUCAO    "));
        a.Brancos(212, 29);
        linhas << a.Texto();

        RegistroRemessa l(240, QStringLiteral("header do lote"));
        if (sicob) l.Fixo(1, QStringLiteral("10400011R0100020 "));
        else if (!contrato && instalacaoLote060(e.CGC)) l.Fixo(1, QStringLiteral("10400011R0100060 "));
        else l.Fixo(1, tamanho == 6 ? QStringLiteral("10400011R0100030 ") : QStringLiteral("10400011R0100067 "));
        l.Fixo(18, tipoInscricaoCaixa(e.CGC)).NumeroDeTexto(19, 15, cgc.left(15), QStringLiteral("CNPJ da empresa"));
        if (sicob) l.NumeroDeTexto(34, 16, convenio, QStringLiteral("Convênio da conta"), true).Brancos(50, 4);
        else convenioComZeros(l, 34, 20, convenio, tamanho == 6 ? 6 : 7);
        l.NumeroDeTexto(54, 5, SomenteNumeros(k.Agencia), QStringLiteral("Agência da conta"));
        digitoAgencia(l, c, 59);
        if (sicob) {
            l.NumeroDeTexto(60, 13, SomenteNumeros(convenio).left(12), QStringLiteral("Convênio da conta"), true);
            // Read as a number here whatever the window.
            l.NumeroDeTexto(73, 1, k.DGAgencia.trimmed().left(1), QStringLiteral("Dígito da agência"));
        } else if (tamanho == 6 || tamanho == 7) {
            convenioComZeros(l, 60, 14, convenio, tamanho);
        } else {
            l.Zeros(60, 14);
        }
        FimHeaderLote240(l, c, numero);
        linhas << l.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const bool contrato = c.janela == JanelaCobranca::Contratos;
        const bool sicob = c.parametros.Layout == u"SICOB";
        const QString convenio = k.Convenio;
        const int tamanho = contrato ? 6 : int(convenio.size());
        const QString nome = QStringLiteral("título %1 (documento %2)").arg(t.Chave2).arg(t.Documento);
        const int n = c.NumeroDetalhe;

        RegistroRemessa p(240, QStringLiteral("segmento P do ") + nome);
        p.Fixo(1, QStringLiteral("10400013"))
            .Numero(9, 5, n)
            .Fixo(14, QStringLiteral("P 01"))
            .NumeroDeTexto(18, 5, SomenteNumeros(k.Agencia), QStringLiteral("Agência da conta"));
        digitoAgencia(p, c, 23);
        if (sicob) {
            const QString codigo = SomenteNumeros(convenio).left(12).rightJustified(13, u'0');
            p.Fixo(24, codigo);
            const QString agencia = k.Agencia.trimmed();
            if (agencia.isEmpty() || SomenteNumeros(agencia) != agencia)
                throw RegistroFixo::Erro(QStringLiteral("Agência da conta \"%1\" não é um número (dígito da posição 37).").arg(agencia));
            const QString base = agencia + codigo.left(12);
            p.Fixo(37, contrato ? Modulo11(base) : Modulo11CodigoBarras(base)).Brancos(38, 3);
            const QString nosso = numeroDoCodigoCaixa(t.NossoNumero);
            // Ten digits, the number of a SICOB slip's bar code; a longer
            // one (a SIGCB slip's seventeen) is not a number of this layout.
            if (nosso.size() > 10)
                throw RegistroFixo::Erro(QStringLiteral("Nosso número \"%1\" tem %2 dígitos; o layout SICOB tem 10 (posições 48 a 57).")
                                             .arg(t.NossoNumero)
                                             .arg(nosso.size()));
            p.Brancos(41, 7).Digitos(48, 10, nosso);
        } else {
            convenioComZeros(p, 24, 17, convenio, tamanho == 7 ? 7 : 6);
            if (t.NossoNumero.trimmed().isEmpty()) {
                p.Texto(41, 2, k.Carteira.left(2)).Zeros(43, 15);
            } else {
                // The number the slip's bar code carries, as a number: a
                // short agreement's seventeen digits as they are, a
                // shorter one (a long agreement's or the freight slip's
                // ten) with zeros in front. Any longer number would be cut
                // into one the bank never handed out.
                const QString nosso = numeroDoCodigoCaixa(t.NossoNumero);
                if (nosso.isEmpty())
                    throw RegistroFixo::Erro(QStringLiteral("Nosso número \"%1\" não é um número (posições 41 a 57).").arg(t.NossoNumero));
                if (nosso.size() > 17)
                    throw RegistroFixo::Erro(QStringLiteral("Nosso número \"%1\" não cabe nas 17 posições do campo (posições 41 a 57).").arg(t.NossoNumero));
                p.Digitos(41, 17, nosso.rightJustified(17, u'0'));
            }
        }
        if (sicob) p.Fixo(58, QStringLiteral("1111"));
        else p.Texto(58, 1, k.Carteira.left(1)).Fixo(59, QStringLiteral("12")).Fixo(61, k.BoletoEmpresa == u"T" ? QStringLiteral("2") : QStringLiteral("1"));
        p.Fixo(62, sicob ? QStringLiteral("1") : QStringLiteral("0"))
            .Texto(63, 15, contrato ? QString::number(t.Chave2) : t.Documento)
            .DataObrigatoria(78, t.Vencimento, kDataCaixa, QStringLiteral("Vencimento"))
            .Valor(86, 15, t.Valor);
        if (contrato) {
            p.NumeroDeTexto(101, 5, SomenteNumeros(k.Agencia), QStringLiteral("Agência da conta"))
                .NumeroDeTexto(106, 1, k.DGAgencia.trimmed().left(1), QStringLiteral("Dígito da agência"));
        } else {
            p.Zeros(101, 6);
        }
        p.Fixo(107, QStringLiteral("02A"))
            .Data(110, t.Emissao, kDataCaixa)
            .Fixo(118, QStringLiteral("2"))
            .Data(119, t.Vencimento, kDataCaixa)
            .Centavos(127, 15, PercentualCentesimos(t.Taxa, true))
            .Fixo(142, QStringLiteral("0"));
        if (sicob || contrato) p.Data(143, t.Vencimento, kDataCaixa);
        else p.Zeros(143, 8);
        p.Zeros(151, 45).Texto(196, 25, t.Documento);
        if (contrato) p.Fixo(221, QStringLiteral("105200009"));
        else if (k.Cartorio.trimmed() == u"T")
            p.Fixo(221, QStringLiteral("1")).NumeroDeTexto(222, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true).Fixo(224, QStringLiteral("102009"));
        else p.Fixo(221, QStringLiteral("300102009"));
        if (sicob) p.Brancos(230, 11);
        else p.Fixo(230, QStringLiteral("0000000000 "));
        linhas << p.Texto();

        RegistroRemessa q(240, QStringLiteral("segmento Q do ") + nome);
        const QString cep = SomenteNumeros(t.CEP);
        if (cep.size() > 8)
            throw RegistroFixo::Erro(QStringLiteral("CEP do cliente \"%1\" tem mais de 8 dígitos (posições 129 a 136).").arg(t.CEP));
        q.Fixo(1, QStringLiteral("10400013"))
            .Numero(9, 5, n + 1)
            .Fixo(14, QStringLiteral("Q 01"))
            .Fixo(18, tipoInscricaoCaixa(t.CGC))
            .NumeroDeTexto(19, 15, SomenteNumeros(t.CGC), QStringLiteral("CNPJ/CPF do cliente"), true)
            .Texto(34, 40, t.Nome)
            .Texto(74, 40, t.Endereco)
            .Texto(114, 15, t.Bairro)
            .Digitos(129, 5, cep.left(5))
            .Digitos(134, 3, cep.mid(5, 3))
            .Texto(137, 15, t.Cidade)
            .Texto(152, 2, t.UF)
            .Fixo(154, tipoInscricaoCaixa(c.empresa.CGC))
            .NumeroDeTexto(155, 15, SomenteNumeros(c.empresa.CGC).left(15), QStringLiteral("CNPJ da empresa"))
            .Texto(170, 40, t.Nome)
            .Brancos(210, 31);
        linhas << q.Texto();

        if (comMulta(c)) {
            const double multa = c.empresa.PercentualMulta;
            RegistroRemessa r(240, QStringLiteral("segmento R do ") + nome);
            r.Fixo(1, QStringLiteral("10400013"))
                .Numero(9, 5, n + 2)
                .Fixo(14, QStringLiteral("R 010"))
                .Data(19, t.Vencimento, kDataCaixa)
                .Zeros(27, 15)
                .Fixo(42, QStringLiteral("0"))
                .Data(43, t.Vencimento, kDataCaixa)
                .Zeros(51, 15)
                .Fixo(66, QStringLiteral("2"))
                .Data(67, t.Vencimento, kDataCaixa)
                .Centavos(75, 15, PercentualCentesimos(multa, true))
                .Brancos(90, 10)
                .Texto(100, 40, QStringLiteral("MULTA DE ") + percentualTextoCaixa(multa) + QStringLiteral("% APOS O VENCIMENTO"))
                .Brancos(140, 40)
                .Texto(180, 50, t.EMail)
                .Brancos(230, 11);
            linhas << r.Texto();
        }
    }

    void Trailer(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        const bool sicob = c.parametros.Layout == u"SICOB";
        RegistroRemessa l = TrailerLote240(c, QStringLiteral("104"));
        l.Numero(24, 6, c.titulos).Valor(30, 17, c.TotalCentavos).Zeros(47, 23);
        if (sicob) l.Numero(70, 6, c.titulos).Valor(76, 17, c.TotalCentavos).Zeros(93, 148);
        else l.Zeros(70, 23).Brancos(93, 148);
        linhas << l.Texto();
        TrailerArquivo240(c, QStringLiteral("104"), false, linhas);
    }

    int RegistrosExtras(const ContextoRemessa& c, const TituloReceber&) const override { return comMulta(c) ? 2 : 1; }

    RegraArquivo Regra(const ContextoRemessa&) const override { return Regra240(QStringLiteral("104")); }

    QString PrefixoErro() const override { return MensagemErroCNAB240; }

private:
    // Segment R only in the receivables window, for a company that charges a fine.
    static bool comMulta(const ContextoRemessa& c)
    {
        return c.janela == JanelaCobranca::Receber && c.empresa.PercentualMulta > 0;
    }

    // The first `digitos` characters of the agreement read as a number, then
    // zeros up to `largura`.
    static void convenioComZeros(RegistroRemessa& r, int pos, int largura, const QString& convenio, int digitos)
    {
        r.NumeroDeTexto(pos, digitos, convenio.left(digitos), QStringLiteral("Convênio da conta"), true).Zeros(pos + digitos, largura - digitos);
    }

    // The branch's check digit as stored; the contract copy reads it as a
    // number. It has a column of its own, so an empty one is refused.
    static void digitoAgencia(RegistroRemessa& r, const ContextoRemessa& c, int pos)
    {
        const QString dg = c.conta.DGAgencia.trimmed().left(1);
        if (c.janela == JanelaCobranca::Contratos) r.NumeroDeTexto(pos, 1, dg, QStringLiteral("Dígito da agência"));
        else r.ComoGuardado(pos, 1, dg, QStringLiteral("Dígito da agência"));
    }

    // The installation whose tax number the settings name writes its own
    // batch layout.
    static bool instalacaoLote060(const QString& cgcEmpresa)
    {
        const QString cnpj = SomenteNumeros(config::Instalacao().CNPJLoteCaixa060);
        return !cnpj.isEmpty() && cnpj == SomenteNumeros(cgcEmpresa);
    }
};

}

std::unique_ptr<EscritorRemessa> NovoEscritorCaixa() { return std::make_unique<EscritorCaixa>(); }

}
