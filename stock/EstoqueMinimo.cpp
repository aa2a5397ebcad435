/*
 * Recomputes the minimum stock of every product with a single UPDATE. Recalcular checks the
 * period, collects the bound values in the order in which the placeholders stand in SqlRecalcular,
 * and runs the statement inside a transaction. The date condition and its values both come from
 * sales::periodo, so they must stay matched.
 */
#include "stock/EstoqueMinimo.h"

#include "core/SaldoEstoque.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/Periodo.h"

namespace estoqueminimo {

int Dias(const QDate& inicial, const QDate& final)
{
    // From the 1st to the 10th daysTo gives 9, so the period has 10 days. A final date one day
    // before the initial one gives 0, which Recalcular rejects before it could become a divisor.
    return int(inicial.daysTo(final)) + 1;
}

QString SqlRecalcular()
{
    // The day count is cast so that Firebird divides in floating point as
    // the other back-ends do; ROUND(x, 0) rounds halves away from zero on all.
    return QStringLiteral(
        "UPDATE Cad_Produtos SET Minimo = ROUND("
        "(SELECT SUM(Estoque.Quantidade) * -1 FROM Estoque"
        " WHERE Estoque.Produto = Cad_Produtos.Produto AND Estoque.Tipo IN (?, ?, ?, ?)"
        " AND Estoque.Quantidade < 0 AND Estoque.Cancelado = 'F'"
        " AND ") + sales::periodo::Condicao(QStringLiteral("Estoque.Data")) + QStringLiteral(")"
        " / CAST(? AS DOUBLE PRECISION) * Cad_Produtos.Ressuprimento, 0)");
}

void Recalcular(db::Database& banco, const QDate& inicial, const QDate& final)
{
    const int dias = Dias(inicial, final);
    if (dias <= 0) throw db::Error(MensagemPeriodoInvalido);
    QVariantList valores{estoque::TipoGravado(estoque::tipo::Saida), estoque::TipoGravado(estoque::tipo::Saida2),
                         estoque::TipoGravado(estoque::tipo::Producao), estoque::TipoGravado(estoque::tipo::ProducaoV)};
    valores << sales::periodo::Valores(banco.backend(), inicial, final);
    valores << dias;
    db::Transaction t(banco);
    db::sql::exec(banco, SqlRecalcular(), valores);
    t.commit();
}

}
