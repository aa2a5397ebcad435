#pragma once
// The sale of the credit of open titles to a buyer of receivables (a bank or
// a factoring house) for a net amount at most their face value. Each sold
// title gets a cash row of its value on the buyer's operation, leaves the
// open list (`DataVendaCredito`, the buyer as bearer) and an audit row
// "Vendendo"; the whole sale moves the net amount from the buyer's
// operation to the operation that receives it and books the cost of the
// sale on an expense account. One transaction: all of it or nothing.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace receivables {

inline const QString ManterInalterado = QStringLiteral("Manter inalterado");
inline const QString MensagemValorVendaIncorreto = QStringLiteral("Valor para recebimento incorreto.");
inline const QString HistoricoTransferenciaVenda = QStringLiteral("Desconto título - transferência");
inline const QString HistoricoJurosVenda = QStringLiteral("Desconto título - juros");

// What the sale dialog hands back.
struct ParametrosVendaCredito {
    QDate data;                 // date of the operation
    QString operacaoCompra;     // the buyer's financial operation
    QString operacaoCredito;    // the operation that receives the net amount
    QString despesa;            // expense account of the cost of the sale
    QString contaCredito;       // account of the titles' rows; empty: "Manter inalterado" (automatic "AU")
    Currency liquido;           // net amount
    bool er = false;            // the whole-sale rows belong to the fiscal books
};

struct OpcoesVendaCredito {
    // Called after each title is sold, inside the transaction (a test throws
    // here to see everything undone).
    std::function<void(int feitos)> aposTitulo;
    // The face value of the titles when the clerk started the sale: the net
    // amount was typed against it; unset: not compared.
    std::optional<Currency> faceVista;
};

enum class ResultadoVendaCredito { Vendido, ValorIncorreto, SemTitulos };

// Sells `titulos` (grid order). The net amount above the titles' face value
// writes nothing and answers ValorIncorreto. The three rows of the whole
// sale take their competence and their "PDV"/"CAR" origin from the first
// title sold. A title settled, sold or cancelled meanwhile at another
// workstation, or a face value other than the one seen, throws db::Stale.
// Throws db::Error; nothing is written then.
ResultadoVendaCredito VenderCredito(db::Database& banco, const QList<qint64>& titulos, const ParametrosVendaCredito& p,
                                    const OpcoesVendaCredito& opcoes = {});

}
