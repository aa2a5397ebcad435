// The remittance writers of Banco do Brasil's 250- and 400-column layouts
// and of the reconciliation service's listing.
#include "bankcollection/DigitosBancarios.h"
#include "bankcollection/Remessa.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"

namespace remessa {

namespace {

// Turns titles into text lines of two kinds: fixed-column records, filled field by field by
// position in three layouts that share one class, and a delimited listing with one line per title.
// Header opens the run, Detalhe adds each title and Trailer closes it, while ContextoRemessa
// carries the account, parameters, running numbers and totals between them and linhas collects the
// finished lines. Regra restates what those three methods write, so it has to change with them.
// RegistrosExtras says how many record numbers a title takes beyond its first.
const QString kDdMMyyRemessa = QStringLiteral("ddMMyy");

// "02" for a company or an unknown kind, "01" for a person.
QString inscricaoClienteBB(const TituloReceber& t, bool curto)
{
    // Only a trimmed "F" counts as a person: "F " gives "01", while "J", "f" and a blank give
    // "02".
    const bool pessoa = t.Pessoa.trimmed() == u"F";
    if (curto) return pessoa ? QStringLiteral("1") : QStringLiteral("2");
    return pessoa ? QStringLiteral("01") : QStringLiteral("02");
}

QString nomeTituloBB(const TituloReceber& t)
{
    return QStringLiteral("detalhe do título %1 (documento %2)").arg(t.Chave2).arg(t.Documento);
}

// Banco do Brasil: CBR454 (250 columns), CBR641 and CNAB400 (400 columns).
// The contract window has CBR454 and CBR641, with its own differences.
class EscritorBancoDoBrasil : public EscritorRemessa {
public:
    // Picked once at construction and tested in each method: CBR454 goes its own way throughout,
    // while CBR641 and CNAB400 share the counter, the base trailer and, apart from the detail
    // prefix, the rule.
    enum class Layout { CBR454, CBR641, CNAB400 };
    explicit EscritorBancoDoBrasil(Layout l) : m_layout(l) {}

    // Writes the opening lines and settles the run's number. CBR454 only reads c.SequenciaBB here,
    // before Detalhe starts adding to it; the other two layouts overwrite it with the file number
    // taken from the database.
    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const EmpresaCobranca& e = c.empresa;
        if (m_layout == Layout::CBR454) {
            // Files are numbered by the larger of the title sequence and the
            // account's file counter (the contract copy by the sequence only).
            qint64 numero = c.SequenciaBB;
            // With a sequence of 120 and a counter of 135 a receivables file is numbered 135; with
            // a sequence of 140 it is 140. The local copy leaves c.SequenciaBB as it was, since
            // the titles are numbered from that field.
            if (c.janela == JanelaCobranca::Receber && k.SequencialCNAB > numero) numero = k.SequencialCNAB;
            RegistroRemessa r(250, QStringLiteral("primeiro header"));
            // Each field starts where the one before ends, so no width can change alone:
            // portfolio, variation and agreement take 18 to 29, 12 characters for the three
            // together, and the company name follows at 30.
            r.Fixo(1, QStringLiteral("01"))
                .NumeroDeTexto(3, 4, k.Agencia.left(4), QStringLiteral("Agência da conta"))
                .ComoGuardado(7, 1, k.DGAgencia, QStringLiteral("Dígito da agência"))
                .NumeroDeTexto(8, 9, k.CC.left(9), QStringLiteral("Conta corrente"))
                .ComoGuardado(17, 1, k.DGCC, QStringLiteral("Dígito da conta"))
                .ComoGuardado(18, 12, k.Carteira + c.parametros.Variacao + k.Convenio,
                              QStringLiteral("Carteira, variação e convênio"))
                .Texto(30, 45, e.RazaoSocial)
                .Texto(75, 10, e.Sigla)
                .Fixo(85, QStringLiteral("01"))
                .Texto(87, 60, e.Endereco)
                .NumeroDeTexto(147, 8, SomenteNumeros(e.CEP).left(8), QStringLiteral("CEP da empresa"))
                .Texto(155, 20, e.Cidade.left(20))
                .Numero(175, 7, numero)
                .Fixo(182, QStringLiteral("N    CBR454     "))
                .Brancos(198, 53);
            linhas << r.Texto();
            RegistroRemessa m(250, QStringLiteral("segundo header"));
            // Three message fields of 60 columns follow the six-character prefix, at 7, 67 and
            // 127. Longer messages are cut, and the 64 blanks from 187 bring the record to 250.
            m.Fixo(1, QStringLiteral("021111"))
                .Texto(7, 60, e.MensDuplicata1.left(60))
                .Texto(67, 60, e.MensDuplicata2.left(60))
                .Texto(127, 60, e.MensDuplicata3.left(60))
                .Brancos(187, 64);
            linhas << m.Texto();
            return;
        }
        // CBR641 and CNAB400 number their files from ECF.SequencialBB.
        const core::NumeroContador n = core::ProximoContadorEmpresa(*c.banco, core::ContadorEmpresa::SequencialBB);
        // In these two layouts the field holds the number of the file and Detalhe leaves it alone;
        // in CBR454 it is the last title number used.
        c.SequenciaBB = n.numero;
        RegistroRemessa r = Header400();
        if (m_layout == Layout::CBR641) {
            r.NumeroDeTexto(27, 4, k.Agencia.left(4), QStringLiteral("Agência da conta"))
                .ComoGuardado(31, 1, k.DGAgencia, QStringLiteral("Dígito da agência"))
                .NumeroDeTexto(32, 8, k.CC.left(8), QStringLiteral("Conta corrente"))
                .ComoGuardado(40, 1, k.DGCC, QStringLiteral("Dígito da conta"))
                .ComoGuardado(41, 6, c.parametros.Convenio, QStringLiteral("Convênio"))
                .Texto(47, 30, e.RazaoSocial.left(30))
                .Fixo(77, QStringLiteral("001BANCO DO BRASIL"))
                .Data(95, c.hoje, kDdMMyyRemessa)
                .Numero(101, 7, n.numero)
                .Brancos(108, 287);
        } else {
            AgenciaConta(r, 27, k, formaAgenciaContaBB());
            r.Zeros(41, 6)
                .Texto(47, 30, Maiusculas(SemAcento(e.RazaoSocial)).left(30))
                .Fixo(77, QStringLiteral("001BANCODOBRASIL  "))
                .Data(95, c.hoje, kDdMMyyRemessa)
                .Numero(101, 7, n.numero)
                .Brancos(108, 22)
                .NumeroDeTexto(130, 7, k.Convenio.left(7), QStringLiteral("Convênio da conta"), true)
                .Brancos(137, 258);
        }
        r.Fixo(395, QStringLiteral("000001"));
        linhas << r.Texto();
    }

    // Writes one line per title. The contract window changes some sources: today's date replaces
    // the issue date in CBR454 and CBR641, and CBR641 sends zeros for the nosso número. CNAB400
    // makes no difference between the windows.
    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const bool contrato = c.janela == JanelaCobranca::Contratos;
        RegistroRemessa r(m_layout == Layout::CBR454 ? 250 : 400, nomeTituloBB(t));
        if (m_layout == Layout::CBR454) {
            // Counts up before use, so c.SequenciaBB holds the last number given out and the next
            // title goes on from it: 41 becomes 42 and 42 is written.
            c.SequenciaBB += 1;
            // The number is padded to five digits but never shortened: 100000 would make the nosso
            // número 12 characters long for a field of 11.
            if (c.SequenciaBB > 99999)
                throw RegistroFixo::Erro(QStringLiteral("A sequência do nosso número (%1) passou de 99999; "
                                                        "o layout CBR454 não tem mais números.")
                                             .arg(c.SequenciaBB));
            // Agreement "123456" and sequence 42 give "12345600042", the 11 characters of columns
            // 182 to 192. The check digit is computed over this whole string and goes right after
            // it, in 193, with a different routine for each window.
            const QString nosso = c.parametros.Convenio + QStringLiteral("%1").arg(c.SequenciaBB, 5, 10, QLatin1Char('0'));
            const QString dv = contrato ? Modulo11(nosso) : Modulo11CodigoBarras(nosso);
            r.Fixo(1, QStringLiteral("10"))
                .Fixo(3, inscricaoClienteBB(t, true))
                .NumeroDeTexto(4, 15, SomenteNumeros(t.CGC).left(15), QStringLiteral("CNPJ/CPF do cliente"), true)
                .Texto(19, 60, SemAcento(t.Nome))
                .Texto(79, 60, SemAcento(t.Endereco))
                .Texto(139, 8, SomenteNumeros(t.CEP).left(8))
                .Texto(147, 18, SemAcento(t.Cidade).left(18))
                .Texto(165, 2, t.UF)
                .Data(167, contrato ? c.hoje : t.Emissao, kDdMMyyRemessa)
                .DataObrigatoria(173, t.Vencimento, kDdMMyyRemessa, QStringLiteral("Vencimento"))
                .Fixo(179, QStringLiteral("NDM"))
                .ComoGuardado(182, 11, nosso, QStringLiteral("Nosso número (convênio de 6 dígitos e sequência)"))
                .Fixo(193, dv)
                .Texto(194, 15, t.Documento)
                .Fixo(209, QStringLiteral("09"))
                .Zeros(211, 15)
                .Valor(226, 15, t.Valor)
                .Fixo(241, QStringLiteral("10      00"));
        } else if (m_layout == Layout::CBR641) {
            // The contract window takes the portfolio from the account record, the receivables
            // window from the parameters of the run. The mark in 83 to 85 and the digits in 107
            // and 108 both come from this one value.
            const QString carteira = contrato ? k.Carteira : c.parametros.Carteira;
            r.Fixo(1, QStringLiteral("102"))
                .NumeroDeTexto(4, 14, SomenteNumeros(c.empresa.CGC).left(14), QStringLiteral("CNPJ da empresa"), true)
                .NumeroDeTexto(18, 4, k.Agencia.left(4), QStringLiteral("Agência da conta"))
                .ComoGuardado(22, 1, k.DGAgencia, QStringLiteral("Dígito da agência"))
                .NumeroDeTexto(23, 8, k.CC.left(8), QStringLiteral("Conta corrente"))
                .ComoGuardado(31, 1, k.DGCC, QStringLiteral("Dígito da conta"))
                .ComoGuardado(32, 6, c.parametros.Convenio, QStringLiteral("Convênio"))
                .Texto(38, 25, t.Documento);
            if (contrato) r.Zeros(63, 12);
            else r.Texto(63, 12, t.NossoNumero);
            r.Fixo(75, QStringLiteral("0000    "))
                .Fixo(83, carteira == u"51" ? QStringLiteral("SD ") : QStringLiteral("AI "))
                .ComoGuardado(86, 3, c.parametros.Variacao, QStringLiteral("Variação"))
                .Fixo(89, QStringLiteral("0"))
                .Fixo(90, QStringLiteral("000000000000     "))
                .ComoGuardado(107, 2, carteira.mid(1, 2), QStringLiteral("Carteira (2º e 3º caracteres)"))
                .Fixo(109, QStringLiteral("01"))
                .Texto(111, 10, t.Documento.left(10))
                .DataObrigatoria(121, t.Vencimento, kDdMMyyRemessa, QStringLiteral("Vencimento"))
                .Valor(127, 13, t.Valor)
                .Fixo(140, QStringLiteral("0010000001N"))
                .Data(151, contrato ? c.hoje : t.Emissao, kDdMMyyRemessa)
                .Fixo(157, contrato ? QStringLiteral("0000") : QStringLiteral("0105"))
                .Zeros(161, 58)
                .Fixo(219, inscricaoClienteBB(t, false))
                .NumeroDeTexto(221, 14, SomenteNumeros(t.CGC).left(14), QStringLiteral("CNPJ/CPF do cliente"), true)
                .Texto(235, 37, SemAcento(t.Nome).left(37))
                .Brancos(272, 3)
                .Texto(275, 37, SemAcento(t.Endereco).left(37))
                .Brancos(312, 15)
                .Texto(327, 8, SomenteNumeros(t.CEP).left(8))
                .Texto(335, 15, SemAcento(t.Cidade).left(15))
                .Texto(350, 2, t.UF)
                .Brancos(352, 43)
                .Numero(395, 6, c.NumeroDetalhe + 1);
        } else {
            // Uppercased once because it is written twice: in the 25 columns from 39, and in 111
            // to 120, where a longer document keeps its last ten characters. "NF-2024-00123/01"
            // leaves "4-00123/01" there, whereas CBR641 keeps the first ten.
            const QString documento = Maiusculas(t.Documento);
            r.Fixo(1, QStringLiteral("702"))
                .NumeroDeTexto(4, 14, SomenteNumeros(c.empresa.CGC).left(14), QStringLiteral("CNPJ da empresa"));
            AgenciaConta(r, 18, k, formaAgenciaContaBB());
            r.NumeroDeTexto(32, 7, k.Convenio.left(7), QStringLiteral("Convênio da conta"), true)
                .Texto(39, 25, documento);
            // Both branches fill 64 to 80: 17 zeros for a title with no number yet, or 7 columns
            // of agreement and 10 of nosso número.
            if (t.NossoNumero.isEmpty()) {
                r.Zeros(64, 17);
            } else {
                r.NumeroDeTexto(64, 7, k.Convenio.left(7), QStringLiteral("Convênio da conta"), true)
                    .NumeroDeTexto(71, 10, t.NossoNumero.left(10), QStringLiteral("Nosso número"), true);
            }
            r.Fixo(81, QStringLiteral("0000       "))
                .NumeroDeTexto(92, 3, c.parametros.Variacao.left(3), QStringLiteral("Variação"), true)
                .Fixo(95, QStringLiteral("0000000     "))
                .NumeroDeTexto(107, 2, k.Carteira.left(2), QStringLiteral("Carteira da conta"), true)
                .Fixo(109, QStringLiteral("01"))
                .Texto(111, 10, documento.size() > 10 ? documento.right(10) : documento)
                .DataObrigatoria(121, t.Vencimento, kDdMMyyRemessa, QStringLiteral("Vencimento"))
                .Valor(127, 13, t.Valor)
                .Fixo(140, QStringLiteral("0010000 01N"))
                .Data(151, t.Emissao, kDdMMyyRemessa)
                .Fixo(157, k.Cartorio == u"T" ? QStringLiteral("0105") : QStringLiteral("0107"))
                .Centavos(161, 13, JurosDiaCentavos(t.Valor, t.Taxa))
                .Data(174, t.Vencimento, kDdMMyyRemessa)
                .Zeros(180, 39)
                .Fixo(219, inscricaoClienteBB(t, false))
                .NumeroDeTexto(221, 14, SomenteNumeros(t.CGC).left(14), QStringLiteral("CNPJ/CPF do cliente"), true)
                .Texto(235, 37, Maiusculas(SemAcento(t.Nome)).left(37))
                .Brancos(272, 3)
                .Texto(275, 40, Maiusculas(SemAcento(t.Endereco)).left(40))
                .Texto(315, 12, Maiusculas(SemAcento(t.Bairro)).left(12))
                .Texto(327, 8, SomenteNumeros(t.CEP).left(8))
                .Texto(335, 15, Maiusculas(SemAcento(t.Cidade)).left(15))
                .Texto(350, 2, Maiusculas(t.UF).left(2))
                .Brancos(352, 40)
                .NumeroDeTexto(392, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true)
                .Brancos(394, 1)
                .Numero(395, 6, c.NumeroDetalhe + 1);
        }
        linhas << r.Texto();
    }

    void Trailer(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        if (m_layout != Layout::CBR454) return EscritorRemessa::Trailer(c, linhas);
        RegistroRemessa r(250, QStringLiteral("trailer"));
        // The count in 3 to 17 has to equal the lines of the file, this one included, because
        // Regra asks for that comparison: two headers, one title and the trailer give 4.
        r.Fixo(1, QStringLiteral("99")).Numero(3, 15, c.TotalRegistros + 1).Brancos(18, 233);
        linhas << r.Texto();
    }

    int RegistrosExtras(const ContextoRemessa& c, const TituloReceber& t) const override
    {
        // CBR454 numbers no record and its trailer counts the lines: a gap
        // would make the count wrong.
        return m_layout == Layout::CBR454 ? 0 : EscritorRemessa::RegistrosExtras(c, t);
    }

    // Describes the finished file by what the writing methods put in it: record length, opening
    // characters of each record type and place of the count. A prefix or column changed there must
    // change here too.
    RegraArquivo Regra(const ContextoRemessa& c) const override
    {
        if (m_layout == Layout::CBR454) {
            RegraArquivo r;
            r.comprimento = 250;
            r.headers = {QStringLiteral("01"), QStringLiteral("021111")};
            r.detalhes = {QStringLiteral("10")};
            r.trailer = QStringLiteral("99");
            r.contagem = {3, 15};
            r.tipoContagem = ContagemTrailer::Linhas;
            return r;
        }
        RegraArquivo r = Regra400({m_layout == Layout::CBR641 ? QStringLiteral("102") : QStringLiteral("702")});
        // The rule covers the file and not one title, so the base class is asked with an empty
        // title; a positive answer marks the record numbers as having gaps.
        r.lacunas = EscritorRemessa::RegistrosExtras(c, TituloReceber()) > 0;
        return r;
    }

private:
    // Agency and its digit in 5 columns, account and its digit in 9: both
    // digits are part of the numbers, so an empty one is refused.
    static FormaAgenciaConta formaAgenciaContaBB()
    {
        using F = FormaAgenciaConta;
        // The callers rely on the total of 5 + 9 = 14 columns: the header goes on at 41 after
        // starting at 27, the detail at 32 after starting at 18.
        F f;
        f.agencia = {5, F::Digito::Junto, F::Leitura::NumeroOuZeros, true, true, false, true};
        f.conta = {9, F::Digito::Junto, F::Leitura::NumeroOuZeros, true, true, false, true};
        return f;
    }

    Layout m_layout;
};

// The delimited listing of the reconciliation service: 23 fields, each
// ended by ";", no header and no trailer.
class EscritorConciliadora : public EscritorRemessa {
public:
    void Header(ContextoRemessa&, LinhasRemessa&) override {}
    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        auto valor = [](Currency v) {
            // "0.00" with the decimal comma of the Brazilian settings.
            const qint64 cents = v.cents();
            // The sign is written apart from the digits, since -5 / 100 is 0 and would lose it: -5
            // cents gives "-0,05" and 123407 cents gives "1234,07".
            const qint64 a = cents < 0 ? -cents : cents;
            return QStringLiteral("%1%2,%3").arg(cents < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
        };
        auto data = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
        QStringList campos = {c.conta.Convenio, QStringLiteral("3"), t.TpRecebimento, t.NossoNumero,
                              QString::number(t.Chave2), data(t.Emissao), data(t.Vencimento), valor(t.Valor2),
                              valor(t.Valor), valor(t.Valor), QStringLiteral("3"), QStringLiteral("1"),
                              QStringLiteral("1"), QString(), QString(), QStringLiteral("1")};
        // The list above holds 16 values; seven empty ones bring it to the 23 that Regra states. A
        // field added above has to move the start of this loop.
        for (int i = 17; i <= 23; ++i) campos << QString();
        QString linha;
        for (const QString& f : campos) {
            // A ";" or a line break inside a value would shift every field after it.
            QString v = f;
            v.replace(u';', u',').replace(u'\r', u' ').replace(u'\n', u' ');
            linha += v + u';';
        }
        linhas << linha;
    }
    void Trailer(ContextoRemessa&, LinhasRemessa&) override {}
    int RegistrosExtras(const ContextoRemessa&, const TituloReceber&) const override { return 0; }
    RegraArquivo Regra(const ContextoRemessa&) const override
    {
        RegraArquivo r;
        // The listing is described by its number of fields alone; no length, prefix or count is
        // set, as its lines have none.
        r.campos = 23;
        return r;
    }
};

}

// The writer classes sit in an unnamed namespace, so other source files reach them only through
// these functions, each of which hands over a new writer owned by the caller.
std::unique_ptr<EscritorRemessa> NovoEscritorConciliadora() { return std::make_unique<EscritorConciliadora>(); }

std::unique_ptr<EscritorRemessa> NovoEscritorBancoDoBrasilCBR454()
{
    return std::make_unique<EscritorBancoDoBrasil>(EscritorBancoDoBrasil::Layout::CBR454);
}

std::unique_ptr<EscritorRemessa> NovoEscritorBancoDoBrasilCBR641()
{
    return std::make_unique<EscritorBancoDoBrasil>(EscritorBancoDoBrasil::Layout::CBR641);
}

std::unique_ptr<EscritorRemessa> NovoEscritorBancoDoBrasilCNAB400()
{
    return std::make_unique<EscritorBancoDoBrasil>(EscritorBancoDoBrasil::Layout::CNAB400);
}

}
