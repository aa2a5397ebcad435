// Remittances in 400 columns of three banks of one arrangement, BBV,
// Bandeirantes and Unibanco, receivables window only: header, one detail
// per title, trailer. BBV numbers its files from ECF.SeqArquivoBBV; the
// other two store nothing.
#include "bankcollection/Remessa.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"

namespace remessa {

namespace {

// Writes the files of three banks through one class that fixes the bank at construction and
// switches on it, one group of columns at a time. The fields the banks share, such as due date,
// amount, interest and tax number, stand once between the switches, so the branches of a switch
// have to cover the same columns. The context brings the run's numbers and totals: NumeroDetalhe
// numbers the details, TotalRegistros and TotalValores feed the trailer, and BBV's header stores
// its file number there. Regra repeats the prefixes that Header and Detalhe write.
enum class BancoTres { BBV, Bandeirantes, Unibanco };

// Six columns, so 5 March 2024 is written "050324".
const QString kDataTres = QStringLiteral("ddMMyy");

QString limpoTres(const QString& texto) { return Maiusculas(SemAcento(texto)); }

class EscritorTresBancos : public EscritorRemessa {
public:
    explicit EscritorTresBancos(BancoTres b) : m_banco(b) {}

    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const EmpresaCobranca& e = c.empresa;
        // The Bandeirantes header carries the cedilla; the file is
        // Windows-1252, one byte for it.
        RegistroRemessa r = Header400(m_banco == BancoTres::Bandeirantes ? QStringLiteral("01REMESSA01COBRANÇA")
                                                                         : QStringLiteral("01REMESSA01COBRANCA"));
        // Columns 27 to 394 belong to the bank, and each branch has to stop right before the
        // record number at 395. For Bandeirantes the widths are 13 + 7 + 30 + 18 + 6 + 8 + 286 =
        // 368, which is 395 - 27.
        switch (m_banco) {
        case BancoTres::Bandeirantes:
            r.ComoGuardado(27, 13, k.Agencia + k.CC + k.DGCC, QStringLiteral("Agência, conta e dígito"))
                .Fixo(40, QStringLiteral("00000  "))
                .Texto(47, 30, e.RazaoSocial)
                .Fixo(77, QStringLiteral("230BANDEIRANTES   "))
                .Data(95, c.hoje, kDataTres)
                .Fixo(101, QStringLiteral("01600BPI"))
                .Brancos(109, 286);
            break;
        case BancoTres::Unibanco:
            // Eleven characters from three stored values. Detalhe also writes the agency alone in
            // a field of four, which leaves seven for the account and its digit.
            r.ComoGuardado(27, 11, k.Agencia + k.CC + k.DGCC, QStringLiteral("Agência, conta e dígito"))
                .Fixo(38, QStringLiteral("000000000"))
                .Texto(47, 30, limpoTres(e.RazaoSocial))
                .Fixo(77, QStringLiteral("409UNIBANCO       "))
                .Data(95, c.hoje, kDataTres)
                .Fixo(101, QStringLiteral("01600BPI"))
                .Brancos(109, 286);
            break;
        case BancoTres::BBV: {
            // Taken in the run's transaction: a refused run gives it back.
            c.SequenciaArquivo = core::ProximoContadorEmpresa(*c.banco, core::ContadorEmpresa::SeqArquivoBBV).numero;
            // The number has three columns and the record number begins right after them: 999
            // still fits, 1000 does not.
            if (c.SequenciaArquivo > 999)
                throw RegistroFixo::Erro(QStringLiteral("O número do arquivo do BBV (%1) passou de 999 e não cabe nas posições 392 a 394. "
                                                        "Ajuste o sequencial SeqArquivoBBV da tabela ECF.")
                                             .arg(c.SequenciaArquivo));
            r.Fixo(27, QStringLiteral("100000"))
                .NumeroDeTexto(33, 14, SomenteNumeros(e.CGC).left(14), QStringLiteral("CNPJ da empresa"))
                .Texto(47, 30, limpoTres(e.RazaoSocial))
                .Fixo(77, QStringLiteral("641BBV BANCO      "))
                .Data(95, c.hoje, kDataTres)
                .Brancos(101, 14)
                .NumeroDeTexto(115, 4, k.Agencia.left(4), QStringLiteral("Agência da conta"))
                .NumeroDeTexto(119, 10, k.CC.left(10), QStringLiteral("Conta corrente"))
                .ComoGuardado(129, 12, convenioBBV(c), QStringLiteral("Convênio, carteira e variação"))
                .Brancos(141, 251)
                .Numero(392, 3, c.SequenciaArquivo);
            break;
        }
        }
        r.Fixo(395, QStringLiteral("000001"));
        linhas << r.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const bool uni = m_banco == BancoTres::Unibanco;
        const QString cnpjEmpresa = QStringLiteral("CNPJ da empresa");
        RegistroRemessa r(400, QStringLiteral("detalhe do título %1 (documento %2)").arg(t.Chave2).arg(t.Documento));
        // Unibanco reads the company's number without the leading "0": an
        // empty one is refused there.
        r.Fixo(1, QStringLiteral("102")).NumeroDeTexto(4, 14, SomenteNumeros(c.empresa.CGC).left(14), cnpjEmpresa, !uni);
        // Each branch runs from 18 to 120 and ends with the document in 111 to 120, because the
        // due date starts at 121 for the three banks.
        switch (m_banco) {
        case BancoTres::Bandeirantes:
            r.ComoGuardado(18, 13, k.Agencia + k.CC + k.DGCC, QStringLiteral("Agência, conta e dígito"))
                .Brancos(31, 52)
                .Fixo(83, QStringLiteral("05"))
                .Brancos(85, 23)
                .Fixo(108, QStringLiteral("101"))
                .Texto(111, 10, t.Documento);
            break;
        case BancoTres::Unibanco:
            // The protest text from column 74 is a constant: 5 days go out with each title, and
            // the account's DiasProtesto is not read. The text, its padding and the closing "501"
            // make 37 characters and end at 110, so an edit to the wording has to keep that
            // length.
            r.ComoGuardado(18, 11, k.Agencia + k.CC + k.DGCC, QStringLiteral("Agência, conta e dígito"))
                .Fixo(29, QStringLiteral("000000000"))
                .Texto(38, 25, Maiusculas(t.Documento))
                .Brancos(63, 11)
                .Fixo(74, QStringLiteral("PROTESTAR APOS 5 DIAS             501"))
                .Texto(111, 10, Maiusculas(t.Documento));
            break;
        case BancoTres::BBV:
            r.Fixo(18, QStringLiteral("00002"))
                .NumeroDeTexto(23, 4, k.Agencia.left(4), QStringLiteral("Agência da conta"))
                .ComoGuardado(27, 1, k.DGAgencia, QStringLiteral("Dígito da agência"))
                .NumeroDeTexto(28, 10, k.CC.left(10), QStringLiteral("Conta corrente"))
                .Zeros(38, 45)
                .Brancos(83, 4)
                .ComoGuardado(87, 12, convenioBBV(c), QStringLiteral("Convênio, carteira e variação"))
                .Fixo(99, QStringLiteral("         201"))
                .Texto(111, 10, t.Documento);
            break;
        }
        r.DataObrigatoria(121, t.Vencimento, kDataTres, QStringLiteral("Vencimento")).Valor(127, 13, t.Valor);
        // Eleven characters in 140 to 150 in each case; Unibanco builds them from 4 + 4 + 3
        // because its agency sits in the middle.
        switch (m_banco) {
        case BancoTres::Bandeirantes: r.Fixo(140, QStringLiteral("2300000001N")); break;
        case BancoTres::Unibanco:
            r.Fixo(140, QStringLiteral("4090"))
                .ComoGuardado(144, 4, k.Agencia, QStringLiteral("Agência da conta"))
                .Fixo(148, QStringLiteral("01N"));
            break;
        case BancoTres::BBV: r.Fixo(140, QStringLiteral("0000000001N")); break;
        }
        r.Data(151, t.Emissao, kDataTres);
        switch (m_banco) {
        case BancoTres::Bandeirantes: r.Fixo(157, QStringLiteral("0400")); break;
        case BancoTres::Unibanco: r.Fixo(157, QStringLiteral("0106")); break;
        case BancoTres::BBV: r.Fixo(157, QStringLiteral("0600")); break;
        }
        r.Centavos(161, 13, JurosDiaCentavos(t.Valor, t.Taxa));
        // The 45 columns from 174 to 218: 6 + 39 for Bandeirantes, 6 + 13 + 13 + 13 for Unibanco,
        // whose third group, 193 to 205, is blanks instead of zeros.
        switch (m_banco) {
        case BancoTres::Bandeirantes: r.Fixo(174, QStringLiteral("000000")).Zeros(180, 39); break;
        case BancoTres::Unibanco: r.Fixo(174, QStringLiteral("000000")).Zeros(180, 13).Brancos(193, 13).Zeros(206, 13); break;
        case BancoTres::BBV: r.Zeros(174, 45); break;
        }
        // Only a trimmed "F" is a person; a blank or unknown kind goes out as "02", like a
        // company. The customer's tax number may be empty.
        r.Fixo(219, t.Pessoa.trimmed() == u"F" ? QStringLiteral("01") : QStringLiteral("02"))
            .NumeroDeTexto(221, 14, SomenteNumeros(t.CGC).left(14), QStringLiteral("CNPJ/CPF do cliente"), true);
        // The branches end at 394 with closings of different length, one digit for Bandeirantes
        // and three for the other two, so the blanks from 352 number 42 or 40.
        switch (m_banco) {
        case BancoTres::Bandeirantes:
            r.Texto(235, 40, t.Nome)
                .Texto(275, 40, t.Endereco)
                .Texto(315, 12, t.Bairro)
                .Texto(327, 8, SomenteNumeros(t.CEP).left(8))
                .Texto(335, 15, t.Cidade)
                .Texto(350, 2, t.UF)
                .Brancos(352, 42)
                .Fixo(394, QStringLiteral("9"));
            break;
        case BancoTres::Unibanco:
            // The name is cut to 30 characters inside a field of 40, so columns 265 to 274 hold no
            // part of it.
            r.Texto(235, 40, limpoTres(t.Nome).left(30))
                .Texto(275, 40, limpoTres(t.Endereco))
                .Texto(315, 12, limpoTres(t.Bairro))
                .Texto(327, 8, SomenteNumeros(t.CEP).left(8))
                .Texto(335, 15, limpoTres(t.Cidade))
                .Texto(350, 2, Maiusculas(t.UF))
                .Brancos(352, 40)
                .Fixo(392, QStringLiteral("050"));
            break;
        case BancoTres::BBV:
            r.Texto(235, 40, SemAcento(t.Nome))
                .Texto(275, 40, SemAcento(t.Endereco))
                .Texto(315, 12, t.Bairro)
                .Texto(327, 8, SomenteNumeros(t.CEP).left(8))
                .Texto(335, 15, SemAcento(t.Cidade))
                .Texto(350, 2, t.UF)
                .Brancos(352, 40)
                .Fixo(392, QStringLiteral("009"));
            break;
        }
        // The header took record 1, so a title with NumeroDetalhe 1 goes out as record 2.
        r.Numero(395, 6, c.NumeroDetalhe + 1);
        linhas << r.Texto();
    }

    // Closes with TotalRegistros as the line's own number; BBV also writes that count in 2 to 11
    // and the sum of the amounts in 12 to 30.
    void Trailer(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        RegistroRemessa r(400, QStringLiteral("trailer"));
        r.Fixo(1, QStringLiteral("9"));
        switch (m_banco) {
        case BancoTres::Bandeirantes: r.Brancos(2, 393); break;
        case BancoTres::Unibanco: r.Zeros(2, 393); break;
        case BancoTres::BBV: r.Numero(2, 10, c.TotalRegistros).Valor(12, 19, c.TotalValores).Brancos(31, 364); break;
        }
        r.Numero(395, 6, c.TotalRegistros);
        linhas << r.Texto();
    }

    RegraArquivo Regra(const ContextoRemessa& c) const override
    {
        // The opening text has to match the one Header passes to Header400, cedilla included, or
        // rule and file would disagree for Bandeirantes.
        RegraArquivo r = Regra400({QStringLiteral("102")}, m_banco == BancoTres::Bandeirantes ? QStringLiteral("01REMESSA01COBRANÇA")
                                                                                             : QStringLiteral("01REMESSA01COBRANCA"));
        // An empty title is enough here, because the question is whether the run leaves gaps in
        // the numbering, not what one title holds.
        r.lacunas = EscritorRemessa::RegistrosExtras(c, TituloReceber()) > 0;
        return r;
    }

private:
    // Agreement, portfolio and variation joined without separators, from the run's parameters
    // rather than the account. They share 12 columns, from 129 in the header and from 87 in the
    // detail, so both places send the same code.
    static QString convenioBBV(const ContextoRemessa& c)
    {
        return c.parametros.Convenio + c.parametros.Carteira + c.parametros.Variacao;
    }

    BancoTres m_banco;
};

}

// The only way to the class from another source file, since it sits in an unnamed namespace.
std::unique_ptr<EscritorRemessa> NovoEscritorBBV() { return std::make_unique<EscritorTresBancos>(BancoTres::BBV); }

std::unique_ptr<EscritorRemessa> NovoEscritorBandeirantes() { return std::make_unique<EscritorTresBancos>(BancoTres::Bandeirantes); }

std::unique_ptr<EscritorRemessa> NovoEscritorUnibanco() { return std::make_unique<EscritorTresBancos>(BancoTres::Unibanco); }

}
