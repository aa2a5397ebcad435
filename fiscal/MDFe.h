#pragma once
// Cargo manifests (MDF-e, model 58): their three tables, the numbering of a
// new manifest, the freight documents a manifest may carry, and the rules
// of adding documents, route states and deleting a manifest. The window
// (UMDFEletronico) and the tests call these directly.
#include "fiscal/XmlMDFe.h"
#include "platform/db/Database.h"
#include "platform/db/Expect.h"
#include "platform/db/Parent.h"
#include "platform/db/Table.h"
#include "platform/base/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace fiscal {

void DeclararTabelasMDFe();

inline const QString MensagemNumeracaoMDFeEsgotada = QStringLiteral("Numeração de MDF-e esgotada.");
inline const QString MensagemMDFeEncerrado = QStringLiteral("MDFe já encerrado");
inline const QString MensagemMDFeCancelado = QStringLiteral("MDFe cancelado");
inline const QString MensagemMDFeAutorizado = QStringLiteral("MDFe já autorizado.");
inline const QString MensagemMDFeNaoAutorizado = QStringLiteral("MDFe não autorizado.");
inline const QString MensagemDocumentoJaIncluido = QStringLiteral("Documento já incluído neste MDFe.");
inline const QString MensagemCTeCanceladoNoMDFe =
    QStringLiteral("O CT-e %1 foi cancelado depois de incluído neste MDFe: retire-o do MDFe antes de enviá-lo.");
// %1 the document, %2 its consignee's state, %3 the manifest's.
inline const QString MensagemOutroEstadoDescarga = QStringLiteral(
    "O conhecimento %1 descarrega em %2 e este MDFe em %3: um MDFe leva somente documentos de um estado de "
    "descarregamento. Inclua-o em outro MDFe.");
inline const QString MensagemExcluirMDFe = QStringLiteral("Deseja excluir?");
inline const QString MensagemExcluirAutorizado =
    QStringLiteral("Este MDFe já foi autorizado e não pode ser excluído.");
inline const QString MensagemMDFeEnviado = QStringLiteral(
    "Este MDFe foi enviado e aguarda o resultado (Registrar MDFe consulta o resultado): seus dados, documentos e "
    "percurso não mudam até lá.");

// Takes the next manifest number ("000001" ...) from `Numeracao.MDFe` in a
// transaction of its own (or the caller's): a manifest whose insert is later
// cancelled leaves a gap. Beyond 999999 it throws db::Error with
// MensagemNumeracaoMDFeEsgotada and writes nothing.
QString NumerarMDFe(db::Database& banco);

// The statement of the document picker: the freight documents issued on
// :Inicio's day (:Inicio <= Emissao < :Fim) that are not cancelled, belong
// to the fiscal books, were printed and have their service stock row
// (:Tipo), in the order of their numbers, with their key (`Chave`).
QString SqlVendasDisponiveis();
// Binds the day into a query of SqlVendasDisponiveis().
QList<QPair<QString, QVariant>> ParametrosVendasDisponiveis(db::Backend b, const QDate& dia);

// One freight document as the picker lists it.
struct VendaMDFe {
    QString documento;
    QDateTime emissao;
    QString cliente;
    double bruto = 0;        // the service stock row's `Semana`
    double totalVenda = 0;   // ValorDoConhecimento
    QString chaveCTe;        // the document's stored CT-e key (may be empty)
    QString chave;           // `Vendas.Chave`
};
std::vector<VendaMDFe> VendasDisponiveis(db::Database& banco, const QDate& dia);

// The amount of a freight document's CT-e (its vTPrest: the freight with
// the ad valorem value), what a manifest carries of it (`TotalVenda`, summed
// into the load value `vCarga`).
Currency ValorDoConhecimento(db::Database& banco, const QString& chave);
// The freight document a manifest may take: there, not cancelled, in the
// fiscal books and printed (its CT-e authorised).
db::Expect ConhecimentoParaManifesto(db::Database& banco, const QString& chave);

// Adds document `venda.chave` to manifest `mdfe` (one transaction), with
// its CT-e's amount as the document stands. Returns the refusal for the
// clerk (closed, cancelled, authorised, already on this manifest, its
// consignee in another state than the manifest's documents) or an empty
// text when the row was written; db::Stale when the document was cancelled
// (or is no longer printed) since the picker listed it.
QString AdicionarVendaMDFe(db::Database& banco, qlonglong mdfe, const VendaMDFe& venda);

// A manifest closed (`Encerrado` "T") or cancelled (`Cancelado` "T")
// stands as the authority keeps it: nothing of it is written again, its
// header, its documents, its route, nor is it deleted. What the clerk reads
// (MensagemMDFeEncerrado, MensagemMDFeCancelado), or empty while neither
// mark is set.
QString RecusaManifestoFechado(const QString& encerrado, const QString& cancelado);
// A manifest sent to the authority whose answer is not stored yet
// (`Enviado` "T", from the transaction that keeps what was sent until the
// one that stores the authorisation or the refusal) is held as it was
// sent: nothing of it is written, its header, documents and route, nor is
// it deleted, issued again, cancelled or closed; "Registrar MDFe" asks the
// authority for its result first (EmitirMDFe). MensagemMDFeEnviado, or
// empty while not sent.
QString RecusaManifestoEnviado(const QString& enviado);
// Inside the caller's transaction: the stored header held against other
// writers, and db::Error with RecusaManifestoFechado when it is closed or
// cancelled, or RecusaManifestoEnviado when it awaits the authority's
// answer; db::Stale when it is gone.
void ConferirManifestoAberto(db::Database& banco, qlonglong mdfe);
// The headers as the manifest window edits them: a change or a deletion
// is written only while the stored header is not closed, cancelled or
// sent (ConferirManifestoAberto, in the write's transaction); a deletion
// as ExcluirMDFe.
class TabelaManifestos : public db::Table {
public:
    explicit TabelaManifestos(db::Database& banco);
};

// The manifest a route or document row belongs to (`MDFePercurso.MDFe`,
// `MDFeDetalhe.MDFe`): a row is written or deleted only while the manifest
// is there and still takes rows, as it takes documents (not closed, not
// cancelled, not authorised; one sent is refused with
// MensagemMDFeEnviado).
std::shared_ptr<db::Parent> PaiDoManifesto(db::Database& banco);
// Whether a manifest in this state still takes route rows and documents.
bool ManifestoAberto(const QString& encerrado, const QString& cancelado, const QString& protocolo,
                     const QString& enviado);

// The question to ask before deleting (MensagemExcluirMDFe), or the refusal
// when the manifest may not be deleted (closed or cancelled, sent,
// authorised).
QString PodeExcluirMDFe(db::Database& banco, qlonglong mdfe, bool* pode);
// Deletes a manifest with its document and route rows, in one transaction;
// db::Error with the refusal of PodeExcluirMDFe.
void ExcluirMDFe(db::Database& banco, qlonglong mdfe);

// A CT-e an authorised manifest carries while the manifest is neither
// closed nor cancelled is not cancelled: the manifest is closed or cancelled
// first; nor one a manifest sent and awaiting its answer carries (the
// answer may authorise it). The refusal naming the manifest for the
// freight document `chave`, or empty.
QString RecusaCancelamentoCTe(db::Database& banco, const QString& chave);

// A manifest not yet sent lists its documents by number; a CT-e cancelled
// after it was added is not sent with it. The refusal naming the first such
// CT-e of manifest `mdfe` (MensagemCTeCanceladoNoMDFe), or empty.
QString RecusaCTeCanceladoNoManifesto(db::Database& banco, qlonglong mdfe);

// The events of an authorised manifest. Several workstations may have the
// manifest window open: an event acts on the state the window showed, and
// that state is checked before the event is sent (MDFeParaEvento(...).check())
// and again, locked, when its result is written. Another workstation's
// event since makes both throw db::Stale; nothing is written.
enum class EventoMDFe { Cancelamento, Encerramento };
// The manifest as the window shows it when the button is pressed.
struct ManifestoNaTela {
    qlonglong mdfe = 0;
    QString protocolo;
    QString cancelado;   // "T" once cancelled
    QString encerrado;   // "T" once closed
    QString enviado;     // "T" while sent and awaiting the answer
};
// The manifest with the protocol the window showed, without the mark of
// the event (`Cancelado` or `Encerrado` "T") and with the other mark as the
// window showed it: a closing is never sent for a manifest another
// workstation has cancelled meanwhile, nor the reverse. Never one sent
// and awaiting its answer.
db::Expect MDFeParaEvento(db::Database& banco, EventoMDFe evento, const ManifestoNaTela& tela);
// Marks the accepted event (`Cancelado` or `Encerrado` = "T") in one
// transaction, re-checking MDFeParaEvento.
void GravarEventoMDFe(db::Database& banco, EventoMDFe evento, const ManifestoNaTela& tela);
// Inside the caller's transaction: manifest `mdfe` still without the
// protocol the window showed, holding it against other writers. A protocol
// shown empty (null or blanks) asks for one stored empty, either way;
// db::Stale otherwise or when the manifest is gone.
void ConferirSemAutorizacao(db::Database& banco, qlonglong mdfe, const QVariant& protocoloMostrado);
// The same without holding it, before anything is sent.
void VerificarSemAutorizacao(db::Database& banco, qlonglong mdfe, const QVariant& protocoloMostrado);

// What a send leaves while its answer is awaited.
struct EnvioPendenteMDFe {
    QString chave;       // `ChaveMDFe`: the key of the document sent
    QString recibo;      // `ReciboMDFe`: the receipt the send returned (empty: none came back)
    QString resultado;   // `ResultadoEnvio`: the send's result, handed to the query
    QString dataHora;    // `DataHoraRecebido`: the reception time the send returned
};
// The pending send of the manifest as stored; nothing while not sent.
std::optional<EnvioPendenteMDFe> EnvioPendente(const ManifestoMDFe& m);
// Marks manifest `mdfe` sent (`Enviado` "T") and keeps the key of the
// document just written (`ChaveMDFe`), in one transaction, before the
// document goes out: only while the manifest still has the protocol shown,
// is not closed, cancelled or sent, carries no CT-e cancelled since it was
// added (db::Error, MensagemCTeCanceladoNoMDFe) and, read again, is still
// `lido`, the manifest the document was written from (db::Stale). From
// then on its writers refuse it (RecusaManifestoEnviado) and the events and
// the reprint name it by the key it was issued under, whatever day the
// authority receives it.
void MarcarMDFeEnviado(db::Database& banco, qlonglong mdfe, const QVariant& protocoloMostrado,
                       const ManifestoMDFe& lido, const QString& chave);
// Keeps what the authority returned for the send of the document `chave`
// written from `enviado` (its receipt, the send's result, the reception
// time that becomes `DataHoraEmissao` once authorised) while the manifest
// is not authorised (db::Stale otherwise: another workstation stored its
// answer meanwhile). A receipt another send of the same document left is
// kept. A manifest another workstation's refused send opened meanwhile is
// marked sent again while it is still as the document was written
// (db::Stale when it changed): the authority holds that document.
void GuardarReciboMDFe(db::Database& banco, qlonglong mdfe, const QString& recibo, const QString& resultado,
                       const QString& dataHora, const QString& chave, const ManifestoMDFe& enviado);
// The answer to the send that got `recibo` (empty: a send refused or failed
// as a call) was a refusal: the manifest is open again, as before the send
// (no receipt, no reception time). Nothing when another workstation has
// stored an answer meanwhile, or the receipt of another send of the same
// document, whose answer is still to come.
void LiberarEnvioMDFe(db::Database& banco, qlonglong mdfe, const QString& recibo);
// Stores the authorisation of the issue (`DataHoraEmissao`, `Protocolo`)
// and ends the send, in one transaction, while the manifest still has the
// protocol shown.
void GravarAutorizacaoMDFe(db::Database& banco, qlonglong mdfe, const QVariant& protocoloMostrado,
                           const QString& dataHora, const QString& protocolo);
}
