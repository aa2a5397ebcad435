#pragma once
// The print button of the freight document window: the document gets its
// number and joins the fiscal books, then it is handed to the CT-e issue
// (or its DACTE reprinted) when the installation issues CT-e, or printed on
// the paper form of the installation's profile.
#include "sales/FreightPosting.h"

#include <QString>

namespace db { class Database; }

namespace sales {

inline const QString MensagemSemRegimeTributacao =
    QStringLiteral("Regime de tributação não informado (Simples em \"Arquivo/Parâmetros/Empresa\")");
inline const QString MensagemHomologacaoCTe =
    QStringLiteral("Conhecimento eletrônico em processo de homologação, favor não esquecer.");
inline const QString MensagemCTePendente = QStringLiteral(
    "Esta NFe está pendente de aprovação\r\npara consultar o resultado do processamento pressione F8.");
inline const QString MensagemSemModeloPapel =
    QStringLiteral("Nenhum modelo de conhecimento configurado para este perfil.");

// A stored document before its print: `ER` "T" (its instalments built
// again when it changes) and, while `Documento` still holds the key, the
// next number, all in one transaction so two workstations never share a
// number. An empty `Documento` is left as it is. Refused (db::Stale,
// nothing written, no number taken) unless the document is still as the
// window shows it (ConhecimentoMostrado).
ResultadoNumeracao PrepararImpressao(db::Database& banco, const ConhecimentoMostrado& mostrado);

// What the clerk reads before the print builds the instalments again over
// ones he changed by hand.
inline const QString MensagemParcelasRefeitas = QStringLiteral("As parcelas serão refeitas a partir do frete.");
// True when PrepararImpressao will build the document's instalments again
// and they would come out other than they stand (the clerk changed a due
// date, a value or a cheque). Reads only: the trial rebuild is rolled back.
bool ParcelasSeraoRefeitas(db::Database& banco, const QString& chave);

struct ConfiguracaoImpressao {
    QString cte;          // [BDados] CTe: "Sim" issues CT-e
    QString tipoCTe;      // [BDados] TipoCTe: "2" homologation
    QString porta;        // ImpressoraDOS
    QString logoDANFE;
    QString totalTexto;
};

// Before anything is numbered or marked: a document to be issued as CT-e
// whose required fields are missing is refused with one message naming
// them (shown here); false then. True when the print may go on.
bool ConferirAntesDeNumerar(db::Database& banco, const QString& chave, const ConfiguracaoImpressao& c);

enum class DesfechoImpressao {
    Nada,              // a message said why (regime, pending, not numbered, not available)
    Emitido,           // handed to the CT-e issue
    Reimpresso,        // DACTE of an authorised CT-e again
    ImpressoPapel,     // the paper layout was sent
    FalhaPapel,        // the port or the layout failed (already said)
    SemModelo,         // paper with no layout switch checked
};

// What follows the numbering on a stored, prepared document.
DesfechoImpressao ImprimirConhecimento(db::Database& banco, const QString& chave, const ConfiguracaoImpressao& c);

}
