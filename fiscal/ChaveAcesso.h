#pragma once
// The 44-digit access key of an electronic freight document (CT-e, model
// 57) and of a cargo manifest (MDF-e, model 58): state code, "yyMM" of the
// issue, the issuer's 14-digit CNPJ, model, 3-digit series, 9-digit number,
// emission type "1", the 8-digit numeric code and the check digit.
//
// A value that does not fit its width is refused with a message naming the
// field (ErroFiscal), and so is a company state without a state code: a key
// of another length would be rejected by the authority and would name files
// that no later operation finds.
#include "fiscal/DocumentoFiscal.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace fiscal {

inline const QString ModeloCTe = QStringLiteral("57");
inline const QString ModeloMDFe = QStringLiteral("58");
inline constexpr int64_t SerieContingencia = 999;

struct DadosChave {
    QString uf;          // the company's state ("SP")
    QDate emissao;
    QString cgc;         // the company's CNPJ as stored (punctuation allowed)
    QString modelo;      // ModeloCTe or ModeloMDFe
    int64_t serie = 0;
    int64_t numero = 0;
};

struct ChaveAcesso {
    QString chave;       // 44 digits
    QString cUF;         // 2
    QString codigoNumerico;   // cCT / cMDF: 8
    QString digito;      // the last digit
    int64_t serie = 0;
    int64_t numero = 0;
    QString semDigito() const { return chave.left(43); }   // names the document's files
};

// The numeric code: dd and MM of the issue date, the last three digits of
// the nine-digit number, then their Modulo11 digit. The same for CT-e and
// MDF-e, so the same row always gives the same code.
QString CodigoNumerico(const QDate& emissao, int64_t numero);

// The number N: the digits of "0" + the stored number, as a whole number.
int64_t NumeroDoDocumento(const QString& documento);
// The series: 999 in contingency; otherwise the whole-number value of the
// company's `SerieNF`, 0 when it is empty or not a whole number.
int64_t SerieDoDocumento(bool contingencia, const QString& serieNF);

// Builds the key. Throws ErroFiscal naming the field that does not fit.
ChaveAcesso MontarChave(const DadosChave& dados);

// The parts of a 44-digit key (whatever built it); nullopt when it is not
// 44 digits with its check digit.
std::optional<ChaveAcesso> DecomporChave(const QString& chave);
bool ChaveValida(const QString& chave);
// Why `chave` is no key of a CT-e a complement of values can complement:
// not 44 digits with their check digit, a document of another model than
// 57, a state or a month of issue that do not exist. Empty when it is one;
// else the fault in words, for a message that names the key.
QString DefeitoChaveCTeComplementado(const QString& chave);

// The CT-e key of a freight document: the key stored in `ChaveCTe` when the
// document has one (a later change of the company's series must not change
// it), else the key built from the document and company rows.
ChaveAcesso ChaveCTe(const DocumentoFiscal& doc);

}
