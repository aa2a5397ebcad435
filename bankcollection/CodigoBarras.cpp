/*
 * Builds the bar code of a bank slip and converts it to and from the line people type. The due
 * factor and the amount field are made first, then joined with the bank prefix and free field into
 * 44 digits, from which the digitable line is written. The reverse path checks all the check
 * digits of a typed line before it returns a bar code. Functions that can refuse their input
 * return nullopt and write the reason to the caller's text if one was given.
 */
#include "bankcollection/CodigoBarras.h"

#include "bankcollection/DigitosBancarios.h"
#include "core/Rotinas.h"

#include <algorithm>
#include <cmath>

namespace {

const QDate DataBaseFator(1997, 10, 7);
constexpr int PrimeiroFator = 1000;
// Factors run from 1000 to 9999, which is 9000 values, so the cycle is 9000 and not 10000.
constexpr int CicloFator = 9000;

void Falha(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

}

std::optional<int> FatorVencimento(const QDate& vencimento, QString* erro)
{
    // Must come before the day count: daysTo gives 0 for an invalid date, which would be reported
    // as a date that is too early.
    if (!vencimento.isValid()) {
        Falha(erro, u"Data de vencimento inválida para o boleto."_qs);
        return std::nullopt;
    }
    const qint64 dias = DataBaseFator.daysTo(vencimento);
    if (dias < PrimeiroFator) {
        Falha(erro, u"Vencimento %1 anterior a 03/07/2000: não há fator de vencimento para o boleto."_qs
                        .arg(vencimento.toString(u"dd/MM/yyyy"_qs)));
        return std::nullopt;
    }
    // Day 9999 gives 8999 % 9000 + 1000 = 9999, and day 10000 gives 0 + 1000 = 1000.
    return int((dias - PrimeiroFator) % CicloFator + PrimeiroFator);
}

QDate DataDoFatorVencimento(int fator, const QDate& hoje)
{
    if (fator < PrimeiroFator || fator > PrimeiroFator + CicloFator - 1) return {};
    // The dates of one factor lie 9000 days apart; take the cycle whose date
    // is nearest to today.
    const qint64 diasHoje = DataBaseFator.daysTo(hoje);
    // With today at day 10100, factor 1050 gives 9050 / 9000, rounded to cycle 1 and day 10050,
    // while factor 9990 gives cycle 0 and day 9990.
    qint64 ciclo = qint64(std::llround(double(diasHoje - fator) / CicloFator));
    // A factor more than half a cycle ahead of today would round to -1 and land before the first
    // cycle.
    if (ciclo < 0) ciclo = 0;
    return DataBaseFator.addDays(fator + ciclo * CicloFator);
}

std::optional<QString> CampoValorBoleto(Currency valor, QString* erro)
{
    if (valor < Currency()) {
        Falha(erro, u"Valor negativo não pode ir para o código de barras do boleto."_qs);
        return std::nullopt;
    }
    QString campo = ValorCentavos(10, valor);
    if (campo.size() != 10) {
        Falha(erro, u"Valor %1 não cabe nos 10 dígitos do código de barras do boleto."_qs
                        .arg(valor.rounded(2).toPlainString(2)));
        return std::nullopt;
    }
    return campo;
}

std::optional<QString> MontarCodigoBarras(const QString& prefixo, int fator, const QString& campoValor,
                                          const QString& campoLivre, QString* erro)
{
    const QString textoFator = QString::number(fator);
    const struct { const QString& texto; int largura; const char16_t* nome; } partes[] = {
        {prefixo, 4, u"banco e moeda"},
        {textoFator, 4, u"fator de vencimento"},
        {campoValor, 10, u"valor"},
        {campoLivre, 25, u"campo livre"},
    };
    for (const auto& p : partes) {
        // This also refuses a factor of 0, whose text has one digit instead of four.
        if (p.texto.size() != p.largura || !SoDigitos(p.texto)) {
            Falha(erro, u"Código de barras: %1 \"%2\" deve ter %3 dígitos."_qs
                            .arg(QString::fromUtf16(p.nome), p.texto).arg(p.largura));
            return std::nullopt;
        }
    }
    QString codigo;
    codigo.reserve(44);
    codigo.append(prefixo).append(textoFator).append(campoValor).append(campoLivre);
    // The digit is computed over the 43 digits before it is inserted. From then on the factor
    // starts at index 5, the amount at 9 and the free field at 19, the offsets used by the line
    // routines.
    codigo.insert(4, Modulo11CodigoBarras(codigo));
    return codigo;
}

// The input is not checked here, so the caller must pass a complete 44-digit code.
QString LinhaDigitavel(const QString& c)
{
    // Built in one buffer: a million slips a run make the copies count.
    const QStringView v(c);
    QString linha;
    // Groups of 13, 14 and 14 characters with their blanks, then 1 + 2 + 14, make 58.
    linha.reserve(58);
    QString grupo;
    grupo.reserve(10);
    auto acrescentaGrupo = [&](QStringView a, QStringView b) {
        grupo.clear();
        grupo.append(a).append(b);
        linha.append(QStringView(grupo).left(5)).append(u'.').append(QStringView(grupo).mid(5));
        linha.append(Modulo10(grupo)).append(u"  ");
    };
    acrescentaGrupo(v.left(4), v.mid(19, 5));
    acrescentaGrupo(v.mid(24, 5), v.mid(29, 5));
    acrescentaGrupo(v.mid(34, 5), v.mid(39, 5));
    linha.append(v.mid(4, 1)).append(u"  ").append(v.mid(5, 14));
    return linha;
}

std::optional<QString> CodigoBarrasDaLinha(const QString& linha, QString* erro)
{
    // Read once into a buffer of the 47 digits and checked there: a line is
    // validated as it is typed and for every line of a file, and the copies
    // of each group and field cost more than the check itself.
    char16_t d[47];
    qsizetype n = 0;
    for (QChar ch : linha) {
        const char16_t c = ch.unicode();
        if (c == u'.' || c == u' ') continue;
        if (c < u'0' || c > u'9') {
            Falha(erro, u"Linha digitável com caractere inválido: %1"_qs.arg(linha));
            return std::nullopt;
        }
        // Digits past the 47th are counted but not stored, which keeps the buffer in bounds and
        // lets the message give the real count.
        if (n < 47) d[n] = c;
        ++n;
    }
    if (n != 47) {
        Falha(erro, u"A linha digitável deve ter 47 dígitos; tem %1."_qs.arg(n));
        return std::nullopt;
    }
    // Three groups (9, 10 and 10 digits), each followed by its digit.
    if (DigitoModulo10(QStringView(d, 9)) != QChar(d[9]) || DigitoModulo10(QStringView(d + 10, 10)) != QChar(d[20])
        || DigitoModulo10(QStringView(d + 21, 10)) != QChar(d[31])) {
        Falha(erro, u"Dígito verificador de campo da linha digitável não confere."_qs);
        return std::nullopt;
    }
    // The bar code: bank and currency, general digit, factor and amount,
    // then the free field the groups carry.
    char16_t c[44];
    std::copy_n(d, 4, c);
    c[4] = d[32];
    std::copy_n(d + 33, 14, c + 5);
    std::copy_n(d + 4, 5, c + 19);
    std::copy_n(d + 10, 10, c + 24);
    std::copy_n(d + 21, 10, c + 34);
    // The general digit was computed without itself, so it is left out again before the
    // comparison.
    char16_t semDigito[43];
    std::copy_n(c, 4, semDigito);
    std::copy_n(c + 5, 39, semDigito + 4);
    if (DigitoModulo11CodigoBarras(QStringView(semDigito, 43)) != QChar(c[4])) {
        Falha(erro, u"Dígito verificador geral da linha digitável não confere."_qs);
        return std::nullopt;
    }
    return QString(reinterpret_cast<const QChar*>(c), 44);
}
