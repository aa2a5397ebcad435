#pragma once
// Rules of the client register and the internal current accounts kept in
// the same table: the tax-number check with its duplicate search, blocking,
// and the calculated fields of open receivables (credit available and the
// date of the newest title). No widget here; messages go through
// platform/ui, so tests answer them.
#include "platform/base/Currency.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>

namespace registrations {

// The first row of Cad_Clientes other than `cliente` whose tax number has
// the same digits as `cgc` (so "12.345.678/0001-90" and "12345678000190"
// are one number); nullopt when none.
std::optional<QString> ClienteComMesmoCPFCNPJ(db::Database& banco, const QString& cgc, const QString& cliente);

// What leaving the client's tax-number field does, after the messages:
enum class SaidaCGC {
    Aceito,      // nothing to say, the focus moves on
    Invalido,    // "CPF/CNPJ inválido": the focus goes back to the field
    Duplicado,   // "Cliente já cadastrado": the clients dataset now stands on the client found
};
// The check when the focus leaves `CGC` of the current client of `clientes`:
// check digits, then (when `buscarDuplicado`, i.e. not profile 82) the
// duplicate search. A duplicate discards a row being inserted; an existing
// row being edited is never deleted: its old tax number comes back
// (`cgcAnterior`), its other changes are posted and the dataset moves to
// the client found (it stays on the row when the post is refused).
SaidaCGC ConferirCGCCliente(db::Dataset& clientes, db::Database& banco, bool buscarDuplicado,
                            const QString& cgcAnterior);

// The same check for the supplier in `fornecedores` (suppliers tab): the
// duplicate search runs over suppliers and carriers (one table) only while
// the row is inserted or edited (`emEdicao`); "Fornecedor já cadastrado".
// A supplier being edited is never deleted: as with clients, its old tax
// number comes back and the dataset moves to the supplier found (which it
// cannot show when that one is a carrier: it then stays where it is).
std::optional<QString> FornecedorComMesmoCPFCNPJ(db::Database& banco, const QString& cgc, const QString& fornecedor);
SaidaCGC ConferirCGCFornecedor(db::Dataset& fornecedores, db::Database& banco, bool emEdicao, const QString& cgcAnterior);

// Blocks a client that is not blocked and unblocks one that is (`Bloqueio`
// "T"/"F"), with the right LiberarBloqueio. `contaCorrente`: the messages
// of the internal current accounts. False when refused.
bool AlternarBloqueio(db::Dataset& ds, bool contaCorrente);

// Issue date given to a client without titles.
inline QDate DataSemTitulos() { return QDate(2009, 8, 1); }

// OnCalcFields of the clients: `SaldoCAR` = `Limite` - open receivables and
// `CAR3` = issue date of the newest title that is not cancelled. The
// receivables are read for a whole screen of clients at a time: on a miss
// one grouped statement reads the totals of the next `lote` clients in the
// dataset's order from the row being calculated, so scrolling a grid costs
// one statement per screen instead of one per row. A value read serves one
// calculation only: nothing is kept from one reading of a row to the next.
class CalculoClientes {
public:
    explicit CalculoClientes(db::Database& banco, int lote = 100);
    void Calcular(db::Dataset& clientes);
    // Drops what was read and not used yet (the dataset reopened, rows changed).
    void Esquecer() { m_cache.clear(); }
    int Consultas() const { return m_consultas; }

    struct Valores {
        Currency car;
        QDate ultimaEmissao;
    };
    Valores ValoresDe(db::Dataset& clientes, const QString& cliente);

private:
    void carregar(db::Dataset& clientes, const QString& cliente);
    db::Database& m_banco;
    int m_lote;
    int m_consultas = 0;
    QHash<QString, Valores> m_cache;
};

}
