#pragma once
// The receivables' view of their titles: a new title and a change of a
// title by its `Chave2` from values in their C++ form, and titles read with
// what the lists show of their client. The writes go to the titles' one
// writer (`core/Titulos.h`, which keeps their rules) with every value bound
// in its column's type.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Expect.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace receivables {

// Column values of a title, in the order given. Column names are this
// code's fixed names of `CAReceber` (an unknown name is refused). A null
// QVariant writes NULL; money goes in as Currency.
class CamposTitulo {
public:
    CamposTitulo& definir(const QString& coluna, const QVariant& valor);
    CamposTitulo& definir(const QString& coluna, Currency valor);
    CamposTitulo& nulo(const QString& coluna) { return definir(coluna, QVariant()); }

    bool vazio() const { return m_campos.isEmpty(); }
    const QList<QPair<QString, QVariant>>& campos() const { return m_campos; }

private:
    QList<QPair<QString, QVariant>> m_campos;   // money as Currency raw (qlonglong)
};

// One title as read: every column of `CAReceber` in its C++ form, and the
// client's columns the lists show.
class Titulo {
public:
    QVariant valor(const QString& coluna) const;   // invalid when NULL
    bool nulo(const QString& coluna) const { return !valor(coluna).isValid(); }
    QString texto(const QString& coluna) const { return valor(coluna).toString(); }
    QDate data(const QString& coluna) const { return valor(coluna).toDate(); }
    Currency dinheiro(const QString& coluna) const;
    qint64 inteiro(const QString& coluna) const { return valor(coluna).toLongLong(); }
    double real(const QString& coluna) const { return valor(coluna).toDouble(); }

    qint64 chave2() const { return inteiro(QStringLiteral("Chave2")); }

    // The client (`Cliente` in `Cad_Clientes`); empty when the title has none
    // or the client is gone.
    struct Cliente {
        QString nome, pessoa, cgc, inscricao, fone, contato, email, fantasia, planoContas;
        double taxa = 0;
        // Billing address, kept in reused client columns.
        QString endereco, bairro, cidade, uf, cep;
    } cliente;

    // The document's second client (`Vendas.Cliente2`), for titles whose
    // creator is "V", "C" or none; empty otherwise.
    QString cliente2, nomeCliente2;

    QHash<QString, QVariant> colunas;   // upper-case column name -> value
};

// Appends a title with `campos` (the others take the table's defaults:
// `Cancelado` "F") and returns its `Chave2`, read back from this insert.
// Runs in the caller's transaction, or in its own. Throws db::Error.
qint64 InserirTitulo(db::Database& banco, const CamposTitulo& campos);
// The same for a title made of the stored title `origem` (car::IncluirParte:
// a code carried unchanged from it is not looked up again).
qint64 InserirParteDoTitulo(db::Database& banco, qint64 origem, const CamposTitulo& campos);

// Writes `campos` on the title `chave2`. Runs in the caller's transaction,
// or in its own. Throws db::Error, also when the title no longer exists.
void AtualizarTitulo(db::Database& banco, qint64 chave2, const CamposTitulo& campos);

// The title `chave2` with its client; nothing when there is no such title.
std::optional<Titulo> LerTitulo(db::Database& banco, qint64 chave2);
// The titles of `chaves` in that order, read a few hundred at a time, with
// the title columns named in `colunas` only (all when empty; `Chave2`
// always). Throws db::Error when one of them no longer exists.
QList<Titulo> LerTitulos(db::Database& banco, const QList<qint64>& chaves, const QStringList& colunas = {});

// The state of titles an open list shows: not settled, not sold, not
// cancelled. An action on them adds what else it read and locks them inside
// its transaction (db::Stale when another workstation changed one).
db::Expect TitulosAbertos(db::Database& banco, const QList<qint64>& chaves);

// What the list showed of the titles an action changes, read when the clerk
// started it: for each title, the value of the column the action writes
// (a null as null).
struct ValoresVistos {
    QString coluna;
    QList<qint64> chaves;
    QVariantList valores;
};
ValoresVistos LerValoresVistos(db::Database& banco, const QList<qint64>& chaves, const QString& coluna);
// Inside the action's transaction, before it writes: every title still
// holds what was read, and stays locked until the commit. Otherwise
// another workstation changed it: db::Stale, and nothing is written.
void ExigirValoresVistos(db::Database& banco, const ValoresVistos& vistos);

}
