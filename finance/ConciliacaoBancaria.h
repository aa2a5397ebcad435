#pragma once
// Bank statement reconciliation, apart from its windows: the import that
// matches statement lines with the cash book (one transaction; the lines
// that matched nothing kept in `ConciliacaoBancaria` for the importing
// workstation and login only), the match by hand, the rows posted through
// the cash book's rule (statement lines, pending items), and what the
// reconciliation statement prints.
#include "finance/ExtratoBancario.h"
#include "finance/RegrasCaixa.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace finance::conciliacao {

inline const QString OrigemPendencia = QStringLiteral("PEN");
inline const QString TipoCredito = QStringLiteral("Crédito");
inline const QString TipoDebito = QStringLiteral("Débito");
inline const QString PerguntaComplemento = QStringLiteral("Os valores não são o mesmo, deseja lançar o complemento?");

// Who imports: the login and the workstation. Each import empties and
// shows only its own statement lines, so two workstations (or two users of
// one) never wipe or match each other's lines.
QString ImportadorAtual();

struct ResultadoImportacao {
    int conciliadas = 0;   // cash rows reconciled
    int pendentes = 0;     // lines kept in ConciliacaoBancaria
};

// Empties the importer's lines, then for each statement line reconciles
// the first (by `Chave`) cash row of `operacao` not cancelled and not yet
// reconciled with the line's amount and cheque number, giving it the
// line's date; a line without such row is kept. All in one transaction:
// on any error nothing changes. Throws db::Error.
ResultadoImportacao Importar(db::Database& banco, const QString& operacao,
                             const QList<extrato::LinhaExtrato>& linhas, const QString& importador);

// A line kept by an import.
struct LinhaConciliacao {
    qint64 chave = 0;
    QDate data;
    bool debito = false;
    Currency valor;
    QString documento, historico;
};
std::optional<LinhaConciliacao> LerLinha(db::Database& banco, qint64 chave);

// A row posted into the cash book by the reconciliation windows.
struct LancamentoConciliacao {
    QDate data;
    QDate competencia;      // empty: the rule gives today
    QString documento, historico;
    Currency valor;
    QString operacao, despesa, grupo, ccorrente;
    QString origem;         // empty: the rule gives "CAI"
    QDate conciliacao;
};
// Inserts the row into `caixa` and posts it through the cash book's rule
// (operation, back-dating right, audit row). False, with the row dropped
// and the rule's message shown, when the rule refused it.
bool LancarNoCaixa(TabelaCaixa& caixa, const LancamentoConciliacao& l);
// "Inserir": the statement line (still kept) posted whole through the rule
// and deleted, one transaction. False (nothing written) when the rule
// refused. Throws db::Stale when the line is gone.
bool InserirLinha(db::Database& banco, TabelaCaixa& caixa, const LinhaConciliacao& linha, const LancamentoConciliacao& l);

// The cash rows chosen in the lower grid, by `Chave`, with the value the
// grid shows for each; the match compares the line with their sum.
using CaixaMostrado = QMap<qint64, Currency>;
Currency SomaMostrada(const CaixaMostrado& caixa);

// The match by hand acts on what the window showed: the statement line
// still kept, the chosen cash rows not cancelled, not reconciled and with
// the values shown. Another workstation may have reconciled, cancelled or
// changed them meanwhile: then db::Stale is thrown and nothing is written
// (the line stays, no complement is posted).
//
// Checks that state without writing, before the clerk is asked about a
// complement.
void ConferirConciliacao(db::Database& banco, const LinhaConciliacao& linha, const CaixaMostrado& caixa);
// The match itself, one transaction: the state checked again (the rows
// held), the complement when given posted into `caixa` through the cash
// book's rule, the cash rows given the line's document and date, the line
// deleted. False (nothing written) when the rule refused the complement.
// Throws db::Stale or db::Error.
bool Conciliar(db::Database& banco, TabelaCaixa& caixa, const LinhaConciliacao& linha, const CaixaMostrado& escolhidos,
               const std::optional<LancamentoConciliacao>& complemento = std::nullopt);

// Pending items: a "Débito" keeps its amount negative, a "Crédito" zero or positive.
Currency ValorPendencia(const QString& tipo, Currency valor);
// Posts the pending item `chave` into the cash book on `data` (origin
// "PEN", reconciled on that date, the account's cost centre) and marks it
// posted, in one transaction. False when the cash book's rule refused (the
// item stays pending). Throws db::Stale when another workstation posted or
// removed it meanwhile, db::Error.
bool LancarPendencia(db::Database& banco, TabelaCaixa& caixa, qint64 chave, const QDate& data);

// The reconciliation statement of `operacao` at `data`.
struct DadosConciliacao {
    std::optional<Currency> total;   // "Saldo contábil:" (book balance at the date)
    QString descricao;               // the operation's description
    // Data, Documento, Historico, CCorrente, Despesa, Valor, Debito, Credito
    // (Currency or null), Saldo, Origem, Pendencia (bool) in order of Data.
    report::MemoryDataSource linhas;
    Currency debitos, creditos;
};
DadosConciliacao LerConciliacao(db::Database& banco, const QString& operacao, const QDate& data);

}
