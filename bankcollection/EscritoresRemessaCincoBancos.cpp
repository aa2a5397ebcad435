// One 400-column arrangement shared by five banks: Banco do Nordeste, HSBC,
// Bicbanco, Banco Daycoval and Banco Fibra. Header, one detail per title
// (Fibra: a detail and a message record) and a trailer; where a field
// differs, the bank's entry in the table below decides. The contract window
// writes the Banco do Nordeste records only, with four fields of its own.
#include "bankcollection/Arredondamentos.h"
#include "bankcollection/Remessa.h"
#include "core/Configuracao.h"
#include "core/Rotinas.h"


namespace remessa {

namespace {

// Writes the header and detail records of five banks through one class, EscritorFamilia400, whose
// BancoFamilia value is given at construction by the factory functions at the end. Wherever a
// field differs, a switch on that value fills the same span of columns in each branch, so the
// shared code after it can go on from a fixed position. Header and Detalhe share the run's context
// and a cached Daycoval code. Fibra appends two lines per title, which RegistrosExtras and Regra
// have to reflect.
enum class BancoFamilia { Nordeste, HSBC, Bicbanco, Daycoval, Fibra };

// Six characters, the width of the date fields in these records.
const QString kDataFamilia = QStringLiteral("ddMMyy");

// Accents are folded before the change of case, so "Ação" becomes "ACAO".
QString limpoFamilia(const QString& texto) { return Maiusculas(SemAcento(texto)); }

// A whole number of percent, halves to the even number (2,5 -> 2; 3,5 -> 4).
qint64 percentualInteiroPar(double v)
{
    // Used for the Banco do Nordeste fine, which has just two columns in the detail.
    return PercentualInteiro(v, bankcollection::arredondamento::PercentualInteiroRemessa);
}

// Banco Daycoval's 12-character code of the company, from the settings.

class EscritorFamilia400 : public EscritorRemessa {
public:
    explicit EscritorFamilia400(BancoFamilia b) : m_banco(b) {}

    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        RegistroRemessa r = Header400();
        // Each branch fills the 20 columns from 27 to 46, since the company name follows at 47 for
        // all five banks. A change to one width must be made up in the same branch.
        switch (m_banco) {
        case BancoFamilia::Nordeste:
            r.ComoGuardado(27, 4, k.Agencia.left(4), QStringLiteral("Agência da conta (4 primeiros caracteres)"))
                .Fixo(31, QStringLiteral("00"))
                .Texto(33, 8, (k.CC + k.DGCC).left(8))
                .Brancos(41, 6);
            break;
        case BancoFamilia::HSBC:
            // The helper writes 18 columns, 27 to 44, and two blanks complete the span.
            agenciaContaHSBC(r, 27, k);
            r.Brancos(45, 2);
            break;
        case BancoFamilia::Bicbanco:
            // The order here is account first and agency last, with the agency cut to three
            // characters.
            r.Fixo(27, QStringLiteral("000"))
                .ComoGuardado(30, 7, (k.CC + k.DGCC).left(7), QStringLiteral("Conta e dígito (7 caracteres)"))
                .Brancos(37, 7)
                .ComoGuardado(44, 3, k.Agencia.left(3), QStringLiteral("Agência da conta (3 primeiros caracteres)"));
            break;
        case BancoFamilia::Daycoval:
            // Read in the header, so a missing setting stops the run before a line is written;
            // Detalhe then reuses the stored value.
            m_codigoDaycoval = codigoDaycoval();
            r.ComoGuardado(27, 12, m_codigoDaycoval, QStringLiteral("Código da empresa no Banco Daycoval")).Brancos(39, 8);
            break;
        case BancoFamilia::Fibra:
            AgenciaConta(r, 27, k, formaFibra());
            r.Brancos(39, 8);
            break;
        }
        r.Texto(47, 30, limpoFamilia(c.empresa.RazaoSocial))
            .Fixo(77, nomeBanco())
            .Data(95, c.hoje, kDataFamilia);
        // Fills columns 101 to 394. Of the five banks, only Bicbanco writes a file number here.
        switch (m_banco) {
        case BancoFamilia::HSBC:
            r.Fixo(101, QStringLiteral("01600BPI  LANCV08")).Brancos(118, 277);
            break;
        case BancoFamilia::Bicbanco: {
            // The bank's counter is taken in the run's transaction; the
            // account's counter numbers the file while it is not behind.
            c.SequenciaBanco = ProximoNumeracaoComIni(*c.banco, QStringLiteral("SequencialBicbanco"));
            // This is the larger of the two: account 48 against bank 50 writes 50, and account 52
            // writes 52. The bank's counter has been taken in either case and stays in
            // SequenciaBanco.
            const qint64 numero = k.SequencialCNAB >= c.SequenciaBanco ? k.SequencialCNAB : c.SequenciaBanco;
            r.Fixo(101, QStringLiteral("01600BPI")).Numero(109, 7, numero).Brancos(116, 279);
            break;
        }
        default:
            r.Brancos(101, 294);
        }
        r.Fixo(395, QStringLiteral("000001"));
        linhas << r.Texto();
    }

    // Builds the record from left to right, alternating shared fields with a switch for those that
    // differ. The line is appended only once complete, so an error thrown on the way leaves no
    // partial record in the list.
    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const bool contrato = c.janela == JanelaCobranca::Contratos;
        const bool temNosso = !t.NossoNumero.trimmed().isEmpty();
        const bool pessoa = t.Pessoa.trimmed() == u"F";
        const QString documento = Maiusculas(t.Documento);
        const QString nomeTitulo = QStringLiteral("detalhe do título %1 (documento %2)").arg(t.Chave2).arg(t.Documento);
        RegistroRemessa r(400, nomeTitulo);
        // Both branches end at column 17, but Banco do Nordeste leaves blank the 14 columns where
        // the others carry the company's tax number.
        if (m_banco == BancoFamilia::Nordeste) {
            r.Fixo(1, QStringLiteral("1  ")).Brancos(4, 14);
        } else {
            r.Fixo(1, QStringLiteral("102"))
                .NumeroDeTexto(4, 14, SomenteNumeros(c.empresa.CGC).left(14), QStringLiteral("CNPJ da empresa"));
        }
        // Identifies the account in columns 18 to 37. The parts repeat those of the header, at
        // other positions and with other filling.
        switch (m_banco) {
        case BancoFamilia::Nordeste:
            r.ComoGuardado(18, 4, k.Agencia.left(4), QStringLiteral("Agência da conta (4 primeiros caracteres)"))
                .Fixo(22, QStringLiteral("00"))
                .Texto(24, 8, k.CC.left(7) + k.DGCC)
                .Numero(32, 2, percentualInteiroPar(c.empresa.PercentualMulta))
                .Brancos(34, 4);
            break;
        case BancoFamilia::HSBC:
            agenciaContaHSBC(r, 18, k);
            r.Brancos(36, 2);
            break;
        case BancoFamilia::Bicbanco:
            r.Fixo(18, QStringLiteral("000"))
                .ComoGuardado(21, 7, (k.CC + k.DGCC).left(7), QStringLiteral("Conta e dígito (7 caracteres)"))
                .Brancos(28, 10);
            break;
        case BancoFamilia::Daycoval:
            // An empty cache can only mean that the code was not read yet, because codigoDaycoval
            // throws rather than return an empty one.
            if (m_codigoDaycoval.isEmpty()) m_codigoDaycoval = codigoDaycoval();
            r.ComoGuardado(18, 12, m_codigoDaycoval, QStringLiteral("Código da empresa no Banco Daycoval")).Zeros(30, 8);
            break;
        case BancoFamilia::Fibra:
            AgenciaConta(r, 18, k, formaFibra());
            r.Brancos(30, 8);
            break;
        }
        // Contracts send the title's key here, the other window the document in capitals.
        r.Texto(38, 25, contrato ? QString::number(t.Chave2) : documento);
        const QString nossoOque = QStringLiteral("Nosso número");
        // The branches share columns 63 to 107 and differ in how they treat the stored number.
        switch (m_banco) {
        case BancoFamilia::Nordeste:
            // Separators are dropped here, so "1234567-8" is written as 12345678; the HSBC,
            // Bicbanco and Daycoval branches pass the number on as stored.
            r.NumeroDeTexto(63, 8, SomenteNumeros(t.NossoNumero), nossoOque, true);
            if (contrato) r.Texto(71, 10, k.Convenio);
            else r.NumeroDeTexto(71, 10, k.Convenio, QStringLiteral("Convênio da conta"), true);
            r.Zeros(81, 19).Brancos(100, 8);
            break;
        case BancoFamilia::HSBC:
            // Read as a number: a stored number with separators is refused.
            r.NumeroDeTexto(63, 11, t.NossoNumero, nossoOque, true).Zeros(74, 34);
            break;
        case BancoFamilia::Bicbanco:
            r.Fixo(63, QStringLiteral("0")).NumeroDeTexto(64, 7, t.NossoNumero, nossoOque, true).Brancos(71, 37);
            break;
        case BancoFamilia::Daycoval:
            r.Zeros(63, 8).NumeroDeTexto(71, 13, t.NossoNumero, nossoOque, true).Brancos(84, 24);
            break;
        case BancoFamilia::Fibra:
            // Fibra gets zeros even when the title has a number.
            r.Zeros(63, 21).Brancos(84, 24);
            break;
        }
        switch (m_banco) {
        case BancoFamilia::Nordeste: {
            const QString carteira2 = k.Carteira2;
            // A Carteira2 of exactly one character is written as it is. An empty or longer one, or
            // the contract window, falls back to 4 or 1 by BoletoEmpresa.
            if (!contrato && carteira2.size() == 1) r.Fixo(108, carteira2);
            else r.Fixo(108, k.BoletoEmpresa == u"T" ? QStringLiteral("4") : QStringLiteral("1"));
            break;
        }
        case BancoFamilia::HSBC: {
            // Takes the first digit found, so "A12" gives 1, and text without digits gives 0 to
            // keep the column filled.
            const QString d = SomenteNumeros(k.Carteira);
            r.Fixo(108, d.isEmpty() ? QStringLiteral("0") : d.left(1));
            break;
        }
        default:
            // Bicbanco, Daycoval and Fibra take this from the run's parameters, not from the
            // account's own fields.
            r.ComoGuardado(108, 1, c.parametros.Carteira, QStringLiteral("Carteira da conta (1 caractere)"));
        }
        r.Fixo(109, QStringLiteral("01"))
            .Texto(111, 10, documento.left(10))
            .DataObrigatoria(121, t.Vencimento, kDataFamilia, QStringLiteral("Vencimento"))
            .Valor(127, 13, t.Valor);
        // Each literal has 11 columns, 140 to 150, and except for Banco do Nordeste starts with
        // the bank number also used in nomeBanco.
        switch (m_banco) {
        case BancoFamilia::Nordeste: r.Fixo(140, QStringLiteral("0000000 01N")); break;
        // HSBC is the one bank whose code depends on the title: 98 when it already has a number,
        // 01 when it has none.
        case BancoFamilia::HSBC: r.Fixo(140, QStringLiteral("39900000") + (temNosso ? QStringLiteral("98N") : QStringLiteral("01N"))); break;
        case BancoFamilia::Bicbanco: r.Fixo(140, QStringLiteral("3200000001N")); break;
        case BancoFamilia::Daycoval: r.Fixo(140, QStringLiteral("7070000001N")); break;
        case BancoFamilia::Fibra: r.Fixo(140, QStringLiteral("2240000001N")); break;
        }
        r.Data(151, t.Emissao, kDataFamilia);
        // Only the HSBC branches use this, here and again at column 392, so the two fields agree
        // on whether to protest.
        const bool naoProtestar = k.Cartorio == u"F";
        switch (m_banco) {
        case BancoFamilia::HSBC: r.Fixo(157, naoProtestar ? QStringLiteral("6500") : QStringLiteral("6575")); break;
        case BancoFamilia::Bicbanco: r.Fixo(157, QStringLiteral("0307")); break;
        case BancoFamilia::Fibra: r.Fixo(157, QStringLiteral("0509")); break;
        default: r.Fixo(157, QStringLiteral("0000"));
        }
        r.Centavos(161, 13, JurosDiaCentavos(t.Valor, t.Taxa));
        // Banco do Nordeste and HSBC get zeros in columns 174 to 179; the other three repeat the
        // due date.
        if (m_banco == BancoFamilia::Nordeste || m_banco == BancoFamilia::HSBC) r.Zeros(174, 6);
        else r.Data(174, t.Vencimento, kDataFamilia);
        r.Zeros(180, 39).Fixo(219, pessoa ? QStringLiteral("01") : QStringLiteral("02"));
        const QString cgc = SomenteNumeros(t.CGC);
        // A person's CPF spread over 14 digits: its first nine, "000", its
        // last two.
        const bool espalhado = pessoa && (contrato || (m_banco != BancoFamilia::Nordeste && m_banco != BancoFamilia::HSBC));
        r.NumeroDeTexto(221, 14, espalhado ? cgc.left(9) + QStringLiteral("000") + cgc.mid(9, 2) : cgc.left(14),
                        QStringLiteral("CNPJ/CPF do cliente"), true);
        // Both forms take 40 columns; Daycoval and Fibra allow 30 for the name and leave the last
        // ten blank.
        if (m_banco == BancoFamilia::Daycoval || m_banco == BancoFamilia::Fibra)
            r.Texto(235, 30, limpoFamilia(t.Nome).left(30)).Brancos(265, 10);
        else
            r.Texto(235, 40, limpoFamilia(t.Nome));
        // HSBC gives up the last two address columns for a fixed "00", so the district still
        // starts at 315.
        if (m_banco == BancoFamilia::HSBC)
            r.Texto(275, 38, limpoFamilia(t.Endereco)).Fixo(313, QStringLiteral("00"));
        else
            r.Texto(275, 40, limpoFamilia(t.Endereco));
        r.Texto(315, 12, limpoFamilia(t.Bairro))
            .Texto(327, 8, SomenteNumeros(t.CEP).left(8))
            .Texto(335, 15, limpoFamilia(t.Cidade))
            .Texto(350, 2, Maiusculas(t.UF).left(2));
        // Fibra's due date takes the last six of the 40 columns that are blank for the others.
        if (m_banco == BancoFamilia::Fibra) r.Brancos(352, 34).Data(386, t.Vencimento, kDataFamilia);
        else r.Brancos(352, 40);
        // Three columns, 392 to 394, complete the record before its number.
        switch (m_banco) {
        case BancoFamilia::Nordeste:
            r.NumeroDeTexto(392, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true).Fixo(394, QStringLiteral("0"));
            break;
        case BancoFamilia::HSBC:
            // Without protest the two day columns are "00"; the closing 9 is the same in both
            // cases.
            if (naoProtestar) r.Fixo(392, QStringLiteral("009"));
            else r.NumeroDeTexto(392, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true).Fixo(394, QStringLiteral("9"));
            break;
        case BancoFamilia::Bicbanco: r.Fixo(392, QStringLiteral("059")); break;
        case BancoFamilia::Daycoval: r.Fixo(392, QStringLiteral("050")); break;
        case BancoFamilia::Fibra: r.Fixo(392, QStringLiteral("05R")); break;
        }
        // One more than the detail's number, because the header already took 000001.
        r.Numero(395, 6, c.NumeroDetalhe + 1);
        linhas << r.Texto();

        // The message must come right after its own detail. This second line is the one
        // RegistrosExtras counts, so the two have to change together.
        if (m_banco == BancoFamilia::Fibra) linhas << MensagensEmpresa400(c, t, QStringLiteral("20"), 69).Texto();
    }

    // Fibra's message record; none for the others, whatever the account's
    // own layout, so every record carries its own number.
    int RegistrosExtras(const ContextoRemessa&, const TituloReceber&) const override
    {
        return m_banco == BancoFamilia::Fibra ? 1 : 0;
    }

    // The strings are the openings of the records Detalhe appends: "1" for Banco do Nordeste,
    // whose record goes on with blanks, "102" for the others, and "20" for Fibra's message. A
    // change to those openings must be repeated here.
    RegraArquivo Regra(const ContextoRemessa&) const override
    {
        if (m_banco == BancoFamilia::Nordeste) return Regra400({QStringLiteral("1")});
        if (m_banco == BancoFamilia::Fibra) return Regra400({QStringLiteral("102"), QStringLiteral("20")});
        return Regra400({QStringLiteral("102")});
    }

private:
    // "0", the agency's first 4 characters, "55", then agency, account and
    // digit together in 11 (the agency once more).
    static void agenciaContaHSBC(RegistroRemessa& r, int posicao, const ContaCobranca& k)
    {
        // Takes 18 columns from the given position, for both the header and the detail. Agency
        // 1234, account 567890 and digit 1 give "0", "1234", "55" and "12345678901"; anything
        // beyond 11 characters in the last part is cut.
        r.Fixo(posicao, QStringLiteral("0"))
            .ComoGuardado(posicao + 1, 4, k.Agencia.left(4), QStringLiteral("Agência da conta (4 primeiros caracteres)"))
            .Fixo(posicao + 5, QStringLiteral("55"))
            .ComoGuardado(posicao + 7, 11, (k.Agencia + k.CC + k.DGCC).left(11), QStringLiteral("Agência, conta e dígito (11 caracteres)"));
    }

    // The first 4 characters of the agency and the first 8 of the account.
    static FormaAgenciaConta formaFibra()
    {
        using F = FormaAgenciaConta;
        // Neither part carries a check digit, and together they take 12 columns, which is why the
        // callers continue at 39 in the header and at 30 in the detail.
        F f;
        f.agencia = {4, F::Digito::Nenhum, F::Leitura::ComoGuardado, true};
        f.conta = {8, F::Digito::Nenhum, F::Leitura::ComoGuardado, true};
        return f;
    }

    QString nomeBanco() const
    {
        // Each text has exactly 18 characters, the bank number and a padded name, because the date
        // follows at column 95.
        switch (m_banco) {
        case BancoFamilia::Nordeste: return QStringLiteral("004B. DO NORDESTE ");
        case BancoFamilia::HSBC: return QStringLiteral("399HSBC           ");
        case BancoFamilia::Bicbanco: return QStringLiteral("320BICBANCO       ");
        case BancoFamilia::Daycoval: return QStringLiteral("707BANCO DAYCOVAL ");
        case BancoFamilia::Fibra: return QStringLiteral("224Banco Fibra S/A");
        }
        // Reached only by a value the switch does not list; a new bank needs its own case, or its
        // name field would be given an empty text.
        return {};
    }

    static QString codigoDaycoval()
    {
        const QString codigo = config::Instalacao().CodigoEmpresaDaycoval;
        // An empty setting stops the run with a message that names the key and the settings file.
        // The key's name is looked up from the field itself, so the message follows a renamed key.
        if (codigo.isEmpty())
            throw RegistroFixo::Erro(QStringLiteral("O código da empresa no Banco Daycoval não está configurado: informe os 12 caracteres "
                                                    "na chave %1 da seção [Quorel] do arquivo %2.")
                                         .arg(QLatin1String(config::ChaveDe(&config::AjustesInstalacao::CodigoEmpresaDaycoval).nome),
                                              config::NomeArquivoIni));
        return codigo;
    }

    // Set by the constructor and not changed afterwards, so one writer serves one bank.
    BancoFamilia m_banco;
    QString m_codigoDaycoval;   // read once a run
};

}

// Like the four functions below, returns a new writer owned by the caller, which starts with no
// Daycoval code cached.
std::unique_ptr<EscritorRemessa> NovoEscritorNordeste() { return std::make_unique<EscritorFamilia400>(BancoFamilia::Nordeste); }

std::unique_ptr<EscritorRemessa> NovoEscritorHSBC() { return std::make_unique<EscritorFamilia400>(BancoFamilia::HSBC); }

std::unique_ptr<EscritorRemessa> NovoEscritorBicbanco() { return std::make_unique<EscritorFamilia400>(BancoFamilia::Bicbanco); }

std::unique_ptr<EscritorRemessa> NovoEscritorDaycoval() { return std::make_unique<EscritorFamilia400>(BancoFamilia::Daycoval); }

std::unique_ptr<EscritorRemessa> NovoEscritorFibra() { return std::make_unique<EscritorFamilia400>(BancoFamilia::Fibra); }

}
