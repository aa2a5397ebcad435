#pragma once
// Reading of bank statements (OFX 1.x SGML with or without closing tags,
// one-line files, OFX 2.x XML and OFC), apart from their matching against
// the cash book: the statement lines, or the first bad line and why. The
// whole file is read before anything is written, so a bad line changes
// nothing.
#include "platform/base/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace finance::extrato {

// One statement line (`<STMTTRN>` block). Each block starts empty: a tag
// it lacks is never taken from the block before it.
struct LinhaExtrato {
    bool debito = false;        // TRNTYPE "DEBIT"
    QDate data;                 // the day of DTPOSTED
    Currency valor;             // signed, as in the statement
    QString documento;          // CHECKNUM (CHKNUM in OFC), six digits at least when numeric
    QString historico;          // MEMO
    int linha = 0;              // line of the file where the block starts
};

struct LeituraExtrato {
    QList<LinhaExtrato> linhas;
    QString erro;               // empty when the file was read
    int linhaErro = 0;          // line of the file the error names (0: the file)
    bool ok() const { return erro.isEmpty(); }
};

inline const QString MensagemSemLancamentos = QStringLiteral("O arquivo não contém lançamentos de extrato.");

// The longest cheque number kept (the width of `Caixa.Documento`).
inline constexpr int TamanhoDocumento = 30;

// Decodes the bytes by the header (CHARSET/ENCODING, the XML declaration):
// valid UTF-8 is read as UTF-8 even under a Windows-1252 header, as banks
// mislabel their files; anything else as Windows-1252.
QString DecodificarExtrato(const QByteArray& bytes);

// Reads a statement. Never throws; a file that is not a statement, or a
// block with a bad or missing date or amount, a short cheque number that
// is not a number or one longer than TamanhoDocumento, gives `erro` naming
// its line and no lines at all.
LeituraExtrato LerExtrato(const QByteArray& bytes);

// The amount of a TRNAMT text: blanks trimmed, "." or "," as decimal
// separator (with both, the last one is the decimal separator and the
// other groups thousands), an optional sign. Nothing for any other text.
std::optional<Currency> LerValorExtrato(const QString& texto);

// The cheque number as the cash book stores it: a number shorter than six
// digits is zero-padded to six; longer texts are kept. Nothing for a short
// text that is not a number or a text longer than TamanhoDocumento.
std::optional<QString> LerDocumentoExtrato(const QString& texto);

}
