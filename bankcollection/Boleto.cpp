/*
 * Turns a charge account and a title into the values of a bank slip: nosso número, its printed
 * form, free field, bar code and digitable line. The public builders lead to one shared routine,
 * which recognises the bank, keeps or makes the number, formats it, assembles the free field and
 * only then asks for the bar code. A helper object shared by these steps collects the free field
 * and the first fault, so one bad field refuses the slip. The freight and contract variants
 * override only the banks where they differ and otherwise fall through to the receivables rules.
 * GerarBoleto adds the database side: read the counter, build, then advance.
 */
#include "bankcollection/Boleto.h"

#include "bankcollection/CodigoBarras.h"
#include "bankcollection/DigitosBancarios.h"
#include "core/Rotinas.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

// Builds one slip's texts for one account, keeping the first fault it meets:
// a field that must be a number and is not, or a part of the free field that
// has not its exact width in digits.
class Montagem {
public:
    // The free field has 25 digits, so the appends in Parte fit the reserved space.
    explicit Montagem(const ContaCobranca& conta) : m_conta(conta) { m_livre.reserve(25); }

    const QString& erro() const { return m_erro; }
    const QString& livre() const { return m_livre; }

    // The numeric value of a field as text without leading zeros ("0" when
    // empty). A text that is not a number is a fault of the account.
    QString N(const QString& texto, const QString& campo)
    {
        // Empty text is let through here and becomes "0" below. Only text with something other
        // than digits is a fault, and "0" is then returned so that the building can go on to its
        // end.
        if (!texto.isEmpty() && !SoDigitos(texto)) {
            Falha(u"%1 \"%2\" não é um número."_qs.arg(campo, texto));
            return u"0"_qs;
        }
        // The loop stops before the last character, so "000" gives "0" and not an empty text;
        // "00120" gives "120".
        qsizetype i = 0;
        while (i < texto.size() - 1 && texto[i] == u'0') ++i;
        return texto.isEmpty() ? u"0"_qs : texto.mid(i);
    }

    // ZE(n, N(texto)): the number zero-padded, never cut.
    QString ZN(int largura, const QString& texto, const QString& campo)
    {
        // Stripping before padding makes surplus stored zeros harmless: "000001234" at width 7
        // becomes "1234" and then "0001234". A number that is really too long stays too long, and
        // Parte then reports it.
        return ZerosEsquerdaTexto(largura, N(texto, campo));
    }

    // The counter zero-padded to the width of the bank's nosso número; a
    // counter with more digits than the width has run out of numbers.
    QString Contador(int largura)
    {
        const QString t = QString::number(m_conta.NN);
        // At width 5 the counter 99999 still fits and 100000 is a fault. Cutting it instead would
        // repeat numbers already handed out.
        if (t.size() > largura)
            Falha(u"contador de nosso número %1 excede %2 dígitos."_qs.arg(t).arg(largura));
        return ZerosEsquerdaTexto(largura, t);
    }

    // Appends one part of the free field, which must be `largura` digits.
    void Parte(const QString& texto, int largura, const QString& campo)
    {
        // The part's width is checked before it is appended, because a part one digit short would
        // shift the ones after it in the bar code.
        if (m_erro.isEmpty() && (texto.size() != largura || !SoDigitos(texto)))
            Falha(u"%1 \"%2\" deve ter %3 dígitos no código de barras."_qs.arg(campo, texto).arg(largura));
        // Appended even when faulty, so livre() means something only while erro() is empty.
        m_livre += texto;
    }

    void Falha(const QString& texto)
    {
        // The first fault is kept because later ones are often its consequences, such as a wrong
        // width after a missing date.
        if (m_erro.isEmpty())
            m_erro = u"Conta de cobrança %1 (%2): %3"_qs.arg(m_conta.Operacao, m_conta.Descricao, texto);
    }

private:
    // Held by reference: the account must outlive this object, and Contador reads the NN it holds
    // at that moment.
    const ContaCobranca& m_conta;
    QString m_erro;
    QString m_livre;
};

// Field names for the fault messages. Parts made of fixed digits pass an empty name.
const QString cAgencia = u"Agência"_qs;
const QString cConta = u"Conta"_qs;
const QString cDigitoConta = u"Dígito da conta"_qs;
const QString cDigitoAgencia = u"Dígito da agência"_qs;
const QString cCarteira = u"Carteira"_qs;
const QString cConvenio = u"Convênio"_qs;
const QString cNossoNumero = u"Nosso número"_qs;
const QString cPosto = u"Posto"_qs;
const QString cVencimento = u"Vencimento"_qs;


// Chooses between Caixa's two forms by the length of the agreement as stored, leading zeros
// included. The numbering and the free field must both use this test, since the free field picks
// digits by their position in the number.
bool ConvenioCurto(const ContaCobranca& c) { return c.Convenio.size() < 11; }

QString TodosMenosUltimoComTraco(const QString& t)
{
    // "12345" becomes "1234-5".
    return t.isEmpty() ? t : t.chopped(1) + u'-' + t.right(1);
}

// A new nosso número from the counter, by bank.
QString NovoNossoNumero(Banco banco, const ContaCobranca& c, const TituloBoleto& t, Montagem& m)
{
    const qint64 nn = c.NN;
    switch (banco) {
    case Banco::Bradesco: {
        // Eleven digits and one check digit, without a dash. The digit also covers the carteira,
        // so the same counter under another carteira gets another digit.
        const QString z = m.Contador(11);
        return z + Modulo11Bradesco(c.Carteira + z);
    }
    case Banco::Itau: {
        const QString z = m.Contador(8);
        // Counter 123 gives "00000123-" and the digit. The free field takes the first eight
        // characters, so the padded number must stay in front.
        return z + u'-' + Modulo10(c.Agencia + c.CC + c.Carteira + z);
    }
    case Banco::Nordeste:
        // The text holds the padded counter, but the digit is computed over the counter without
        // padding.
        return m.Contador(7) + Modulo11Nordeste(QString::number(nn));
    case Banco::Unibanco:
        return m.Contador(10) + Modulo11UnibancoNossoNumero(QString::number(nn));
    case Banco::Real:
        return QString::number(nn);
    case Banco::BancoDoBrasil:
        // A six-digit agreement leaves five digits for the counter (6 + 5 = 11); otherwise the
        // counter has ten. CampoLivre makes the same choice and expects these widths.
        return c.Convenio.size() == 6 ? m.Contador(5) : m.Contador(10);
    case Banco::HSBC: {
        // Five digits of agreement, five of counter and the check digit make the 11 digits that
        // CampoLivre requires. The counter therefore runs out after 99999.
        const QString dez = m.ZN(5, c.Convenio.left(5), cConvenio) + m.Contador(5);
        return dez + Modulo11HSBC(dez);
    }
    case Banco::Caixa: {
        if (ConvenioCurto(c)) {
            // Carteira, fifteen digits and a check digit. CampoLivre later reads this text by
            // position, which works out only with a two-digit carteira in front.
            const QString base = c.Carteira + m.Contador(15);
            return base + Modulo11(base);
        }
        const QString z = m.Contador(9);
        // The digit is taken over the nine counter digits without the leading "9". The contract
        // copy includes the "9", so the two cannot share this line.
        return u"9"_qs + z + Modulo11(z);
    }
    case Banco::Sicoob: {
        const QString z = m.Contador(7);
        // The digit covers 21 digits: agency (4), account with its digit (10) and number (7). Only
        // the number and the digit are stored.
        const QString entrada = m.ZN(4, c.Agencia, cAgencia) + m.ZN(10, c.CC + c.DGCC, cConta) + z;
        return z + u'-' + Modulo11Sicoob(entrada);
    }
    case Banco::Rural: {
        const QString z = m.Contador(7);
        return z + Modulo11CodigoBarras(z);
    }
    case Banco::Santander: {
        const QString z = m.Contador(12);
        return z + u'-' + Modulo11Santander(z);
    }
    case Banco::Sicredi: {
        // The issue year is part of the number, so a title without an issue date cannot get one.
        if (!t.Emissao.isValid()) {
            m.Falha(u"título sem data de emissão para o nosso número."_qs);
            return {};
        }
        const QString ano = t.Emissao.toString(u"yy"_qs);
        const QString z = m.Contador(5);
        const QString entrada = m.ZN(4, c.Agencia, cAgencia) + m.ZN(2, c.Posto, cPosto)
            + m.ZN(5, c.Convenio.left(5), cConvenio) + ano + u'2' + z;
        // A title issued in 2024 with counter 123 gives "24/200123-" and the digit. Without its
        // punctuation that is nine digits, the width CampoLivre asks for.
        return ano + u"/2"_qs + z + u'-' + Modulo11UnibancoNossoNumero(entrada);
    }
    default: break;
    }
    // A bank without a case above gets an empty number.
    return {};
}

// Formats a number that is either new or kept from the title, so it works on the text's positions
// and not on the counter.
QString NossoNumeroImpresso(Banco banco, const ContaCobranca& c, const QString& nn, Montagem& m)
{
    switch (banco) {
    case Banco::Bradesco:
        // Cuts the twelve digits into 2, 9 and 1: with carteira 09, "00000000123" and digit D
        // print as "09/00/000000123-D".
        return c.Carteira + u'/' + nn.left(2) + u'/' + nn.mid(2, 9) + u'-' + nn.mid(11, 1);
    case Banco::Itau:
        return c.Carteira + u'/' + nn;
    case Banco::Nordeste:
    case Banco::Caixa:
        return TodosMenosUltimoComTraco(nn);
    case Banco::Unibanco:
        // The last digit is computed again over "1" and the whole number; CampoLivre puts the same
        // digit at the end of the free field.
        return u"1 / "_qs + nn + u" / "_qs + Modulo11UnibancoNossoNumero(u"1"_qs + nn);
    case Banco::BancoDoBrasil:
        return c.Convenio.size() == 6 ? c.Convenio + nn + u" - "_qs + Modulo11BB(c.Convenio + nn)
                                      : c.Convenio + nn;
    case Banco::HSBC:
        return u"0"_qs + nn;
    case Banco::Sicoob:
        return m.ZN(4, c.Agencia, cAgencia) + m.ZN(10, c.CC + c.DGCC, cConta) + nn;
    default:
        break;
    }
    return nn;
}

// The 25 digits of the bank's free field, by bank.
void CampoLivre(Banco banco, const ContaCobranca& c, const TituloBoleto& t, const QString& nn, Montagem& m)
{
    // Some stored numbers carry dashes or a slash, which may not enter the bar code: "24/200123-4"
    // becomes "242001234".
    const QString digitosNN = SomenteNumeros(nn);
    // The widths in each case add up to 25, for instance 4 + 2 + 11 + 7 + 1 for Bradesco. Changing
    // one width means changing another, and the order of the calls is the order of the digits.
    switch (banco) {
    case Banco::Bradesco:
        m.Parte(m.ZN(4, c.Agencia.left(4), cAgencia), 4, cAgencia);
        m.Parte(c.Carteira, 2, cCarteira);
        m.Parte(nn.left(11), 11, cNossoNumero);
        m.Parte(m.ZN(7, c.CC, cConta), 7, cConta);
        m.Parte(u"0"_qs, 1, {});
        break;
    case Banco::Itau:
        m.Parte(c.Carteira, 3, cCarteira);
        m.Parte(nn.left(8), 8, cNossoNumero);
        // Computed again from the current account fields instead of being read from the number, so
        // a kept number gets a digit that fits the account being printed.
        m.Parte(Modulo10(c.Agencia + c.CC + c.Carteira + nn.left(8)), 1, cNossoNumero);
        m.Parte(c.Agencia, 4, cAgencia);
        m.Parte(c.CC, 5, cConta);
        m.Parte(c.DGCC, 1, cDigitoConta);
        m.Parte(u"000"_qs, 3, {});
        break;
    case Banco::Nordeste:
        m.Parte(c.Agencia, 4, cAgencia);
        m.Parte(c.CC, 7, cConta);
        m.Parte(c.DGCC, 1, cDigitoConta);
        m.Parte(m.ZN(7, nn.left(7), cNossoNumero), 7, cNossoNumero);
        // A kept number of only seven characters has no eighth one; N turns the empty text into
        // "0".
        m.Parte(m.ZN(1, nn.mid(7, 1), cNossoNumero), 1, cNossoNumero);
        m.Parte(m.ZN(2, c.Carteira, cCarteira), 2, cCarteira);
        m.Parte(u"000"_qs, 3, {});
        break;
    case Banco::Unibanco:
        m.Parte(c.Carteira, 2, cCarteira);
        // Reported before the part is built, so the user reads about the missing date and not
        // about an empty text of the wrong width.
        if (!t.Vencimento.isValid()) m.Falha(u"título sem data de vencimento."_qs);
        m.Parte(t.Vencimento.toString(u"yyMMdd"_qs), 6, cVencimento);
        m.Parte(c.Agencia, 4, cAgencia);
        m.Parte(c.DGAgencia, 1, cDigitoAgencia);
        m.Parte(nn, 11, cNossoNumero);
        m.Parte(Modulo11UnibancoNossoNumero(u"1"_qs + nn), 1, cNossoNumero);
        break;
    case Banco::Real: {
        const QString n13 = m.ZN(13, digitosNN, cNossoNumero);
        m.Parte(c.Agencia, 4, cAgencia);
        m.Parte(c.CC, 7, cConta);
        // The digit uses the number already padded to 13, the same text that is appended next.
        m.Parte(Modulo10(n13 + c.Agencia + c.CC), 1, cNossoNumero);
        m.Parte(n13, 13, cNossoNumero);
        break;
    }
    case Banco::BancoDoBrasil:
        if (c.Convenio.size() == 6) {
            m.Parte(c.Convenio, 6, cConvenio);
            m.Parte(m.ZN(5, nn, cNossoNumero), 5, cNossoNumero);
            m.Parte(m.ZN(4, c.Agencia, cAgencia), 4, cAgencia);
            m.Parte(m.ZN(8, c.CC, cConta), 8, cConta);
            m.Parte(m.ZN(2, c.Carteira, cCarteira), 2, cCarteira);
        } else {
            m.Parte(u"000000"_qs, 6, {});
            m.Parte(c.Convenio, 7, cConvenio);
            m.Parte(nn, 10, cNossoNumero);
            m.Parte(c.Carteira, 2, cCarteira);
        }
        break;
    case Banco::HSBC:
        m.Parte(nn, 11, cNossoNumero);
        m.Parte(m.ZN(4, c.Agencia.left(4), cAgencia), 4, cAgencia);
        m.Parte(m.ZN(7, c.CC, cConta), 7, cConta);
        m.Parte(u"001"_qs, 3, {});
        break;
    case Banco::Caixa:
        if (ConvenioCurto(c)) {
            m.Parte(m.ZN(7, c.Convenio.left(7), cConvenio), 7, cConvenio);
            // The number is not copied in one run: its two leading digits are moved in between
            // groups of its digits. The groups are 3 + 1 + 3 + 1 + 9 = 17 digits, all of the
            // number except its check digit.
            m.Parte(nn.mid(2, 3), 3, cNossoNumero);
            m.Parte(nn.mid(0, 1), 1, cNossoNumero);
            m.Parte(nn.mid(5, 3), 3, cNossoNumero);
            m.Parte(nn.mid(1, 1), 1, cNossoNumero);
            m.Parte(nn.mid(8, 9), 9, cNossoNumero);
            // Covers the 24 digits appended so far, so it must stay the last part.
            m.Parte(Modulo11(m.livre()), 1, {});
        } else {
            // Takes the "9" and the nine counter digits and leaves the check digit out.
            m.Parte(nn.left(10), 10, cNossoNumero);
            // With a four-digit agency this keeps the first eleven digits of the agreement, the
            // shortest length that reaches this branch.
            m.Parte((c.Agencia + c.Convenio).left(15), 15, u"Agência e convênio"_qs);
        }
        break;
    case Banco::Sicoob:
        m.Parte(m.ZN(1, c.Carteira, cCarteira), 1, cCarteira);
        m.Parte(m.ZN(4, c.Agencia, cAgencia), 4, cAgencia);
        m.Parte(u"01"_qs, 2, {});
        m.Parte(m.ZN(7, c.CC + c.DGCC, cConta), 7, cConta);
        m.Parte(m.ZN(8, digitosNN, cNossoNumero), 8, cNossoNumero);
        m.Parte(u"001"_qs, 3, {});
        break;
    case Banco::Rural:
        m.Parte(u"0"_qs, 1, {});
        m.Parte(m.ZN(3, c.Agencia, cAgencia), 3, cAgencia);
        m.Parte(m.ZN(9, c.CC, cConta), 9, cConta);
        m.Parte(m.ZN(1, c.DGCC, cDigitoConta), 1, cDigitoConta);
        m.Parte(nn, 8, cNossoNumero);
        m.Parte(u"000"_qs, 3, {});
        break;
    case Banco::Santander:
        m.Parte(u"9"_qs, 1, {});
        m.Parte(m.ZN(7, c.Convenio.left(7), cConvenio), 7, cConvenio);
        m.Parte(m.ZN(13, digitosNN, cNossoNumero), 13, cNossoNumero);
        m.Parte(u"0"_qs, 1, {});
        // Any carteira other than 102 goes out as 101 here, while the contract copy writes it as
        // stored.
        m.Parte(c.Carteira == u"102"_qs ? u"102"_qs : u"101"_qs, 3, {});
        break;
    case Banco::Sicredi:
        m.Parte(u"1"_qs, 1, {});
        m.Parte(m.ZN(1, c.Carteira, cCarteira), 1, cCarteira);
        m.Parte(m.ZN(9, digitosNN, cNossoNumero), 9, cNossoNumero);
        m.Parte(m.ZN(4, c.Agencia, cAgencia), 4, cAgencia);
        m.Parte(m.ZN(2, c.Posto, cPosto), 2, cPosto);
        m.Parte(m.ZN(5, c.Convenio.left(5), cConvenio), 5, cConvenio);
        m.Parte(u"10"_qs, 2, {});
        // The digit over the 24 digits before it; a part added after this line would not be
        // covered.
        m.Parte(Modulo11UnibancoNossoNumero(m.livre()), 1, {});
        break;
    default:
        break;
    }
}

}

bool MantemNossoNumero(const ContaCobranca& conta, const TituloBoleto& titulo)
{
    // A title moved to another account gets a new number, because numbers are built from one
    // account's own counter and fields.
    return titulo.Portador == conta.Operacao && !titulo.NossoNumero.isEmpty();
}

namespace {

// The freight document window's copy: eight banks (the table says which);
// Banco do Nordeste with Modulo11, "-" and "50"; Banco do Brasil always ten
// digits; HSBC from the document's number; Caixa's one form.
bool BancoDoBoletoFreteInterno(Banco b)
{
    const std::optional<BoletoBanco>& boleto = DadosDoBanco(b).boleto;
    return boleto && boleto->frete;
}

QString NumeroDocumentoFrete(const QString& documento, Montagem& m)
{
    return m.N(documento.trimmed(), u"Documento"_qs);
}

// HSBC's nosso número of a freight title: the document's number with two
// Modulo11 digits, the second over a sum with agency, account and due date.
QString NossoNumeroHSBCFrete(const ContaCobranca& c, const QString& documento, const QDate& vencimento, Montagem& m)
{
    const QString d = NumeroDocumentoFrete(documento, m);
    if (d.size() > 12) m.Falha(u"documento \"%1\" excede 12 dígitos."_qs.arg(documento));
    if (!vencimento.isValid()) m.Falha(u"título sem data de vencimento."_qs);
    const QString d1 = Modulo11(d);
    const QString agcc = m.N(c.Agencia + c.CC, u"Agência e conta"_qs);
    // Stops before the sums, so the conversions below see only digits and a valid date.
    if (!m.erro().isEmpty()) return {};
    // The document's number followed by its first digit and a 4, read as one number. If document
    // 123 had first digit 5, this would be 12354.
    const qint64 p = (ZerosEsquerdaTexto(13, d) + d1 + u'4').toLongLong();
    // With agency and account 1234567 and due date 10/03/2025 the sum is 12354 + 1234567 + 100325
    // = 1347246, and the second digit is taken over that.
    const qint64 s = p + agcc.toLongLong() + vencimento.toString(u"ddMMyy"_qs).toLongLong();
    return ZerosEsquerdaTexto(12, d) + d1 + u'4' + Modulo11(QString::number(s));
}

QString NovoNossoNumeroFrete(Banco banco, const ContaCobranca& c, const QString& documento, const QDate& vencimento,
                             Montagem& m)
{
    const QString nnDecimal = QString::number(c.NN);
    switch (banco) {
    case Banco::Nordeste:
        // The dash sits at position 7 and the digit at position 8, where CampoLivreFrete reads it.
        // The receivables copy has no dash and its digit at position 7.
        return m.Contador(7) + u'-' + Modulo11(nnDecimal);
    case Banco::BancoDoBrasil:
        return m.Contador(10);
    case Banco::HSBC:
        return NossoNumeroHSBCFrete(c, documento, vencimento, m);
    case Banco::Caixa:
        // The counter is not padded here; CampoLivreFrete cuts the text at the dash and pads it to
        // ten digits.
        return nnDecimal + u'-' + Modulo11(c.Agencia + c.CC + nnDecimal);
    case Banco::Bradesco: {
        const QString z = m.Contador(11);
        // The dash is already in the stored text, so the printed form only puts the carteira in
        // front. The free field takes the first eleven characters and is not affected by it.
        return z + u'-' + Modulo11Bradesco(c.Carteira + z);
    }
    default:
        // Itaú, Banco Real and Unibanco hand out the same numbers as the
        // receivables window.
        return NovoNossoNumero(banco, c, TituloBoleto{}, m);
    }
}

QString NossoNumeroImpressoFrete(Banco banco, const ContaCobranca& c, const QString& nn, Montagem& m)
{
    switch (banco) {
    case Banco::Bradesco:
    case Banco::Itau:
        return c.Carteira + u'/' + nn;
    case Banco::BancoDoBrasil:
        return c.Convenio + nn;
    case Banco::Nordeste:
    case Banco::Caixa:
        return nn;
    default:
        return NossoNumeroImpresso(banco, c, nn, m);
    }
}

// Day of the year in three digits and the year's last digit (HSBC).
QString JulianoHSBC(const QDate& d)
{
    // 5 February 2025 is day 36 and gives "0365"; 31 December 2024 is day 366 and gives "3664".
    return ZerosEsquerdaTexto(3, QString::number(d.dayOfYear())) + QString::number(d.year() % 10);
}

void CampoLivreFrete(Banco banco, const ContaCobranca& c, const TituloBoleto& t, const QString& documento,
                     const QString& nn, Montagem& m)
{
    switch (banco) {
    case Banco::Nordeste:
        m.Parte(c.Agencia, 4, cAgencia);
        m.Parte(c.CC, 7, cConta);
        m.Parte(c.DGCC, 1, cDigitoConta);
        m.Parte(nn.left(7), 7, cNossoNumero);
        m.Parte(nn.mid(8, 1), 1, cNossoNumero);
        m.Parte(u"50"_qs, 2, {});
        m.Parte(u"000"_qs, 3, {});
        break;
    case Banco::BancoDoBrasil:
        m.Parte(u"000000"_qs, 6, {});
        m.Parte(c.Convenio, 7, cConvenio);
        m.Parte(nn, 10, cNossoNumero);
        m.Parte(c.Carteira, 2, cCarteira);
        break;
    case Banco::HSBC:
        if (!t.Vencimento.isValid()) m.Falha(u"título sem data de vencimento."_qs);
        m.Parte(c.Agencia + c.CC, 7, u"Agência e conta"_qs);
        // The free field carries the document's number itself, not the nosso número built from it.
        m.Parte(m.ZN(13, documento.trimmed(), u"Documento"_qs), 13, u"Documento"_qs);
        m.Parte(JulianoHSBC(t.Vencimento), 4, cVencimento);
        m.Parte(u"2"_qs, 1, {});
        break;
    case Banco::Caixa: {
        // A kept number may have no dash, and is then used whole.
        const qsizetype traco = nn.indexOf(u'-');
        m.Parte(m.ZN(10, traco < 0 ? nn : nn.left(traco), cNossoNumero), 10, cNossoNumero);
        m.Parte(m.ZN(15, (c.Agencia + c.CC).left(15), u"Agência e conta"_qs), 15, u"Agência e conta"_qs);
        break;
    }
    default:
        CampoLivre(banco, c, t, nn, m);
        break;
    }
}

// The contract window's copy: the freight copy's eight banks and
// Santander; the stored nosso número is kept whatever account prints.
bool BancoDoBoletoContratoInterno(Banco b)
{
    const std::optional<BoletoBanco>& boleto = DadosDoBanco(b).boleto;
    return boleto && boleto->contrato;
}

// The receivables window's copy: every bank with a layout slip.
bool BancoDoBoletoReceberInterno(Banco b) { return DadosDoBanco(b).boleto.has_value(); }

QString NovoNossoNumeroContrato(Banco banco, const ContaCobranca& c, Montagem& m)
{
    switch (banco) {
    case Banco::Itau: {
        // Carteira 112 takes its digit over carteira and number only.
        const QString z = m.Contador(8);
        // CampoLivreContrato makes the same distinction for carteira 112; if only one of them
        // changed, the printed number and the bar code would show different digits.
        return z + u'-' + Modulo10(c.Carteira == u"112" ? c.Carteira + z : c.Agencia + c.CC + c.Carteira + z);
    }
    case Banco::Caixa:
        if (!ConvenioCurto(c)) {
            const QString base = u"9"_qs + m.Contador(9);
            return base + Modulo11(base);
        }
        return NovoNossoNumero(banco, c, TituloBoleto{}, m);
    case Banco::Bradesco:
    case Banco::Nordeste:
    case Banco::BancoDoBrasil:
        // The empty document and date are harmless because none of these three banks reads them.
        return NovoNossoNumeroFrete(banco, c, {}, {}, m);
    default:
        // Santander, Banco Real and Unibanco as the receivables window.
        return NovoNossoNumero(banco, c, TituloBoleto{}, m);
    }
}

QString NossoNumeroImpressoContrato(Banco banco, const ContaCobranca& c, const QString& nn, Montagem& m)
{
    // The contract's Caixa number is stored without a dash, so it needs the receivables form,
    // which adds one; the freight form would print it as it stands.
    return banco == Banco::Caixa ? NossoNumeroImpresso(banco, c, nn, m) : NossoNumeroImpressoFrete(banco, c, nn, m);
}

void CampoLivreContrato(Banco banco, const ContaCobranca& c, const TituloBoleto& t, const QString& nn, Montagem& m)
{
    switch (banco) {
    case Banco::Itau:
        // Nothing has been appended yet at this point, so CampoLivre can build the whole field.
        if (c.Carteira != u"112") return CampoLivre(banco, c, t, nn, m);
        m.Parte(c.Carteira, 3, cCarteira);
        m.Parte(nn.left(8), 8, cNossoNumero);
        m.Parte(Modulo10(c.Carteira + nn.left(8)), 1, cNossoNumero);
        m.Parte(c.Agencia, 4, cAgencia);
        m.Parte(c.CC, 5, cConta);
        m.Parte(c.DGCC, 1, cDigitoConta);
        m.Parte(u"000"_qs, 3, {});
        break;
    case Banco::Santander:
        m.Parte(u"9"_qs, 1, {});
        m.Parte(m.ZN(7, c.Convenio.left(7), cConvenio), 7, cConvenio);
        m.Parte(m.ZN(13, SomenteNumeros(nn), cNossoNumero), 13, cNossoNumero);
        m.Parte(u"0"_qs, 1, {});
        m.Parte(c.Carteira, 3, cCarteira);   // as stored
        break;
    case Banco::HSBC:
        // The stored number read as a number (a text is refused).
        if (!t.Vencimento.isValid()) m.Falha(u"título sem data de vencimento."_qs);
        m.Parte(c.Agencia + c.CC, 7, u"Agência e conta"_qs);
        m.Parte(m.ZN(13, nn.trimmed(), cNossoNumero), 13, cNossoNumero);
        m.Parte(JulianoHSBC(t.Vencimento), 4, cVencimento);
        m.Parte(u"2"_qs, 1, {});
        break;
    case Banco::Nordeste:
    case Banco::BancoDoBrasil:
        // These two banks do not use the document's number, so it may be empty; HSBC, which does,
        // has its own case above.
        CampoLivreFrete(banco, c, t, {}, nn, m);
        break;
    default:
        CampoLivre(banco, c, t, nn, m);
        break;
    }
}

enum class CopiaBoleto { Receber, Frete, Contrato };

// The three copies: the bank, the nosso número (kept or new), the free field
// and the bar code; the first fault refuses the whole slip.
DadosBoleto MontarBoletoVariante(CopiaBoleto copia, const ContaCobranca& conta, const TituloBoleto& titulo,
                                 const QString& documento, Currency valor, const QDate& vencimento)
{
    const bool frete = copia == CopiaBoleto::Frete, contrato = copia == CopiaBoleto::Contrato;
    DadosBoleto r;
    r.banco = ReconhecerBanco(conta.Descricao);
    // The same test decides and is handed to the refusal message, so both speak of the banks of
    // this window.
    bool (*const imprime)(Banco) = frete ? BancoDoBoletoFreteInterno
                                   : contrato ? BancoDoBoletoContratoInterno
                                              : BancoDoBoletoReceberInterno;
    if (!imprime(r.banco)) {
        r.banco = Banco::Nenhum;
        r.Erro = MensagemBancoNaoSuportado(conta.Descricao, imprime);
        return r;
    }
    if (contrato && r.banco == Banco::HSBC && titulo.NossoNumero.trimmed().isEmpty()) {
        // Where a new HSBC number's sequence would come from is not known.
        r.Erro = u"Título sem nosso número HSBC: boleto não emitido."_qs;
        return r;
    }
    Montagem m(conta);
    // The contract copy keeps a stored number whatever account prints; the other two keep it only
    // when the title is borne by this account.
    const bool mantem = contrato ? !titulo.NossoNumero.isEmpty() : MantemNossoNumero(conta, titulo);
    // Matters only when a number is to be made: the minus sign would otherwise end up in the
    // number's text.
    if (!mantem && conta.NN < 0)
        m.Falha(u"contador de nosso número negativo (%1)."_qs.arg(conta.NN));
    // The title's own due date goes into the number, while `vencimento`, perhaps an updated date,
    // is used only for the bar code's due factor.
    const QString nn = mantem     ? titulo.NossoNumero
                       : frete    ? NovoNossoNumeroFrete(r.banco, conta, documento, titulo.Vencimento, m)
                       : contrato ? NovoNossoNumeroContrato(r.banco, conta, m)
                                  : NovoNossoNumero(r.banco, conta, titulo, m);
    const QString impresso = frete      ? NossoNumeroImpressoFrete(r.banco, conta, nn, m)
                             : contrato ? NossoNumeroImpressoContrato(r.banco, conta, nn, m)
                                        : NossoNumeroImpresso(r.banco, conta, nn, m);
    if (frete) CampoLivreFrete(r.banco, conta, titulo, documento, nn, m);
    else if (contrato) CampoLivreContrato(r.banco, conta, titulo, nn, m);
    else CampoLivre(r.banco, conta, titulo, nn, m);
    // One check after the steps is enough, since they go on after a fault and the first message is
    // kept. Nothing built so far has been copied to the result.
    if (!m.erro().isEmpty()) {
        r.Erro = m.erro();
        return r;
    }
    QString erro;
    // Each step runs only if the one before gave a value, so `erro` still holds the message of the
    // step that failed.
    const auto fator = FatorVencimento(vencimento, &erro);
    const auto campoValor = fator ? CampoValorBoleto(valor, &erro) : std::nullopt;
    // The dereference relies on the bank test above, which accepts only banks that have a slip
    // entry in the table.
    const BoletoBanco& id = *DadosDoBanco(r.banco).boleto;
    const auto codigo = campoValor ? MontarCodigoBarras(id.prefixo, *fator, *campoValor, m.livre(), &erro) : std::nullopt;
    if (!codigo) {
        r.Erro = erro;
        return r;
    }
    r.NumeroNovo = !mantem;
    r.NossoNumero = nn;
    r.NossoNumeroImpresso = impresso;
    r.CodigoBarras = *codigo;
    r.LinhaDigitavel = LinhaDigitavel(*codigo);
    r.NomeBanco = id.nome;
    r.CodigoBanco = id.codigo;
    return r;
}

}

DadosBoleto MontarBoleto(const ContaCobranca& conta, const TituloBoleto& titulo, Currency valor,
                         const QDate& vencimento)
{
    return MontarBoletoVariante(CopiaBoleto::Receber, conta, titulo, {}, valor, vencimento);
}

bool BancoDoBoletoFrete(Banco banco) { return BancoDoBoletoFreteInterno(banco); }

DadosBoleto MontarBoletoFrete(const ContaCobranca& conta, const TituloBoleto& titulo, const QString& documento,
                              Currency valor, const QDate& vencimento)
{
    return MontarBoletoVariante(CopiaBoleto::Frete, conta, titulo, documento, valor, vencimento);
}

bool BancoDoBoletoContrato(Banco banco) { return BancoDoBoletoContratoInterno(banco); }

DadosBoleto MontarBoletoContrato(const ContaCobranca& conta, const TituloBoleto& titulo, Currency valor,
                                 const QDate& vencimento)
{
    return MontarBoletoVariante(CopiaBoleto::Contrato, conta, titulo, {}, valor, vencimento);
}

namespace {

std::optional<qint64> LerContadorNN(const QSqlDatabase& db, const QString& operacao, QString* erro)
{
    QSqlQuery q(db);
    q.prepare(u"SELECT NN FROM Operacoes WHERE Operacao = ?"_qs);
    q.addBindValue(operacao);
    // Tells a failed query from an account that is not there: without a database error, the
    // missing row is the reason.
    if (!q.exec() || !q.next()) {
        *erro = q.lastError().isValid()
            ? u"Erro ao ler o nosso número da conta %1: %2"_qs.arg(operacao, q.lastError().text())
            : u"Conta de cobrança %1 não encontrada."_qs.arg(operacao);
        return std::nullopt;
    }
    // Read as a floating value and rounded to the nearest whole number. An empty NN counts as 0.
    return qint64(std::llround(q.value(0).toDouble()));
}

}

DadosBoleto GerarBoleto(const QSqlDatabase& db, const ContaCobranca& conta, const TituloBoleto& titulo,
                        Currency valor, const QDate& vencimento)
{
    // Neither case needs the counter: a kept number uses none, and a bank without a slip is
    // refused by MontarBoleto with its usual message.
    if (MantemNossoNumero(conta, titulo) || !DadosDoBanco(ReconhecerBanco(conta.Descricao)).boleto)
        return MontarBoleto(conta, titulo, valor, vencimento);

    // Another workstation may take the same number between our read and our
    // update; the update then finds another value and we read again.
    constexpr int tentativas = 5;
    for (int i = 0; i < tentativas; ++i) {
        QString erro;
        const auto nn = LerContadorNN(db, conta.Operacao, &erro);
        if (!nn) {
            DadosBoleto r;
            r.Erro = erro;
            return r;
        }
        // The caller's NN may be old, so the slip is built from a copy holding the value just
        // read.
        ContaCobranca atual = conta;
        atual.NN = *nn;
        DadosBoleto r = MontarBoleto(atual, titulo, valor, vencimento);
        // The slip is built before the counter moves, so a fault in a field uses up no number.
        if (!r.Erro.isEmpty()) return r;
        // Passes the value that was read, so the counter moves only if it still holds it. If two
        // stations read 500, one advances it and the other reads again and builds a new slip.
        if (AvancarContadorNN(db, conta.Operacao, *nn, &erro)) {
            r.ContadorTomado = *nn;
            return r;
        }
        // A message means a real database error and ends the run; no message means the value had
        // changed, and the loop tries again.
        if (!erro.isEmpty()) {
            // Clears the slip already built, so its number cannot be taken for one that was handed
            // out.
            r = DadosBoleto();
            r.Erro = erro;
            return r;
        }
    }
    DadosBoleto r;
    r.Erro = u"O nosso número da conta %1 está sendo usado por outra estação; tente novamente."_qs.arg(conta.Operacao);
    return r;
}
