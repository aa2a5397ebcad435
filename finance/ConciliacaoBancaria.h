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

// The sum of the cash rows `chaves` that may still be reconciled (not
// cancelled, not reconciled).
Currency SomaCaixa(db::Database& banco, const QList<qint64>& chaves);

// The match by hand: the cash rows `chaves` (not cancelled, not yet
// reconciled) take the line's document and date, and the line is deleted;
// one transaction. Returns the rows reconciled. Throws db::Error.
int ConciliarManual(db::Database& banco, const LinhaConciliacao& linha, const QList<qint64>& chaves);

// Deletes a kept line (after "Inserir" posted it).
void ExcluirLinha(db::Database& banco, qint64 chave);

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

// Pending items: a "Débito" keeps its amount negative, a "Crédito" zero or positive.
Currency ValorPendencia(const QString& tipo, Currency valor);
// Posts the pending item `chave` into the cash book on `data` (origin
// "PEN", reconciled on that date, the account's cost centre) and marks it
// posted, in one transaction. False when the cash book's rule refused (the
// item stays pending) or the item is gone or already posted. Throws db::Error.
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
