// Banco Inter remittance in 400 columns, contract window only: header, one
// detail per contract title, trailer. The file is numbered from
// ECF.SeqArquivoBBV, the number its name carries ("CI400_001_").
#include "bankcollection/Remessa.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"

namespace remessa {

namespace {

const QString kDataInter = QStringLiteral("ddMMyy");

// The contract window folds accents with its own table.
QString limpoInter(const QString& texto) { return Maiusculas(Acentuacao(texto, TabelaAcentos::Pares16)); }

class EscritorInter : public EscritorRemessa {
public:
    void Header(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        // The run takes the number before it names the file; a run that has
        // not takes it here, in its transaction.
        if (c.SequenciaArquivo <= 0)
            c.SequenciaArquivo = core::ProximoContadorEmpresa(*c.banco, core::ContadorEmpresa::SeqArquivoBBV).numero;
        if (c.SequenciaArquivo > 9999999)
            throw RegistroFixo::Erro(QStringLiteral("O número do arquivo (%1) passou de 9999999 e não cabe nas posições 111 a 117. "
                                                    "Ajuste o sequencial SeqArquivoBBV da tabela ECF.")
                                         .arg(c.SequenciaArquivo));
        RegistroRemessa r = Header400();
        r.Brancos(27, 20)
            .Texto(47, 30, limpoInter(c.empresa.RazaoSocial))
            .Fixo(77, QStringLiteral("077INTER")).Brancos(85, 10)
            .Data(95, c.hoje, kDataInter)
            .Brancos(101, 10)
            .Numero(111, 7, c.SequenciaArquivo)
            .Brancos(118, 277)
            .Fixo(395, QStringLiteral("000001"));
        linhas << r.Texto();
    }

    void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) override
    {
        const ContaCobranca& k = c.conta;
        const EmpresaCobranca& e = c.empresa;
        RegistroRemessa r(400, QStringLiteral("detalhe do título %1 (documento %2)").arg(t.Chave2).arg(t.Documento));
        if (!t.Vencimento.isValid())
            throw RegistroFixo::Erro(QStringLiteral("Vencimento está vazio(a) (posições 121 a 126)."));
        const QDate diaSeguinte = t.Vencimento.addDays(1);
        // The account and its digit as one number of up to ten digits (read
        // as text, so any ten digits fit).
        r.Fixo(1, QStringLiteral("1")).Brancos(2, 19)
            .Fixo(21, QStringLiteral("1120001"))
            .NumeroDeTexto(28, 10, (k.CC + k.DGCC).left(10), QStringLiteral("Conta e dígito"), true)
            .Texto(38, 25, QString::number(t.Chave2))
            .Brancos(63, 3);
        if (e.PercentualMulta > 0) {
            // Hundredths of the percentage, any further fraction dropped.
            const qint64 multa = PercentualCentesimos(e.PercentualMulta, false);
            if (multa > 9999)
                throw RegistroFixo::Erro(QStringLiteral("Percentual de multa da empresa (%1) não cabe nas posições 80 a 83.").arg(e.PercentualMulta));
            r.Fixo(66, QStringLiteral("2")).Zeros(67, 13).Numero(80, 4, multa);
        } else {
            r.Zeros(66, 18);
        }
        r.Data(84, diaSeguinte, kDataInter)
            .Zeros(90, 11)
            .Zeros(101, 8)
            .Fixo(109, QStringLiteral("01"))
            .Texto(111, 10, Maiusculas(t.Documento))
            .Data(121, t.Vencimento, kDataInter)
            .Valor(127, 13, t.Valor)
            .Fixo(140, QStringLiteral("60      01N         "));
        const qint64 juros = JurosDiaCentavos(t.Valor, t.Taxa);
        if (juros > 0) r.Fixo(160, QStringLiteral("1")).Centavos(161, 13, juros).Fixo(174, QStringLiteral("0000"));
        else r.Zeros(160, 18);
        const bool pessoa = t.Pessoa.trimmed() == u"F";
        const QString cgc = SomenteNumeros(t.CGC);
        // A person's CPF spread over 14 digits: its first nine, "000", its
        // tenth and eleventh.
        r.Data(178, diaSeguinte, kDataInter)
            .Zeros(184, 24)
            .Zeros(208, 13)
            .Fixo(221, pessoa ? QStringLiteral("01") : QStringLiteral("02"))
            .NumeroDeTexto(223, 14, pessoa ? cgc.left(9) + QStringLiteral("000") + cgc.mid(9, 2) : cgc.left(14),
                           QStringLiteral("CNPJ/CPF do cliente"), true)
            .Texto(237, 40, limpoInter(t.Nome))
            .Texto(277, 40, limpoInter(t.Endereco) + limpoInter(t.Cidade) + limpoInter(t.UF))
            .Texto(317, 8, SomenteNumeros(t.CEP).left(8))
            .Brancos(325, 70)
            .Numero(395, 6, c.NumeroDetalhe + 1);
        linhas << r.Texto();
    }

    void Trailer(ContextoRemessa& c, LinhasRemessa& linhas) override
    {
        RegistroRemessa r(400, QStringLiteral("trailer"));
        r.Fixo(1, QStringLiteral("9")).Numero(2, 6, c.TotalRegistros).Brancos(8, 387).Numero(395, 6, c.TotalRegistros);
        linhas << r.Texto();
    }

    RegraArquivo Regra(const ContextoRemessa&) const override { return Regra400({QStringLiteral("1")}); }
};

}

std::unique_ptr<EscritorRemessa> NovoEscritorInter() { return std::make_unique<EscritorInter>(); }

}
