/*
 * Builds, checks and takes apart 44-digit access keys. ChaveCTe takes the key stored in the
 * document through DecomporChave, or collects the fields and has MontarChave join them at fixed
 * widths and close them with a Modulo11 digit. DecomporChave reads the parts back by position, so
 * a change of width in one must be made in the other. A value that does not fit throws ErroFiscal
 * when building; a key that fails its check gives nullopt when reading.
 */
#include "fiscal/ChaveAcesso.h"

#include "core/Rotinas.h"
#include "fiscal/ErroFiscal.h"

#include <limits>

namespace fiscal {

namespace {

// Zero-filled to the width; a value with more digits stops the key.
QString larguraFixa(int64_t valor, int largura, const QString& campo, const QString& mostrado)
{
    // A minus sign would land among the digits, so negatives are refused too. For the series, of
    // width 3, 999 passes and 1000 throws.
    if (valor < 0 || QString::number(valor).size() > largura)
        throw ErroFiscal(QStringLiteral("%1 (%2) não cabe em %3 dígitos da chave de acesso; corrija o cadastro.")
                             .arg(campo, mostrado)
                             .arg(largura));
    return ZerosEsquerdaCurto(valor, largura);
}

}

QString CodigoNumerico(const QDate& emissao, int64_t numero)
{
    // Number 1234 issued on 5 March gives "0503" + "234"; the Modulo11 digit of "0503234" is the
    // eighth.
    const QString sete = emissao.toString(QStringLiteral("ddMM")) + ZerosEsquerdaCurto(numero, 9).right(3);
    return sete + Modulo11(sete);
}

int64_t NumeroDoDocumento(const QString& documento)
{
    // The "0" in front makes a document without digits number 0 instead of a failed conversion,
    // and changes no other value.
    const QString digitos = SomenteNumeros(QStringLiteral("0") + documento);
    bool ok = false;
    const qlonglong n = digitos.toLongLong(&ok);
    // More digits than a 64-bit number holds: certainly too wide for the key.
    return ok ? n : std::numeric_limits<int64_t>::max();
}

int64_t SerieDoDocumento(bool contingencia, const QString& serieNF)
{
    if (contingencia) return SerieContingencia;
    bool ok = false;
    const int s = serieNF.trimmed().toInt(&ok);
    // A negative series passes here and is refused later by larguraFixa.
    return ok ? s : 0;
}

ChaveAcesso MontarChave(const DadosChave& d)
{
    ChaveAcesso c;
    // Trimmed and in capitals, so " sp " is looked up as "SP".
    c.cUF = CodigoUF(d.uf.trimmed().toUpper());
    if (c.cUF.isEmpty())
        throw ErroFiscal(QStringLiteral("O estado da empresa (\"%1\") não é uma UF conhecida; corrija o cadastro da empresa.")
                             .arg(d.uf));
    if (!d.emissao.isValid())
        throw ErroFiscal(QStringLiteral("O documento não tem data de emissão; a chave de acesso depende dela."));
    const QString cnpjDigitos = SomenteNumeros(d.cgc);
    QString cnpj;
    // Read as a number: leading zeros do not count towards the width.
    QString semZeros = cnpjDigitos;
    while (semZeros.size() > 1 && semZeros.startsWith(u'0')) semZeros.remove(0, 1);
    // Fifteen digits of which the first is a zero still pass, as fourteen remain.
    if (semZeros.size() > 14)
        throw ErroFiscal(QStringLiteral("O CNPJ da empresa (%1) tem mais de 14 dígitos; corrija o cadastro da empresa.")
                             .arg(d.cgc));
    cnpj = ZerosEsquerdaTexto(14, semZeros.isEmpty() ? QStringLiteral("0") : semZeros);
    c.serie = d.serie;
    c.numero = d.numero;
    const QString serie = larguraFixa(d.serie, 3, QStringLiteral("A série"), QString::number(d.serie));
    const QString numero = larguraFixa(d.numero, 9, QStringLiteral("O número do documento"), QString::number(d.numero));
    c.codigoNumerico = CodigoNumerico(d.emissao, d.numero);
    // The widths add up to 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 = 43, and the check digit makes 44. The
    // model is joined as given, so the caller must supply exactly two digits.
    const QString corpo = c.cUF + d.emissao.toString(QStringLiteral("yyMM")) + cnpj + d.modelo + serie + numero +
                          QStringLiteral("1") + c.codigoNumerico;
    c.digito = Modulo11(corpo);
    c.chave = corpo + c.digito;
    return c;
}

std::optional<ChaveAcesso> DecomporChave(const QString& chave)
{
    // Past this test the text is known to be 44 digits, so the cuts and conversions below need no
    // checks of their own.
    if (!ChaveAcessoConfere(chave)) return std::nullopt;
    ChaveAcesso c;
    c.chave = chave;
    c.cUF = chave.left(2);
    // Positions count from zero: 22 to 24 series, 25 to 33 number, 34 emission type, 35 to 42
    // numeric code, 43 check digit.
    c.serie = chave.mid(22, 3).toLongLong();
    c.numero = chave.mid(25, 9).toLongLong();
    c.codigoNumerico = chave.mid(35, 8);
    c.digito = chave.right(1);
    return c;
}

bool ChaveValida(const QString& chave)
{
    return DecomporChave(chave).has_value();
}

QString DefeitoChaveCTeComplementado(const QString& chave)
{
    // Comes first because the model is cut out by position, which means something only in a key of
    // the right length.
    if (!ChaveValida(chave)) return QStringLiteral("não é uma chave de acesso válida");
    const QString modelo = chave.mid(20, 2);
    if (modelo != ModeloCTe)
        return QStringLiteral("é de um documento modelo %1; um complemento de valores complementa um CT-e, modelo %2")
            .arg(modelo, ModeloCTe);
    return DefeitoEstadoOuMesDaChave(chave);
}

ChaveAcesso ChaveCTe(const DocumentoFiscal& doc)
{
    const QString guardada = doc.vendas.Texto(QStringLiteral("ChaveCTe")).trimmed();
    if (!guardada.isEmpty()) {
        if (const auto c = DecomporChave(guardada)) return *c;
        // A damaged stored key stops the operation instead of being rebuilt: a key built from
        // today's company row might differ from the one the document was issued with.
        throw ErroFiscal(QStringLiteral("A chave do CT-e gravada no conhecimento (%1) não é uma chave de acesso válida.")
                             .arg(guardada));
    }
    DadosChave d;
    d.uf = doc.empresa.Texto(QStringLiteral("UF"));
    d.emissao = doc.vendas.Data(QStringLiteral("Emissao"));
    d.cgc = doc.empresa.Texto(QStringLiteral("CGC"));
    d.modelo = ModeloCTe;
    d.serie = SerieDoDocumento(doc.vendas.Texto(QStringLiteral("ContigenciaNFe")) == u"T",
                               doc.empresa.Texto(QStringLiteral("SerieNF")));
    d.numero = NumeroDoDocumento(doc.vendas.Texto(QStringLiteral("Documento")));
    return MontarChave(d);
}

}
