#pragma once
// Counters and the audit row: the two routines every window that numbers a
// document or records an operation goes through.
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace core {

// Takes the next number of a counter of `Numeracao` or `NumeracaoPedido`
// (the table and column names as stored) and returns it as written: the last
// number plus one, zero-padded to the counter's width (plain digits for the
// integer counters). An empty counter counts as 0. The counter row is made
// with its table (core::CriarTabelas); a missing row is an error, never
// created here.
//
// Runs inside the caller's transaction when there is one (so the number and
// the rows that use it are written together), else in its own. The row stays
// locked until that transaction ends: two workstations never get the same
// number; the later one waits (at most db::busyWaitMs() in all), then gets
// db::busyMessage().
//
// `manterComprimento`: pad to the length of the stored text when that is
// longer than the counter's width (the pending orders keep it).
//
// Throws db::Error with a message for the user when the counter holds text
// that is not a whole number, the next number does not fit the column, or
// the table or column is not a counter; nothing is written then.
QString ProximoNumero(db::Database& banco, const QString& tabela, const QString& coluna,
                      bool manterComprimento = false);

// Numbers that must have no gaps (document keys) are taken inside the
// action's transaction, so a rolled-back action gives its number back. On a
// server the counter row then stays locked until the commit, and every
// workstation that numbers anything waits for it. An action that writes many
// rows therefore writes them under a provisional key and takes the number as
// its last step: the lock lasts only for the renaming and the
// commit. On SQLite the transaction holds the whole file from its start, so
// the number is simply taken first.
//
// True when the back-end locks the counter row, not the whole database:
// there a number is taken at the end of its action, or in a transaction of
// its own where gaps are allowed.
bool NumeroNoFim(const db::Database& banco);
// A key unique among the transactions running now, never a number (it
// starts with '#'), at most `largura` characters (at least 3): the key the
// action's rows carry until the number is taken. Runs inside the caller's
// transaction.
QString ChaveProvisoria(db::Database& banco, int largura = 6);
// True for a key made by ChaveProvisoria.
bool EhChaveProvisoria(const QString& chave);

// The statement that reads a counter and locks its row, per back-end;
// `condicao` (fixed text with "?" markers) picks the row when not empty.
QString LeituraContador(db::Backend b, const QString& tabela, const QString& coluna,
                        const QString& condicao = {});
// Runs that read inside the caller's transaction: the counter's value (an
// invalid QVariant when the cell is empty), or nothing when the row is
// missing. A row another workstation is rewriting is never taken for a
// missing one; a read that fails (a lock not given in time) throws.
std::optional<QVariant> LerContador(db::Database& banco, const QString& tabela, const QString& coluna,
                                    const QString& condicao = {}, const QVariantList& valores = {});

// Counters of the company row (`Cad_Empresa`, or `Cad_Empresa2` where a
// window numbers for the second company) and of the settings row `ECF`.
enum class ContadorEmpresa {
    NF, Selo, NF2, Selo2, CTE, NFScan, NFServico, NumeroRecibo, Cheque,   // company row
    SequencialBB, SeqArquivoBBV,                                          // ECF
};
enum class TabelaEmpresa { Cad_Empresa, Cad_Empresa2 };

struct NumeroContador {
    qlonglong numero = 0;
    QString texto;   // as written: the seals nine zero-padded digits, the others plain digits
};

// Whether a number of a counter's series is already held by a stored row
// (a number typed by hand where the counter's numbers go). Run inside the
// counter's transaction, with the counter row locked.
using NumeroOcupado = std::function<bool(qlonglong numero)>;

// Advances a company counter by `passo` and returns the value it then holds,
// with the same locking read and the same transaction rules as
// ProximoNumero. Throws db::Error with a message for the user (and writes
// nothing) when there is no company row, the counter holds text that is not
// a number, or the new number would not fit its column. `largura`: the
// zero-padded width written (-1: the counter's own, nine for the seals;
// some printouts write their seal with five). `ocupado`: a series whose
// numbers can also be typed by hand; a number it holds is passed over (the
// counter is left at the number returned).
NumeroContador ProximoContadorEmpresa(db::Database& banco, ContadorEmpresa contador,
                                      TabelaEmpresa tabela = TabelaEmpresa::Cad_Empresa, int passo = 1,
                                      int largura = -1, const NumeroOcupado& ocupado = {});

// The texts of at most `largura` characters that write `numero` in digits
// alone: its digits zero-padded to every width from their own to
// `largura` (124, 0124, ... 0000000124). A stored number is looked for
// among them (bound values, "Documento IN (...)").
QVariantList FormasDoNumero(qlonglong numero, int largura);

// The next cheque number of a bank account (`Operacoes.Cheque`), as above.
qlonglong ProximoChequeConta(db::Database& banco, const QString& operacao);

// The next remittance file number of a bank account
// (`Operacoes.SequencialCNAB`), written by compare and set inside the
// caller's transaction. Same errors as above.
qlonglong ProximoSequencialCNAB(db::Database& banco, const QString& operacao);

// Appends an audit row to `LogSeguranca`: now, the area, the document or key
// concerned, what was done, an optional function, and the login name of the
// run. Every value is bound. Throws db::Error.
void RegistrarLogSeguranca(db::Database& banco, const QString& origem, const QString& documento,
                           const QString& operacao, const std::optional<QString>& funcao = std::nullopt);

}
