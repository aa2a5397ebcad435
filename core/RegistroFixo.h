#pragma once
// One record of a fixed-width text file (bank remittances, exchange and
// accounting files): fields are placed by position and width, in order,
// and the record must come out with exactly its declared length.
//
//   RegistroFixo r(400, QStringLiteral("detalhe"));
//   r.Fixo(1, "1").Numero(2, 2, 2).Digitos(4, 14, cnpj).Texto(18, 30, nome)
//    .Valor(48, 13, titulo.Valor).Brancos(61, 334).Numero(395, 6, sequencia);
//   arquivo.write(cp1252::encode(r.Texto()) + "\r\n");
//
// Each field begins exactly where the previous one ended (positions count
// from 1), so a gap, an overlap or a field past the end is caught when the
// record is built, not by the bank. What does not fit refuses with
// RegistroFixo::Erro (a Portuguese text naming the record and the
// positions): a number, a digit text or an amount wider than its field, a
// negative number, a text with non-digits where digits are due. Texts are
// cut to their width instead (the layouts say so), and control characters
// inside a stored text (a line break in an address) become blanks, so a
// record always stays one line.
//
// The record is text; the file writer encodes it (Windows-1252 as a rule).
#include "platform/base/Currency.h"
#include "platform/base/Erro.h"

#include <QDate>
#include <QString>

class RegistroFixo {
public:
    class Erro : public ErroComMensagem {
    public:
        using ErroComMensagem::ErroComMensagem;
    };

    enum class Alinhamento { Esquerda, Direita };
    struct Formato {
        Alinhamento alinhamento = Alinhamento::Esquerda;
        QChar preenchimento = QLatin1Char(' ');
    };

    // `nome` names the record in messages ("header", "detalhe do título 123").
    explicit RegistroFixo(int comprimento, QString nome = {});

    // Text: left-aligned and filled with blanks by default; cut to the width
    // (keeping its first characters) when longer.
    RegistroFixo& Texto(int posicao, int largura, const QString& valor, Formato formato);
    RegistroFixo& Texto(int posicao, int largura, const QString& valor) { return Texto(posicao, largura, valor, Formato()); }
    // Whole number, zero-padded on the left.
    RegistroFixo& Numero(int posicao, int largura, qint64 valor);
    // A text of digits (an account, a CNPJ) zero-padded on the left; the
    // empty text gives zeros.
    RegistroFixo& Digitos(int posicao, int largura, const QString& digitos);
    // Amount in whole cents, zero-padded: 1234,5 in 13 columns is
    // "0000000123450". Valor rounds to cents first (halves to even).
    RegistroFixo& Centavos(int posicao, int largura, qint64 centavos);
    RegistroFixo& Valor(int posicao, int largura, Currency valor);
    // A date in a fixed format ("ddMMyy", "ddMMyyyy", "yyyyMMdd"); a null
    // date fills the field with zeros.
    RegistroFixo& Data(int posicao, const QDate& data, const QString& formato);
    // A constant, exactly as given; its width is its length.
    RegistroFixo& Fixo(int posicao, const QString& texto);
    RegistroFixo& Brancos(int posicao, int largura);
    RegistroFixo& Zeros(int posicao, int largura);

    int Comprimento() const { return m_comprimento; }
    // Next free position (1 + columns filled so far).
    int Posicao() const { return int(m_texto.size()) + 1; }
    // The whole record; refuses while it is shorter than its length.
    QString Texto() const;

private:
    void colocar(int posicao, int largura, const QString& campo);
    [[noreturn]] void recusar(int posicao, int largura, const QString& motivo) const;
    RegistroFixo& digitos(int posicao, int largura, const QString& digitos, const QString& oque);
    int m_comprimento;
    QString m_nome;
    QString m_texto;
};
