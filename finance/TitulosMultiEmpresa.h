#pragma once
// "Títulos a receber" of the menu Relatórios > Multi - empresa: the open
// receivable titles of every branch of `Filiais`, each branch in its own
// database. The branches are reached through the configured branch
// connections (the stock subsystem owns them; app/ installs the walk), one
// after the other in branch order; the same fixed, bound statement runs in
// each, and the rows are merged here: the client list (one row per seller
// and client, without duplicates) and every title.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace finance::multiempresa {

// ---- the walk over the branches (installed at start-up)
struct FilialLida {
    QString codigo, descricao;
    bool disponivel = false;
    QString erro;   // why it was not read (Portuguese; never a password)
};
using LerFilial = std::function<void(const QString& descricao, db::Database& banco)>;
// Reads every branch of `Filiais` of `principal` in branch order with `ler`
// and says which could be read.
using PercorrerFiliais = std::function<QList<FilialLida>(db::Database& principal, const LerFilial& ler)>;
void InstalarFiliais(PercorrerFiliais percorrer);
// The installed walk (empty: none installed; the window then says the
// function is not available).
const PercorrerFiliais& Filiais();

// ---- the rows
struct Filtro {
    QDate inicio, fim;   // due dates, both included
    QString vendedor;    // seller code; empty: all
    QString cidade;      // client's city, whatever its case; empty: all
};

struct ClienteVendedor {
    QString nomeVendedor, vendedor, nome, cliente, uf, fone, contato;
    // Seller name, " (", UF, ")": the group of the layout.
    QString UFNome() const { return nomeVendedor + QStringLiteral(" (") + uf + u')'; }
};

struct TituloFilial {
    QString pp, nome, empresa, documento;
    QDate vencimento;
    Currency valor;
    double taxa = 0;          // the client's monthly interest rate, in percent
    QString descricao;        // the bearer's description
    QString origem;
    QString cliente, vendedor;
};

struct Dados {
    QList<ClienteVendedor> clientes;   // by seller name, UF, client name
    QList<TituloFilial> titulos;       // by client name, Empresa, Vencimento, Documento, Valor
};

// The branch's name as the titles carry it: its first ten characters,
// padded with blanks to ten.
QString Empresa(const QString& descricao);
// The statement run in every branch (bound: the two dates, then the seller
// code with `porVendedor`): the open titles of the period, not cancelled,
// not received, not paid by cheque unless their origin is "CD", with their
// client, document seller and bearer.
QString SqlTitulosFilial(bool porVendedor);

// Reads every branch. A branch that cannot be read (its connection entry is
// missing, its database cannot be opened, or it rejects the statement)
// stops the run: db::Error names the branch, and no rows are returned.
Dados Ler(db::Database& principal, const PercorrerFiliais& filiais, const Filtro& filtro);
QString MensagemFilialIndisponivel(const QString& filial, const QString& erro);

}
