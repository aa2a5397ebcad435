/*
 * Inserts one row with bound values and returns its new key, fetched in the way the backend
 * offers. Tables with references to registers also have their codes checked, inside the same
 * transaction as the insert; others take the plain insert.
 */
#include "core/InsercaoComChave.h"

#include "platform/db/Referencias.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

namespace core {

namespace {
qint64 inserir(db::Database& banco, const QString& tabela, const QStringList& colunas, const QVariantList& valores,
               const QString& chave)
{
    QStringList marcas;
    for (qsizetype i = 0; i < colunas.size(); ++i) marcas << QStringLiteral("?");
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, colunas.join(u", "), marcas.join(u", "));
    const bool firebird = banco.backend() == db::Backend::Firebird;
    // Firebird hands the key back as a result row of the INSERT itself; other backends are asked
    // for lastInsertId afterwards.
    if (firebird) sql += QStringLiteral(" RETURNING ") + chave;
    qint64 r = 0;
    {
        db::sql::Statement q = db::sql::exec(banco, sql, valores);
        if (firebird) {
            if (q->next()) r = q->value(0).toLongLong();
        } else {
            r = q->lastInsertId().toLongLong();
        }
    }
    // Keys are taken to be positive, so 0 means that none was reported.
    if (r <= 0) throw db::Error(QStringLiteral("O banco de dados não informou a chave do registro incluído em %1.").arg(tabela));
    return r;
}
}

qint64 InserirComChave(db::Database& banco, const QString& tabela, const QStringList& colunas,
                       const QVariantList& valores, const QString& chave, const QStringList& herdadas)
{
    if (!db::TemReferencias(tabela)) return inserir(banco, tabela, colunas, valores, chave);
    // A code the row names is a row of its register, checked after the
    // insert in its transaction as a typed one is (Referencias.h).
    QStringList conferidas;
    QVariantList conferidos;
    // Names and values are added in pairs, so both lists keep matching positions after the
    // inherited columns are left out.
    for (qsizetype i = 0; i < colunas.size() && i < valores.size(); ++i)
        if (!herdadas.contains(colunas[i], Qt::CaseInsensitive)) {
            conferidas << colunas[i];
            conferidos << valores[i];
        }
    qint64 r = 0;
    db::inTransaction(banco, [&] {
        r = inserir(banco, tabela, colunas, valores, chave);
        // A code that fails the check throws inside the transaction, which takes the new row back.
        db::ConferirCodigos(banco, tabela, conferidas, conferidos);
    });
    return r;
}

}
