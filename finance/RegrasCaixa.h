#pragma once
// The cash book's own rules, apart from its window so tests call them
// directly: the check of a row posted through the cash book (the operation
// exists, back-dating needs its right), the audit row written with the post,
// cancelling, removing the account, the counter-entry, reconciliation marks,
// the filters and the receipt's texts. Rows reach the table through
// core::LancarCaixa like every other cash row.
#include "platform/base/Currency.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace finance {

// Origin of the rows the cash book inserts itself.
inline const QString OrigemCaixa = QStringLiteral("CAI");
inline const QString DocumentoCancelado = QStringLiteral("CANCELADO");

inline const QString MensagemOperacaoIndeterminada = QStringLiteral("A operação financeira precisa ser determinada");
inline const QString MensagemLancamentoAnterior =
    QStringLiteral("Desculpe, você não tem permissão para lançamento anteriores");
inline const QString MensagemCancelarAutomatico =
    QStringLiteral("Não é permitido cancelar lançamentos automáticos de PDV, CAR, CAP ou PRE");
inline const QString MensagemRetirarDespesa = QStringLiteral("Não é permitido retirar este tipo de despesa.");
inline const QString MensagemConciliarAnterior =
    QStringLiteral("Não é possível conciliar com data anterior à data de emissão!");
inline const QString TituloConciliarAnterior = QStringLiteral("INFORMAÇÃO");
// The question of the mark's removal: the grid's selection and the single
// row are asked with these two spellings.
inline const QString PerguntaDesfazerVarios = QStringLiteral("Deseja desfazer a conciliação ?");
inline const QString PerguntaDesfazerUm = QStringLiteral("Deseja desfazer a conciliação?");

// `Caixa` as the cash book reads and posts it. Every post runs the cash
// book's rule: the operation must exist and a row dated before today needs
// the right to post back-dated rows (unless AlteracaoInterna is set, as
// reconciliation marks do); the row takes the login name, "CAI" when it is
// new and has no origin, today as accrual date when it has none. A new row is
// written by core::LancarCaixa, an edited one by its key; in the same
// transaction, once the row is written, goes the audit row. A refused or
// failed post leaves neither row nor audit row, and the row stays as typed.
class TabelaCaixa : public db::Table {
public:
    explicit TabelaCaixa(db::Database& banco);

    // Set by the window's own edits (reconciliation marks): the back-dating
    // check is skipped and the edit boxes stay as they are.
    bool AlteracaoInterna = false;

    // The row's reason to be refused, empty when it may be posted (the
    // messages above). Public so the reconciliation asks before writing.
    QString Recusa();

protected:
    void insertRow(db::Row& r) override;
    void updateRow(const db::Row& old, db::Row& r) override;

private:
    void regraAntesGravar();
    QVariant valor(const db::Row& r, const char* campo) const;
};

// The actions below act on the rows as the window showed them: inside their
// transaction they check the rows are still so (another workstation may
// have cancelled, reconciled or changed them meanwhile) and otherwise throw
// db::Stale with nothing written; the window then reads its rows again.

// Cancelling: rows of automatic origin are refused (the discount rows of
// receivable titles excepted); true when the row may be cancelled.
bool CancelamentoPermitido(const QString& origem, const QString& historico);
// Cancels the current row of `caixa` through its post (the rule runs):
// "CANCELADO" and `Cancelado` "T". Shows the refusal and returns false.
bool CancelarLancamento(TabelaCaixa& caixa);

// Removing the account: refused on rows of settlements and on "AU".
bool RetiradaDespesaPermitida(const QString& origem, const QString& despesa);
// Clears `Despesa` of the current row and reads it again. Shows the refusal
// and returns false.
bool RetirarDespesa(TabelaCaixa& caixa);

// The row whose state decided a reconciliation mark (the grid's current
// row) and the reconciliation it showed (null: none).
struct ConciliacaoMostrada {
    qint64 chave = 0;
    QVariant conciliacao;
};

// Inserts into `caixa` the counter-entry of its current row, left for the
// user to complete and post: same dates, document, history, current account
// and ER, the opposite flag and amount, on `operacao`, with `planoContas`
// as account when one was chosen (else the row's).
void InserirContraPartida(TabelaCaixa& caixa, const QString& operacao, const QString& planoContas);

// Marks (`data` given) or clears the reconciliation of the rows `chaves`,
// each one edited through the post with the internal-edit flag: all of them
// or none, in one transaction. A row dated after `data` refuses the mark.
// Returns false (after the message of the rule) when one was refused; the
// dataset then shows the rows as stored.
// The rows must still be there and `atual`, when given, as shown.
bool ConciliarLancamentos(TabelaCaixa& caixa, const QList<qint64>& chaves, const std::optional<QDate>& data,
                          const std::optional<ConciliacaoMostrada>& atual = std::nullopt);
// Clears the reconciliation of one row by its key (no post: no audit row);
// the row must still show the reconciliation `mostrada` (null: not compared).
void DesfazerConciliacao(db::Database& banco, qint64 chave, const QVariant& mostrada = {});

// The state of the three filters of the cash book.
struct FiltrosCaixa {
    bool porOperacao = false;
    QString operacao;
    bool porPeriodo = false;
    QDate inicio, fim;
    bool naoConciliados = false;
};
// The conditions of the filters that are down, every value bound. The period
// takes whole days: a row of the last day at any hour is in it.
QList<db::Condition> CondicoesFiltro(const FiltrosCaixa& f);

// The receipt of a cash row: who pays, who signs, the memo line.
struct TextoRecibo {
    QString pagador, assinante, texto;
};
// `nomeCCorrente`: the current account's name (empty when the row has none
// or it is "AUTO"); `razaoSocial`: the company's name.
TextoRecibo MontarRecibo(Currency valor, const QString& nomeCCorrente, const QString& historico, const QDate& data,
                         const QString& razaoSocial);

}
