// The Sicredi remittance of the receivables window: Sicredi's own
// arrangement in 400 columns, a header, one detail per title and a trailer.
// Every account the bank table recognises as Sicredi has these records.
#include "bankcollection/Arredondamentos.h"
#include "bankcollection/Remessa.h"
#include "core/Rotinas.h"
#include "platform/base/Exact.h"


namespace remessa {

namespace {

const QString kDataSicrediLonga = QStringLiteral("yyyyMMdd");
const QString kDataSicrediCurta = QStringLiteral("ddMMyy");

QString limpoSicredi(const QString& texto) { return Maiusculas(SemAcento(texto)); }

class EscritorSicredi : public EscritorRemessa {
public:
    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        RegistroRemessa r = Header400();
        r.Texto(27, 5, k.CC.left(5))
            .NumeroDeTexto(32, 14, SomenteNumeros(c.empresa.CGC).left(14), QStringLiteral("CNPJ da empresa"))
            .Brancos(46, 31)
            .Fixo(77, QStringLiteral("748SICREDI"))
            .Brancos(87, 8)
            .Data(95, c.hoje, kDataSicrediLonga)
            .Brancos(103, 8)
            // The account's counter as it stands: the run adds 1 at its end.
            .Numero(111, 7, k.SequencialCNAB)
            .Brancos(118, 273)
            .Fixo(391, QStringLiteral("2.00000001"));
        linhas << r.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        RegistroRemessa r(400, QStringLiteral("detalhe do título %1 (documento %2)").arg(t.Chave2).arg(t.Documento));
        r.Fixo(1, QStringLiteral("1AAA")).Brancos(5, 12).Fixo(17, QStringLiteral("AAA")).Brancos(20, 28);
        // The slip's number, never made up here; none: blanks.
        if (t.NossoNumero.trimmed().isEmpty())
            r.Brancos(48, 9);
        else
            r.NumeroDeTexto(48, 9, SomenteNumeros(t.NossoNumero), QStringLiteral("Nosso número"));
        r.Brancos(57, 6)
            .Data(63, c.hoje, kDataSicrediLonga)
            .Fixo(71, QStringLiteral(" N B0101    0000000000"))
            .Numero(93, 4, multaCentesimos(c.empresa.PercentualMulta))
            .Brancos(97, 12)
            .Fixo(109, QStringLiteral("01"))
            .Texto(111, 10, t.Documento)
            .DataObrigatoria(121, t.Vencimento, kDataSicrediCurta, QStringLiteral("Vencimento"))
            // Cents of the exact amount, fractions of a cent dropped.
            .Centavos(127, 13, t.Valor.raw() / 100)
            .Brancos(140, 9)
            .Fixo(149, QStringLiteral("AN"))
            .Data(151, t.Emissao, kDataSicrediCurta)
            .Fixo(157, k.Cartorio == u"F" ? QStringLiteral("00") : QStringLiteral("06"))
            .NumeroDeTexto(159, 2, k.DiasProtesto, QStringLiteral("Dias de protesto"), true)
            .Centavos(161, 13, JurosDiaCentavos(t.Valor, t.Taxa))
            .Zeros(174, 45)
            .Fixo(219, t.Pessoa.trimmed() == u"F" ? QStringLiteral("10") : QStringLiteral("20"))
            .NumeroDeTexto(221, 14, SomenteNumeros(t.CGC).left(14), QStringLiteral("CNPJ/CPF do cliente"), true)
            .Texto(235, 40, limpoSicredi(t.Nome))
            .Texto(275, 40, limpoSicredi(t.Endereco))
            .Fixo(315, QStringLiteral("00000000000 "))
            .Texto(327, 8, SomenteNumeros(t.CEP).left(8))
            .Fixo(335, QStringLiteral("00000"))
            .Brancos(340, 55)
            .Numero(395, 6, c.NumeroDetalhe + 1);
        linhas << r.Texto();
    }

    void Trailer(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        RegistroRemessa r(400, QStringLiteral("trailer"));
        r.Fixo(1, QStringLiteral("91748")).Texto(6, 5, c.conta.CC.left(5)).Brancos(11, 384).Numero(395, 6, c.TotalRegistros);
        linhas << r.Texto();
    }

    // One record a title, whatever the account's own layout: the records
    // are numbered without gaps.
    int RegistrosExtras(const ContextoRemessa&, const TituloReceber&) const override { return 0; }

    RegraArquivo Regra(const ContextoRemessa&) const override
    {
        return Regra400({QStringLiteral("1AAA")}, QStringLiteral("01REMESSA01COBRANCA"), QStringLiteral("91748"));
    }

private:
    // The fine in hundredths of a percent; a third decimal has no room.
    static qint64 multaCentesimos(double multa)
    {
        const Exact centesimos = Exact::fromDouble(multa) * 100;
        if (centesimos.rounded(bankcollection::arredondamento::MultaSicredi) != centesimos)
            throw RegistroFixo::Erro(QStringLiteral("O percentual de multa da empresa (%1) tem mais de duas casas decimais; "
                                                    "o campo (posições 93 a 96) leva duas.")
                                         .arg(multa));
        return qint64(centesimos.scaled(bankcollection::arredondamento::MultaSicredi));
    }
};

}

std::unique_ptr<EscritorRemessa> NovoEscritorSicredi() { return std::make_unique<EscritorSicredi>(); }

}
