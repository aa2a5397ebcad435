#pragma once
// The one writer of the receivable titles (`CAReceber`). Freight documents,
// counter sales and pending orders (sales), the receivables' own actions,
// remittances and returns (bankcollection) and the start-up settlement all
// write titles through here, so each rule on a title's row is written once:
//
// - A write names only the table's declared columns and never `Chave2`: the
//   database gives a title its key, and the key never changes.
// - `Cancelado` holds "T" or "F", never NULL (every view tests it for "F"):
//   a new title takes "F" unless it says "T" or "F" itself, and a title
//   changes state only through Cancelar and Reativar, which stamp who did it
//   in `Responsavel`.
// - The marks of a settlement and of the bank (`Recebimento` with the value
//   received, `Cobranca`, `NossoNumero`) are written by the functions named
//   for them below; the received value is kept to the cent.
// - Rows are deleted only by a named reach (Alcance), never by an open
//   condition; a document's instalments only while none of them is
//   settled, sold, posted in the cash book or handed to the bank
//   (PrimeiraParcelaBloqueada).
// - A window that edits titles in place does so over a TabelaTitulos: its
//   rows are written here too, and only while still as the window read them.
//
// Every function runs in the caller's transaction (one per user action,
// with the caller's db::Expect re-checks before it); without one, a single
// statement stands alone and several run in a transaction of their own.
// Values come in already in the form the back-end binds
// (db::sql::toDb); column names are this code's fixed names, checked
// against the declaration. Throws db::Error.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace car {

inline const QString Tabela = QStringLiteral("CAReceber");

// The declared column `nome` a write may name: refused when the table has
// no such column or when it is the key. Throws db::Error, also when the
// table is not declared.
const db::ColumnDef& ColunaGravavel(const QString& nome);

// Which titles a change, a state change or a deletion reaches: a condition
// written here once, with its bound values.
class Alcance {
public:
    // One title.
    static Alcance Titulo(qint64 chave2);
    // One title of document `chave` (a title moved to another document is
    // not reached).
    static Alcance TituloDoDocumento(qint64 chave2, const QString& chave);
    // The instalments a freight document made (creator "V").
    static Alcance ParcelasDoDocumento(const QString& chave);
    // The titles document `chave` made with creator `criador`.
    static Alcance DoCriador(const QString& chave, const QString& criador);
    // The live receivables of counter sale `chave`: origin "1", not
    // cancelled, with an original value.
    static Alcance RecebiveisDaVendaBalcao(const QString& chave);
    // The titles of origin `origem` that document `chave` made.
    static Alcance DaOrigem(const QString& origem, const QString& chave);
    // The titles of origin `origem` of split or unification `grupo`.
    static Alcance DoGrupo(qint64 grupo, const QString& origem);
    // The titles settled up to `limite`, that day included (the archive's).
    static Alcance RecebidosAte(db::Database& banco, const QDate& limite);
    // The titles issued in a period (`periodo`: the two bounds of
    // "Emissao >= ? AND Emissao < ?") of the documents of that period
    // whose seller is `vendedor`.
    static Alcance DoVendedorNoPeriodo(const QString& vendedor, const QVariantList& periodo);

    const QString& condicao() const { return m_condicao; }
    const QVariantList& valores() const { return m_valores; }
    // The reach takes closed titles on purpose (the archive removes the
    // settled ones): Excluir does not refuse them.
    bool fechadosSaem() const { return m_fechadosSaem; }

private:
    Alcance(QString condicao, QVariantList valores) : m_condicao(std::move(condicao)), m_valores(std::move(valores)) {}
    QString m_condicao;
    QVariantList m_valores;
    bool m_fechadosSaem = false;
};

// ---- a new title

// Appends a title and returns its `Chave2`, read back from this insert
// (never from a later "SELECT MAX" another workstation's insert can answer).
qint64 Incluir(db::Database& banco, const QStringList& colunas, const QVariantList& valores);
// The same for a title made of the stored title `origem` (the parts of a
// partial settlement, interest charged on it, a split's instalments, the
// title a unification makes, the title of a returned cheque): a code it carries unchanged from
// `origem` names what the title it came from named, and is not looked up
// again, so a title of an older version whose client left the register
// is still settled; a code of its own is looked up as Incluir does.
qint64 IncluirParte(db::Database& banco, qint64 origem, const QStringList& colunas, const QVariantList& valores);
// Appends a title whose key nobody needs (one statement, no key read back).
void Acrescentar(db::Database& banco, const QStringList& colunas, const QVariantList& valores);

// ---- a change of columns (not of state)

// Writes the columns on the titles `alcance` reaches; returns how many.
int Alterar(db::Database& banco, const Alcance& alcance, const QStringList& colunas, const QVariantList& valores);
// Writes the columns on the title `chave2`; db::Error when it no longer exists.
void AlterarTitulo(db::Database& banco, qint64 chave2, const QStringList& colunas, const QVariantList& valores);

// The clerk's change of a title's data (a window, a document's issue date
// or payer, a counter sale reopened): as Alterar, but a title that is
// closed (EstadoDoTitulo) keeps what the bank, the buyer or the settlement
// took it with, its number, amounts, issue and due dates and payer
// (ColunaDoTituloFechado): a change of one of them on a closed title is
// refused (db::Error, MensagemFechado with "alterar", nothing written); a
// value written as it is stored, and every other column, pass.
int AlterarDados(db::Database& banco, const Alcance& alcance, const QStringList& colunas, const QVariantList& valores);
// Whether a closed title keeps column `coluna` as it is.
bool ColunaDoTituloFechado(const QString& coluna);

// ---- change of state

// Cancels the titles `alcance` reaches, stamping `responsavel`; returns how
// many. Refused (db::Error, MensagemFechado, nothing written) when one of
// them is closed; a document's instalments are cancelled only after
// PrimeiraParcelaBloqueada found none blocked (the caller names the reason
// to the clerk).
int Cancelar(db::Database& banco, const Alcance& alcance, const QString& responsavel);
// Makes them live again ("F"), stamping `responsavel`.
int Reativar(db::Database& banco, const Alcance& alcance, const QString& responsavel);

// ---- settlement and bank marks

// A title the bank paid: `Valor` becomes the amount paid (to the cent),
// `Recebimento` the settlement date, `Responsavel` who settled it.
void MarcarRecebido(db::Database& banco, qint64 chave2, Currency pago, const QDate& recebimento,
                    const QString& responsavel);
// Sold titles (with a sale date) past due on `hoje` count as received on
// their due date: one statement, run only when there is such a title (a
// write on a large database costs more than the look). Returns whether it ran.
bool ReceberVendidosVencidos(db::Database& banco, const QDate& hoje);
// Stamps the titles of a remittance as sent on `dia`: a block of them per
// statement, the last block filled with its last key so every block has
// one text.
void MarcarEnviados(db::Database& banco, const QList<qint64>& chaves, const QDate& dia);
// The bank refused the title: no longer sent.
void RetirarDaCobranca(db::Database& banco, qint64 chave2);
// The bank registered the title under `nossoNumero`; `documento2` notes the
// bank's occurrence.
void MarcarEntradaNoBanco(db::Database& banco, qint64 chave2, const QString& documento2, const QString& nossoNumero);
// The bank's number as typed; an empty text is stored as an empty number,
// never as NULL (a NULL reads as "not yet numbered").
void GravarNossoNumero(db::Database& banco, qint64 chave2, const QString& nossoNumero);

// ---- the state that closes a title

// Why a title may not be deleted, cancelled or built again.
struct ParcelaBloqueada {
    // Caixa: settled in the cash book. Cobranca: at the bank. Cheque: a
    // cheque in hand (ChequeEmMaos), whose typed data a rebuild would lose.
    enum class Motivo { Caixa, Recebimento, VendaCredito, Cobranca, Cheque } motivo;
    QString documento;          // the title's number
    QDate data;                 // settlement, sale, bank or cheque date
    qint64 chave2 = 0;
    QString cheque;             // the cheque's number (Cheque)
};

// The rule of a title's row: closed once settled (`Recebimento`), sold
// (`DataVendaCredito`) or at the bank (a nosso número, or a collection
// date on a title without cheque data: a remittance sent). A collection
// date beside cheque data and no bank number is the stamp of a cheque in
// hand (ChequeEmMaos), not the bank's. Values in their C++ form; nothing
// for an open title. No delete, cancel or rebuild reaches a closed title.
std::optional<ParcelaBloqueada::Motivo> EstadoDoTitulo(const QVariant& recebimento, const QVariant& vendaCredito,
                                                       const QVariant& nossoNumero, const QVariant& cobranca,
                                                       const QVariant& cheque);
bool ChequeEmMaos(const QVariant& nossoNumero, const QVariant& cobranca, const QVariant& cheque);

// The first title `alcance` reaches (in key order) that is closed
// (EstadoDoTitulo), read in the open transaction and held to its end, so no
// settlement, sale or remittance of another workstation slips in before
// the caller's write; nothing when every one is open.
std::optional<ParcelaBloqueada> PrimeiroFechado(db::Database& banco, const Alcance& alcance);
// What the clerk reads when `acao` ("cancelar", "excluir", "desfazer o
// parcelamento" ...) meets the closed title `b`: "Impossível cancelar, o
// título 123 foi enviado ao banco.", and for a cheque in hand "Impossível
// cancelar, o título 123 tem o cheque 000777 em mãos."
QString MensagemFechado(const ParcelaBloqueada& b, const QString& acao);

// ---- deletion

// The first instalment (creator `criador`, "V" for a freight document) of
// document `chave` that is settled in the cash book, settled, sold, at the
// bank or a cheque in hand (Motivo::Cheque, whose typed data a rebuild
// would lose); nothing when all are free.
std::optional<ParcelaBloqueada> PrimeiraParcelaBloqueada(db::Database& banco, const QString& chave,
                                                         const QString& criador = QStringLiteral("V"));

// Deletes the titles `alcance` reaches; returns how many. Refused (db::Error,
// MensagemFechado, nothing deleted) when one of them is closed, except for
// a reach whose titles are settled by definition (the archive's).
int Excluir(db::Database& banco, const Alcance& alcance);
// Deletes the titles of document `chave` made by `criador`, only when none
// of its instalments is blocked: then nothing is deleted and the blocked
// one is returned.
std::optional<ParcelaBloqueada> ExcluirParcelasLivres(db::Database& banco, const QString& chave, const QString& criador);

// ---- titles a window edits in place

// A dataset over the titles for a window's grid or form (a freight
// document's instalments, the cheques of a receipt, a title's commission).
// Each row it posts or deletes is written by the functions below, and only
// while the stored row is still as the window read it: otherwise db::Stale
// and nothing is written (db::RowOwner). A new row is a new title (Incluir).
class TabelaTitulos : public db::Table {
public:
    explicit TabelaTitulos(db::Database& banco);
};

// Writes what a window changed on title `chave2`: any column but the state
// and the marks of a settlement and of the bank (`Cancelado`, `Recebimento`,
// `Cobranca`, `NossoNumero`), which only their own functions above write,
// since each of them also writes what goes with it. Refused with db::Error,
// nothing written; also when the title no longer exists.
void AlterarNaJanela(db::Database& banco, qint64 chave2, const QStringList& colunas, const QVariantList& valores);
// Deletes title `chave2` a window deleted; db::Error when it no longer
// exists or is closed (Excluir).
void ExcluirNaJanela(db::Database& banco, qint64 chave2);

}
