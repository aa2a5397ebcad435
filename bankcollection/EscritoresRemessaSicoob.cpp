// The Sicoob remittance of the receivables window: 240 columns, a file
// header and a batch header, P, Q and (when the company charges a fine) R
// records per title, a batch trailer and a file trailer.
#include "bankcollection/Remessa.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"


namespace remessa {

namespace {

// Builds each remittance record at fixed 1-based columns and appends it to the caller's list of
// lines. The writer keeps no state of its own: company, account, record numbers and totals all
// arrive in ContextoRemessa. Header draws the file number and opens the file and its batch,
// Detalhe adds the records of one title, and Trailer closes both levels from the totals in the
// context. RegistrosExtras and Regra describe the same output from outside, as records per title
// and as line prefixes, so a change to the records has to be carried into them.
const QString kDataSicoob = QStringLiteral("ddMMyyyy");


QString limpoSicoob(const QString& texto) { return Maiusculas(SemAcento(texto)); }

class EscritorSicoob : public EscritorRemessa {
public:
    // Call this once per file: each call draws a new number from the sequence and appends both
    // opening records.
    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        const EmpresaCobranca& e = c.empresa;
        RegistroRemessa r(240, QStringLiteral("header do arquivo"));
        r.Fixo(1, QStringLiteral("75600000"))
            .Brancos(9, 9)
            .Fixo(18, QStringLiteral("2"))
            .NumeroDeTexto(19, 14, SomenteNumeros(e.CGC).left(14), QStringLiteral("CNPJ da empresa"));
        r.Brancos(33, 20);
        // Branch and account take 6 + 13 = 19 columns, here 53 to 71, which is why the next field
        // starts at 72. The batch header and segment P use the same block from 54 and from 18, so
        // a width changed in formaSicoob moves all three.
        AgenciaConta(r, 53, c.conta, formaSicoob());
        r.Fixo(72, QStringLiteral("0"))
            .Texto(73, 30, limpoSicoob(e.RazaoSocial))
            .Fixo(103, QStringLiteral("SICOOB"))
            .Brancos(109, 34)
            .Fixo(143, QStringLiteral("1"))
            .Data(144, c.hoje, kDataSicoob)
            .Texto(152, 6, c.agora.toString(QStringLiteral("HHmmss")));
        // The file number advances once a run, inside the run's transaction:
        // a refused run gives it back.
        const qint64 numero = core::ProximoNumero(*c.banco, QStringLiteral("Numeracao"), QStringLiteral("SequencialSicoob")).toLongLong();
        r.Numero(158, 6, numero).Fixo(164, QStringLiteral("08100000")).Brancos(172, 69);
        linhas << r.Texto();

        // The batch header repeats the file number already drawn, in eight columns instead of six.
        // A second draw would give the two headers different numbers.
        RegistroRemessa l(240, QStringLiteral("header do lote"));
        l.Fixo(1, QStringLiteral("75600011R01"))
            .Brancos(12, 2)
            .Fixo(14, QStringLiteral("040"))
            .Brancos(17, 1)
            .Fixo(18, QStringLiteral("2"))
            .NumeroDeTexto(19, 15, SomenteNumeros(e.CGC).left(15), QStringLiteral("CNPJ da empresa"))
            .Brancos(34, 20);
        AgenciaConta(l, 54, c.conta, formaSicoob());
        l.Brancos(73, 1)
            .Texto(74, 30, limpoSicoob(e.RazaoSocial))
            .Brancos(104, 80)
            .Numero(184, 8, numero)
            .Data(192, c.hoje, kDataSicoob)
            .Fixo(200, QStringLiteral("00000000"))
            .Brancos(208, 33);
        linhas << l.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const QString nomeTitulo = QStringLiteral("título %1 (documento %2)").arg(t.Chave2).arg(t.Documento);
        const QString documento = Maiusculas(t.Documento);
        // P takes this number, Q the next and R the one after. With 4 and a fine they are 4, 5 and
        // 6, so the next title has to start at 7; without a fine it starts at 6. RegistrosExtras
        // supplies that step beyond the first record.
        const int n = c.NumeroDetalhe;

        RegistroRemessa p(240, QStringLiteral("segmento P do ") + nomeTitulo);
        p.Fixo(1, QStringLiteral("75600013")).Numero(9, 5, n).Fixo(14, QStringLiteral("P")).Brancos(15, 1).Fixo(16, QStringLiteral("01"));
        AgenciaConta(p, 18, k, formaSicoob());
        p.Brancos(37, 1);
        // The nosso número is the one the slip stored; never made up here.
        const QString nosso = SomenteNumeros(t.NossoNumero);
        // The test looks at the stored text, not at its digits. Both branches fill 38 to 57:
        // twenty zeros, or ten digits followed by ten fixed characters. Only the first ten digits
        // are kept, so "0000012345-6" goes out as 0000012345.
        if (t.NossoNumero.trimmed().isEmpty())
            p.Zeros(38, 20);
        else
            p.NumeroDeTexto(38, 10, nosso.left(10), QStringLiteral("Nosso número"), true).Fixo(48, QStringLiteral("01014     "));
        // Only the first character counts: "1/01" gives 1, while "A1" gives 0 because its digit
        // comes second.
        const QString carteira = SomenteNumeros(k.Carteira.left(1));
        // The amount is cut to whole cents, not rounded: a raw value of 1234567 becomes 12345
        // cents. The due date is written twice, at 78 as a mandatory field and again at 119.
        p.Fixo(58, carteira.isEmpty() ? QStringLiteral("0") : carteira)
            .Fixo(59, QStringLiteral("0"))
            .Brancos(60, 1)
            .Fixo(61, QStringLiteral("22"))
            .Texto(63, 15, documento)
            .DataObrigatoria(78, t.Vencimento, kDataSicoob, QStringLiteral("Vencimento"))
            .Centavos(86, 15, t.Valor.raw() / 100)
            .Fixo(101, QStringLiteral("00000"))
            .Brancos(106, 1)
            .Fixo(107, QStringLiteral("02N"))
            .Data(110, t.Emissao, kDataSicoob)
            .Fixo(118, QStringLiteral("2"))
            .Data(119, t.Vencimento, kDataSicoob)
            .Centavos(127, 15, PercentualCentesimos(t.Taxa, false))
            .Zeros(142, 54)
            .Texto(196, 25, documento);
        // Both branches must fill exactly 221 to 223, since the next field starts at 224. With "F"
        // the days stored in the account are ignored.
        if (k.Cartorio.trimmed() == u"F")
            p.Fixo(221, QStringLiteral("300"));
        else
            p.Fixo(221, QStringLiteral("1")).NumeroDeTexto(222, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true);
        p.Fixo(224, QStringLiteral("0")).Brancos(225, 3).Fixo(228, QStringLiteral("090000000000")).Brancos(240, 1);
        linhas << p.Texto();

        // A blank person type is treated as "J". The comparison is case-sensitive, and any other
        // value is written as "1".
        const QString tipo = t.Pessoa.trimmed();
        RegistroRemessa q(240, QStringLiteral("segmento Q do ") + nomeTitulo);
        q.Fixo(1, QStringLiteral("75600013"))
            .Numero(9, 5, n + 1)
            .Fixo(14, QStringLiteral("Q"))
            .Brancos(15, 1)
            .Fixo(16, QStringLiteral("01"))
            .Fixo(18, tipo.isEmpty() || tipo == u"J" ? QStringLiteral("2") : QStringLiteral("1"))
            .NumeroDeTexto(19, 15, SomenteNumeros(t.CGC).left(15), QStringLiteral("CNPJ/CPF do cliente"), true)
            .Texto(34, 40, limpoSicoob(t.Nome))
            .Texto(74, 40, limpoSicoob(t.Endereco))
            .Texto(114, 15, limpoSicoob(t.Bairro))
            .Texto(129, 8, SomenteNumeros(t.CEP))
            .Texto(137, 15, limpoSicoob(t.Cidade))
            .Texto(152, 2, Maiusculas(t.UF))
            .Zeros(154, 16)
            .Brancos(170, 40)
            .Fixo(210, QStringLiteral("000"))
            .Brancos(213, 28);
        linhas << q.Texto();

        // This condition has to stay identical to the one in RegistrosExtras, or the sequence
        // numbers of the following titles would skip or repeat. A fine of zero writes no R.
        if (c.empresa.PercentualMulta > 0) {
            RegistroRemessa r(240, QStringLiteral("segmento R do ") + nomeTitulo);
            r.Fixo(1, QStringLiteral("75600013"))
                .Numero(9, 5, n + 2)
                .Fixo(14, QStringLiteral("R"))
                .Brancos(15, 1)
                .Fixo(16, QStringLiteral("01"))
                .Zeros(18, 48)
                .Fixo(66, QStringLiteral("2"))
                .Data(67, t.Vencimento, kDataSicoob)
                .Centavos(75, 15, PercentualCentesimos(c.empresa.PercentualMulta, false))
                .Brancos(90, 110)
                .Data(200, t.Vencimento, kDataSicoob)
                .Fixo(208, QStringLiteral("00000000"))
                .Brancos(216, 1)
                .Fixo(217, QStringLiteral("000000000000"))
                .Brancos(229, 2)
                .Fixo(231, QStringLiteral("0"))
                .Brancos(232, 9);
            linhas << r.Texto();
        }
    }

    // The batch trailer counts the batch's segments.
    void Trailer(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        Trailers240(c, QStringLiteral("756"), c.ContadorRegistros, c.TotalCentavos, linhas);
    }

    // Q always, R when the company charges a fine.
    int RegistrosExtras(const ContextoRemessa& c, const TituloReceber&) const override
    {
        return c.empresa.PercentualMulta > 0 ? 2 : 1;
    }

    RegraArquivo Regra(const ContextoRemessa&) const override
    {
        // The prefixes repeat the opening text written by Header and Detalhe, so they change
        // together. P, Q and R share 75600013, as the segment letter only comes at column 14.
        RegraArquivo r;
        r.comprimento = 240;
        r.headers = {QStringLiteral("75600000"), QStringLiteral("75600011R01")};
        r.detalhes = {QStringLiteral("75600013"), QStringLiteral("75600015")};
        r.trailer = QStringLiteral("75699999");
        // The count is read from the trailer at column 24, six digits wide, and is compared in
        // lines.
        r.contagem = {24, 6};
        r.tipoContagem = ContagemTrailer::Linhas;
        return r;
    }

private:
    // Branch and its digit in 6, account and its digit in 13. An empty
    // branch digit would shift the branch one column (3069 would read
    // 00306-9), so it is refused; the account and its digit are read as one
    // number, the beneficiary code, so an empty account digit is accepted
    // when the account holds the whole code.
    static FormaAgenciaConta formaSicoob()
    {
        using F = FormaAgenciaConta;
        F f;
        // Branch 3069 with digit 0 becomes 030690, and account 12345 with digit 6 becomes
        // 0000000123456.
        f.agencia = {6, F::Digito::Ultimo, F::Leitura::Numero, true, true, false, true};
        f.conta = {13, F::Digito::Ultimo, F::Leitura::Numero, true, true};
        // Typing 0 satisfies the mandatory branch digit and keeps the branch in its own columns.
        f.dica = QStringLiteral("digite \"0\" quando o banco não informa dígito");
        return f;
    }
};

}

std::unique_ptr<EscritorRemessa> NovoEscritorSicoob() { return std::make_unique<EscritorSicoob>(); }

}
