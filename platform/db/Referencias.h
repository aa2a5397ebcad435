#pragma once
// Codes that point at a register row: a CFOP key on a document, an item on
// an order line, a client or a payment method on a título. The column that
// holds the code says so where its table is declared:
//
//   .text("CFOP", 2).references("CFOP", "Chave")
//
// and every write keeps both ends of it:
//
// - a code written must name a row of the register (an empty code names
//   none and is not checked; whether a code is required is the writer's
//   rule): CodigoInexistente, and nothing of the write stays;
// - a register row that a code names is not deleted: EmUso, naming the
//   table and the row (its document, else its key) that uses it.
//
// A table dataset (Table.h) applies both to the rows it posts and deletes.
// A rule that writes such a column by SQL calls ConferirCodigos in its
// transaction, after its write; a rule that deletes register rows by SQL
// calls ConferirSemUso in a transaction begun with ReservaDeUso.
//
// Why the order: the delete holds the tables that point at the register
// (ReservaDeUso: others may read them, not write) for its short
// transaction, so a code written meanwhile waits for it; a writer checks
// its code after writing it, so a delete that was waiting for it finds the
// new row. Values are compared exactly, as stored; every value is bound.
#include "platform/db/Schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {

class Transaction;
struct Reservation;

// A code that names no row of its register.
class CodigoInexistente : public Error {
public:
    explicit CodigoInexistente(const QString& message) : Error(message) {}
};

// A register row that other rows still name.
class EmUso : public Error {
public:
    explicit EmUso(const QString& message) : Error(message) {}
};

// One declared pointing column.
struct Referencia {
    const TableDef* tabela = nullptr;   // the table holding the code
    const ColumnDef* coluna = nullptr;  // its column (refTable, refColumn)
};

// The declared columns that point at `registro` (case-insensitive).
QList<Referencia> ReferenciasA(const QString& registro);
// Does some declared column point at `registro`?
bool Referenciado(const QString& registro);
// Does `tabela` have a column that points at a register?
bool TemReferencias(const QString& tabela);

// Inside the open transaction: each value of `colunas` (columns of
// `tabela`) that points at a register and is not empty names a row of it.
// Throws CodigoInexistente: "O código \"ZZZ9\" informado em Produto não
// existe no cadastro Produtos para almoxarifado." (the field's caption and
// the register's name as declared, TableDef::displayName). Values as the
// back-end binds them.
void ConferirCodigos(Database& banco, const QString& tabela, const QStringList& colunas, const QVariantList& valores);

// The value of a column of the register row being deleted.
using ValorDaLinha = std::function<QVariant(const QString& coluna)>;

// Inside the open transaction: no row of the tables that point at
// `registro` names the row whose values `valor` gives (a column it gives
// no value for is not looked at). Throws EmUso: "Não é possível excluir o
// código \"01\" do cadastro CFOP: está em uso em Conhecimento, documento
// 000123." (the tables by their declared names); `acao`
// names what was refused ("alterar": the row's code changed, which would
// leave the rows that name it naming nothing, as a delete would).
void ConferirSemUso(Database& banco, const QString& registro, const ValorDaLinha& valor,
                    const QString& acao = QStringLiteral("excluir"));

// The tables a delete of a `registro` row holds against writers for its
// transaction (see above): those of this database that point at it.
Reservation ReservaDeUso(Database& banco, const QString& registro);

}
