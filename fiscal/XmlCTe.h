#pragma once
// The CT-e XML document (layout 3.00, model 57, road transport) of a stored
// freight document, written by hand one element per line (EscritorXml),
// then completed with the QR-code supplement the CT-e library returns.
//
// Texts pass through the CT-e accent table (TabelaAcentos::Pares26: accents
// off, "&" as "E", "°" as a blank) and are escaped; fields the schema takes
// as digits (CNPJ/CPF, CEP, fone, IE other than "ISENTO") are written as
// their digits. Amounts have two decimals and a point whatever the locale.
// The schema refuses empty elements, so an optional one (fantasy name,
// phone, CEP, a party's registration) is left out when it has no value; a
// registration "ISENTO" is written as such for every party.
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

// The fields the schema requires that the document, its parties or the
// company leave empty, each named for the clerk ("CFOP do conhecimento",
// "Cidade da empresa" ...); empty when the CT-e can be written.
QStringList CamposFaltandoCTe(const DocumentoFiscal& doc);
// One message naming every missing field; empty when nothing is missing.
QString MensagemCamposFaltandoCTe(const QStringList& faltam);

// Writes the document up to "</infCte>". Throws ErroFiscal when a required
// field is missing (MensagemCamposFaltandoCTe), a value does not fit the
// key or the complemented key is not a valid key.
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
// address, the key, 1 and the certificate); complete when it answers 6200.
XmlCTe GerarXmlCTe(const DocumentoFiscal& doc, const OpcoesXmlCTe& opcoes, bibliotecacte::ICteLibrary& biblioteca,
                   const QString& enderecoQRCode, const QString& certificado);

// Stores the key and the QR-code text in the document row (`Vendas.Chave` =
// `chave`), once the XML is complete.
void GravarChaveCTe(db::Database& banco, const QString& chave, const QString& chaveCTe, const QString& qrCode);

}
