// Bradesco remittance in 400 columns ("BRADESCO" and "BRADESCO(TELE)"):
// header, one detail per title, trailer. The contract window writes the
// same records with its own differences and numbers its files from its own
// counter.
#include "bankcollection/Remessa.h"
#include "core/Numeracao.h"
#include "core/Perfil.h"
#include "core/Rotinas.h"
#include "platform/db/Sql.h"

#include <QRegularExpression>

namespace remessa {

namespace {

// Turns the account, company and title data of a run into fixed-column lines. Header settles the
// file number, leaves it in the context and appends the first line; Detalhe appends one line for
// each title it is given, numbered from the context's detail counter; Regra describes the finished
// file. Both writing methods branch on whether the window is the contract one, and the tele flag
// counts only there. A bad counter or an oversized fine throws RegistroFixo::Erro before the line
// is appended.
const QString kDataBradesco = QStringLiteral("ddMMyy");

// ECF.SeqArquivoBBV as it stands, read in the run's transaction; empty is 0.
qint64 lerSeqArquivoBradesco(db::Database& banco)
{
    // No value at all means the settings table has no row, which stops the run; an empty value is
    // accepted further down.
    const std::optional<QVariant> v = core::LerContador(banco, QStringLiteral("ECF"), QStringLiteral("SeqArquivoBBV"));
    if (!v) throw RegistroFixo::Erro(QStringLiteral("A tabela de configurações ECF está vazia."));
    // The leading zero makes an empty counter read as 0 and leaves others unchanged: "" gives "0",
    // " 42 " gives "042", which is 42. A stored "-5" becomes "0-5" and is refused.
    const QString t = QStringLiteral("0") + v->toString().trimmed();
    // The 18 digits include the zero put in front, so at most 17 stored ones pass, and toLongLong
    // cannot overflow.
    static const QRegularExpression soDigitos(QStringLiteral("^[0-9]{1,18}$"));
    if (!soDigitos.match(t).hasMatch())
        throw RegistroFixo::Erro(QStringLiteral("O sequencial de arquivos (ECF.SeqArquivoBBV) contém \"%1\", que não é um número.")
                                     .arg(v->toString()));
    return t.toLongLong();
}

class EscritorBradesco : public EscritorRemessa {
public:
    explicit EscritorBradesco(bool tele) : m_tele(tele) {}

    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const bool contrato = c.janela == JanelaCobranca::Contratos;
        qint64 numero = 0;
        // The comparison is strict: with both counters at 118 the account's 118 is used and the
        // settings counter is not taken.
        if (!contrato) {
            // The settings counter numbers the files only while it is ahead
            // of the account's own counter (which the run advances at its end).
            if (lerSeqArquivoBradesco(*c.banco) > k.SequencialCNAB)
                numero = core::ProximoContadorEmpresa(*c.banco, core::ContadorEmpresa::SeqArquivoBBV).numero;
            else
                numero = k.SequencialCNAB;
        } else {
            // The contract window takes its number from a company counter without looking at the
            // account's SequencialCNAB, and this is the one place where the tele variant differs.
            numero = core::ProximoContadorEmpresa(*c.banco, m_tele ? core::ContadorEmpresa::SequencialBB
                                                                   : core::ContadorEmpresa::SeqArquivoBBV)
                         .numero;
        }
        c.SequenciaArquivo = numero;
        RegistroRemessa r = Header400();
        // Each field must begin where the previous one ends: 20 columns from 27 lead to 47, and
        // 277 blanks from 118 lead to 395, where the six-digit record number closes the 400. The
        // spaces inside the literals count towards this.
        r.NumeroDeTexto(27, 20, contrato ? c.parametros.Convenio : k.Convenio, QStringLiteral("Código da empresa (convênio)"), !contrato)
            .Texto(47, 30, Maiusculas(acento(c, c.empresa.RazaoSocial)))
            .Fixo(77, QStringLiteral("237BRADESCO       "))
            .Data(95, c.hoje, kDataBradesco)
            .Fixo(101, QStringLiteral("        MX"))
            .Numero(111, 7, numero)
            .Brancos(118, 277)
            .Fixo(395, QStringLiteral("000001"));
        linhas << r.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const bool contrato = c.janela == JanelaCobranca::Contratos;
        const bool nf14 = perfil::Ativo(14), nf69 = perfil::Ativo(69), nf71 = perfil::Ativo(71);
        const bool naoProtestar = k.Cartorio.trimmed() == u"F";
        const QString chave = QString::number(t.Chave2);
        RegistroRemessa r(400, QStringLiteral("detalhe do título %1 (documento %2)").arg(t.Chave2).arg(t.Documento));
        r.Fixo(1, contrato ? QStringLiteral("1") + QString(19, u' ') : QStringLiteral("10000000000000000000"))
            .Fixo(21, QStringLiteral("0"))
            .NumeroDeTexto(22, 3, k.Carteira.left(3), QStringLiteral("Carteira da conta"), true)
            .NumeroDeTexto(25, 5, k.Agencia.left(5), QStringLiteral("Agência da conta"), !contrato)
            .NumeroDeTexto(30, 7, k.CC.left(7), QStringLiteral("Conta corrente"), !contrato)
            .ComoGuardado(37, 1, k.DGCC, QStringLiteral("Dígito da conta"));
        // The contract window sends the title's key in columns 38 to 62 and no fine; the other
        // branch leaves those columns blank and takes the fine from the company. Both end at
        // column 70.
        if (contrato) {
            r.Texto(38, 25, chave).Brancos(63, 3).Fixo(66, QStringLiteral("00000"));
        } else {
            r.Brancos(38, 25).Fixo(63, QStringLiteral("000"));
            const double multa = c.empresa.PercentualMulta;
            if (multa > 0) {
                const qint64 centesimos = PercentualCentesimos(multa, true);
                // The field has four digits for hundredths of a percent: 2.5 is sent as 250, and
                // 99.99 is the largest that fits.
                if (centesimos > 9999)
                    throw RegistroFixo::Erro(QStringLiteral("Percentual de multa da empresa (%1) não cabe nas posições 67 a 70.").arg(multa));
                r.Fixo(66, QStringLiteral("2")).Numero(67, 4, centesimos);
            } else {
                r.Fixo(66, QStringLiteral("00000"));
            }
        }
        // The hyphen goes before the cut to 12, so "12345678901-2" keeps its last digit and is
        // written as "123456789012".
        if (t.NossoNumero.isEmpty() || (nf14 && !contrato))
            r.Zeros(71, 12);
        else
            r.Texto(71, 12, QString(t.NossoNumero).remove(u'-').left(12));
        // Chooses between "2S" and "1S" at column 93. The no-protest setting counts only for
        // contracts, while BoletoEmpresa and profile 461 count only outside them.
        const bool segundaVia = contrato ? (nf69 || nf71 || naoProtestar)
                                         : (k.BoletoEmpresa.trimmed() == u"T" || nf69 || nf71 || perfil::Ativo(461));
        r.Zeros(83, 10)
            .Fixo(93, (segundaVia ? QStringLiteral("2S") : QStringLiteral("1S")) + QString(11, u' ') + QStringLiteral("2  01"))
            .Texto(111, 10, contrato ? chave : t.Documento.left(10))
            .DataObrigatoria(121, t.Vencimento, kDataBradesco, QStringLiteral("Vencimento"))
            .Valor(127, 13, t.Valor)
            .Fixo(140, QStringLiteral("0000000001N"))
            .Data(151, t.Emissao, kDataBradesco);
        const bool semProtesto = nf14 || nf69 || nf71 || naoProtestar;
        // Every branch fills columns 157 to 160. The contract's fixed 05 matches the five days in
        // its message at column 335; the other window takes the days from the account in both
        // places.
        if (semProtesto) r.Fixo(157, QStringLiteral("0000"));
        else if (contrato) r.Fixo(157, QStringLiteral("0605"));
        else r.Fixo(157, QStringLiteral("06")).NumeroDeTexto(159, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true);

        // The freight document's second client when there is one; a title
        // without it goes with its own client, whom the bank can collect.
        const bool segundo = !contrato && (!t.Nome2.trimmed().isEmpty() || !t.CGC2.trimmed().isEmpty());
        // Type, tax number, name, address and postcode all follow the same choice, so the data of
        // two clients is never mixed in one record. A type other than F, blank included, gives
        // "02".
        r.Centavos(161, 13, JurosDiaCentavos(t.Valor, t.Taxa))
            .Zeros(174, 45)
            .Fixo(219, (segundo ? t.Pessoa2 : t.Pessoa).trimmed() == u"F" ? QStringLiteral("01") : QStringLiteral("02"))
            .NumeroDeTexto(221, 14, SomenteNumeros(segundo ? t.CGC2 : t.CGC).left(14), QStringLiteral("CNPJ/CPF do pagador"), true)
            .Texto(235, 40, acento(c, segundo ? t.Nome2 : t.Nome))
            .Texto(275, 40, acento(c, segundo ? t.Endereco2 : t.Endereco))
            .Brancos(315, 12)
            .Texto(327, 8, SomenteNumeros(segundo ? t.CEP2 : t.CEP).left(8));
        // Each branch fills the 60 columns from 335 to 394. Profile 7 is tested first, so outside
        // contracts the company's tax number takes the place of the protest message.
        if (!contrato && perfil::Ativo(7)) {
            r.Fixo(335, QStringLiteral("02"))
                .NumeroDeTexto(337, 14, SomenteNumeros(c.empresa.CGC).left(14), QStringLiteral("CNPJ da empresa"))
                .Brancos(351, 44);
        } else if (nf14 || naoProtestar) {
            r.Brancos(335, 60);
        } else if (contrato) {
            r.Texto(335, 60, QStringLiteral("PROTESTAR APOS 5 DIAS DO VENCIMENTO"));
        } else {
            r.Fixo(335, QStringLiteral("PROTESTAR APOS "))
                .NumeroDeTexto(350, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true)
                .Texto(352, 43, QStringLiteral(" DIAS DO VENCIMENTO"));
        }
        // The header is record 1, so a NumeroDetalhe of 1 is written as record 2.
        r.Numero(395, 6, c.NumeroDetalhe + 1);
        linhas << r.Texto();
    }

    RegraArquivo Regra(const ContextoRemessa& c) const override
    {
        RegraArquivo r = Regra400({QStringLiteral("1")});
        // The rule covers the whole file, so the base class's count is asked for with a default
        // title. If it reports extra records for this context, the rule is told through lacunas.
        r.lacunas = EscritorRemessa::RegistrosExtras(c, TituloReceber()) > 0;
        return r;
    }

private:
    // Accents folded with the window's own table (no case change).
    static QString acento(const ContextoRemessa& c, const QString& texto)
    {
        return c.janela == JanelaCobranca::Contratos ? Acentuacao(texto, TabelaAcentos::Pares16) : SemAcento(texto);
    }

    // Read only by Header, in its contract branch.
    bool m_tele;
};

}

std::unique_ptr<EscritorRemessa> NovoEscritorBradesco() { return std::make_unique<EscritorBradesco>(false); }

// Outside the contract window this writer gives the same records as the one above.
std::unique_ptr<EscritorRemessa> NovoEscritorBradescoTele() { return std::make_unique<EscritorBradesco>(true); }

}
