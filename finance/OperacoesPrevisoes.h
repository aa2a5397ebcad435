#pragma once
// Reshaping open payable forecasts (`Orcamento`): the split into
// instalments, the monthly repeat, the unification of several forecasts
// into one, the discount or addition, and the undo of splits and
// unifications. Each action is one transaction with its audit row; no
// widget here.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace finance::previsoes {

inline const QString MensagemSucesso = QStringLiteral("Processo realizado com sucesso");
inline const QString MensagemParcelamentoDiverge = QStringLiteral("O valor do parcelamento diverge do título");
inline const QString MensagemFecharEditando = QStringLiteral("Impossível fechar, alteração de dados em andamento");
inline const QString MensagemPlanoUnificar =
    QStringLiteral("Somente é possível unificar títulos de um mesmo plano de contas");
inline const QString MensagemDesfazerPago =
    QStringLiteral("Não é possível desfazer: há previsões geradas por esta operação que já foram pagas.");

// Origin codes of `Orcamento.Origem`.
inline const QString OrigemParcela = QStringLiteral("PN");
inline const QString OrigemParcelado = QStringLiteral("P");
inline const QString OrigemUnificada = QStringLiteral("U");
inline const QString OrigemAbsorvida = QStringLiteral("un");

// The forecast as the split and the repeat read it.
struct Previsao {
    qint64 chave2 = 0;
    QString chave, documento, historico, observacoes, despesa, grupo, er, responsavel;
    QDate emissao, vencimento, pagamento;
    Currency valor;
    QString origem;
    std::optional<qint64> unificado;
};
std::optional<Previsao> LerPrevisao(db::Database& banco, qint64 chave2);

// One instalment typed in the split dialog (kept in memory until the split closes).
struct Parcela {
    QDate vencimento;
    QString documento;
    Currency valor;
    QString cheque{};
    QString grupo{}; // empty: the forecast's
};

// Whether the instalments add up to `valor` within ten cents, either way.
bool ParcelamentoFecha(Currency valor, const QList<Parcela>& parcelas);

// Every operation below acts on forecasts the window showed: inside its
// transaction, before writing, it checks they are still as shown (open, the
// value shown, the split or unification still there) and otherwise throws
// db::Stale, writing nothing. A value of `valorMostrado`/`valoresMostrados`
// left empty is not compared.

// Writes the instalments ("PN", the forecast's number and data, pointing to
// it through `Unificado`) and closes the forecast ("P", paid today), in one
// transaction with its audit row. False (nothing written) when they do not
// add up. Throws db::Error.
bool GravarParcelamento(db::Database& banco, qint64 chave2, const QList<Parcela>& parcelas,
                        std::optional<Currency> valorMostrado = std::nullopt);

// Undo a split or a unification made from forecast `n`: the created rows
// are deleted and the closed ones reopened, in one transaction with its
// audit row; false (nothing changed) while any created forecast is paid.
// The split forecast (closed "P") or the unified one ("U", open) must still
// be there.
bool DesfazerParcelamento(db::Database& banco, qint64 n);
bool DesfazerUnificacao(db::Database& banco, qint64 n);

// Unifies the forecasts `chaves2` (two at least, all of one account) into
// a new open forecast due on `vencimento`, the number and texts of the last
// one; `atual` (the current row's `Chave2`) links them. Returns the new
// forecast's `Chave2`; nothing when fewer than two are given or the
// accounts differ (nothing written). Throws db::Error.
struct ResultadoUnificacao {
    std::optional<qint64> nova;
    int contasDiferentes = 0;   // forecasts whose account differs from the first
};
ResultadoUnificacao Unificar(db::Database& banco, const QList<qint64>& chaves2, qint64 atual, const QDate& vencimento,
                             const QHash<qint64, Currency>& valoresMostrados = {});

// The due dates of `vezes` repeats of `vencimento`: the same day in each
// following month, or that month's last day.
QList<QDate> VencimentosRepeticao(const QDate& vencimento, int vezes);
// `documento` + " kk/nn", kept to the column's 10 characters.
QString DocumentoRepeticao(const QString& documento, int k, int total);
// Repeats the forecast `chave2` `vezes` times (one transaction, an audit
// row per row written, as the window's save rule writes them). Throws db::Error.
void Repetir(db::Database& banco, qint64 chave2, int vezes, std::optional<Currency> valorMostrado = std::nullopt);

// A discount (`desconto`) or addition of `valor` on forecast `chave2`,
// with its audit row carrying the kind and the reason; a discount larger
// than the value leaves it negative. Throws db::Error.
void AjustarValor(db::Database& banco, qint64 chave2, Currency valor, bool desconto, const QString& motivo,
                  std::optional<Currency> valorMostrado = std::nullopt);

}
