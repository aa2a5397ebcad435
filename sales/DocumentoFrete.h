#pragma once
// Rules of the freight document's life that the window's handlers call:
// the key from the counter, the unique number, the search by carried NF-e
// key, and the removal of a new document left without movement.
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QString>
#include <functional>
#include <optional>

namespace sales {

inline const QString MensagemDocumentoUtilizado = QStringLiteral("Documento já utilizado");
inline const QString MensagemSemCorrespondencia = QStringLiteral("Não há correspondência.");
inline const QString MensagemFecharEditando = QStringLiteral("Impossível fechar inserindo ou editando registro");

// True when another document (key other than `chave`) already has the number.
bool DocumentoJaUtilizado(db::Database& banco, const QString& documento, const QString& chave);

// The key a new document's rows are written with in its posting
// transaction: on SQLite the next number of `Numeracao.Vendas` at once; on a
// server a provisional key (core::ChaveProvisoria), so that the counter row
// is locked only from NumerarNovoDocumento to the commit.
QString ChaveNovoDocumento(db::Database& banco);

// The last step of a new document's posting: for a provisional key, takes
// the next number of `Numeracao.Vendas` and moves the rows written under the
// provisional key to it (the document, its carried NF-e, stock rows and
// instalments); with `documentoEhChave` the document number, the stock rows'
// and the instalments' numbers that were the provisional key follow it.
// Returns the key (a number already taken is returned as it is).
QString NumerarNovoDocumento(db::Database& banco, const QString& chave, bool documentoEhChave);

// Posts the document row being inserted or edited in one transaction: a new
// row takes its key from the counter `Numeracao.Vendas`, as the last step on
// a server (ChaveNovoDocumento, NumerarNovoDocumento); an empty number
// takes the key (unless the installation keeps numbers typed, profile 47);
// a number another document has is refused with "Documento já utilizado"
// (db::Error, nothing written); so is the edit of a stored document issued
// before today by a user without the right to change it
// (PodeAlterarConhecimento, "Desculpe, você não tem permissão");
// `lancamento` (the posting rules: stock row,
// instalments) runs after the key is known and before the row is written,
// in the same transaction. Returns false when a rule of the dataset aborted
// the post.
bool GravarDocumento(db::Database& banco, db::Dataset& vendas,
                     const std::function<void(db::Dataset&)>& lancamento = {});

// The next document, in the order of `Pedido` after `pedidoAtual`, that
// carries an NF-e whose key contains `texto`; its key, or nothing. Reads the
// carried NF-e table's index on `NF` (a whole 44-digit key is sought
// directly), not the documents.
std::optional<QString> ProximoPorNF(db::Database& banco, const QString& pedidoAtual, const QString& texto);

// True when the document has a stock row or an instalment.
bool TemMovimento(db::Database& banco, const QString& chave);

// Deletes the document `chave` with its carried NF-e when it has no movement;
// true when it was deleted.
bool ExcluirSemMovimento(db::Database& banco, const QString& chave);

}
