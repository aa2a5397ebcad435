#pragma once
// The branches of the company, each a database of its own, reached one at a
// time through the named connections of the workstation (see
// db::NamedConnections): `Filiais.IP` names a configured entry and nothing
// else. The entry carries the connection's own credentials (a read-only
// login is enough); no login is built in, and the name never reaches SQL
// text. A branch whose entry is missing or whose database cannot be reached
// is reported unavailable and the others go on.
//
// Plain routine for every reader that runs the same fixed, bound query on
// each branch (the branch stock window, multi-company reports):
//
//   for (const filiais::Resultado& r : filiais::Percorrer(banco, conexoes,
//            [&](const filiais::Filial& f, db::Database& b) { total[f.codigo] = Somar(b); }))
//       if (!r.disponivel) ...   // r.erro says why
#include "platform/db/Database.h"
#include "platform/db/NamedConnections.h"

#include <QList>
#include <QString>
#include <functional>

namespace filiais {

struct Filial {
    QString codigo;      // `Filial`
    QString descricao;   // `Descricao`
    QString conexao;     // `IP`: the name of the configured connection
};

// The branches of `Filiais` of the main database, in branch order.
QList<Filial> Listar(db::Database& principal);

struct Resultado {
    Filial filial;
    bool disponivel = false;
    QString erro;        // why the branch was not read (Portuguese; never a password)
};

using Consulta = std::function<void(const Filial& filial, db::Database& banco)>;

// Opens each branch's connection in turn (a connection of its own, closed
// before the next branch), runs `consultar` on it and records the outcome.
// A db::Error thrown by `consultar` marks that branch unavailable.
QList<Resultado> Percorrer(const QList<Filial>& lista, const db::NamedConnections& conexoes, const Consulta& consultar);
QList<Resultado> Percorrer(db::Database& principal, const db::NamedConnections& conexoes, const Consulta& consultar);

// The live stock of a product in one branch's database (0 without rows).
double EstoqueProduto(db::Database& filial, const QString& produto);

}
