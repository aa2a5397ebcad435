#pragma once
// Contract titles (`Contratos`): the rules every writer of a title goes
// through (the contracts window, the operations on its titles, the service
// invoice, bank collection), the named filters that the window's grid and
// its total share, and the settlement and its reversal.
#include "core/ComandoSQL.h"
#include "platform/base/Currency.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace receivables {

inline const QString MensagemNumeracaoContratosEsgotada = QStringLiteral("Numeração de contratos esgotada.");
inline const QString MensagemDiminuirContrato =
    QStringLiteral("Você não tem permissão para diminuir o valor do contrato");
// `Origem` of the cash rows of a contract settlement and of the audit rows.
inline const QString OrigemCaixaContrato = QStringLiteral("CON");
inline const QString OrigemAuditoriaContratos = QStringLiteral("Contratos");
// The stock row that records the service as sold.
inline const QString ProdutoContrato = QStringLiteral("CONTRATO");
inline const QString TipoEstoqueContrato = QStringLiteral("Contrato");

// The next contract key: the highest `Chave` of the whole table plus one,
// five zero-padded digits ("00001" on an empty table). Read under the lock
// of the counters row, so it runs inside the caller's transaction (or its
// own) and two workstations never get the same key. Throws db::Error with
// MensagemNumeracaoContratosEsgotada past 99999.
QString ProximaChaveContrato(db::Database& banco);
// The same number without the lock: what the window shows on a new row
// before it is posted (the post takes the key again).
QString ChavePrevistaContrato(db::Database& banco);

// The table of contract titles with its rules. Every insert, update and
// delete runs in one transaction with its audit row ("Inserindo",
// "Editando", "Excluindo"; origin "Contratos"):
// - an insert takes the next key (ProximaChaveContrato) and "F" as
//   `Acompanhamento` when none was given;
// - lowering the value (an insert counts from 0) needs `ExcluirContratos`;
// - deleting needs `ExcluirContratos`.
// Closing the table with a row being typed posts it when its `Valor` is not
// 0 and drops it otherwise.
class TabelaContratos : public db::Table {
public:
    explicit TabelaContratos(db::Database& banco);
    // True when the user may delete a title (no message).
    static bool PodeExcluir();

protected:
    void insertRow(db::Row& r) override;
    void updateRow(const db::Row& old, db::Row& r) override;
    void deleteRow(const db::Row& r) override;

private:
    QString texto(const db::Row& r, const char* campo) const;
    Currency valor(const db::Row& r) const;
    void auditar(const QString& documento, const QString& operacao);
};

// ---- filters of the window

enum class CampoDataContrato { Vencimento, Emissao };

// What the window filters by: the view (open or settled titles), and when
// their buttons are down a client, a service and a date range.
struct FiltroContratos {
    bool abertos = true;
    std::optional<QString> cliente;
    std::optional<QString> servico;
    struct Periodo {
        CampoDataContrato campo = CampoDataContrato::Vencimento;
        QDate inicio, fim;
    };
    std::optional<Periodo> periodo;

    // The conditions of the grid's table (bound values).
    QList<db::Condition> Condicoes() const;
    // The total over the same rows: named conditions with bound values.
    core::ComandoSQL Total(db::Backend b) const;
};

// SUM(Valor) of the titles the filter lets through (0 when none).
Currency SomaContratos(db::Database& banco, const FiltroContratos& filtro);

// ---- settlement and reversal

// What the settlement dialog hands back.
struct ParametrosBaixaContrato {
    QDateTime data;                 // settlement date
    QString operacao;               // financial operation that receives the money
    QString documento;              // document typed
    QString planoContas;            // account chosen (empty: the title's, else "AU")
    QString centroCustos;           // cost centre chosen (may be empty)
    bool imprimirComprovante = false;
    Currency valorConfirmado;       // the voucher's total
    // The total the dialog showed; re-read inside the transaction, a
    // different total stops the settlement (db::Stale). Unset: not compared.
    std::optional<Currency> totalMostrado;
};

struct LinhaComprovanteContrato {
    QDate vencimento;
    QString documento;
    QString cliente;                // the client's name
    Currency valor;
};

// The settlement voucher of a run: one line per title, the settlement date
// and the amount confirmed as its total. Printed after the settlement is
// stored.
using ImprimirComprovanteContratos =
    std::function<void(const QDate& data, Currency total, const QList<LinhaComprovanteContrato>& linhas)>;

// Settles the titles `chaves2` (identities, in the grid's order), each with
// its own cash row of origin "CON", its stock row of product "CONTRATO" and
// its voucher line, and stamps `Recebimento` and `Documento2`; all in one
// transaction. Needs the right `Comissoes`; a title settled or removed
// meanwhile at another workstation is refused (db::Stale) and nothing is
// written. Returns the voucher's lines.
QList<LinhaComprovanteContrato> BaixarContratos(db::Database& banco, const QList<qint64>& chaves2,
                                               const ParametrosBaixaContrato& p);

// The revenue stock row of one settled title, as the settlement writes it
// (product "CONTRATO", the title's key, client, document and service,
// `Faturado` "1", `PCadastro` = `chave2`), dated `data` at the price
// `preco`. Runs inside the caller's transaction. Throws db::Error.
void LancarEstoqueContrato(db::Database& banco, qint64 chave2, const QDate& data, Currency preco);

// Reverses the settlement of one title: deletes every cash row of origin
// "CON" and every "CONTRATO" stock row that point to it (whoever wrote them)
// and clears `Recebimento` (`Documento2` stays); one transaction. Needs
// `Comissoes`. A title no longer settled (reversed at another workstation)
// is refused (db::Stale).
void EstornarContrato(db::Database& banco, qint64 chave2);

}
