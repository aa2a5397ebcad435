#pragma once
// Small text and number routines shared by every window, file writer and
// printout: digit filters, zero padding, fixed widths, accents, amounts in
// words, check digits. All are pure functions of their arguments.
//
// Real numbers become text in the general format (formato::FloatToStr: up
// to 15 significant digits, decimal comma, no thousands points). Codes and
// keys that are already digit texts should use the text forms
// (ZerosEsquerdaTexto, PreencheZeros with a text), which never pass through
// a float, so a 20-digit code keeps all of its digits.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"

#include <QString>
#include <cstdint>

// --- Filters -------------------------------------------------------------
QString SomenteNumeros(const QString& texto);              // digits 0-9
QString Sonumero(const QString& texto);                    // digits and commas
QString SomenteNumerosVirgulaPonto(const QString& texto);  // digits, commas, points
QString RetiraTraco(const QString& texto);                 // without "-"
QString RetiraPontos(const QString& texto);                // without "."
QString RetirarBarras(const QString& texto);               // without "|"
QString EntreAspas(const QString& texto);                  // "texto"

// The number in the general format with "," turned into "." (SQL literals
// of numbers that are not bound, and files that want a point).
QString FloatComPonto(double valor);

// --- Zero padding ----------------------------------------------------------
// "0" in front up to the width; a longer text is returned whole.
QString ZerosEsquerda(int largura, double valor);
QString ZerosEsquerdaTexto(int largura, const QString& texto);

// The whole number's decimal text with "0" in front up to the width; a
// longer text is returned whole. One routine for every width: a width above
// ten never pushes digits out of the result.
QString ZerosEsquerdaCurto(int64_t numero, int largura);

// Zero-filled to the width; "99" when the number's text is longer than the
// width (a marker some files expect in place of an overflowing field).
QString PreencheZeros(int largura, double valor);
QString PreencheZeros(int largura, const QString& texto);
QString PreencheZerosAbsoluto(int largura, double valor);
QString PreencheZerosAbsoluto(int largura, Currency valor);

// How ValorCentavos pads the cents: each file names its own.
enum class PreenchimentoCentavos {
    ZerosEsquerda,          // settlement, contracts, freight document
    PreencheZeros,          // SEF file ("99" when too long)
    PreencheZerosAbsoluto,  // accounting export (sign dropped)
};

// The amount in cents (× 100, halves to even) as a 64-bit number, padded.
// A real is taken as the decimal it stands for and rounded once.
QString ValorCentavos(int largura, Currency valor,
                      PreenchimentoCentavos preenchimento = PreenchimentoCentavos::ZerosEsquerda);
QString ValorCentavos(int largura, const Exact& valor,
                      PreenchimentoCentavos preenchimento = PreenchimentoCentavos::ZerosEsquerda);
QString ValorCentavos(int largura, double valor,
                      PreenchimentoCentavos preenchimento = PreenchimentoCentavos::ZerosEsquerda);

// NumeroInteiro formats amount × 100 rounded (halves to even), the
// NumeroInteiro2 variant the amount itself rounded; both as TContarRegistro
// does: the absolute value zero-padded to the width, "-" in front of all.
enum class EscalaNumeroInteiro { Centavos, Unidades };
QString NumeroInteiro(int largura, Currency valor, EscalaNumeroInteiro escala = EscalaNumeroInteiro::Centavos);
QString NumeroInteiro(int largura, const Exact& valor, EscalaNumeroInteiro escala = EscalaNumeroInteiro::Centavos);
QString NumeroInteiro(int largura, double valor, EscalaNumeroInteiro escala = EscalaNumeroInteiro::Centavos);

// trataInteiro: the bank remittance records read the number as unsigned
// 32-bit (-1 is 4294967295); the warehouse sectors keep the sign.
enum class SinalInteiro { ComSinal, SemSinal32 };
QString trataInteiro(int64_t numero, int largura, SinalInteiro sinal = SinalInteiro::ComSinal);

// TContarRegistro's rule: |numero| zero-padded to the width, "-" in front.
QString ContarRegistroTexto(int64_t numero, int largura);

// --- Repetition and widths -------------------------------------------------
QString criaCaracteresSequenciais(QChar caractere, int quantidade);
QString RepeteTexto(const QString& texto, int quantidade);

// Trimmed; shorter: fill text added (largura - length) times, behind when
// preencherAtras, else in front (a fill text of several characters makes it
// longer than the width); otherwise the first `largura` characters.
QString AjustaTamanho(const QString& texto, bool preencherAtras, int largura, const QString& preenchimento);
// Trimmed; shorter: blanks behind up to width + 1 (one blank more than the
// width, as the production sheet's columns expect); else cut to the width.
QString CompletaBrancos(const QString& texto, int largura);
// Blanks (or the fill text repeated) in front when lado = 1, else behind;
// a longer text is returned whole.
QString CompletarEspacos(int largura, int lado, const QString& texto);
QString Completar(int largura, int lado, const QString& preenchimento, const QString& texto);

// --- Accents ---------------------------------------------------------------
// Each printout and file removes the accents of its own table; the base
// table has 16 pairs (ç á ã é í ó õ ú and capitals), the others add to it.
enum class TabelaAcentos {
    Pares16,              // base
    Pares18CircunflexoA,  // + â Â
    Pares18CircunflexoE,  // + ê Ê
    Pares22,              // + â Â à À ê Ê
    Pares23,              // 22 + º -> "."
    Pares24,              // 22 + "&" -> "E", ° -> " "
    Pares26,              // 22 + ô Ô, "&" -> "E", ° -> " "
    Pares28,              // 26 with ° ª º -> "."
};
QString Acentuacao(const QString& texto, TabelaAcentos tabela = TabelaAcentos::Pares16);

// --- Amounts in words ------------------------------------------------------
enum class TabelaExtenso {
    Minusculas,            // "cinquenta", TExtenso and receipts
    MinusculasCincoenta,   // "cincoenta", freight document
    Capitalizadas,         // "Um", "Cincoenta", "Reais" (joiners in lower case)
    Maiusculas,            // "UM", "CINQUENTA", " E "
};
// A group of exactly three digits in words ("100" Cem, "215" duzentos e quinze).
QString CentenaExtenso(const QString& tresDigitos, TabelaExtenso tabela = TabelaExtenso::Minusculas);
// The amount as the general format writes it ("1234,56"), in words with
// reais and centavos; only two decimals are read (cut, not rounded); zero
// gives an empty text; a negative amount starts with "menos".
QString ValorExtenso(const QString& valor, TabelaExtenso tabela = TabelaExtenso::Minusculas);
QString ValorExtenso(double valor, TabelaExtenso tabela = TabelaExtenso::Minusculas);

// --- XML, check digits, states ---------------------------------------------
// The text between the first start tag and the next end tag; empty when
// the end tag comes first or the start tag never does.
QString BuscaXML(const QString& tagInicio, const QString& xml, const QString& tagFim);

// Weights 2,1,2,1... from the right; products of 10 or more count their
// digit sum; "0" when the sum is a multiple of 10, else 10 - r.
QString Modulo10(const QString& digitos);
// The same digit as a character, read from a view of the digits.
QChar DigitoModulo10(QStringView digitos);
// Weights 2..9 repeating from the right; "0" when r is 0 or 1, else 11 - r.
QString Modulo11(const QString& digitos);
// A fiscal access key (NF-e, CT-e, MDF-e): 44 digits whose last is the
// Modulo11 of the other 43.
bool ChaveAcessoConfere(const QString& chave);
// What the clerk reads when a typed text is no NF-e access key: empty, not
// 44 digits, a check digit that does not match, the key of another model
// than the NF-e's 55 (an NFC-e, 65, is no document a freight carries), or
// one no authority issues (DefeitoEstadoOuMesDaChave); empty when it is one.
QString RecusaChaveNFeDigitada(const QString& texto);
// What 44 digits whose check digit matches still cannot be in a key an
// authority issued: a state code that is no state's (digits 1-2), a month
// of issue outside 01 to 12 (digits 5-6). Empty when neither; else the
// fault in words ("o código de estado 99 não é de nenhum estado", "o mês
// 13 da emissão não existe"), for a message that names the key.
QString DefeitoEstadoOuMesDaChave(const QString& digitos);

// IBGE code of a state abbreviation in capitals ("MT" -> "51"); else empty.
QString CodigoUF(const QString& uf);
