#pragma once
// Operations on contract titles beyond typing and settling them: the
// repetition of a title into a numbered series, the unification of several
// titles of one client, the addition or discount of a value, the follow-up
// notes (`AcompanhamentoContrato`) and the scheduling flag. Each runs in one
// transaction; the titles' own rules (keys, audit rows, rights on the value)
// are those of TabelaContratos.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace receivables {

// ---- repetition

// The due dates of `n` copies of a title due `primeiro`, every `periodo`
// months, each on the first title's day of the month, cut to the month's
// end (real calendar: 2100 is no leap year).
QList<QDate> VencimentosRepeticaoContrato(const QDate& primeiro, int n, int periodo);
// "NN/TT" of the title `indice` (1-based) of a series of `total` titles.
QString DocumentoSerieContrato(int indice, int total);

// Renumbers the title `chave2` "01/" + (n + 1) and inserts `n` copies of it
// (service, issue date, value, client, bearer, account, notes and the ten
// sellers), numbered "02/" ... and due every `periodo` months, through the
// titles' insert rule; one transaction. Returns the copies' `Chave2`.
// Throws db::Error (nothing written).
QList<qint64> RepetirContrato(db::Database& banco, qint64 chave2, int n, int periodo);

// ---- unification, addition and discount

inline const QString MensagemUnificarClientesDiferentes =
    QStringLiteral("Somente é possível unificar títulos de um mesmo cliente");

// The marked titles (`chaves2`, in the grid's order) whose client differs
// from that of the first one.
int ContratosDeOutroCliente(db::Database& banco, const QList<qint64>& chaves2);

// Closes the titles `chaves2` as unified (`Origem` "UA", `Recebimento`
// `hoje`, `Unificado` `chaveUnificacao`) and inserts one open title with
// their total, due `vencimento`, issued `hoje`, with the key, account,
// document, service, bearer, notes and client of the last one; one
// transaction. Needs the right `Comissoes`; a title removed or settled
// meanwhile at another workstation stops it (db::Stale, nothing written).
// Returns the new title's `Chave2`. Throws db::Error.
qint64 UnificarContratos(db::Database& banco, qint64 chaveUnificacao, const QList<qint64>& chaves2,
                         const QDate& vencimento, const QDate& hoje = QDate::currentDate());

// Raises (or with `desconto` lowers) the value of the title `chave2` by
// `valor`; a result that rounds to zero cents is stored as 0. Lowering
// needs `ExcluirContratos` (MensagemDiminuirContrato). No audit row and no
// cash row. The title must still be open and, when `valorVisto` is given,
// of the value the window showed; otherwise db::Stale and nothing is
// written. Returns the new value. Throws db::Error.
Currency AjustarValorContrato(db::Database& banco, qint64 chave2, Currency valor, bool desconto,
                              const std::optional<Currency>& valorVisto = {});

// ---- follow-up notes

inline const QString NotaEmailCobrancaContrato = QStringLiteral("Enviado email de cobrança");

// Adds the note `historico` (cut to 100) of `responsavel` (cut to 50) to
// the title `chave2` and sets its `Acompanhamento` "T" through the titles'
// rule (audit row "Editando"); one transaction. An empty note is dropped
// (false). Throws db::Error.
bool AdicionarAcompanhamentoContrato(db::Database& banco, qint64 chave2, const QString& historico,
                                     const QString& responsavel,
                                     const QDateTime& momento = QDateTime::currentDateTime());
// Sets `Acompanhamento` "T" through the titles' rule.
void MarcarAcompanhamentoContrato(db::Database& banco, qint64 chave2);
// Sets `Acompanhamento` "F" when the title has no note left; true when it
// was cleared.
bool ConferirAcompanhamentoContrato(db::Database& banco, qint64 chave2);

// ---- scheduling

inline const QString TextoAgendamentoLiberado = QStringLiteral("Agendamento liberado");

// Releases the scheduling of a title that is blocked (NULL or "F"):
// `Agendar` "T" and "Agendamento liberado" into its notes (alone when they
// are empty, after " - " when that fits the 100 characters); a released
// one is blocked: `Agendar` "F" and only that text taken out of the notes.
// Through the titles' rule; true when it was released (a notice is due).
bool AlternarAgendamentoContrato(db::Database& banco, qint64 chave2);

}
