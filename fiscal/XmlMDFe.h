#pragma once
// The MDF-e XML document (layout 3.00, model 58, road transport) of a
// stored manifest, written by hand one element per line (EscritorXml): UTF-8
// without a declaration, markup escaped, texts through the MDF-e accent
// table (TabelaAcentos::Pares28) where the layout removes accents, numbers
// with a point whatever the locale. Then completed with the library's
// QR-code supplement.
#include "fiscal/ChaveAcesso.h"
#include "fiscal/DocumentoFiscal.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace db { class Database; }

namespace fiscal {

inline const QString NamespaceMDFe = QStringLiteral("http://www.portalfiscal.inf.br/mdfe");
inline const QString MensagemMDFeSemDocumentos = QStringLiteral("MDFe sem documentos.");

// One manifest with what its document reads: the header (`CidadeIBGE`
// added: the name of its loading municipality), the document rows in their
// order (each with its consignee's `Nome`, `UF`, `Cidade`, `IBGECidade`,
// `CEP`), the route states in entry order and the company row.
struct ManifestoMDFe {
    Registro cabecalho;
    QList<Registro> documentos;
    QStringList percurso;
    Registro empresa;
    bool operator==(const ManifestoMDFe&) const = default;
};

// Throws ErroFiscal when the manifest or the company row does not exist.
ManifestoMDFe LerManifesto(db::Database& banco, qlonglong mdfe);

// The manifest's key as issued on `emissao`: its year and month and the
// numeric code come from the issue date (the authority refuses a key whose
// month is not that of `dhEmi`), model 58, the series "0" + `SerieNF` (a
// series that is not a whole number stops with the conversion message), N
// from `Documento`. Throws ErroFiscal, also for a manifest without
// documents (MensagemMDFeSemDocumentos).
ChaveAcesso ChaveMDFe(const ManifestoMDFe& m, const QDate& emissao);
// The issue date of an authorised manifest: the day of the emission time
// its header keeps ("dd/MM/yyyy hh:mm:ss" or "yyyy-MM-ddThh:mm:ss"); none
// before the manifest is authorised.
std::optional<QDate> DataEmissaoMDFe(const ManifestoMDFe& m);
// The key the manifest goes by in its events and reprints: the key stored
// when its document was written; for a manifest written before keys were
// stored, the key of its issue day (DataEmissaoMDFe), or of `hoje` before
// it is authorised.
ChaveAcesso ChaveDoManifesto(const ManifestoMDFe& m, const QDate& hoje);
// The key of a carried CT-e: the one stored with the row when picked, else
// built from the row (model 57, the company's series, no contingency).
QString ChaveCTeDoDocumento(const Registro& documento, const Registro& empresa);

// Settings of the predominant product ([BDados] MDFeProduto, MDFeEAN, MDFeNCM).
struct ProdutoMDFe {
    QString xProd;
    QString cEAN;
    QString NCM;
};
ProdutoMDFe ProdutoMDFeConfigurado();

struct OpcoesXmlMDFe {
    std::function<QDateTime()> relogio;   // `dhEmi` and `dhIniViagem`; empty: the machine's clock
    ProdutoMDFe produto = ProdutoMDFeConfigurado();
    int ambiente = 2;                     // tpAmb: 1 production, 2 homologation
};

// The environment of the installation's electronic documents ([BDados]
// TipoCTe): 1 production, else 2 homologation, as the CT-e goes.
int AmbienteConfigurado();

// What keeps a manifest with documents from being written as the authority
// takes it, each named for the clerk (documents unloading in more than one
// state); empty when it can be written.
QStringList CamposFaltandoMDFe(const ManifestoMDFe& m);
QString MensagemCamposFaltandoMDFe(const QStringList& faltam);

struct CorpoXmlMDFe {
    ChaveAcesso chave;
    QByteArray bytes;                     // from "<MDFe ...>" to "</infMDFe>"
    QString nomeArquivo() const { return chave.chave + QStringLiteral("-mdfe.xml"); }
};

// Throws ErroFiscal (no documents, the check's refusal, a value that does
// not fit the key, a stored CT-e key that is not a key).
CorpoXmlMDFe EscreverXmlMDFe(const ManifestoMDFe& m, const OpcoesXmlMDFe& opcoes);
// The body, the supplement (one line as it came; none when empty) and "</MDFe>".
QByteArray CompletarXmlMDFe(const QByteArray& corpo, const QString& suplemento);

}
