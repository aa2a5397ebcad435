/*
 * Turns numbers and texts into the forms that files, documents and messages need: filtered digits,
 * zero-padded fields, texts without accents, amounts in words, check digits and checks of an NF-e
 * key. The overloads for Currency and double convert to Exact or to text and hand over to one
 * version that does the work, and the numeric fields end in ZerosEsquerdaTexto or PreencheZeros,
 * which differ in what they do with a text that is too wide. The accent and word tables are
 * constant once built, so no call depends on an earlier one.
 */
#include "core/Rotinas.h"

#include "core/Arredondamentos.h"
#include "platform/format/Formato.h"

#include <array>
#include <utility>

namespace {

template <typename Pred>
QString filtrar(const QString& texto, Pred manter)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (manter(c)) r += c;
    return r;
}

// Only the ASCII digits pass, unlike QChar::isDigit, which takes digits of other scripts too.
// valorDigito and the check digits subtract the code of "0" and rely on this.
bool digito(QChar c) { return c >= u'0' && c <= u'9'; }

QString semCaractere(QString texto, QChar c)
{
    texto.remove(c);
    return texto;
}

QString valorAbsoluto(double v) { return formato::FloatToStr(v < 0 ? -v : v); }

}

QString SomenteNumeros(const QString& texto) { return filtrar(texto, digito); }

QString Sonumero(const QString& texto)
{
    return filtrar(texto, [](QChar c) { return digito(c) || c == u','; });
}

QString SomenteNumerosVirgulaPonto(const QString& texto)
{
    return filtrar(texto, [](QChar c) { return digito(c) || c == u',' || c == u'.'; });
}

QString RetiraTraco(const QString& texto) { return semCaractere(texto, u'-'); }
QString RetiraPontos(const QString& texto) { return semCaractere(texto, u'.'); }
QString RetirarBarras(const QString& texto) { return semCaractere(texto, u'|'); }
QString EntreAspas(const QString& texto) { return u'"' + texto + u'"'; }

QString FloatComPonto(double valor) { return formato::FloatToStr(valor).replace(u',', u'.'); }

// Pads but never cuts: "12345" in 3 columns comes back whole, so a caller with a fixed width must
// check the size itself, as regras::ProximoCodigo does.
QString ZerosEsquerdaTexto(int largura, const QString& texto)
{
    if (texto.size() >= largura) return texto;
    return QString(largura - texto.size(), u'0') + texto;
}

QString ZerosEsquerda(int largura, double valor) { return ZerosEsquerdaTexto(largura, formato::FloatToStr(valor)); }

QString ZerosEsquerdaCurto(int64_t numero, int largura) { return ZerosEsquerdaTexto(largura, QString::number(numero)); }

// Unlike ZerosEsquerdaTexto, a text wider than the field is not kept: the result is the fixed text
// "99", whatever the width. "42" in 4 columns gives "0042", "12345" gives "99".
QString PreencheZeros(int largura, const QString& texto)
{
    if (texto.size() > largura) return u"99"_qs;
    return ZerosEsquerdaTexto(largura, texto);
}

QString PreencheZeros(int largura, double valor) { return PreencheZeros(largura, formato::FloatToStr(valor)); }

QString PreencheZerosAbsoluto(int largura, double valor) { return PreencheZeros(largura, valorAbsoluto(valor)); }

// Formats the money type directly instead of going through a double; the mask shows up to four
// decimals and drops trailing zeros.
QString PreencheZerosAbsoluto(int largura, Currency valor)
{
    Currency a = valor.raw() < 0 ? -valor : valor;
    return PreencheZeros(largura, formato::FormatFloat(u"0.####"_qs, a));
}

QString ValorCentavos(int largura, Currency valor, PreenchimentoCentavos preenchimento)
{
    return ValorCentavos(largura, Exact(valor), preenchimento);
}

// The amount becomes a whole number of cents and is then padded: 12.34 in 6 columns is 1234,
// "001234". In 3 columns the two PreencheZeros modes give "99", while ZerosEsquerda gives "1234"
// uncut.
QString ValorCentavos(int largura, const Exact& valor, PreenchimentoCentavos preenchimento)
{
    const int64_t centavos = valor.scaled(core::arredondamento::Centavos);
    switch (preenchimento) {
    case PreenchimentoCentavos::PreencheZeros:
        return PreencheZeros(largura, QString::number(centavos));
    case PreenchimentoCentavos::PreencheZerosAbsoluto:
        return PreencheZeros(largura, QString::number(centavos < 0 ? -centavos : centavos));
    case PreenchimentoCentavos::ZerosEsquerda:
        break;
    }
    return ZerosEsquerdaTexto(largura, QString::number(centavos));
}

QString ValorCentavos(int largura, double valor, PreenchimentoCentavos preenchimento)
{
    // The decimal the real stands for, rounded once to cents (not first to
    // the money type's four places and then again).
    return ValorCentavos(largura, Exact::fromDouble(valor), preenchimento);
}

// The sign stands before the padded digits and is not counted in the width: -5 in 4 columns is
// "-0005", five characters.
QString ContarRegistroTexto(int64_t numero, int largura)
{
    // Through unsigned so that the smallest number still has an absolute value.
    uint64_t absoluto = numero < 0 ? uint64_t(0) - uint64_t(numero) : uint64_t(numero);
    QString t = ZerosEsquerdaTexto(largura, QString::number(absoluto));
    return numero < 0 ? u'-' + t : t;
}

QString NumeroInteiro(int largura, Currency valor, EscalaNumeroInteiro escala)
{
    return NumeroInteiro(largura, Exact(valor), escala);
}

// With the scale Centavos -12.34 counts as -1234 and gives "-001234" in 6 columns; otherwise the
// amount is taken in whole units.
QString NumeroInteiro(int largura, const Exact& valor, EscalaNumeroInteiro escala)
{
    const int64_t n = valor.scaled(escala == EscalaNumeroInteiro::Centavos ? core::arredondamento::Centavos
                                                                                  : core::arredondamento::Inteiro);
    return ContarRegistroTexto(n, largura);
}

QString NumeroInteiro(int largura, double valor, EscalaNumeroInteiro escala)
{
    return NumeroInteiro(largura, Exact::fromDouble(valor), escala);
}

QString trataInteiro(int64_t numero, int largura, SinalInteiro sinal)
{
    // SemSinal32 keeps the low 32 bits and reads them without sign, so -1 is written as
    // 4294967295.
    QString t = sinal == SinalInteiro::SemSinal32 ? QString::number(uint32_t(numero)) : QString::number(numero);
    return ZerosEsquerdaTexto(largura, t);
}

QString criaCaracteresSequenciais(QChar caractere, int quantidade)
{
    return quantidade > 0 ? QString(quantidade, caractere) : QString();
}

QString RepeteTexto(const QString& texto, int quantidade)
{
    return quantidade > 0 ? texto.repeated(quantidade) : QString();
}

// Trims first, then cuts or fills. The fill text is repeated once for each missing character, so
// only a fill of one character gives exactly the width: "ab" over a gap of 3 adds six characters.
QString AjustaTamanho(const QString& texto, bool preencherAtras, int largura, const QString& preenchimento)
{
    QString t = texto.trimmed();
    if (t.size() >= largura) return t.left(largura);
    QString fill = RepeteTexto(preenchimento, largura - t.size());
    return preencherAtras ? t + fill : fill + t;
}

QString CompletaBrancos(const QString& texto, int largura)
{
    QString t = texto.trimmed();
    if (t.size() >= largura) return t.left(largura);
    return t + QString(largura - t.size() + 1, u' ');
}

// Neither trims nor cuts, unlike AjustaTamanho. Side 1 puts the fill before the text; any other
// value puts it after.
QString Completar(int largura, int lado, const QString& preenchimento, const QString& texto)
{
    if (texto.size() >= largura) return texto;
    QString fill = RepeteTexto(preenchimento, largura - texto.size());
    return lado == 1 ? fill + texto : texto + fill;
}

QString CompletarEspacos(int largura, int lado, const QString& texto) { return Completar(largura, lado, u" "_qs, texto); }

// --- Accents ---------------------------------------------------------------

namespace {

using Par = std::pair<const char16_t*, const char16_t*>;

// Builds a table in its documented order: the base, with the additions
// placed where each variant puts them.
QList<Par> tabelaAcentos(TabelaAcentos t)
{
    const bool circA = t != TabelaAcentos::Pares16 && t != TabelaAcentos::Pares18CircunflexoE;
    // Compares the order of the enumerators: the tables that include the grave accent must be
    // declared from Pares22 on, and the smaller ones before it.
    const bool crase = t >= TabelaAcentos::Pares22;
    const bool circE = t != TabelaAcentos::Pares16 && t != TabelaAcentos::Pares18CircunflexoA;
    // The number in a table's name is its count of pairs. Pares26 has the 16 that are always
    // there, two each for â, à, ê and ô, and the two signs added in the switch: 16 + 8 + 2.
    const bool circO = t == TabelaAcentos::Pares26 || t == TabelaAcentos::Pares28;

    QList<Par> r = {{u"ç", u"c"}, {u"Ç", u"C"}, {u"á", u"a"}, {u"Á", u"A"}, {u"ã", u"a"}, {u"Ã", u"A"}};
    if (circA) r += {{u"â", u"a"}, {u"Â", u"A"}};
    if (crase) r += {{u"à", u"a"}, {u"À", u"A"}};
    r += {{u"é", u"e"}, {u"É", u"E"}};
    if (circE) r += {{u"ê", u"e"}, {u"Ê", u"E"}};
    r += {{u"í", u"i"}, {u"Í", u"I"}, {u"ó", u"o"}, {u"Ó", u"O"}, {u"õ", u"o"}};
    if (circO) r += {{u"Ô", u"O"}, {u"ô", u"o"}};
    r += {{u"Õ", u"O"}, {u"ú", u"u"}, {u"Ú", u"U"}};
    switch (t) {
    case TabelaAcentos::Pares23:
        r += {{u"º", u"."}};
        break;
    case TabelaAcentos::Pares24:
    case TabelaAcentos::Pares26:
        r += {{u"&", u"E"}, {u"°", u" "}};
        break;
    case TabelaAcentos::Pares28:
        r += {{u"&", u"E"}, {u"°", u"."}, {u"ª", u"."}, {u"º", u"."}};
        break;
    default:
        break;
    }
    return r;
}

// Built once, at the first call. The enumerator's value is the index, so the array must list the
// tables in the order of the enum; a new table needs its place here and in dobraEmCache.
const QList<Par>& tabelaEmCache(TabelaAcentos t)
{
    static const std::array<QList<Par>, 8> tabelas = {
        tabelaAcentos(TabelaAcentos::Pares16), tabelaAcentos(TabelaAcentos::Pares18CircunflexoA),
        tabelaAcentos(TabelaAcentos::Pares18CircunflexoE), tabelaAcentos(TabelaAcentos::Pares22),
        tabelaAcentos(TabelaAcentos::Pares23), tabelaAcentos(TabelaAcentos::Pares24),
        tabelaAcentos(TabelaAcentos::Pares26), tabelaAcentos(TabelaAcentos::Pares28)};
    return tabelas[size_t(t)];
}

// Every pair takes one Latin-1 character to one plain one that no pair
// takes again, so the table's replacements, in any order, are one look-up
// per character: what each character of U+0000-U+00FF becomes (0: kept).
using Dobra = std::array<char16_t, 256>;

// The character on the left of a pair is used as the index, so it must lie below U+0100, and both
// sides must be one character long. Entries not set stay 0, which means "keep".
Dobra dobraDe(TabelaAcentos t)
{
    Dobra d{};
    for (const Par& p : tabelaEmCache(t)) {
        Q_ASSERT(p.first[0] < 256 && p.first[1] == 0 && p.second[1] == 0);
        d[p.first[0]] = p.second[0];
    }
    return d;
}

const Dobra& dobraEmCache(TabelaAcentos t)
{
    static const std::array<Dobra, 8> dobras = {
        dobraDe(TabelaAcentos::Pares16), dobraDe(TabelaAcentos::Pares18CircunflexoA),
        dobraDe(TabelaAcentos::Pares18CircunflexoE), dobraDe(TabelaAcentos::Pares22),
        dobraDe(TabelaAcentos::Pares23), dobraDe(TabelaAcentos::Pares24),
        dobraDe(TabelaAcentos::Pares26), dobraDe(TabelaAcentos::Pares28)};
    return dobras[size_t(t)];
}

}

// Looks for the first character to replace without touching the text, then copies and goes on from
// there. "São" stops at index 1 and gives "Sao"; the length never changes, since each replacement
// is one character for one.
QString Acentuacao(const QString& texto, TabelaAcentos tabela)
{
    const Dobra& dobra = dobraEmCache(tabela);
    const auto troca = [&dobra](char16_t c) { return c < 256 ? dobra[c] : char16_t(0); };
    const QChar* p = texto.constData();
    const qsizetype n = texto.size();
    qsizetype i = 0;
    while (i < n && !troca(p[i].unicode())) ++i;
    // Nothing to replace (most names and addresses): the same text, shared.
    if (i == n) return texto;
    QString r = texto;
    // data() detaches `r` from the caller's text, so the writes below do not reach `texto`.
    QChar* q = r.data();
    for (; i < n; ++i)
        if (const char16_t c = troca(q[i].unicode())) q[i] = QChar(c);
    return r;
}

// --- Amounts in words ------------------------------------------------------

namespace {

// The words of one spelling variant, as UTF-8 bytes that u8 converts. `singular` and `plural` are
// indexed by the group number of ValorExtenso: 0 cents, 1 reais, 2 thousands, up to 5 trillions.
struct Palavras {
    const char* unidades[20];   // 0 unused
    const char* dezenas[10];    // 0, 1 unused
    const char* centenas[10];   // 0 unused
    const char* cem;
    const char* singular[6];
    const char* plural[6];
    const char* e;
    const char* reais;
    const char* deReais;
    const char* menos;
};

const Palavras kMinusculas = {
    {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove", "dez", "onze", "doze",
     "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"},
    {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"},
    {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos", "setecentos",
     "oitocentos", "novecentos"},
    "Cem",
    {"centavo", "real", "mil", "milhão", "bilhão", "trilhão"},
    {"centavos", "reais", "mil", "milhões", "bilhões", "trilhões"},
    " e ", " reais", " de reais", "menos "};

// Takes the table by value, so the change stays in the copy and the base table keeps its own
// spelling of fifty.
Palavras comCincoenta(Palavras p, const char* cincoenta)
{
    p.dezenas[5] = cincoenta;
    return p;
}

const Palavras kMinusculasCincoenta = comCincoenta(kMinusculas, "cincoenta");

const Palavras kCapitalizadas = {
    {"", "Um", "Dois", "Três", "Quatro", "Cinco", "Seis", "Sete", "Oito", "Nove", "Dez", "Onze", "Doze",
     "Treze", "Quatorze", "Quinze", "Dezesseis", "Dezessete", "Dezoito", "Dezenove"},
    {"", "", "Vinte", "Trinta", "Quarenta", "Cincoenta", "Sessenta", "Setenta", "Oitenta", "Noventa"},
    {"", "Cento", "Duzentos", "Trezentos", "Quatrocentos", "Quinhentos", "Seiscentos", "Setecentos",
     "Oitocentos", "Novecentos"},
    "Cem",
    {"Centavo", "Real", "Mil", "Milhão", "Bilhão", "Trilhão"},
    {"Centavos", "Reais", "Mil", "Milhões", "Bilhões", "Trilhões"},
    " e ", " reais", " de reais", "Menos "};

const Palavras kMaiusculas = {
    {"", "UM", "DOIS", "TRÊS", "QUATRO", "CINCO", "SEIS", "SETE", "OITO", "NOVE", "DEZ", "ONZE", "DOZE",
     "TREZE", "QUATORZE", "QUINZE", "DEZESSEIS", "DEZESSETE", "DEZOITO", "DEZENOVE"},
    {"", "", "VINTE", "TRINTA", "QUARENTA", "CINQUENTA", "SESSENTA", "SETENTA", "OITENTA", "NOVENTA"},
    {"", "CENTO", "DUZENTOS", "TREZENTOS", "QUATROCENTOS", "QUINHENTOS", "SEISCENTOS", "SETECENTOS",
     "OITOCENTOS", "NOVECENTOS"},
    "CEM",
    {"CENTAVO", "REAL", "MIL", "MILHÃO", "BILHÃO", "TRILHÃO"},
    {"CENTAVOS", "REAIS", "MIL", "MILHÕES", "BILHÕES", "TRILHÕES"},
    " E ", " REAIS", " DE REAIS", "MENOS "};

const Palavras& palavras(TabelaExtenso t)
{
    switch (t) {
    case TabelaExtenso::MinusculasCincoenta: return kMinusculasCincoenta;
    case TabelaExtenso::Capitalizadas: return kCapitalizadas;
    case TabelaExtenso::Maiusculas: return kMaiusculas;
    case TabelaExtenso::Minusculas: break;
    }
    return kMinusculas;
}

QString u8(const char* s) { return QString::fromUtf8(s); }

int valorDigito(QChar c) { return digito(c) ? c.unicode() - u'0' : 0; }

}

// Says one group of up to three digits: "345" is hundreds 3, tens 4, units 5, "trezentos e
// quarenta e cinco". Shorter texts are padded, longer ones keep their last three digits, and "000"
// gives the empty text.
QString CentenaExtenso(const QString& tresDigitos, TabelaExtenso tabela)
{
    const Palavras& p = palavras(tabela);
    const QString g = tresDigitos.rightJustified(3, u'0').right(3);
    const int c = valorDigito(g[0]), d = valorDigito(g[1]), u = valorDigito(g[2]);
    // Tens and units are read together because 1 to 19 have words of their own: "115" gives du =
    // 15, "cento e quinze". The exact hundred has its own word too, hence the test for du == 0.
    const int du = d * 10 + u;
    QString r;
    if (c == 1 && du == 0) r = u8(p.cem);
    else if (c != 0) r = u8(p.centenas[c]);
    if (du == 0) return r;
    if (!r.isEmpty()) r += u8(p.e);
    if (du >= 20) {
        r += u8(p.dezenas[d]);
        if (u != 0) r += u8(p.e) + u8(p.unidades[u]);
    } else {
        r += u8(p.unidades[du]);
    }
    return r;
}

// Example with the lower-case table: "1.234,56" splits into the groups "056", "234" and "001", and
// reads "um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos".
QString ValorExtenso(const QString& valor, TabelaExtenso tabela)
{
    const Palavras& p = palavras(tabela);
    // A negative amount is said as its absolute value after "menos"; any
    // other character than digits in the whole part (thousands points) is skipped.
    const QString texto = valor.trimmed();
    const bool negativo = texto.startsWith(u'-');
    // 1. Cents: two digits after the comma, cut, one digit counting as tens.
    int virgula = texto.indexOf(formato::SeparadorDecimal);
    QString inteiro = SomenteNumeros(virgula < 0 ? texto : texto.left(virgula));
    QString centavos = virgula < 0 ? u"00"_qs : SomenteNumeros(texto.mid(virgula + 1)).left(2).leftJustified(2, u'0');
    // 2. Groups of three from the right: 0 cents, 1 reais, 2 mil ... 5 trilhão.
    QStringList grupos = {u'0' + centavos};
    while (!inteiro.isEmpty()) {
        grupos << inteiro.right(3).rightJustified(3, u'0');
        inteiro.chop(qMin<qsizetype>(3, inteiro.size()));
    }
    // The noun tables hold six entries, so the loop must not go past group 5.
    const int n = qMin<int>(grupos.size(), 6);
    auto vazio = [&](int i) { return i >= grupos.size() || grupos[i] == u"000"; };
    // 3. Words of each group with its noun; 4. joined from the right.
    QString resultado;
    int achados = 0;
    for (int i = 0; i < n; ++i) {
        if (vazio(i)) continue;
        bool acima = false;
        for (int j = i + 1; j < n; ++j) acima = acima || !vazio(j);
        // A group of 1 takes the singular, except in the reais when something higher was said: 1
        // is "um real", but 1001 is "um mil e um reais".
        bool singular = grupos[i] == u"001" && !(i == 1 && acima);
        QString t = CentenaExtenso(grupos[i], tabela) + u' ' + u8(singular ? p.singular[i] : p.plural[i]);
        // An empty reais group is skipped together with its noun, so a higher group has to say it:
        // 2000 is "dois mil reais" and 2000000 is "dois milhões de reais".
        if (i == 2 && vazio(1)) t += u8(p.reais);
        else if (i > 2 && vazio(1) && vazio(2)) t += u8(p.deReais);
        ++achados;
        // The groups come from the right, so each new one goes in front. Only the last two spoken
        // are joined by "e"; those before them are set off by commas.
        if (achados == 1) resultado = t;
        else if (achados == 2) resultado = t + u8(p.e) + resultado;
        else resultado = t + u", "_qs + resultado;
    }
    // With every group zero nothing was said, and "menos" does not stand alone: an amount of zero
    // gives the empty text.
    if (negativo && !resultado.isEmpty()) resultado = u8(p.menos) + resultado;
    return resultado;
}

// Decimals past the second are cut, not rounded: 2.999 is said with ninety-nine cents.
QString ValorExtenso(double valor, TabelaExtenso tabela) { return ValorExtenso(formato::FloatToStr(valor), tabela); }

// --- XML, check digits, states ---------------------------------------------

QString BuscaXML(const QString& tagInicio, const QString& xml, const QString& tagFim)
{
    QString r;
    bool dentro = false;
    for (qsizetype i = 0; i < xml.size();) {
        // The end tag is looked for first and stops the scan even before the start tag was found,
        // which gives an empty result. An empty end tag never matches, so the text then runs to
        // the end; an empty start tag collects nothing.
        if (!tagFim.isEmpty() && QStringView(xml).mid(i).startsWith(tagFim)) break;
        if (!dentro && !tagInicio.isEmpty() && QStringView(xml).mid(i).startsWith(tagInicio)) {
            dentro = true;
            i += tagInicio.size();
            continue;
        }
        if (dentro) r += xml[i];
        ++i;
    }
    return r;
}

// Weights 2 and 1 alternate from the right, and a product of two digits counts as the sum of them.
// For "18": 8 x 2 = 16 counts 7, 1 x 1 = 1, sum 8, check digit 2. The caller must pass digits
// only, as the characters are not checked.
QChar DigitoModulo10(QStringView digitos)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        int produto = (digitos[i].unicode() - 48) * peso;
        soma += produto >= 10 ? produto / 10 + produto % 10 : produto;
        peso = peso == 2 ? 1 : 2;
    }
    const int r = soma % 10;
    return QChar(u'0' + (r == 0 ? 0 : 10 - r));
}

QString Modulo10(const QString& digitos) { return QString(DigitoModulo10(digitos)); }

// Weights run from 2 to 9 from the right and start again. For "123": 3 x 2 + 2 x 3 + 1 x 4 = 16,
// remainder 5, digit 6.
QString Modulo11(const QString& digitos)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += (digitos[i].unicode() - 48) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    int r = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become "0".
    return r <= 1 ? u"0"_qs : QString::number(11 - r);
}

bool ChaveAcessoConfere(const QString& chave)
{
    // The length and digit tests come first, so Modulo11 only ever gets 43 digits here.
    return chave.size() == 44 && SomenteNumeros(chave) == chave && Modulo11(chave.left(43)) == chave.right(1);
}

// Returns the message to show, or the empty text when the key is accepted. The tests go on the
// digits alone, so a key typed with blanks or dots passes, while the messages quote what was
// typed. The length test must stay ahead of the others, which read digits by position.
QString RecusaChaveNFeDigitada(const QString& texto)
{
    const QString digitado = texto.trimmed();
    const QString digitos = SomenteNumeros(texto);
    if (digitado.isEmpty()) return QStringLiteral("Informe a chave de acesso da NF-e (44 dígitos).");
    if (digitos.size() != 44)
        return QStringLiteral("\"%1\" não é uma chave de acesso de NF-e: a chave tem 44 dígitos.").arg(digitado);
    if (!ChaveAcessoConfere(digitos))
        return QStringLiteral("A chave da NF-e %1 não confere com o seu dígito verificador; confira a chave digitada.")
            .arg(digitado);
    // Digits 21 and 22 of a key name the document's model.
    const QString modelo = digitos.mid(20, 2);
    if (modelo != u"55")
        return QStringLiteral("A chave %1 é de um documento modelo %2; o conhecimento transporta NF-e, modelo 55.")
            .arg(digitado, modelo);
    if (const QString defeito = DefeitoEstadoOuMesDaChave(digitos); !defeito.isEmpty())
        return QStringLiteral("A chave da NF-e %1 não é de uma nota emitida: %2; confira a chave digitada.")
            .arg(digitado, defeito);
    return {};
}

namespace {
// The state codes of IBGE, for the 26 states and the Federal District. DefeitoEstadoOuMesDaChave
// searches by code, CodigoUF by abbreviation.
const std::pair<const char16_t*, const char16_t*> kCodigosUF[] = {
    {u"RO", u"11"}, {u"AC", u"12"}, {u"AM", u"13"}, {u"RR", u"14"}, {u"PA", u"15"}, {u"AP", u"16"},
    {u"TO", u"17"}, {u"MA", u"21"}, {u"PI", u"22"}, {u"CE", u"23"}, {u"RN", u"24"}, {u"PB", u"25"},
    {u"PE", u"26"}, {u"AL", u"27"}, {u"SE", u"28"}, {u"BA", u"29"}, {u"MG", u"31"}, {u"ES", u"32"},
    {u"RJ", u"33"}, {u"SP", u"35"}, {u"PR", u"41"}, {u"SC", u"42"}, {u"RS", u"43"}, {u"MS", u"50"},
    {u"MT", u"51"}, {u"GO", u"52"}, {u"DF", u"53"}};
}

// Returns only a fragment of a sentence, without capital or full stop, because
// RecusaChaveNFeDigitada sets it into its own message; empty means no defect. The year is not
// judged: after a valid state, "2613" is refused for month 13.
QString DefeitoEstadoOuMesDaChave(const QString& digitos)
{
    // Digits 1-2 are the issuing state's code, 3-6 the year and month of issue.
    const QString uf = digitos.left(2);
    bool existe = false;
    for (const auto& par : kCodigosUF) existe = existe || uf == QStringView(par.second);
    if (!existe) return QStringLiteral("o código de estado %1 não é de nenhum estado").arg(uf);
    const QString mes = digitos.mid(4, 2);
    const int m = mes.toInt();
    if (m < 1 || m > 12) return QStringLiteral("o mês %1 da emissão não existe").arg(mes);
    return {};
}

// The abbreviation must match exactly, in capitals and without blanks; anything else gives the
// empty text.
QString CodigoUF(const QString& uf)
{
    for (const auto& [sigla, codigo] : kCodigosUF)
        if (uf == QStringView(sigla)) return QString::fromUtf16(codigo);
    return {};
}
