#include "core/ChaveFormula.h"

#include "core/Numeracao.h"
#include "core/RegrasCadastro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

namespace core {

QString ProximaChaveFormula(db::Database& banco)
{
    QString chave;
    db::inTransaction(banco, [&] {
        // The counters' row serves as the lock of the formula keys: the
        // highest key is read only once no other workstation may be adding
        // a head between this read and the caller's commit.
        if (!LerContador(banco, QStringLiteral("Numeracao"), QStringLiteral("Registro")))
            throw db::Error(QStringLiteral("A tabela Numeracao não tem sua linha de contadores."));
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT MAX(Transformacao) FROM Transformacao"));
        QString ultimo;
        if (q->next() && !q->value(0).isNull()) ultimo = q->value(0).toString().trimmed();
        db::sql::checkFetch(*q);
        chave = regras::ProximoCodigo(QStringLiteral("fórmulas de produção"), ultimo, QStringLiteral("00001"), 5, 5);
    });
    return chave;
}

}
