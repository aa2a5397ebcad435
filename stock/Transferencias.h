#pragma once
// Transfers between branches: heads in `Transferencias` and product rows of
// type "Transferên", kept in the `Filial` connection the caller hands in;
// products are read in the main database. The window gathers what the clerk
// typed; the rules here write it.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Parent.h"
#include "stock/Emprestimos.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace transferencia {

using emprestimo::Direcao;

// Creates `Transferencias`, `Estoque` and `Filiais` in the `Filial` database
// when they are missing (a database of its own at first use).
void PrepararBanco(db::Database& filial);

// The next transfer number: the larger of the highest numeric `Chave1` of
// the "Transferên" rows (leaving out "Trans") and the last head's `Chave`,
// plus one, five digits.
QString ProximoNumero(db::Database& filial);

// Creates a head of the direction with the next number, today's date and the
// login name, in one transaction; a number another workstation took
// between the read and the insert is skipped. Returns the number.
QString CriarCabecalho(db::Database& filial, Direcao d);

// The head a product row belongs to (its `Chave1`): rows are written only
// while the head is there, of the direction shown. A confirmed head is gone.
std::shared_ptr<db::Parent> PaiDaLinha(db::Database& filial, Direcao d);

// A product row of head `chave` for branch `filialCodigo`; products are
// looked up in `cadastros` (the main database). Returns the refusal's
// message ("O produto precisa ser determinado.", "Produto não encontrado")
// without writing, else writes the row and returns empty text. A head
// another workstation confirmed or deleted meanwhile: db::Stale.
QString GravarLinha(db::Database& filial, db::Database& cadastros, Direcao d, const QString& chave,
                    const QString& filialCodigo, const QString& produto, double quantidade,
                    const QString& clienteAnterior = {});

// The same rules for a row typed in the transfer window's grid, run before
// it is posted: the refusal's message, or empty text with the row's fields
// set. A row already posted keeps its fields, but an exit's quantity stays
// negative and a product typed over it takes that product's cost.
QString RegrasLinha(db::Dataset& linha, db::Database& filial, db::Database& cadastros, Direcao d, const QString& chave,
                    const QString& filialCodigo);

// Pending rows of a head to "9" and the head removed, one transaction. The
// head must still be there and, with `pendentes`, hold that many pending
// rows (those the window lists); else db::Stale, nothing written.
void Confirmar(db::Database& filial, Direcao d, const QString& chave, std::optional<int> pendentes = std::nullopt);
// The head and its pending rows removed, one transaction; the head must
// still be there (db::Stale).
void ExcluirCabecalho(db::Database& filial, Direcao d, const QString& chave);

struct LinhaComprovante {
    QString produto, descricao, grupo;   // grupo: the product group's description
    double quantidade = 0;   // absolute value
    Currency preco;
    // QTD × Preco, exactly; the receipt prints it rounded once to cents.
    Exact total() const { return Exact::fromDouble(quantidade) * Exact(preco); }
};
// The receipt's sum of QTD × Preco, exactly, rounded once to cents (halves to even).
Currency TotalComprovante(const QList<LinhaComprovante>& linhas);
// The receipt's rows: pending rows of the head for the branch, read from `Filial`.
QList<LinhaComprovante> LinhasComprovante(db::Database& filial, db::Database& cadastros, Direcao d,
                                          const QString& chave, const QString& filialCodigo);
// The branch's name in `Filiais` of the `Filial` database.
QString NomeFilial(db::Database& filial, const QString& filialCodigo);

}
