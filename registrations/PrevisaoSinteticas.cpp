/*
 * Reads the whole chart of accounts into memory, totals the analytic forecasts under each
 * synthetic account and writes one UPDATE per synthetic account, all in one transaction. Only
 * analytic rows are added, so the order of the synthetic rows doesn't matter and nested levels are
 * not counted twice.
 */
#include "registrations/PrevisaoSinteticas.h"

#include "platform/base/Currency.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QList>
#include <optional>

namespace registrations {

// The size test demands at least one character after the dot and keeps at() in range. Under "1.1",
// "1.1.01" passes, while "1.10" fails on its fourth character and "1.1." on its length.
bool ContaAbaixo(const QString& conta, const QString& sintetica)
{
    return conta.size() > sintetica.size() + 1 && conta.startsWith(sintetica)
        && conta.at(sintetica.size()) == QLatin1Char('.');
}

void AtualizarPrevisaoSinteticas(db::Database& banco)
{
    // The chart has hundreds of accounts, not millions: the sums are done
    // here, exactly, and only the synthetic rows are written back.
    db::inTransaction(banco, [&] {
        struct Conta { QString codigo; bool analitica; Currency limite; bool nulo; };
        QList<Conta> contas;
        {
            db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Despesa, Movimento, Limite FROM Despesas"));
            while (q->next()) {
                const QVariant l = db::sql::fromDb(banco.backend(), db::FieldType::Money, q->value(2));
                contas.append({q->value(0).toString(), q->value(1).toString() == QLatin1String("T"),
                               Currency::fromRaw(l.toLongLong()), l.isNull()});
            }
            db::sql::checkFetch(*q);
        }
        for (const Conta& s : contas) {
            if (s.analitica) continue;
            // Stays empty until a non-null forecast is added, so a total of zero is written as 0
            // and no forecasts at all as NULL.
            std::optional<Currency> soma;
            for (const Conta& a : contas)
                if (a.analitica && !a.nulo && ContaAbaixo(a.codigo, s.codigo))
                    soma = soma.value_or(Currency()) + a.limite;
            const QVariant valor = soma ? db::sql::toDb(banco.backend(), db::FieldType::Money, QVariant(qlonglong(soma->raw())))
                                        : QVariant();
            db::sql::exec(banco, QStringLiteral("UPDATE Despesas SET Limite = ? WHERE Despesa = ?"), {valor, s.codigo});
        }
    });
}

}
