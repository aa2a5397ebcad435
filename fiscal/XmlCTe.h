#pragma once
// The CT-e XML document (layout 3.00, model 57, road transport) of a stored
// freight document, written by hand one element per line (EscritorXml),
// then completed with the QR-code supplement the CT-e library returns.
//
// Every text is fitted to its element (TextoAjustado: the CT-e accent table,
// no blanks at the ends, cut to the element's length); digits are written
// where the layout takes digits. An optional element whose value cannot
// match its pattern (a fantasy name of one letter, a phone of five digits,
// a foreign postal code) is left out; a required one that cannot is named
// by CamposFaltandoCTe, which the print button asks before the document is
// numbered, and the writer refuses it again. Amounts have two decimals and
// a point whatever the locale.
//
// Beyond the schema, the document keeps the authority's rules: the taker
// is the party who pays (the redispatcher and the consignee in toma4) and
// its registration gives indIEToma; the key of a complemented document
// makes a complement (tpCTe 1) and nothing else does; a normal document
// carries its NF-e, each with a valid key; the CFOP's first digit follows
// the trip, and a service begun outside the issuer's state takes 5.932 or
// 6.932; the company's and each party's city code lies in its state; the
// destination state's share of the ICMS (ICMSUFFim) goes only with an
// interstate provision to a taker that is not a contributor; the date is
// at most six days back and never ahead.
#include "fiscal/ChaveAcesso.h"
#include "fiscal/DocumentoFiscal.h"
#include "platform/fiscal/BibliotecaCTe.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace db { class Database; }

namespace fiscal {

inline const QString NomeHomologacao = QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
inline const QString NamespaceCTe = QStringLiteral("http://www.portalfiscal.inf.br/cte");
inline const QString MensagemErroQRCode = QStringLiteral("Erro ao gerar QRCode");

struct OpcoesXmlCTe {
    QString tipoCTe = QStringLiteral("2");   // [BDados] TipoCTe: "1" production, "2" homologation
    std::function<QDateTime()> relogio;      // the time of `dhEmi`; empty: the machine's clock
};

struct CorpoXmlCTe {
    ChaveAcesso chave;
    QByteArray bytes;                        // from the declaration to "</infCte>"
    QString nomeArquivo() const { return chave.semDigito() + QStringLiteral("-cte.xml"); }
};

// What keeps the document from being written as the authority takes it,
// each named for the clerk: fields the schema requires that the document,
// its parties or the company leave empty or that cannot be fitted ("CFOP do
// conhecimento", "Cidade da empresa" ...) and the rules it breaks ("Informe
// as notas fiscais transportadas" ...), with `hoje` the day it is issued.
// Empty when the CT-e can be written.
QStringList CamposFaltandoCTe(const DocumentoFiscal& doc, const QDate& hoje);
// One message naming every missing field; empty when nothing is missing.
QString MensagemCamposFaltandoCTe(const QStringList& faltam);

// Writes the document up to "</infCte>". Throws ErroFiscal when the check
// refuses it (MensagemCamposFaltandoCTe, on the day of `opcoes.relogio`) or
// a value does not fit the key.
CorpoXmlCTe EscreverXmlCTe(const DocumentoFiscal& doc, const OpcoesXmlCTe& opcoes);

// The body followed by the supplement block (one line, as it came) and "</CTe>".
QByteArray CompletarXmlCTe(const QByteArray& corpo, const QString& blocoSuplemento);

struct XmlCTe {
    CorpoXmlCTe corpo;
    bool completo = false;                   // the supplement came: `bytes` is the whole document
    QByteArray bytes;                        // whole document, or the body alone when not complete
    QString qrCode;                          // the QR-code text for the DACTE
    int status = 0;                          // of infCTeSupl
    QString mensagem;                        // the library's message
};

// The body, then the library's supplement (infCTeSupl with the query
// address, the key, the document's environment and the certificate);
// complete when it answers 6200.
XmlCTe GerarXmlCTe(const DocumentoFiscal& doc, const OpcoesXmlCTe& opcoes, bibliotecacte::ICteLibrary& biblioteca,
                   const QString& enderecoQRCode, const QString& certificado);

// Stores the key and the QR-code text in the document row (`Vendas.Chave` =
// `chave`), once the XML is complete.
void GravarChaveCTe(db::Database& banco, const QString& chave, const QString& chaveCTe, const QString& qrCode);

}
