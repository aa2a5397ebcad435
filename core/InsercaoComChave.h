#pragma once
// One row inserted by a statement, returning the key the database gave it.
#include "platform/db/Database.h"

#include <QStringList>
#include <QVariantList>

namespace core {

// INSERT INTO `tabela` (`colunas`) VALUES (`valores`, bound) and returns the
// value of the auto-increment column `chave` of the new row. Table and
// column names are the caller's fixed names. A code of a column that points
// at a register must name a row of it (db::CodigoInexistente, and nothing
// is inserted). Throws db::Error, also when the database reports no key.
// `herdadas`: columns whose codes the caller copied unchanged from a row
// already stored (a part of it), which are not looked up again.
qint64 InserirComChave(db::Database& banco, const QString& tabela, const QStringList& colunas,
                       const QVariantList& valores, const QString& chave, const QStringList& herdadas = {});

}
